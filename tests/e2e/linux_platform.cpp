// Runs the host build: one fresh folder per case, fork and execv with the
// case's argv[0], output captured into files outside that folder.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

constexpr auto kTimeout = std::chrono::seconds(10);
constexpr const char* kProgramName = "partcodec";

std::string make_temp_dir(const char* stem)
{
    std::string pattern = (fs::temp_directory_path() / stem).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    return pattern;
}

void write_bytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("can't write " + path.string());
}

std::string read_bytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The stem of a program file: its name up to the last dot.
std::string stem_of(const std::string& file_name)
{
    auto dot = file_name.rfind('.');
    return dot == std::string::npos ? file_name : file_name.substr(0, dot);
}

class LinuxPlatform : public Platform {
public:
    explicit LinuxPlatform(const Options& options) : options_(options)
    {
        traits_.name = "linux";
        traits_.bit = kLinux;
    }

    const Traits& traits() const override { return traits_; }

    std::vector<Result> run(const std::vector<const Case*>& cases) override
    {
        std::vector<Result> results;
        for (const Case* c : cases) {
            Result result;
            try {
                run_one(*c, result);
            } catch (const std::exception& e) {
                result.setup_error = e.what();
            }
            results.push_back(std::move(result));
        }
        return results;
    }

private:
    void run_one(const Case& c, Result& result)
    {
        if (options_.program.empty())
            throw std::runtime_error("no program given (--program=PATH)");
        const std::string root = make_temp_dir("partcodec-e2e") + "/";
        const std::string io = make_temp_dir("partcodec-e2e-io");

        const std::string program_file = c.program_file.empty() ? kProgramName : c.program_file;
        const std::string program_rel = c.program_dir + "/" + program_file;
        result.ini_written = c.ini_at.empty() ? c.program_dir + "/" + stem_of(program_file) + ".ini"
                                              : c.ini_at;
        auto& values = result.placeholders;
        values['R'] = root;
        values['S'] = "/";
        values['W'] = root + "work/";
        values['X'] = root + program_rel;
        values['P'] = program_file;
        values['C'] = root + result.ini_written;

        fs::create_directories(root + "work");
        fs::create_directories(root + c.program_dir);
        fs::copy_file(options_.program, root + program_rel);
        fs::permissions(root + program_rel, fs::perms::owner_all);
        if (c.ini)
            write_bytes(root + result.ini_written, expand(*c.ini, values));
        else
            result.ini_written.clear();
        for (const auto& d : c.work_dirs)
            fs::create_directories(root + "work/" + d);
        for (const auto& [name, bytes] : c.work_files)
            write_bytes(root + "work/" + name, bytes);
        for (const auto& [name, bytes] : c.outside_files)
            write_bytes(root + name, bytes);

        std::vector<std::string> argv_text{expand(c.argv0.value_or("{X}"), values)};
        for (const auto& a : c.arguments)
            argv_text.push_back(expand(a, values));

        execute(root + program_rel, argv_text, root + c.cwd, io + "/out", io + "/err", result);
        result.out = read_bytes(io + "/out");
        result.err = read_bytes(io + "/err");
        collect(root, root + program_rel, result);

        if (!options_.keep) {
            fs::remove_all(root);
            fs::remove_all(io);
        }
    }

    static void execute(const std::string& program, const std::vector<std::string>& argv_text,
                        const std::string& cwd, const std::string& out_path,
                        const std::string& err_path, Result& result)
    {
        std::vector<char*> argv;
        for (const auto& a : argv_text)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
        if (pid == 0) {
            setpgid(0, 0);   // so that a timeout ends whatever it started too
            int in = open("/dev/null", O_RDONLY);
            int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0
                || dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0)
                _exit(126);
            execv(program.c_str(), argv.data());
            const char message[] = "e2e: execv failed\n";
            ssize_t ignored = write(2, message, sizeof message - 1);
            (void)ignored;
            _exit(127);
        }

        setpgid(pid, pid);
        auto deadline = std::chrono::steady_clock::now() + kTimeout;
        int wstatus = 0;
        for (;;) {
            pid_t done = waitpid(pid, &wstatus, WNOHANG);
            if (done == pid)
                break;
            if (done < 0 && errno != EINTR)
                throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, &wstatus, 0);
                result.timed_out = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }

    // Every file of the root but the program itself.
    static void collect(const std::string& root, const std::string& program, Result& result)
    {
        const std::string work = root + "work/";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const auto type = entry.symlink_status().type();
            const std::string path = entry.path().string();
            if (type == fs::file_type::directory || path == program)
                continue;
            const std::string bytes = type == fs::file_type::regular
                                          ? read_bytes(entry.path())
                                          : std::string("<not a regular file>");
            if (path.compare(0, work.size(), work) == 0)
                result.work[path.substr(work.size())] = bytes;
            else
                result.others[path.substr(root.size())] = bytes;
        }
    }

    Options options_;
    Traits traits_;
};

}  // namespace

std::unique_ptr<Platform> make_linux_platform(const Options& options)
{
    return std::make_unique<LinuxPlatform>(options);
}

std::unique_ptr<Platform> make_platform(const Options& options, std::string& error)
{
    if (options.platform == "linux")
        return make_linux_platform(options);
    error = "unknown platform \"" + options.platform + "\" (known: linux)";
    return nullptr;
}

}  // namespace e2e
