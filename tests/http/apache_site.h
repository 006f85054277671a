// A throw-away web site served by a real Apache httpd on 127.0.0.1: a fresh
// folder with its own configuration, a cgi-bin holding a copy of the
// program and its .ini, and a working directory. Used by the HTTP tests and
// by the load benchmark.
#ifndef PARTCODEC_HTTP_APACHE_SITE_H
#define PARTCODEC_HTTP_APACHE_SITE_H

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace http {

// The Apache binary (APACHE2 in the environment names another one), or
// nothing when it is not installed.
std::optional<std::string> find_apache();

// Which server a site runs. nginx starts the program through fcgiwrap, and
// it and lighttpd through the launcher, which makes the arguments of the
// query; both pass a CGI program no arguments of their own.
enum class Server { apache, nginx, lighttpd };
const char* name_of(Server server);

// The binary of that server (for nginx: nginx, and fcgiwrap is there too),
// or nothing when it is not installed.
std::optional<std::string> find_server(Server server);

class ApacheSite {
public:
    struct Options {
        std::string apache;             // the server's binary (find_server)
        std::string program;            // the CGI program to copy into cgi-bin
        int servers = 5;                // prefork children kept ready (prefork only)
        // As Debian runs Apache by default: the event MPM, the program
        // started through mod_cgid; false: prefork and mod_cgi.
        bool cgid = true;
        Server server = Server::apache;
        std::string launcher;           // copied beside the program for nginx and lighttpd
    };

    // Creates the folder, copies the program and writes its .ini.
    // Throws std::runtime_error when any of it fails.
    explicit ApacheSite(const Options& options);
    // Stops the server if it runs and removes the folder.
    ~ApacheSite();
    ApacheSite(const ApacheSite&) = delete;
    ApacheSite& operator=(const ApacheSite&) = delete;

    // Starts Apache on a free port and returns once it answers. Throws, with
    // the end of the server's error log, when it doesn't come up.
    void start();
    // Stops the server by the pid in its PidFile and waits for it to end.
    // Does nothing when it does not run.
    void stop();

    int port() const { return port_; }
    const std::string& root() const { return root_; }        // ends in "/"
    std::string work_dir() const { return root_ + "work/"; }
    std::string program_path() const { return root_ + "cgi-bin/partcodec"; }
    std::string config_path() const { return root_ + "cgi-bin/partcodec.ini"; }
    std::string url_path() const { return "/cgi-bin/partcodec"; }

    // Writes a file below the site's folder (relative to root()), readable by
    // the server's user; folders below work/ are made writable by it.
    void write_file(const std::string& relative, const std::string& bytes) const;
    // The bytes of a file below root(), or nothing when there is none.
    std::optional<std::string> read_file(const std::string& relative) const;
    // The end of the server's error log, for messages.
    std::string error_log_tail() const;

private:
    void write_config() const;
    std::string apache_config() const;
    std::string nginx_config() const;
    std::string lighttpd_config() const;
    pid_t spawn(const std::vector<std::string>& argv, bool as_server_user) const;
    void make_server_folder(const std::string& path, bool writable) const;
    bool launch();  // false when the port was taken

    Options options_;
    std::string root_;
    int port_ = 0;
    pid_t child_ = -1;
    pid_t fcgiwrap_ = -1;
    bool as_root_ = false;
    uid_t server_uid_ = 0;
    gid_t server_gid_ = 0;
    std::string server_group_;
};

}  // namespace http

#endif
