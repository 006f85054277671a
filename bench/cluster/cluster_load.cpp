// Requests per second through HAProxy over two web servers that share the
// working directory on a GlusterFS volume, next to one web server on local
// disk: a small ?e+ (4 KB) and a ?d+ of a mail carrying 1 MB. Each figure
// is one run of wrk against the URL, with bench/http_load/same_answer.lua
// checking every answer. Not a test.
//   tests/cluster/in_namespaces.sh DIR partcodec_cluster_load --program=PATH
//       --folder=DIR [--seconds=N] [--clients=N] [--script=PATH]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apache_site.h"
#include "cluster_site.h"
#include "support/bytes.h"

namespace {

// The line of the script's report that begins with key, less the key.
std::string reported(const std::string& report, const std::string& key)
{
    // The first matching line wins. A report without the line, such as that of a run that failed
    // early, gives "?", which goes into the table as it stands.
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    return "?";
}

}  // namespace

// Exits with 2 for bad arguments, 1 when a set-up throws or a wrk run fails, and 0 when all runs
// succeed.
int main(int argc, char** argv)
{
    // The numbers stay text because they are pasted into wrk's command line.
    std::string program, folder, seconds = "10", clients = "8", script = PARTCODEC_WRK_SCRIPT;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Gives the part of the argument after name, or null when it begins otherwise:
        // "--clients=16" yields "16". "--program=" yields an empty text, not null, so the check
        // after the loop catches it.
        auto value = [&](const char* name) -> const char* {
            return arg.rfind(name, 0) == 0 ? argv[i] + std::strlen(name) : nullptr;
        };
        if (const char* v = value("--program="))
            program = v;
        else if (const char* v = value("--folder="))
            folder = v;
        else if (const char* v = value("--seconds="))
            seconds = v;
        else if (const char* v = value("--script="))
            script = v;
        else if (const char* v = value("--clients="))
            clients = v;
        else {
            std::cerr << "unknown argument: " << arg << "\n";
            return 2;
        }
    }
    if (program.empty() || folder.empty()) {
        std::cerr << "usage: partcodec_cluster_load --program=PATH --folder=DIR [--seconds=N]\n"
                     "                              [--clients=N] [--script=PATH]\n";
        return 2;
    }

    const std::string small = support::random_bytes(4096, 1);
    const std::string mail = "Content-Transfer-Encoding: base64\n"
                             "Content-Disposition: attachment; filename=\"one.bin\"\n\n" +
                             support::mode_e_lines(support::random_bytes(1024 * 1024, 2)) + "\n";
    try {
        // Both sites stay up until the block ends, and both get the same two files, so the rows
        // differ in the set-up alone.
        cluster::Cluster site({folder, program, 2});
        site.put("small.bin", small);
        site.put("mail.eml", mail);
        http::ApacheSite::Options options;
        options.apache = *http::find_server(http::Server::apache);
        options.program = program;
        http::ApacheSite local(options);
        local.write_file("work/small.bin", small);
        local.write_file("work/mail.eml", mail);
        local.start();

        struct Row {
            std::string where;
            int port;
        };
        const std::vector<Row> rows = {
            {"HAProxy, two web servers on one GlusterFS volume", site.proxy_port()},
            {"one web server, local disk", local.port()},
        };
        std::cout << "| set-up | request | requests per second | latency median / 99% |\n"
                  << "|---|---|---|---|\n";
        int status = 0;
        // Four runs, each query on the cluster first and then each on the local server.
        for (const Row& row : rows)
            for (const std::string query : {"?e+small.bin", "?d+mail.eml"}) {
                std::string report;
                // wrk refuses more threads than connections, hence the minimum: 8 clients run on 4
                // threads, 2 clients on 2. A client count that is no number makes stoi throw,
                // which ends the program with 1.
                const int code = cluster::run(
                    {"wrk", "--threads=" + std::to_string(std::min(4, std::stoi(clients))),
                     "--connections=" + clients, "--duration=" + seconds + "s", "--timeout=60s",
                     "--script=" + script,
                     "http://127.0.0.1:" + std::to_string(row.port) + "/cgi-bin/partcodec" + query},
                    report);
                // A failed run doesn't stop the others: its report goes to standard error, its row
                // is still printed, and the exit status becomes 1.
                if (code != 0) {
                    std::cerr << report;
                    status = 1;
                }
                double median = 0, tail = 0;
                // "latency ms: median 1.5, 99% 4.2" sets 1.5 and 4.2. When the line is missing,
                // the "?" matches nothing and both stay 0, so the row shows "0.0 ms / 0.0 ms".
                std::sscanf(reported(report, "latency ms: ").c_str(), "median %lf, 99%% %lf",
                            &median, &tail);
                char latency[64];
                std::snprintf(latency, sizeof latency, "%.1f ms / %.1f ms", median, tail);
                std::cout << "| " << row.where << " | `" << query << "` | "
                          << reported(report, "requests per second: ") << " | " << latency
                          << " |\n";
            }
        return status;
    } catch (const std::exception& error) {
        std::cerr << "cluster_load: " << error.what() << "\n";
        return 1;
    }
}
