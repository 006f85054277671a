// Several web servers sharing one working directory on GlusterFS, behind
// HAProxy: glusterd, a replica-3 volume whose bricks lie in a folder of
// the caller's, one FUSE mount a web server (each started with
// --fopen-keep-cache=off, so that a file another mount rewrote is read
// fresh), one Apache a mount with the program's .ini naming its own mount,
// and HAProxy on 127.0.0.1 balancing round-robin over the servers.
// Meant to run inside tests/cluster/in_namespaces.sh, which gives glusterd
// private folders and a network namespace of its own, and stops whatever
// is left when the run ends.
#ifndef PARTCODEC_CLUSTER_SITE_H
#define PARTCODEC_CLUSTER_SITE_H

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apache_site.h"

namespace cluster {

// The host gluster accepts for bricks and mounts: an address of the
// namespace's loopback interface that is not a loopback address.
inline const std::string kHost = "198.18.9.1";
inline const std::string kVolume = "partcodec";

struct Options {
    std::string folder;          // bricks/ go below it
    std::string program;         // the CGI program each web server runs
    int web_servers = 2;
};

class Cluster {
public:
    // Starts everything, in order; throws std::runtime_error, with what
    // the failing step said, when one doesn't come up.
    explicit Cluster(const Options& options);
    // Stops HAProxy and the web servers, unmounts, stops the volume and
    // glusterd.
    ~Cluster();
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    int proxy_port() const { return proxy_port_; }
    int web_port(int server) const { return sites_[server]->port(); }
    int web_servers() const { return static_cast<int>(sites_.size()); }
    static constexpr int kBricks = 3;

    // The working directory through a server's mount, and a brick's copy of
    // it (both with a final "/").
    std::string work(int server) const;
    std::string brick_work(int brick) const;

    // Writes a file into the working directory through the first mount,
    // readable and writable by the web servers' user.
    void put(const std::string& name, const std::string& bytes) const;

    // Kills one brick's process; bring it back with restart_bricks().
    void kill_brick(int brick);
    // Starts every brick that is down and heals the volume; false when
    // entries still wait to be healed after the limit. info is what
    // gluster said of the heal last.
    bool restart_bricks_and_heal(std::chrono::seconds limit, std::string& info);
    // Stops one web server; the proxy's health check takes it out.
    void stop_web(int server);

private:
    void shutdown();
    void start_glusterd();
    void create_volume();
    void mount_all();
    void start_web_servers();
    void start_proxy();
    std::string brick(int brick) const;
    std::string mount(int server) const;
    std::optional<pid_t> brick_pid(int brick) const;

    Options options_;
    std::string mounts_;               // a folder of its own in /tmp
    std::vector<std::string> mounted_;
    std::vector<std::unique_ptr<http::ApacheSite>> sites_;
    pid_t proxy_ = -1;
    int proxy_port_ = 0;
    bool volume_started_ = false;
};

// Runs argv without a shell and returns its exit status (-1 when it could
// not be started or did not exit); its output and errors go to output.
int run(const std::vector<std::string>& argv, std::string& output);

}  // namespace cluster

#endif
