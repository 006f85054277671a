/*
 * Builds a test cluster from glusterd, FUSE mounts, Apache and HAProxy, and takes it down again.
 * The constructor works upward from the storage to the proxy, each step relying on the ones before
 * it, and records its progress in the members, from which shutdown tells what there is to undo.
 * Command-line tools go through run, which collects their output for the error messages, while
 * wait_for polls until what was started can be used. The remaining methods write test files and
 * make bricks or web servers fail.
 */
#include "cluster_site.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "http_client.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace cluster {
namespace {

constexpr long kFuseMagic = 0x65735546;
const char kServerUser[] = "nobody";   // as the web servers run the program

std::runtime_error failure(const std::string& what, const std::string& output = "")
{
    return std::runtime_error(what + (output.empty() ? "" : ":\n" + output));
}

// Runs the gluster command line in script mode; throws when it fails.
std::string gluster(std::vector<std::string> arguments)
{
    // Script mode keeps gluster from asking for confirmation, which nobody could give: run
    // connects standard input to /dev/null.
    arguments.insert(arguments.begin(), {"gluster", "--mode=script"});
    std::string output;
    if (run(arguments, output) != 0) {
        std::string command;
        for (const auto& a : arguments)
            command += " " + a;
        throw failure("failed:" + command, output);
    }
    return output;
}

// The mount point is an ordinary folder before the mount takes hold, so its existence proves
// nothing; the type of the file system behind it does.
bool is_fuse_mount(const std::string& path)
{
    struct statfs info {};
    return ::statfs(path.c_str(), &info) == 0 && info.f_type == kFuseMagic;
}

// The zeroed address asks for port 0, so the kernel picks a free port, and getsockname tells
// which. The socket is closed before the return so that the proxy can bind the same port.
int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw failure(std::string("no free port: ") + std::strerror(errno));
    ::close(fd);
    return ntohs(address.sin_port);
}

void server_owns(const std::string& path)
{
    std::string output;
    // The colon without a group after it makes chown set the user's login group as well.
    if (run({"chown", std::string(kServerUser) + ":", path}, output) != 0)
        throw failure("chown " + path, output);
}

// Tries ready about every 100 ms and stops at the first success. The call after the loop catches a
// condition that came true during the last sleep, and makes sure that ready runs at least once
// even with a limit of zero. The time is not checked while ready runs, so a slow call can exceed
// the limit.
template <typename Ready>
bool wait_for(Ready ready, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ready();
}

}  // namespace

// argv must hold at least the program's name, which is looked up in PATH. A program that can't be
// executed shows as status 127; -1 means that the pipe or the fork failed or that a signal ended
// the child. The output is read to its end before the wait, since a child facing a full pipe would
// otherwise never finish.
int run(const std::vector<std::string>& argv, std::string& output)
{
    int pipe_fds[2];
    // Close-on-exec shuts the child's original pipe ends at the exec. The copies that dup2 puts at
    // 1 and 2 don't carry the flag and stay open.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        ::dup2(pipe_fds[1], 2);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, 0);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        // _exit leaves out the exit handlers and stdio buffers copied from the parent, which must
        // not run or be written a second time.
        _exit(127);
    }
    ::close(pipe_fds[1]);
    output.clear();
    char buffer[4096];
    // read gives 0 only when every write end is closed, hence the parent's own close above. A
    // background process that kept the pipe as its output would also hold up this loop.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Cluster::Cluster(const Options& options) : options_(options)
{
    try {
        start_glusterd();
        create_volume();
        mount_all();
        start_web_servers();
        start_proxy();
    } catch (...) {
        // The destructor doesn't run for an object whose constructor throws, so the parts already
        // started are stopped here.
        shutdown();
        throw;
    }
}

Cluster::~Cluster() { shutdown(); }

// Goes in the reverse order of the start: the proxy, the web servers that use the mounts, the
// mounts, the volume, then glusterd. It also runs after a partial start, so each step first checks
// whether there is something to undo, and failures are ignored to let the later steps run.
void Cluster::shutdown()
{
    // The check is needed because kill with -1 would signal every process the caller may signal.
    if (proxy_ > 0) {
        ::kill(proxy_, SIGTERM);
        ::waitpid(proxy_, nullptr, 0);
        proxy_ = -1;
    }
    sites_.clear();
    std::string ignored;
    std::error_code ignored_error;
    // The lazy unmount detaches the folder at once, even if some process still has a file open
    // there.
    for (const auto& path : mounted_)
        run({"umount", "-l", path}, ignored);
    mounted_.clear();
    // While mounts_ is empty, mount(0) would be "/web1", a folder in the root directory.
    if (!mounts_.empty()) {
        // Not recursive: a mount still there keeps its folder.
        for (int s = 0; s < options_.web_servers; ++s)
            fs::remove(mount(s), ignored_error);
        fs::remove(mounts_, ignored_error);
        mounts_.clear();
    }
    if (volume_started_) {
        run({"gluster", "--mode=script", "volume", "stop", kVolume, "force"}, ignored);
        volume_started_ = false;
    }
    const std::string pid_path = options_.folder + "/glusterd.pid";
    std::ifstream pid_file(pid_path);
    pid_t glusterd = 0;
    // A missing pid file leaves glusterd at 0, and kill with 0 would signal the caller's own
    // process group.
    if (pid_file >> glusterd && glusterd > 0)
        ::kill(glusterd, SIGTERM);
    fs::remove(pid_path, ignored_error);
}

