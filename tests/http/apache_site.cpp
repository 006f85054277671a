/*
 * Builds a throwaway folder with a copy of the program, its configuration and a web server's
 * configuration, and runs Apache, nginx or lighttpd from it on a loopback port. The constructor
 * lays out the tree; start() repeats launch(), which picks a port, writes the configuration,
 * spawns the server and polls it over HTTP. stop() ends what was spawned, and the destructor does
 * that before it deletes the tree. launch(), start() and stop() share child_ and fcgiwrap_, which
 * are above zero only while there is a process to end and reap. Started as root, the site hands
 * its writable folders to an unprivileged account that the servers switch to.
 */
#include "apache_site.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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

#include "http_client.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

// Debian's layout of the apache2 package.
const char* const kApacheCandidates[] = {"/usr/sbin/apache2", "/usr/sbin/httpd"};
const char kModules[] = "/usr/lib/apache2/modules";
// The unprivileged account Apache's children run as when it starts as root.
const char kServerUser[] = "nobody";

// Bounds one launch(). Running out of it throws and is not retried; only a port taken by someone
// else leads to another of the kPortAttempts.
constexpr auto kStartLimit = std::chrono::seconds(20);
// How long stop() waits after SIGTERM before it sends SIGKILL.
constexpr auto kStopLimit = std::chrono::seconds(15);
constexpr int kPortAttempts = 5;

// The default argument is evaluated at each call, so it picks up errno from the call that just
// failed. Where cleanup comes in between, pass a saved value instead, as free_port() does.
std::runtime_error failure(const std::string& what, int error = errno)
{
    return std::runtime_error(what + ": " + std::strerror(error));
}

bool executable(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

// A port on 127.0.0.1 that nothing listens on right now. Another process
// may take it before Apache binds it; start() then tries another one.
int free_port()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw failure("socket");
    // Port 0, left by the zeroed address, makes the kernel choose an unused port; getsockname then
    // reads the choice back into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        ::close(fd);
        throw failure("bind 127.0.0.1:0", error);
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

void set_mode(const std::string& path, mode_t mode)
{
    if (::chmod(path.c_str(), mode) != 0)
        throw failure("chmod " + path);
}

// Every folder above `path` must let others pass, or the server's user
// can't reach the site.
void check_traversable(const fs::path& path)
{
    // Starts at the parent because the constructor has already given the site's own folder mode
    // 0755. For /tmp/x it looks at /tmp and then /.
    for (fs::path p = path.parent_path(); !p.empty(); p = p.parent_path()) {
        struct stat info;
        if (::stat(p.c_str(), &info) != 0)
            throw failure("stat " + p.string());
        // Only the execute bit for others counts: the server's user is taken to be neither the
        // owner nor in the group of these folders.
        if ((info.st_mode & S_IXOTH) == 0)
            throw std::runtime_error(p.string() + " can't be passed by the server's user '" +
                                     kServerUser + "'; set TMPDIR to a folder that can");
        // The parent of "/" is "/" again, so without this break an absolute path would loop
        // forever. A relative path ends when p becomes empty.
        if (p == p.root_path())
            break;
    }
}

}  // namespace

const char* name_of(Server server)
{
    switch (server) {
    case Server::nginx: return "nginx";
    case Server::lighttpd: return "lighttpd";
    default: return "apache";
    }
}

std::optional<std::string> find_server(Server server)
{
    // nginx can't start CGI programs itself, so it counts as found only when fcgiwrap is there
    // too.
    if (server == Server::nginx)
        return executable("/usr/sbin/nginx") && executable("/usr/sbin/fcgiwrap")
            ? std::optional<std::string>("/usr/sbin/nginx") : std::nullopt;
    if (server == Server::lighttpd)
        return executable("/usr/sbin/lighttpd") ? std::optional<std::string>("/usr/sbin/lighttpd")
                                                 : std::nullopt;
    return find_apache();
}

