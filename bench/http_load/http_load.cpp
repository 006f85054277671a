// A bounded load check: several clients GET the same URL from 127.0.0.1
// over and over; every answer must be 200 with the body of the first one.
// Prints the requests per second.
//   partcodec_http_load --program=PATH      starts its own Apache with a copy
//   partcodec_http_load --url=http://127.0.0.1:PORT/cgi-bin/partcodec?e+order.dbf
// Options: --requests=N (4000), --clients=N (8), --seconds=N (60, a cap on
// the whole run), --bytes=N (size of order.dbf in the own site, 4096),
// --prefork (the own site runs Apache with prefork and mod_cgi, not with
// the event MPM and mod_cgid, as Debian does by default), --nginx or
// --lighttpd with --launcher=PATH (the own site runs that server instead).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apache_site.h"
#include "http_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// After parse() exactly one of program and url is set. The fields from bytes on matter only for
// the own site.
struct Settings {
    std::string program;
    std::string url;
    // The total shared by all clients, not a count for each.
    long requests = 4000;
    int clients = 8;
    int seconds = 60;
    long bytes = 4096;
    bool cgid = true;
    http::Server server = http::Server::apache;
    std::string launcher;
};

struct Target {
    int port = 0;
    std::string path;  // with the query
};

// Leaves through std::exit, which runs no destructors of local objects. Its callers, parse() and
// parse_url(), run while no site exists, so no server is left behind.
[[noreturn]] void usage(const std::string& problem)
{
    std::cerr << "http_load: " << problem << "\n"
              << "usage: http_load (--program=PATH | --url=http://127.0.0.1:PORT/PATH?QUERY)\n"
              << "                 [--requests=N] [--clients=N] [--seconds=N] [--bytes=N] [--prefork]\n"
              << "                 [--nginx | --lighttpd] [--launcher=PATH]\n";
    std::exit(2);
}

// Accepts a whole decimal number within low and high. An empty text stops at end == text, and "8x"
// at the leftover character. A number too big for long becomes LONG_MAX, which is above each limit
// passed here.
long number(const char* text, long low, long high, const char* what)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        usage(std::string("bad ") + what + ": " + text);
    return value;
}

Settings parse(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Points into argv itself, past the key, so the text stays valid after a is gone; null
        // means another option.
        auto value = [&](const char* key) -> const char* {
            std::size_t n = std::strlen(key);
            return a.compare(0, n, key) == 0 ? argv[i] + n : nullptr;
        };
        if (const char* v = value("--program="))
            s.program = v;
        else if (const char* v = value("--url="))
            s.url = v;
        else if (const char* v = value("--requests="))
            s.requests = number(v, 1, 1000000, "request count");
        else if (const char* v = value("--clients="))
            s.clients = static_cast<int>(number(v, 1, 64, "client count"));
        else if (const char* v = value("--seconds="))
            s.seconds = static_cast<int>(number(v, 1, 600, "time limit"));
        else if (const char* v = value("--bytes="))
            s.bytes = number(v, 0, 10000000, "file size");
        else if (a == "--prefork")
            s.cgid = false;
        else if (a == "--nginx")
            s.server = http::Server::nginx;
        else if (a == "--lighttpd")
            s.server = http::Server::lighttpd;
        else if (a.rfind("--launcher=", 0) == 0)
            s.launcher = a.substr(11);
        else
            usage("unknown argument " + a);
    }
    // Equal emptiness means both or neither were given. "--program=" with nothing after it counts
    // as not given.
    if (s.program.empty() == s.url.empty())
        usage("give either --program or --url");
    return s;
}

// Only the loopback address is accepted.
Target parse_url(const std::string& url)
{
    const std::string prefix = "http://127.0.0.1:";
    if (url.compare(0, prefix.size(), prefix) != 0)
        usage("the URL must begin with " + prefix);
    std::size_t slash = url.find('/', prefix.size());
    Target t;
    // Everything between the colon and the slash must be the number, so "8080?b" without a slash
    // is refused.
    t.port = static_cast<int>(number(url.substr(prefix.size(), slash - prefix.size()).c_str(),
                                     1, 65535, "port"));
    t.path = slash == std::string::npos ? "/" : url.substr(slash);
    return t;
}

// Deterministic bytes of every value.
std::string sample(long size)
{
    std::string bytes;
    // The fixed start value gives each run the same file. The multiplication wraps, as unsigned
    // arithmetic may, and the byte comes from bits 16 to 23, since the low bits of such a
    // generator repeat after few steps. The first x is 3554416254, the first byte 220.
    unsigned x = 12345;
    for (long i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes += static_cast<char>(x >> 16);
    }
    return bytes;
}

// Each client adds its results once, at its end, under lock. run() reads the fields without it,
// after joining the threads.
struct Tally {
    std::mutex lock;
    long good = 0;
    long bad = 0;
    std::string first_problem;
    std::vector<double> latencies_ms;
};