// Bricks count from 0 but their folders from 1: brick 0 lies in "bricks/b1". mount numbers its
// folders the same way.
std::string Cluster::brick(int brick) const
{
    return options_.folder + "/bricks/b" + std::to_string(brick + 1);
}

std::string Cluster::mount(int server) const
{
    return mounts_ + "/web" + std::to_string(server + 1);
}

// The working directory's folder on the volume.
const char kWorkFolder[] = "/transit/";

std::string Cluster::work(int server) const { return mount(server) + kWorkFolder; }
std::string Cluster::brick_work(int brick) const { return this->brick(brick) + kWorkFolder; }

void Cluster::start_glusterd()
{
    std::string output;
    if (run({"glusterd", "--pid-file=" + options_.folder + "/glusterd.pid"}, output) != 0)
        throw failure("glusterd does not start", output);
    // The end of the start command doesn't prove that the daemon takes orders yet, so a harmless
    // query is repeated until it succeeds.
    if (!wait_for([] {
            std::string ignored;
            return run({"gluster", "--mode=script", "pool", "list"}, ignored) == 0;
        }, std::chrono::seconds(20)))
        throw failure("glusterd does not answer");
}

void Cluster::create_volume()
{
    // The replica count has to equal kBricks, so that the bricks form one set and each holds a
    // full copy of every file.
    std::vector<std::string> create = {"volume", "create", kVolume, "replica", "3"};
    for (int b = 0; b < kBricks; ++b) {
        fs::create_directories(brick(b));
        create.push_back(kHost + ":" + brick(b));
    }
    // Every brick on one host, and below the root file system's folders.
    create.push_back("force");
    gluster(create);
    // The client's caches keep pages and sizes of a file for a while
    // without asking the bricks: a mount that did not write the file last
    // would read old pages mixed with new ones, locked or not.
    for (const char* option : {"performance.io-cache", "performance.read-ahead",
                               "performance.quick-read", "performance.open-behind",
                               "performance.flush-behind", "performance.stat-prefetch"})
        gluster({"volume", "set", kVolume, option, "off"});
    gluster({"volume", "start", kVolume});
    // Set only after a successful start, so shutdown doesn't try to stop a volume that never ran.
    volume_started_ = true;
}

void Cluster::mount_all()
{
    // The web servers' user must pass every folder down to the mounts,
    // which the caller's folder may not let it.
    mounts_ = support::make_temp_dir("partcodec-cluster");
    if (::chmod(mounts_.c_str(), 0755) != 0)
        throw failure("no folder for the mounts: " + std::string(std::strerror(errno)));
    for (int s = 0; s < options_.web_servers; ++s) {
        const std::string path = mount(s);
        fs::create_directories(path);
        std::string output;
        // Started directly: the mount helper passes this option on wrongly.
        if (run({"/usr/sbin/glusterfs", "--process-name", "fuse", "--volfile-server=" + kHost,
                 "--volfile-id=/" + kVolume, "--fopen-keep-cache=off", path},
                output) != 0)
            throw failure("mounting " + path, output);
        // Noted before the wait, so that a mount that appears too late is still unmounted by
        // shutdown.
        mounted_.push_back(path);
        if (!wait_for([&] { return is_fuse_mount(path); }, std::chrono::seconds(20)))
            throw failure(path + " is not mounted");
    }
    // All mounts show the same volume, so the folder is made once, through the first; the loop
    // below waits until the others see it.
    fs::create_directories(work(0));
    server_owns(work(0));
    for (int s = 1; s < options_.web_servers; ++s)
        if (!wait_for([&] { return fs::is_directory(work(s)); }, std::chrono::seconds(10)))
            throw failure(work(s) + " does not show the working directory");
}

void Cluster::start_web_servers()
{
    const auto apache = http::find_server(http::Server::apache);
    if (!apache)
        throw failure("apache2 is not installed");
    for (int s = 0; s < options_.web_servers; ++s) {
        http::ApacheSite::Options site;
        site.apache = *apache;
        site.program = options_.program;
        auto server = std::make_unique<http::ApacheSite>(site);
        // Each server's program works in the volume through its own mount.
        server->write_file("cgi-bin/partcodec.ini", work(s) + "\n");
        // The .ini is in place before the server starts, so no request can reach the program
        // without it.
        server->start();
        // Only started servers enter sites_, so web_servers() doesn't count one whose start threw.
        sites_.push_back(std::move(server));
    }
}

