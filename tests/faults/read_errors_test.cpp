// Reads that fail part-way through a message. This test program is linked
// with fopen wrapped: the message opens as a stream that hands out its
// first bytes and then fails with EIO. A read error ends the scan as the
// end of the input does; what was written stays, and the names reported
// after it go to standard error with the system's description.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common.h"
#include "decode.h"
#include "site.h"

extern "C" FILE* __real_fopen(const char* path, const char* mode);

namespace {

struct FailingSource {
    std::string bytes;
    std::size_t fail_at = 0;   // reads give bytes before this, then fail
    std::size_t at = 0;
};

FailingSource g_source;
std::string g_message_path;

ssize_t failing_read(void* cookie, char* buffer, std::size_t size)
{
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->at >= source->fail_at) {
        errno = EIO;
        return -1;
    }
    const std::size_t count = std::min(size, source->fail_at - source->at);
    std::memcpy(buffer, source->bytes.data() + source->at, count);
    source->at += count;
    return static_cast<ssize_t>(count);
}

int quiet_close(void*) { return 0; }

}  // namespace

extern "C" FILE* __wrap_fopen(const char* path, const char* mode)
{
    if (!g_message_path.empty() && g_message_path == path) {
        const cookie_io_functions_t calls{failing_read, nullptr, nullptr, quiet_close};
        return fopencookie(&g_source, mode, calls);
    }
    return __real_fopen(path, mode);
}

namespace faults {
namespace {

struct Row {
    const char* name;
    std::string message;
    std::string fail_before;   // the read fails at the first byte of this text
    int status;                // 1 where decode_opened returns
    std::string out;           // {W} is the working folder
    std::string err;
    Files files;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::string with_work(std::string text, const std::string& work)
{
    for (auto at = text.find("{W}"); at != std::string::npos; at = text.find("{W}", at))
        text.replace(at, 3, work);
    return text;
}

std::string read_back(const std::string& path)
{
    std::string text;
    FILE* file = __real_fopen(path.c_str(), "rb");
    if (file == nullptr)
        return text;
    for (int ch; (ch = std::getc(file)) != EOF;)
        text += static_cast<char>(ch);
    std::fclose(file);
    return text;
}

// decode_opened in a child process, as main calls it; a return counts as
// main's normal status 1.
Outcome decode_in_child(const Site& site, const Row& row)
{
    const std::string out_path = site.root() + "io/out";
    const std::string err_path = site.root() + "io/err";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        g_source = FailingSource{row.message, row.message.find(row.fail_before)};
        g_message_path = site.work() + "mail.eml";
        std::strcpy(work_dir, site.work().c_str());
        output = stdout;
        errno = 0;
        decode_opened(std::fopen(g_message_path.c_str(), "r"), g_message_path.c_str());
        std::exit(1);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    outcome.out = read_back(out_path);
    outcome.err = read_back(err_path);
    return outcome;
}

const std::string kError = ": Input/output error\n";

std::string quoted_part(const std::string& name, const std::string& body)
{
    return "Content-Transfer-Encoding: quoted-printable\n"
           "Content-Disposition: attachment; filename=" + name + "\n\n" + body + "\n";
}

std::vector<Row> rows()
{
    const std::string first = base64_part("a.bin", "QUJD");
    const std::string second = base64_part("b.bin", "SGVsbG8=");
    return {
        {"before_any_part", first, "Disposition", 4,
         "", "No header found in source [{W}mail.eml]" + kError, {}},
        {"on_the_line_after_the_first_name", first, "\nQUJD", 4,
         "", "No header found in source [{W}mail.eml]" + kError, {}},
        {"inside_the_first_base64_body", base64_part("a.bin", "QUJDREVG"), "REVG", 1,
         "", "a.bin" + kError, {{"a.bin", "ABC"}}},
        {"inside_a_quoted_printable_body", quoted_part("a.txt", "abc=\ndef"), "def", 1,
         "", "a.txt" + kError, {{"a.txt", "abc"}}},
        {"in_the_header_of_the_second_part", first + second, "Disposition: attachment; filename=\"b", 1,
         "a.bin\n", "", {{"a.bin", "ABC"}}},
        // As at the end of the input: the name was found, its file is
        // created empty.
        {"on_the_line_after_a_later_name", first + second, "\nSGVs", 1,
         "a.bin\n", "b.bin" + kError, {{"a.bin", "ABC"}, {"b.bin", ""}}},
    };
}

class ReadError : public testing::TestWithParam<Row> {};

TEST_P(ReadError, EndsTheScanAndKeepsWhatWasWritten)
{
    const Row& row = GetParam();
    ASSERT_NE(row.message.find(row.fail_before), std::string::npos);
    Site site;

    const Outcome outcome = decode_in_child(site, row);

    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, with_work(row.out, site.work()));
    EXPECT_EQ(outcome.err, with_work(row.err, site.work()));
    EXPECT_EQ(site.regular_files(), row.files);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadError, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace faults
