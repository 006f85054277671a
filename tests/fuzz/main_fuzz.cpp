// The whole program, main included, on chosen and arbitrary arguments, in
// a site of its own: configuration files beside the names argument 0 may
// take, a working folder with a message, a data file and a subfolder.
// report_error's exit ends only the run (see fuzz_support.h).
//
// Checks: the run ends with one of the program's statuses, standard output
// begins with the HTTP header, a run without configuration prints nothing
// more, and nothing is written outside the working folder (the open hooks
// report that).
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"

int partcodec_main(int argc, char** argv);   // main.c, renamed for this build

namespace fs = std::filesystem;

namespace {

const std::string kHeader = "Content-Type:text/html;charset=iso-8859-1\r\n\n";

// Argument 0 as a server or a shell may give it; each finds a
// configuration file of the site, relative to the site as current folder.
const char* const kArgument0s[] = {
    "partcodec", "./partcodec", "cgi-bin/partcodec.exe", "cgi-bin\\partcodec", "my.dir/partcodec",
};
const char* const kArguments[] = {
    "e", "E", "d", "x", "", "mail.eml", "data.bin", "out.txt", "sub/out.txt", "sub/",
    "mail.eml", "../data.bin", "/etc/passwd", "c:data.bin", "sub/../mail.eml", ".", "..",
};
constexpr int kArgumentChoices = sizeof kArguments / sizeof kArguments[0];

struct Site {
    std::string root;
    std::string work;
};

const Site& site()
{
    static const Site s = [] {
        const std::string root = fuzz::make_sandbox("main");
        fs::create_directories(root + "/cgi-bin");
        fs::create_directories(root + "/my.dir");
        for (const char* ini : {"/partcodec.ini", "/cgi-bin/partcodec.ini",
                                "/cgi-bin\\partcodec.ini", "/my.dir/partcodec.ini"})
            fuzz::write_file(root + ini, "work/\n");
        fs::create_directories(root + "/work");
        if (chdir(root.c_str()) != 0)
            fuzz::fail("chdir into the site");
        fuzz::confine(root, root + "/work");
        return Site{root, root + "/work"};
    }();
    return s;
}

// Everything with a destructor lives here, outside the frames that a
// hooked exit jumps over.
struct Run {
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int returned = 0;
};

void run_main(void* context)
{
    Run& run = *static_cast<Run*>(context);
    run.returned = partcodec_main(static_cast<int>(run.arguments.size()), run.argv.data());
}

std::string argument(FuzzedDataProvider& input, const char* const* table, int choices)
{
    const int pick = input.ConsumeIntegralInRange(0, choices);
    return pick < choices ? table[pick] : input.ConsumeRandomLengthString(300).c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Site& s = site();
    FuzzedDataProvider input(data, size);

    Run run;
    const int argc = input.ConsumeIntegralInRange(0, 5);
    for (int n = 0; n < argc; ++n)
        run.arguments.push_back(n == 0 ? argument(input, kArgument0s, 5)
                                       : argument(input, kArguments, kArgumentChoices));
    for (std::string& argument : run.arguments)
        run.argv.push_back(&argument[0]);
    run.argv.push_back(nullptr);
    const std::string message = input.ConsumeRandomLengthString(4096);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    std::error_code ignored;
    fs::remove_all(s.work, ignored);
    fs::create_directories(s.work + "/sub");
    fuzz::write_file(s.work + "/mail.eml", message);
    fuzz::write_file(s.work + "/data.bin", bytes);
    fuzz::take_stdout();
    fuzz::reset_program_state();

    int status = fuzz::run_program(run_main, &run);
    if (status == fuzz::kReturned)
        status = run.returned;
    const std::string printed = fuzz::take_stdout();

    if (status != 1 && status != 2 && status != 4 && status != 5 && status != 10)
        fuzz::fail("exit status " + std::to_string(status));
    if (printed.compare(0, kHeader.size(), kHeader) != 0)
        fuzz::fail("standard output does not begin with the HTTP header");
    if (status == 10 && printed != kHeader)
        fuzz::fail("output after the configuration failed");
    return 0;
}
