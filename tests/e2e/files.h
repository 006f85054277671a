// Small file helpers the platforms share.
#ifndef PARTCODEC_E2E_FILES_H
#define PARTCODEC_E2E_FILES_H

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace e2e {

inline std::string make_temp_dir(const char* stem)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    return pattern;
}

// The text with each LF as CR LF.
inline std::string crlf(const std::string& text)
{
    std::string result;
    for (char ch : text) {
        if (ch == '\n')
            result += '\r';
        result += ch;
    }
    return result;
}

// size bytes from a fixed seed.
inline std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& ch : bytes)
        ch = static_cast<char>(byte(rng));
    return bytes;
}

// Plain RFC 2045 base64, without line breaks.
inline std::string base64(const std::string& bytes)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += n > 1 ? alphabet[group >> 6 & 63] : '=';
        text += n > 2 ? alphabet[group & 63] : '=';
    }
    return text;
}

// The bytes base64 text stands for: line breaks and blanks are skipped,
// the first "=" ends it.
inline std::string unbase64(const std::string& text)
{
    std::string bytes;
    unsigned group = 0;
    int bits = 0;
    for (char ch : text) {
        int value;
        if (ch >= 'A' && ch <= 'Z')
            value = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            value = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            value = ch - '0' + 52;
        else if (ch == '+')
            value = 62;
        else if (ch == '/')
            value = 63;
        else if (ch == '=')
            break;
        else
            continue;
        group = (group << 6 | static_cast<unsigned>(value)) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(group >> bits & 0xFFu);
        }
    }
    return bytes;
}

// What mode e writes for bytes: lines of 76 characters, each ended by LF,
// and one LF more after the last (an empty line when it was full).
inline std::string mode_e_lines(const std::string& bytes)
{
    const std::string text = base64(bytes);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += 76)
        lines += text.substr(at, 76) + (text.size() - at >= 76 ? "\n" : "");
    return lines + "\n";
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("can't write " + path.string());
}

inline std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// In a child after fork: standard input from /dev/null, output and errors
// into the two files, the working folder cwd. False when any step fails.
inline bool redirect_child(const std::string& out_path, const std::string& err_path,
                           const std::string& cwd)
{
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return in >= 0 && out >= 0 && err >= 0 && dup2(in, 0) >= 0 && dup2(out, 1) >= 0
           && dup2(err, 2) >= 0 && chdir(cwd.c_str()) == 0;
}

// Waits for a child that leads its own process group; past the deadline
// the whole group is killed. Returns the wait status.
inline int wait_or_kill(pid_t pid, std::chrono::steady_clock::duration timeout, bool& timed_out)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int wstatus = 0;
    timed_out = false;
    for (;;) {
        pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid)
            return wstatus;
        if (done < 0 && errno != EINTR)
            throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            timed_out = true;
            return wstatus;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace e2e

#endif
