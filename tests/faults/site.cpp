/*
 * Builds a throwaway folder tree for a test, runs the program inside it and collects the result.
 * The constructor lays out the folders, a link to the program and a configuration file holding the
 * work folder's path; tests then place files, links and folders there before calling run. Status
 * and captured output come back as an Outcome, while files left by the run are read from the work
 * folder. The destructor removes the tree, so these must be read while the Site still exists.
 */
#include "site.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "support/child.h"

namespace fs = std::filesystem;

namespace faults {
namespace {

// A guard against a run that never ends, not a limit on its speed.
constexpr auto kHangGuard = std::chrono::minutes(5);

using support::read_file;

// Names each entry relative to its parent's descriptor, so a tree whose whole path is too long for
// one system call can still be removed. A link is itself unlinked, never followed. Failures are
// passed over, and what can't be removed stays.
void remove_at(int parent, const char* name)
{
    struct stat st;
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
        if (dir != nullptr) {
            // All names are gathered first, so the folder doesn't change while readdir is still
            // walking it.
            std::vector<std::string> entries;
            while (const dirent* entry = readdir(dir)) {
                const std::string entry_name = entry->d_name;
                if (entry_name != "." && entry_name != "..")
                    entries.push_back(entry_name);
            }
            for (const auto& entry : entries)
                remove_at(dirfd(dir), entry.c_str());
            // This closes fd as well, which fdopendir took over.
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

std::string with_work(std::string text, const std::string& work)
{
    // The search resumes behind the inserted text, so a {W} within work itself is not expanded
    // again. With work "/tmp/s/work/" (12 characters), "[{W}x]" matches at 1 and the next search
    // starts at 13, the x.
    for (auto at = text.find("{W}"); at != std::string::npos; at = text.find("{W}", at + work.size()))
        text.replace(at, 3, work);
    return text;
}

void remove_tree(const std::string& path)
{
    remove_at(AT_FDCWD, path.c_str());
}

std::string base64_part(const std::string& name, const std::string& body)
{
    return "Content-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\n"
           "\n" + body + "\n\n";
}

Site::Site()
{
    root_ = support::make_temp_dir("partcodec-faults") + "/";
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
    return read_file(work() + name);
}

Files Site::regular_files() const
{
    Files files;
    // is_regular_file follows links, so links need their own check to stay out. FIFOs are skipped
    // before a read could block on them.
    for (const auto& entry : fs::directory_iterator(work()))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().filename().string()] = read_file(entry.path().string());
    return files;
}

Outcome Site::run(const Launch& launch) const
{
    const std::string executable = launch.executable.empty() ? program() : launch.executable;
    std::vector<std::string> texts{launch.argument0.value_or(program())};
    texts.insert(texts.end(), launch.arguments.begin(), launch.arguments.end());
    const std::string out_path = launch.stdout_to.empty() ? root_ + "io/out" : launch.stdout_to;
    const bool own_err = launch.stderr_to.empty() || launch.stderr_to == "-";
    const std::string err_path = own_err ? root_ + "io/err" : launch.stderr_to;
    // Taken relative to the root: "." starts the program in the root itself, empty in the work
    // folder.
    const std::string cwd = root_ + (launch.cwd.empty() ? "work" : launch.cwd);
    support::Child child{texts, executable, out_path, err_path, cwd, nullptr};
    child.prepare = [&launch] {
        if (launch.open_files_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(launch.open_files_limit),
                               static_cast<rlim_t>(launch.open_files_limit)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(126);
        }
        if (launch.stderr_to == "-")
            close(2);
    };
    bool timed_out = false;
    const int wstatus = support::wait_or_kill(support::start_child(child), kHangGuard, timed_out);
    if (timed_out)
        throw std::runtime_error("the program did not end");

    Outcome outcome;
    outcome.status = support::exit_status(wstatus);
    // Output sent elsewhere is not read back, and outcome.out stays empty.
    if (launch.stdout_to.empty())
        outcome.out = read_file(out_path);
    if (own_err)
        outcome.err = read_file(err_path);
    return outcome;
}

}  // namespace faults