std::optional<std::string> find_apache()
{
    // A non-empty APACHE2 settles the matter: if it can't be executed the result is empty, with no
    // fall back to the usual places. An empty value counts as not set.
    if (const char* chosen = std::getenv("APACHE2"); chosen != nullptr && *chosen != '\0')
        return executable(chosen) ? std::optional<std::string>(chosen) : std::nullopt;
    for (const char* candidate : kApacheCandidates)
        if (executable(candidate) && fs::exists(fs::path(kModules) / "mod_cgi.so"))
            return std::string(candidate);
    return std::nullopt;
}

ApacheSite::ApacheSite(const Options& options) : options_(options)
{
    // Must be known before the first make_server_folder call, which reads as_root_ and the two ids
    // to decide on the chown.
    as_root_ = ::geteuid() == 0;
    if (as_root_) {
        const passwd* user = ::getpwnam(kServerUser);
        if (user == nullptr)
            throw std::runtime_error(std::string("no user ") + kServerUser);
        server_uid_ = user->pw_uid;
        server_gid_ = user->pw_gid;
        // The ids serve chown and spawn(), while the configuration files need the group by name.
        const group* g = ::getgrgid(server_gid_);
        server_group_ = g != nullptr ? g->gr_name : "nogroup";
    }

    const std::string pattern = support::make_temp_dir("partcodec-http");
    root_ = pattern + "/";
    try {
        set_mode(root_, 0755);  // mkdtemp makes it 0700
        if (as_root_)
            check_traversable(pattern);
        for (const char* folder : {"cgi-bin", "htdocs"})
            make_server_folder(root_ + folder, false);
        // lighttpd opens its log once it runs as the server's user.
        make_server_folder(root_ + "logs", options_.server == Server::lighttpd);
        make_server_folder(work_dir(), true);
        // The site runs a copy, so that the partcodec.ini written below lies beside it and the
        // original's folder stays untouched.
        fs::copy_file(options_.program, program_path(), fs::copy_options::overwrite_existing);
        set_mode(program_path(), 0755);
        // Apache runs the program directly through ScriptAlias; the configurations of the other
        // two servers name the launcher instead.
        if (options_.server != Server::apache) {
            if (options_.launcher.empty())
                throw std::runtime_error(std::string(name_of(options_.server)) +
                                         " needs the launcher (--launcher=PATH)");
            fs::copy_file(options_.launcher, root_ + "cgi-bin/partcodec-launcher",
                          fs::copy_options::overwrite_existing);
            set_mode(root_ + "cgi-bin/partcodec-launcher", 0755);
        }
        write_file("cgi-bin/partcodec.ini", work_dir() + "\n");
    } catch (...) {
        // The destructor doesn't run for an object whose constructor threw, so the half-built tree
        // is removed here. The error_code overload keeps a failed removal from replacing the
        // exception being rethrown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        throw;
    }
}

