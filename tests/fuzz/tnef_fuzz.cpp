// The TNEF reading on any bytes, as a TNEF part's decoder hands them over:
// once in one piece and once in pieces whose sizes the input's first byte
// chooses. Both must print the same and leave the same files; besides the
// sanitizers it checks that no temporary file is left, that every name
// printed names a file in the working folder, and that the files together
// never hold more bytes than the stream.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common.h"
#include "file_name.h"
#include "fuzz_support.h"
#include "host.h"
#include "tnef.h"

namespace fs = std::filesystem;

namespace {

const std::string& work()
{
    static const std::string dir = [] {
        const std::string root = fuzz::make_sandbox("tnef");
        const std::string w = root + "/work";
        fs::create_directory(w);
        fuzz::confine(root, w);
        return w + "/";
    }();
    return dir;
}

// The mail the stream would come from: it is never there.
const std::string& mail_path()
{
    static const std::string path = work() + "mail.txt";
    return path;
}

struct Feed {
    std::string stream;
    std::size_t piece;      // 0: in one piece
};

void read_stream(void* context)
{
    const Feed& feed = *static_cast<const Feed*>(context);
    const auto* bytes = reinterpret_cast<const unsigned char*>(feed.stream.data());
    std::size_t at = 0;

    names_start();
    tnef_start("winmail.dat", nullptr, mail_path().c_str());
    while (at < feed.stream.size()) {
        std::size_t take = feed.piece == 0 ? feed.stream.size() - at
                                           : std::min(feed.piece, feed.stream.size() - at);
        tnef_read(bytes + at, static_cast<unsigned>(take));
        at += take;
    }
    tnef_end();
    names_forget();
    host_written_forget();
}

struct Outcome {
    std::string printed;
    std::map<std::string, std::string> files;
    int files_left_out = 0;
};

Outcome run(const std::string& stream, std::size_t piece)
{
    std::error_code ignored;
    fs::remove_all(work(), ignored);
    fs::create_directory(work());
    fuzz::reset_program_state();
    snprintf(work_dir, WORK_DIR_SIZE, "%s", work().c_str());
    fuzz::take_stdout();
    Feed feed{stream, piece};
    if (fuzz::run_program(read_stream, &feed) != fuzz::kReturned)
        fuzz::fail("the TNEF reading ended the run");
    Outcome outcome;
    outcome.printed = fuzz::take_stdout();
    outcome.files_left_out = files_left_out;
    std::size_t total = 0;
    for (const auto& entry : fs::directory_iterator(work())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file())
            fuzz::fail("not a regular file: " + name);
        if (name.size() == 12 && name.rfind("pc", 0) == 0 && name.substr(8) == ".tmp")
            fuzz::fail("a temporary file was left: " + name);
        outcome.files[name] = fuzz::read_file(entry.path());
        total += outcome.files[name].size();
    }
    if (total > stream.size())
        fuzz::fail("the files hold more bytes than the stream");
    std::size_t start = 0;
    for (std::size_t end; (end = outcome.printed.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = outcome.printed.substr(start, end - start);
        if (line != "winmail.dat" && line.rfind("Can't ", 0) != 0 && outcome.files.count(line) == 0)
            fuzz::fail("printed a name with no file: " + line);
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t piece = 1 + data[0] % 37;
    const std::string stream = fuzz::as_string(data + 1, size - 1);
    const Outcome whole = run(stream, 0);
    const Outcome pieces = run(stream, piece);
    if (whole.printed != pieces.printed)
        fuzz::fail("pieces print otherwise");
    if (whole.files != pieces.files)
        fuzz::fail("pieces leave other files");
    if (whole.files_left_out != pieces.files_left_out)
        fuzz::fail("pieces leave out other files");
    return 0;
}