void client(const Target& target, const std::string& expected, long requests,
            Clock::time_point deadline, std::atomic<long>& next, Tally& tally)
{
    // Kept per thread, so that no client waits for the mutex between requests.
    std::vector<double> latencies;
    long good = 0, bad = 0;
    std::string problem;
    // fetch_add returns the old value, so 4000 requests are the tickets 0 to 3999, however the
    // clients share them. The deadline is looked at only between requests: one already under way
    // is finished and counted.
    while (next.fetch_add(1) < requests && Clock::now() < deadline) {
        auto begin = Clock::now();
        try {
            http::Response r = http::get(target.port, target.path);
            // A wrong status, a different body and a failed connection all end in the handler
            // below: each counts as one bad answer, and the client goes on.
            if (r.status != 200)
                throw std::runtime_error(r.status_line);
            if (r.body != expected)
                throw std::runtime_error("a different body, " + std::to_string(r.body.size()) +
                                         " bytes");
            ++good;
        } catch (const std::exception& e) {
            ++bad;
            if (problem.empty())
                problem = e.what();
        }
        // Bad answers are timed too, and the time includes comparing the body.
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    std::lock_guard<std::mutex> hold(tally.lock);
    tally.good += good;
    tally.bad += bad;
    // This is the first problem of whichever client finishes first with one, not necessarily the
    // earliest in time.
    if (tally.first_problem.empty())
        tally.first_problem = problem;
    tally.latencies_ms.insert(tally.latencies_ms.end(), latencies.begin(), latencies.end());
}

double percentile(std::vector<double>& values, double p)
{
    if (values.empty())
        return 0;
    // The index is rounded down: of 4000 values, 0.99 * 3999 = 3959.01 picks index 3959, and the
    // median index 1999.
    std::size_t k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    // Puts only the k-th value in its sorted place and reorders the caller's vector, which does no
    // harm to a second call with another p.
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

int run(const Settings& s)
{
    // Stays null with --url; the heading printed below relies on that.
    std::unique_ptr<http::ApacheSite> site;
    Target target;
    if (!s.program.empty()) {
        auto binary = http::find_server(s.server);
        if (!binary) {
            std::cerr << "http_load: " << http::name_of(s.server) << " is not installed\n";
            return 2;
        }
        http::ApacheSite::Options options;
        options.apache = *binary;
        options.program = s.program;
        options.servers = s.clients;
        options.cgid = s.cgid;
        options.server = s.server;
        options.launcher = s.launcher;
        site = std::make_unique<http::ApacheSite>(options);
        site->write_file("work/order.dbf", sample(s.bytes));
        site->start();
        target = {site->port(), site->url_path() + "?e+order.dbf"};
    } else {
        target = parse_url(s.url);
    }

    // The body every answer must repeat.
    http::Response first = http::get(target.port, target.path);
    // Fetched before the clock starts and left out of the counts. An empty body is refused, so the
    // clients always compare against some content.
    if (first.status != 200 || first.body.empty()) {
        std::cerr << "http_load: the first answer is unusable: " << first.status_line << ", "
                  << first.body.size() << " bytes\n";
        return 1;
    }

    std::cout << "GET http://127.0.0.1:" << target.port << target.path
              << (!site ? ""
                  : s.server == http::Server::nginx ? " (own nginx, fcgiwrap, launcher)"
                  : s.server == http::Server::lighttpd ? " (own lighttpd, mod_cgi, launcher)"
                  : s.cgid ? " (own Apache, event MPM, mod_cgid)" : " (own Apache, prefork, mod_cgi)")
              << "\n"
              << s.requests << " requests, " << s.clients << " clients, at most " << s.seconds
              << " s; body " << first.body.size() << " bytes\n";

    Tally tally;
    std::atomic<long> next{0};
    const auto begin = Clock::now();
    const auto deadline = begin + std::chrono::seconds(s.seconds);
    std::vector<std::thread> threads;
    // std::thread copies its arguments unless they are wrapped in ref or cref. The wrapped locals
    // must outlive the threads, which the joins below ensure.
    for (int i = 0; i < s.clients; ++i)
        threads.emplace_back(client, std::cref(target), std::cref(first.body), s.requests,
                             deadline, std::ref(next), std::ref(tally));
    for (auto& t : threads)
        t.join();
    // Taken before the server is stopped, so that its shutdown doesn't lower the rate.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    site.reset();  // stops the server before the report

    // The rate counts bad answers as well; 4000 answers in 1.6 s print as 2500.
    const long done = tally.good + tally.bad;
    std::cout << done << " answers in " << elapsed << " s: " << tally.good << " good, "
              << tally.bad << " bad\n"
              << "requests per second: " << static_cast<long>(done / elapsed + 0.5) << "\n"
              << "latency ms: median " << percentile(tally.latencies_ms, 0.5) << ", 99% "
              << percentile(tally.latencies_ms, 0.99) << "\n";
    // A ticket below the limit goes unanswered only when the deadline has passed. That alone still
    // exits with 0; a single bad answer makes it 1.
    if (done < s.requests)
        std::cout << "stopped by the time limit after " << done << " requests\n";
    if (tally.bad > 0) {
        std::cout << "first problem: " << tally.first_problem << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Catches what the site's start or the first request throws; the clients handle their own
    // request failures.
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "http_load: " << e.what() << "\n";
        return 1;
    }
}
