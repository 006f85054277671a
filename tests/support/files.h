// Whole files, temporary folders and line ends for the test programs.
#ifndef PARTCODEC_SUPPORT_FILES_H
#define PARTCODEC_SUPPORT_FILES_H

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace support {

// The bytes of a file, or nothing when it can't be opened.
inline std::optional<std::string> read_file_if_there(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::optional<std::string> bytes = read_file_if_there(path);
    if (!bytes)
        throw std::runtime_error("can't read " + path.string());
    return *bytes;
}

// Creates or empties the file, and the folders it needs.
inline void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("can't write " + path.string());
}

// A new folder stem-XXXXXX in the temporary folder (TMPDIR or /tmp).
inline std::string make_temp_dir(const std::string& stem)
{
    std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    return pattern;
}

// The text with each LF as CR LF, as a Windows mailer saves it.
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

inline std::string repeat(const std::string& text, std::size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t n = 0; n < times; ++n)
        result += text;
    return result;
}

}  // namespace support

#endif
