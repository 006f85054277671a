// Programs run by the tests: started in a process group of their own with
// their output in files, waited for, and killed with whatever they started
// when they don't end.
#ifndef PARTCODEC_SUPPORT_CHILD_H
#define PARTCODEC_SUPPORT_CHILD_H

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace support {

// In a child after fork: standard input from /dev/null, output and errors
// into the two files, the working folder cwd. False when any step fails.
inline bool redirect_child(const std::string& out_path, const std::string& err_path,
                           const std::string& cwd)
{
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool done = in >= 0 && out >= 0 && err >= 0 && dup2(in, 0) >= 0 && dup2(out, 1) >= 0
                      && dup2(err, 2) >= 0 && chdir(cwd.c_str()) == 0;
    for (int fd : {in, out, err})
        if (fd > 2)
            close(fd);
    return done;
}

struct Child {
    std::vector<std::string> argv;   // argv[0] as the program sees it
    std::string program;             // the file to run; empty: argv[0] looked up on PATH
    std::string out;                 // standard output and error go into these files
    std::string err;
    std::string cwd = ".";
    // Runs in the child once its output is redirected, before the program
    // starts (environment, limits, user); it may end the child with _exit.
    std::function<void()> prepare;
};

// Starts the child; it leads a process group of its own. It ends with 126
// when its output can't be redirected, 127 when the program can't start.
inline pid_t start_child(const Child& child)
{
    std::vector<char*> argv;
    for (const auto& a : child.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string failed = "can't start " + (child.program.empty() ? child.argv.at(0) : child.program) + "\n";

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        setpgid(0, 0);
        if (!redirect_child(child.out, child.err, child.cwd))
            _exit(126);
        if (child.prepare)
            child.prepare();
        if (child.program.empty())
            execvp(argv[0], argv.data());
        else
            execv(child.program.c_str(), argv.data());
        const ssize_t ignored = write(2, failed.data(), failed.size());
        (void)ignored;
        _exit(127);
    }
    setpgid(pid, pid);
    return pid;
}

// Waits for a child that leads its own process group; past the deadline
// the whole group is killed. Returns the wait status.
inline int wait_or_kill(pid_t pid, std::chrono::steady_clock::duration timeout, bool& timed_out)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int wstatus = 0;
    timed_out = false;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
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

// The exit status of a wait status; -1 for a child ended by a signal.
inline int exit_status(int wstatus)
{
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace support

#endif
