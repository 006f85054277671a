#include "site.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace faults {
namespace {

// A guard against a run that never ends, not a limit on its speed.
constexpr auto kHangGuard = std::chrono::minutes(5);

std::string system_error(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

std::string read_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("can't read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void remove_at(int parent, const char* name)
{
    struct stat st;
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
        if (dir != nullptr) {
            std::vector<std::string> entries;
            while (const dirent* entry = readdir(dir)) {
                const std::string entry_name = entry->d_name;
                if (entry_name != "." && entry_name != "..")
                    entries.push_back(entry_name);
            }
            for (const auto& entry : entries)
                remove_at(dirfd(dir), entry.c_str());
            closedir(dir);
        } else if (fd >= 0) {
            close(fd);
        }
        unlinkat(parent, name, AT_REMOVEDIR);
    } else {
        unlinkat(parent, name, 0);
    }
}

}  // namespace

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("can't write " + path);
}

void remove_tree(const std::string& path)
{
    remove_at(AT_FDCWD, path.c_str());
}

std::string repeat(const std::string& text, std::size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t n = 0; n < times; ++n)
        result += text;
    return result;
}

std::string base64_part(const std::string& name, const std::string& body)
{
    return "Content-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\n"
           "\n" + body + "\n\n";
}

Site::Site()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/partcodec-faults-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        throw std::runtime_error(system_error("mkdtemp"));
    root_ = pattern + "/";
    fs::create_directories(root_ + "cgi-bin");
    fs::create_directories(root_ + "work");
    fs::create_directories(root_ + "io");
    fs::create_symlink(fs::absolute(PARTCODEC_PROGRAM), program());
    write_file(root_ + "cgi-bin/partcodec.ini", work() + "\n");
}

Site::~Site()
{
    remove_tree(root_.substr(0, root_.size() - 1));
}

void Site::put(const std::string& name, const std::string& bytes) const
{
    write_file(work() + name, bytes);
}

void Site::link(const std::string& name, const std::string& target) const
{
    fs::create_symlink(target, work() + name);
}

void Site::folder(const std::string& name) const
{
    fs::create_directories(work() + name);
}

std::string Site::bytes_of(const std::string& name) const
{
    return read_bytes(work() + name);
}

Files Site::regular_files() const
{
    Files files;
    for (const auto& entry : fs::directory_iterator(work()))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().filename().string()] = read_bytes(entry.path().string());
    return files;
}

Outcome Site::run(const Launch& launch) const
{
    const std::string executable = launch.executable.empty() ? program() : launch.executable;
    std::vector<std::string> texts{launch.argument0.value_or(program())};
    texts.insert(texts.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(&text[0]);
    argv.push_back(nullptr);

    const std::string out_path = launch.stdout_to.empty() ? root_ + "io/out" : launch.stdout_to;
    const std::string err_path = root_ + "io/err";
    const std::string cwd = root_ + (launch.cwd.empty() ? "work" : launch.cwd);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(system_error("fork"));
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0
            || dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0)
            _exit(126);
        close(in);
        close(out);
        close(err);
        if (launch.open_files_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(launch.open_files_limit),
                               static_cast<rlim_t>(launch.open_files_limit)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(126);
        }
        execv(executable.c_str(), argv.data());
        const char message[] = "faults: execv failed\n";
        const ssize_t ignored = write(2, message, sizeof message - 1);
        (void)ignored;
        _exit(127);
    }

    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            throw std::runtime_error(system_error("waitpid"));
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            throw std::runtime_error("the program did not end");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    Outcome outcome;
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (launch.stdout_to.empty())
        outcome.out = read_bytes(out_path);
    outcome.err = read_bytes(err_path);
    return outcome;
}

}  // namespace faults
