// The part scanner on a whole message: decode_source on a message file in
// a working folder of its own, once writing every attachment into a file
// of its own and once with a target file opened the way main opens it.
//
// Besides the sanitizers it checks that the message file is never changed,
// that attachment files are plain files directly in the working folder,
// that every name printed on a normal run names such a file, and that the
// attachments together never hold more bytes than the message could give:
// a uuencoded line of a count and its line end, the shortest, gives up to
// 63 bytes, so at most 32 for each byte of the message.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common.h"
#include "decode.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

struct Site {
    std::string work;      // the working folder, with its final slash
    std::string message;   // the message inside it
    std::string target;    // where the target run writes
};

const Site& site()
{
    static const Site s = [] {
        const std::string root = fuzz::make_sandbox("scanner");
        const std::string work = root + "/work";
        fs::create_directory(work);
        fuzz::confine(root, work);
        return Site{work + "/", work + "/mail.eml", work + "/target.out"};
    }();
    return s;
}

struct Run {
    bool with_target;
};

void decode(void* context)
{
    const Run& run = *static_cast<const Run*>(context);
    if (run.with_target) {
        output = std::fopen(site().target.c_str(), "wb");
        if (output == nullptr)
            fuzz::fail("opening the target");
    }
    decode_source(site().message.c_str());
    if (output != stdout)
        std::fclose(output);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        fuzz::fail("standard output ends inside a line");
    return lines;
}

void check_run(const std::string& message, bool with_target)
{
    const Site& s = site();
    std::error_code ignored;
    fs::remove_all(s.work, ignored);
    fs::create_directory(s.work);
    fuzz::write_file(s.message, message);
    fuzz::take_stdout();
    fuzz::reset_program_state();
    if (s.work.size() >= WORK_DIR_SIZE)
        fuzz::fail("working folder path too long for work_dir");
    std::strcpy(work_dir, s.work.c_str());

    Run run{with_target};
    const int status = fuzz::run_program(decode, &run);
    const int error = errno;
    const std::string printed = fuzz::take_stdout();

    if (status != fuzz::kReturned && status != 4)
        fuzz::fail("exit status " + std::to_string(status));
    if (output != stdout)
        fuzz::fail("output not given back to standard output");
    if (fuzz::read_file(s.message) != message)
        fuzz::fail("the message file was changed");

    std::uintmax_t written = 0;
    for (const auto& entry : fs::directory_iterator(s.work)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            fuzz::fail("not a plain file in the working folder: " + entry.path().string());
        if (entry.path() != s.message)
            written += entry.file_size();
    }
    if (written > 32 * message.size())
        fuzz::fail("attachments hold more bytes than the message could give");

    if (status == fuzz::kReturned && !with_target) {
        // Nothing failed, so every name went to standard output.
        if (error != 0)
            fuzz::fail(std::string("a normal run left errno set: ") + std::strerror(error));
        for (const std::string& name : lines_of(printed)) {
            const std::string file = s.work + name.substr(0, NAME_LIMIT);
            if (name.empty() || !fs::is_regular_file(file))
                fuzz::fail("printed name without its file: \"" + name + "\"");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string message = fuzz::as_string(data, size);
    check_run(message, false);
    check_run(message, true);
    return 0;
}