// Runs last because the configuration lists the ports of the web servers already in sites_.
void Cluster::start_proxy()
{
    proxy_port_ = free_port();
    const std::string config = options_.folder + "/haproxy.cfg";
    std::ofstream out(config, std::ios::trunc);
    // A failed connection is retried up to three times, and "redispatch 1" allows another server
    // at each retry. This bridges the time until the health check, every 500 ms with two failures
    // needed, takes a stopped server out after about a second.
    out << "global\n"
        << "    maxconn 512\n"
        << "defaults\n"
        << "    mode http\n"
        << "    timeout connect 5s\n"
        << "    timeout client 300s\n"
        << "    timeout server 300s\n"
        << "    retries 3\n"
        << "    option redispatch 1\n"
        << "frontend web\n"
        << "    bind 127.0.0.1:" << proxy_port_ << "\n"
        << "    default_backend servers\n"
        << "backend servers\n"
        << "    balance roundrobin\n";
    for (int s = 0; s < web_servers(); ++s)
        out << "    server web" << s + 1 << " 127.0.0.1:" << web_port(s)
            << " check inter 500ms fall 2 rise 2\n";
    // Closing flushes the text, so a write error shows in the stream's state before HAProxy reads
    // the file.
    out.close();
    if (!out)
        throw failure("can't write " + config);

    // Forked here rather than through run, which would wait for the end of the process. With -db
    // HAProxy stays in the foreground, so proxy_ is the process that shutdown has to signal.
    proxy_ = ::fork();
    if (proxy_ < 0)
        throw failure("fork");
    if (proxy_ == 0) {
        const std::string log = options_.folder + "/haproxy.log";
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execlp("haproxy", "haproxy", "-db", "-f", config.c_str(), static_cast<char*>(nullptr));
        // The parent learns of a failed exec only through the wait below running out.
        _exit(127);
    }
    const int port = proxy_port_;
    if (!wait_for([port] {
            try {
                // Status 200 for the program's own path proves the whole chain of proxy, Apache
                // and program; an exception just counts as not ready yet.
                return http::get(port, "/cgi-bin/partcodec", std::chrono::seconds(2)).status == 200;
            } catch (const std::exception&) {
                return false;
            }
        }, std::chrono::seconds(20)))
        throw failure("HAProxy does not answer on 127.0.0.1:" + std::to_string(port));
}

// The caller's user writes the file and then hands it over, so the caller needs the right to
// change owners.
void Cluster::put(const std::string& name, const std::string& bytes) const
{
    const std::string path = work(0) + name;
    support::write_file(path, bytes);
    server_owns(path);
}

// The folder must be an absolute path, as its first character is dropped. With the folder "/t",
// brick 0 is "/t/bricks/b1" and its file name ends in "-t-bricks-b1.pid". Without a readable pid
// above 0 the result is empty.
std::optional<pid_t> Cluster::brick_pid(int brick) const
{
    // glusterd names each brick's pid file after its host and path.
    std::string path = this->brick(brick).substr(1);
    for (char& ch : path)
        if (ch == '/')
            ch = '-';
    std::ifstream file("/run/gluster/vols/" + kVolume + "/" + kHost + "-" + path + ".pid");
    pid_t pid = 0;
    if (file >> pid && pid > 0)
        return pid;
    return std::nullopt;
}

// SIGKILL leaves the brick no chance to finish its work, as in a crash.
void Cluster::kill_brick(int brick)
{
    const auto pid = brick_pid(brick);
    if (!pid || ::kill(*pid, SIGKILL) != 0)
        throw failure("no process for brick " + std::to_string(brick + 1));
    // glusterd takes a brick whose process is still listed for running.
    const std::string proc = "/proc/" + std::to_string(*pid);
    // A killed process keeps its /proc entry until it is reaped, so the entry's absence shows that
    // it is really gone.
    if (!wait_for([&] { return !fs::exists(proc); }, std::chrono::seconds(20)))
        throw failure("brick " + std::to_string(brick + 1) + "'s process does not go away");
}

bool Cluster::restart_bricks_and_heal(std::chrono::seconds limit, std::string& info)
{
    // With "force", a volume that is already started gets its missing bricks back. A failure here
    // throws, whereas the result of the heal command is ignored: the polled heal info decides.
    gluster({"volume", "start", kVolume, "force"});
    std::string ignored;
    run({"gluster", "--mode=script", "volume", "heal", kVolume}, ignored);
    return wait_for([&info] {
        if (run({"gluster", "--mode=script", "volume", "heal", kVolume, "info"}, info) != 0)
            return false;
        // A brick that is still unreachable may have failed to come up, so the start is repeated
        // before the next poll.
        if (info.find("Transport endpoint is not connected") != std::string::npos) {
            std::string again;
            run({"gluster", "--mode=script", "volume", "start", kVolume, "force"}, again);
            return false;
        }
        std::istringstream lines(info);
        int connected = 0, clean = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line == "Status: Connected")
                ++connected;
            if (line == "Number of entries: 0")
                ++clean;
        }
        // Both counts must reach kBricks: three connected bricks of which one still lists 4
        // entries give 3 and 2, and the wait goes on.
        return connected == kBricks && clean == kBricks;
    }, limit);
}

// The stopped server keeps its place in sites_, so the other indexes and web_servers() don't
// change. The index starts at 0 and isn't checked.
void Cluster::stop_web(int server) { sites_[server]->stop(); }

}  // namespace cluster
