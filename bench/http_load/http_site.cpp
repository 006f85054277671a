// Runs a command against the program behind a web server of its own on
// 127.0.0.1, then stops the server: the load figures are wrk's, run as
//   partcodec_http_site --program=PATH [options] -- wrk ... {url}
// Every {url} in the command becomes http://127.0.0.1:PORT/cgi-bin/partcodec?e+order.dbf.
// Options: --bytes=N (size of order.dbf, 4096), --servers=N (prefork
// children kept ready, 8), --prefork (Apache with prefork and mod_cgi, not
// with the event MPM and mod_cgid, as Debian does by default), --nginx or
// --lighttpd with --launcher=PATH (that server instead of Apache).
// Exits with the command's status.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "apache_site.h"

namespace {

[[noreturn]] void usage(const std::string& problem)
{
    std::cerr << "http_site: " << problem << "\n"
              << "usage: http_site --program=PATH [--bytes=N] [--servers=N] [--prefork]\n"
              << "                 [--nginx | --lighttpd] [--launcher=PATH] -- COMMAND [ARG...]\n";
    std::exit(2);
}

long number(const char* text, long low, long high, const char* what)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        usage(std::string("bad ") + what + ": " + text);
    return value;
}

// Deterministic bytes of every value.
std::string sample(long size)
{
    std::string bytes;
    unsigned x = 12345;
    for (long i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes += static_cast<char>(x >> 16);
    }
    return bytes;
}

std::string replace_all(std::string text, const std::string& key, const std::string& by)
{
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + by.size()))
        text.replace(at, key.size(), by);
    return text;
}

// Runs argv and returns its exit status. Ctrl-C ends the command, not
// this process, so that the server is always stopped.
int run(const std::vector<std::string>& argv)
{
    struct sigaction ignore {}, interrupt {}, terminate {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &interrupt);
    ::sigaction(SIGTERM, &ignore, &terminate);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::sigaction(SIGINT, &interrupt, nullptr);
        ::sigaction(SIGTERM, &terminate, nullptr);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::cerr << "http_site: can't run " << argv[0] << ": " << std::strerror(errno) << "\n";
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        status = 127 << 8;
    ::sigaction(SIGINT, &interrupt, nullptr);
    ::sigaction(SIGTERM, &terminate, nullptr);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv)
{
    http::ApacheSite::Options options;
    options.servers = 8;
    long bytes = 4096;
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* key) -> const char* {
            std::size_t n = std::strlen(key);
            return a.compare(0, n, key) == 0 ? argv[i] + n : nullptr;
        };
        if (a == "--") {
            command.assign(argv + i + 1, argv + argc);
            break;
        }
        if (const char* v = value("--program="))
            options.program = v;
        else if (const char* v = value("--bytes="))
            bytes = number(v, 0, 10000000, "file size");
        else if (const char* v = value("--servers="))
            options.servers = static_cast<int>(number(v, 1, 64, "server count"));
        else if (a == "--prefork")
            options.cgid = false;
        else if (a == "--nginx")
            options.server = http::Server::nginx;
        else if (a == "--lighttpd")
            options.server = http::Server::lighttpd;
        else if (const char* v = value("--launcher="))
            options.launcher = v;
        else
            usage("unknown argument " + a);
    }
    if (options.program.empty())
        usage("no --program");
    if (command.empty())
        usage("no command after --");
    if (options.server != http::Server::apache && options.launcher.empty())
        usage(std::string(http::name_of(options.server)) + " needs --launcher");

    const auto binary = http::find_server(options.server);
    if (!binary) {
        std::cerr << "http_site: " << http::name_of(options.server) << " is not installed\n";
        return 2;
    }
    options.apache = *binary;
    try {
        http::ApacheSite site(options);
        site.write_file("work/order.dbf", sample(bytes));
        site.start();
        const std::string url = "http://127.0.0.1:" + std::to_string(site.port()) +
                                site.url_path() + "?e+order.dbf";
        for (std::string& a : command)
            a = replace_all(a, "{url}", url);
        return run(command);
    } catch (const std::exception& e) {
        std::cerr << "http_site: " << e.what() << "\n";
        return 1;
    }
}
