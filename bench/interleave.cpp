// Times commands in rounds, one run of each command per round, so that a
// machine whose load drifts slows every command of a set alike and the
// ratios between them hold. Each round starts one command further on, so
// that each command follows each other one as often; before each run the
// prepare command, untimed, runs (sync: no run waits for the writeback
// of the one before). Each command runs through /bin/sh -c with
// standard output and error sent to /dev/null; the median time of an
// empty shell, run in the same rounds, is taken off every time, as
// hyperfine does. Writes hyperfine's CSV columns:
//   interleave --runs N --warmup W [--prepare COMMAND] --export-csv FILE
//              NAME COMMAND [NAME COMMAND]...
//   command,mean,stddev,median,user,system,min,max   (seconds)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double wall, user, system;
};

struct Command {
    std::string name, text;
    std::vector<Sample> samples;
};

[[noreturn]] void usage()
{
    std::fputs("usage: interleave --runs N --warmup W [--prepare COMMAND] --export-csv FILE NAME COMMAND...\n", stderr);
    std::exit(2);
}

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// One run of text through the shell; a status other than 0 or 1 is
// reported but kept, as hyperfine's --ignore-failure does.
Sample run_once(const std::string& text)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("interleave: fork");
        std::exit(1);
    }
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("interleave: wait4");
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        std::fprintf(stderr, "interleave: \"%s\" ended with status %d\n", text.c_str(), status);
    return {std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime),
            seconds(usage.ru_stime)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> field(const std::vector<Sample>& samples, double Sample::*member)
{
    std::vector<double> values;
    for (const Sample& s : samples)
        values.push_back(s.*member);
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 10, warmup = 1;
    const char* csv = nullptr;
    std::string prepare;
    std::vector<Command> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--warmup" && i + 1 < argc)
            warmup = std::atoi(argv[++i]);
        else if (arg == "--prepare" && i + 1 < argc)
            prepare = argv[++i];
        else if (arg == "--export-csv" && i + 1 < argc)
            csv = argv[++i];
        else if (i + 1 < argc)
            commands.push_back({arg, argv[++i], {}});
        else
            usage();
    }
    if (runs < 1 || warmup < 0 || csv == nullptr || commands.empty())
        usage();

    std::vector<Sample> shell;
    const std::size_t n = commands.size();
    for (int round = 0; round < warmup + runs; ++round) {
        const Sample empty = run_once("");
        if (round >= warmup)
            shell.push_back(empty);
        for (std::size_t k = 0; k < n; ++k) {
            Command& c = commands[(k + static_cast<std::size_t>(round)) % n];
            if (!prepare.empty())
                run_once(prepare);
            const Sample s = run_once(c.text);
            if (round >= warmup)
                c.samples.push_back(s);
        }
    }

    const double spawn = median(field(shell, &Sample::wall));
    FILE* out = std::fopen(csv, "w");
    if (out == nullptr) {
        std::perror(csv);
        return 1;
    }
    std::fputs("command,mean,stddev,median,user,system,min,max\n", out);
    for (Command& c : commands) {
        std::vector<double> wall = field(c.samples, &Sample::wall);
        for (double& w : wall)
            w = std::max(0.0, w - spawn);
        double mean = 0, spread = 0;
        for (double w : wall)
            mean += w;
        mean /= static_cast<double>(wall.size());
        for (double w : wall)
            spread += (w - mean) * (w - mean);
        const double stddev = wall.size() > 1 ? std::sqrt(spread / static_cast<double>(wall.size() - 1)) : 0;
        const double middle = median(wall);
        const auto [lowest, highest] = std::minmax_element(wall.begin(), wall.end());
        std::fprintf(out, "%s,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\n", c.name.c_str(), mean, stddev,
                     middle, median(field(c.samples, &Sample::user)),
                     median(field(c.samples, &Sample::system)), *lowest, *highest);
        std::printf("  %-10s median %8.4f s   min %8.4f s   max %8.4f s\n", c.name.c_str(), middle,
                    *lowest, *highest);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