ApacheSite::~ApacheSite()
{
    // An exception leaving a destructor would end the process, so one from stop() is dropped. The
    // servers must be stopped before the tree goes, since stop() reads the PidFile in it.
    try {
        stop();
    } catch (...) {
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void ApacheSite::make_server_folder(const std::string& path, bool writable) const
{
    fs::create_directories(path);
    // Set explicitly because the umask may have taken bits away at creation. Without root no chown
    // is needed: the server then runs as the user who owns the folder.
    set_mode(path, 0755);
    if (writable && as_root_ && ::chown(path.c_str(), server_uid_, server_gid_) != 0)
        throw failure("chown " + path);
}

void ApacheSite::write_file(const std::string& relative, const std::string& bytes) const
{
    // root_ ends in a slash, so parent_path only strips that: "/tmp/x/" gives "/tmp/x".
    const fs::path base = fs::path(root_).parent_path();
    const fs::path path = base / relative;
    // Folders below work/ belong to the server's user, like work/ itself.
    const fs::path work = base / "work";
    fs::path folder = base;
    // Walks down from the root one folder at a time, so that each missing one gets its own mode
    // and owner. For a file directly in the root the relative path is ".", which exists already,
    // and nothing is made.
    for (const auto& part : path.parent_path().lexically_relative(base)) {
        folder /= part;
        if (!fs::exists(folder)) {
            const auto rel = folder.lexically_relative(work);
            // Relative to work, "work/a" gives "a" and becomes writable, while "htdocs/a" gives
            // "../htdocs/a" and does not. work itself gives "." and counts as writable too.
            bool below_work = !rel.empty() && *rel.begin() != "..";
            make_server_folder(folder.string(), below_work);
        }
    }
    support::write_file(path, bytes);
    // Others may read the file, but it stays owned by the user running this process, even below
    // work/.
    set_mode(path.string(), 0644);
}

std::optional<std::string> ApacheSite::read_file(const std::string& relative) const
{
    const fs::path path = fs::path(root_) / relative;
    // A missing file and a folder both give an empty result instead of an error.
    if (!fs::is_regular_file(path))
        return std::nullopt;
    return support::read_file_if_there(path);
}

std::string ApacheSite::error_log_tail() const
{
    std::string log = support::read_file_if_there(root_ + "logs/error.log").value_or("") + support::read_file_if_there(root_ + "logs/apache.out").value_or("");
    // Keeps the last 2000 bytes, so of 2500 bytes the first 500 are dropped. apache.out comes
    // second and is therefore the last part to be cut.
    return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

void ApacheSite::write_config() const
{
    if (options_.server == Server::nginx)
        support::write_file(root_ + "httpd.conf", nginx_config());
    else if (options_.server == Server::lighttpd)
        support::write_file(root_ + "httpd.conf", lighttpd_config());
    else
        support::write_file(root_ + "httpd.conf", apache_config());
}

// nginx hands the program's URL to fcgiwrap, which starts the launcher.
std::string ApacheSite::nginx_config() const
{
    // The pid file, the log, the temporary folders and the socket all go below logs/, because
    // nginx's built-in places lie outside the site. The socket path must match the one launch()
    // gives to fcgiwrap.
    const std::string logs = root_ + "logs/";
    std::ostringstream c;
    if (as_root_)
        c << "user " << kServerUser << " " << server_group_ << ";\n";
    c << "worker_processes 2;\n"
      << "pid " << logs << "httpd.pid;\n"
      << "error_log " << logs << "error.log warn;\n"
      << "events { worker_connections 256; }\n"
      << "http {\n"
      << "    access_log off;\n"
      << "    client_body_temp_path " << logs << "body;\n"
      << "    fastcgi_temp_path " << logs << "fastcgi;\n"
      << "    proxy_temp_path " << logs << "proxy;\n"
      << "    uwsgi_temp_path " << logs << "uwsgi;\n"
      << "    scgi_temp_path " << logs << "scgi;\n"
      << "    server {\n"
      << "        listen 127.0.0.1:" << port_ << ";\n"
      << "        root " << root_ << "htdocs;\n"
      << "        location = /cgi-bin/partcodec {\n"
      << "            include /etc/nginx/fastcgi_params;\n"
      << "            fastcgi_param SCRIPT_FILENAME " << root_ << "cgi-bin/partcodec-launcher;\n"
      << "            fastcgi_pass unix:" << logs << "fcgi/fcgiwrap.sock;\n"
      << "        }\n"
      << "    }\n"
      << "}\n";
    return c.str();
}

// lighttpd's mod_cgi starts the launcher for the program's URL.
std::string ApacheSite::lighttpd_config() const
{
    const std::string logs = root_ + "logs/";
    std::ostringstream c;
    c << "server.modules = (\"mod_access\", \"mod_alias\", \"mod_cgi\")\n"
      << "server.document-root = \"" << root_ << "htdocs\"\n"
      << "server.bind = \"127.0.0.1\"\n"
      << "server.port = " << port_ << "\n"
      << "server.pid-file = \"" << logs << "httpd.pid\"\n"
      << "server.errorlog = \"" << logs << "error.log\"\n";
    if (as_root_)
        c << "server.username = \"" << kServerUser << "\"\n"
          << "server.groupname = \"" << server_group_ << "\"\n";
    // The empty interpreter in cgi.assign makes lighttpd execute the file itself, whatever its
    // extension. The condition limits this to the one URL, which the alias maps to the launcher.
    c << "$HTTP[\"url\"] =~ \"^/cgi-bin/partcodec$\" {\n"
      << "    alias.url = (\"/cgi-bin/partcodec\" => \"" << root_ << "cgi-bin/partcodec-launcher\")\n"
      << "    cgi.assign = (\"\" => \"\")\n"
      << "}\n";
    return c.str();
}

std::string ApacheSite::apache_config() const
{
    // The option cgid picks a matching pair: the threaded event MPM with mod_cgid, whose daemon
    // starts the programs, or prefork with mod_cgi, where each child starts them itself.
    const std::string modules = kModules;
    std::ostringstream c;
    c << "ServerRoot \"" << root_ << "\"\n"
      << "ServerName 127.0.0.1\n"
      << "Listen 127.0.0.1:" << port_ << "\n"
      << (options_.cgid ? "LoadModule mpm_event_module " + modules + "/mod_mpm_event.so\n"
                        : "LoadModule mpm_prefork_module " + modules + "/mod_mpm_prefork.so\n")
      << "LoadModule authz_core_module " << modules << "/mod_authz_core.so\n"
      << "LoadModule alias_module " << modules << "/mod_alias.so\n"
      << (options_.cgid ? "LoadModule cgid_module " + modules + "/mod_cgid.so\n"
                        : "LoadModule cgi_module " + modules + "/mod_cgi.so\n");
    if (options_.cgid)
        c << "ScriptSock \"" << root_ << "logs/cgid.sock\"\n";
    if (as_root_)
        c << "User " << kServerUser << "\nGroup " << server_group_ << "\n";
    c << "PidFile \"" << root_ << "logs/httpd.pid\"\n"
      << "ErrorLog \"" << root_ << "logs/error.log\"\n"
      << "LogLevel warn\n"
      << "DefaultRuntimeDir \"" << root_ << "logs\"\n"
      << "Timeout 30\n"
      << "KeepAlive Off\n"
      << "StartServers " << (options_.cgid ? 2 : options_.servers) << "\n";
    // These limits apply to the prefork pool and grow with servers: 4 gives 4 to 8 spare children
    // and at most 16 requests at once.
    if (!options_.cgid)
        c << "MinSpareServers " << options_.servers << "\n"
          << "MaxSpareServers " << options_.servers * 2 << "\n"
          << "MaxRequestWorkers " << options_.servers * 4 << "\n";
    c
      << "DocumentRoot \"" << root_ << "htdocs\"\n"
      << "<Directory />\n    Require all denied\n</Directory>\n"
      << "ScriptAlias /cgi-bin/ \"" << root_ << "cgi-bin/\"\n"
      << "<Directory \"" << root_ << "cgi-bin\">\n"
      << "    Require all granted\n"
      << "    Options +ExecCGI\n"
      << "</Directory>\n";
    return c.str();
}

// Starts argv[0] in a session of its own with its output in the log; when
// this process dies first, the child is ended too.
pid_t ApacheSite::spawn(const std::vector<std::string>& argv, bool as_server_user) const
{
    // The pointers lead into argv's strings, which outlive the exec, and execv needs the closing
    // null. The list and the log path are built before the fork, so that the child allocates
    // nothing.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string out = root_ + "logs/apache.out";
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw failure("fork");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, its death signal would never come. A changed
        // parent pid reveals that, and the child gives up.
        if (::getppid() != parent)
            ::_exit(126);
        ::setsid();
        int null_fd = ::open("/dev/null", O_RDONLY);
        // Opened before the switch of user below, as that user may not be allowed to create files
        // in logs/. Appending lets fcgiwrap and nginx share the file.
        int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (null_fd < 0 || out_fd < 0)
            ::_exit(126);
        ::dup2(null_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(out_fd, 2);
        // The order matters: once setuid has given up root, the groups could no longer be changed.
        // Any failure ends the child rather than let it go on as root.
        if (as_server_user && as_root_
            && (::setgroups(0, nullptr) != 0 || ::setgid(server_gid_) != 0
                || ::setuid(server_uid_) != 0))
            ::_exit(125);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

bool ApacheSite::launch()
{
    // A new port for every attempt, chosen before write_config(), which puts port_ into the
    // server's configuration.
    port_ = free_port();
    write_config();
    ::unlink((root_ + "logs/httpd.pid").c_str());

    const std::string conf = root_ + "httpd.conf";
    ::unlink((root_ + "logs/apache.out").c_str());
    // Each server is told to stay in the foreground. Otherwise the spawned process would fork and
    // exit, and child_ would no longer name the server.
    pid_t pid;
    if (options_.server == Server::nginx) {
        // fcgiwrap runs the program as the server's user, like Apache's
        // children; its socket is then that user's, as nginx's workers are.
        make_server_folder(root_ + "logs/fcgi", true);
        const std::string socket = root_ + "logs/fcgi/fcgiwrap.sock";
        ::unlink(socket.c_str());
        fcgiwrap_ = spawn({"/usr/sbin/fcgiwrap", "-c", "4", "-s", "unix:" + socket}, true);
        // Waits up to 200 * 10 ms = 2 s for the socket, so that fcgiwrap is listening by the time
        // nginx passes it a request.
        for (int i = 0; i < 200 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = spawn({options_.apache, "-p", root_, "-c", conf, "-g", "daemon off;"}, false);
    } else if (options_.server == Server::lighttpd) {
        pid = spawn({options_.apache, "-D", "-f", conf}, false);
    } else {
        // On shutdown Apache signals its whole process group.
        pid = spawn({options_.apache, "-f", conf, "-DFOREGROUND"}, false);
    }
    child_ = pid;

    const auto deadline = Clock::now() + kStartLimit;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            // The child has been reaped and its pid may be reused, so it is forgotten before
            // stop() runs. That call then only ends fcgiwrap, if there is one.
            child_ = -1;
            stop();
            // Another process took the port after free_port() closed it. Returning false makes
            // start() try again; any other early end throws.
            if (error_log_tail().find("Address already in use") != std::string::npos
                || error_log_tail().find("address already in use") != std::string::npos)
                return false;
            throw std::runtime_error(std::string(name_of(options_.server)) + " ended at once:\n"
                                     + error_log_tail());
        }
        try {
            http::get(port_, "/", std::chrono::seconds(2));
            // An answer alone could come from another process on that port. launch() removed the
            // old PidFile, so its presence shows that this server has come up.
            if (fs::exists(root_ + "logs/httpd.pid"))
                return true;
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    throw std::runtime_error("Apache did not answer on 127.0.0.1:" + std::to_string(port_) +
                             "\n" + error_log_tail());
}

void ApacheSite::start()
{
    // Starting a running site does nothing, and port_ stays as it is.
    if (child_ > 0)
        return;
    for (int attempt = 0; attempt < kPortAttempts; ++attempt)
        if (launch())
            return;
    throw std::runtime_error("no free port for Apache after " +
                             std::to_string(kPortAttempts) + " attempts");
}

void ApacheSite::stop()
{
    // Comes before the check of child_, because launch() also calls stop() after the server has
    // ended by itself, when fcgiwrap may still be running.
    if (fcgiwrap_ > 0) {
        // fcgiwrap's workers share its process group (it leads it).
        ::kill(-fcgiwrap_, SIGTERM);
        int status = 0;
        ::waitpid(fcgiwrap_, &status, 0);
        fcgiwrap_ = -1;
    }
    if (child_ <= 0)
        return;
    // The PidFile names the server's main process; in the foreground that is
    // the child started above. No other process is ever signalled.
    pid_t pid = static_cast<pid_t>(std::atoi(support::read_file_if_there(root_ + "logs/httpd.pid").value_or("").c_str()));
    // A missing or empty PidFile gives 0, and kill with 0 would signal this process's own group,
    // so anything but child_ is replaced.
    if (pid != child_)
        pid = child_;
    ::kill(pid, SIGTERM);

    const auto deadline = Clock::now() + kStopLimit;
    int status = 0;
    // waitpid gives 0 while the child still runs. Its pid, once it has ended and been reaped, or
    // -1 on an error, ends the loop.
    while (::waitpid(child_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    child_ = -1;
}

}  // namespace http
