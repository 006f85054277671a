// Reads that fail part-way through a message or a file to encode, and a
// target whose writes fail once in the middle. This test program is linked
// with fopen wrapped: the source opens as a stream that hands out its first
// bytes and then fails with EIO. A read error ends the run as a source that
// can't be read does (status 2 decoding, 1 encoding); what was written
// before stays, and a file left unfinished is not named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common.h"
#include "decode.h"
#include "encode.h"
#include "site.h"
#include "support/child.h"

extern "C" FILE* __real_fopen(const char* path, const char* mode);

namespace {

struct FailingSource {
    std::string bytes;
    std::size_t fail_at = 0;   // reads give bytes before this, then fail (npos: never)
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
    const std::size_t count = std::min(size, std::min(source->fail_at, source->bytes.size()) - source->at);
    std::memcpy(buffer, source->bytes.data() + source->at, count);
    source->at += count;
    return static_cast<ssize_t>(count);
}

int quiet_close(void*) { return 0; }

}  // namespace

// The close of a stream on the file whose name ends in g_failing_close
// fails with EIO, after the stream is closed.
std::string g_failing_close;

extern "C" int __real_fclose(FILE* stream);

extern "C" int __wrap_fclose(FILE* stream)
{
    bool fails = false;
    if (!g_failing_close.empty() && stream != nullptr && fileno(stream) >= 0) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fileno(stream));
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        const std::string file = length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
        fails = file.size() >= g_failing_close.size() &&
                file.compare(file.size() - g_failing_close.size(), std::string::npos,
                             g_failing_close) == 0;
    }
    const int closed = __real_fclose(stream);
    if (!fails)
        return closed;
    errno = EIO;
    return EOF;
}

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
    int status;                // 1 where the codec returns
    std::string out;           // {W} is the working folder
    std::string err;
    Files files;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// body in a child process, with the source's reads failing from fail_at
// on; a return counts as main's normal status 1.
Outcome in_child(const Site& site, const std::string& bytes, std::size_t fail_at,
                 const std::function<void()>& body)
{
    const std::string out_path = site.root() + "io/out";
    const std::string err_path = site.root() + "io/err";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!support::redirect_child(out_path, err_path, site.work()))
            _exit(126);
        g_source = FailingSource{bytes, fail_at};
        g_message_path = site.work() + "mail.eml";
        std::strcpy(work_dir, site.work().c_str());
        output = stdout;
        errno = 0;
        body();
        std::exit(1);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Outcome outcome;
    outcome.status = support::exit_status(wstatus);
    outcome.out = support::read_file(out_path);
    outcome.err = support::read_file(err_path);
    return outcome;
}

// decode_source as main calls it.
Outcome decode_in_child(const Site& site, const Row& row)
{
    return in_child(site, row.message, row.message.find(row.fail_before),
                    [] { decode_opened(std::fopen(g_message_path.c_str(), "r"), g_message_path.c_str()); });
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
    const std::string cant_read = "Can't open file for read [{W}mail.eml]" + kError;
    return {
        {"before_any_part", first, "Disposition", 2, "", cant_read, {}},
        {"on_the_line_after_the_first_name", first, "\nQUJD", 2, "", cant_read, {}},
        // The scanner reads the start of a base64 body before the file is
        // opened; the bytes a decoder took before the error were not yet
        // written.
        {"inside_the_first_base64_body", base64_part("a.bin", "QUJDREVG"), "REVG", 2,
         "", cant_read, {}},
        {"inside_a_quoted_printable_body", quoted_part("a.txt", "abc=\ndef"), "def", 2,
         "", cant_read, {{"a.txt", ""}}},
        {"in_the_header_of_the_second_part", first + second, "Disposition: attachment; filename=\"b", 2,
         "a.bin\n", cant_read, {{"a.bin", "ABC"}}},
        {"on_the_line_after_a_later_name", first + second, "\nSGVs", 2,
         "a.bin\n", cant_read, {{"a.bin", "ABC"}}},
    };
}

class ReadError : public testing::TestWithParam<Row> {};

TEST_P(ReadError, EndsTheRunAndKeepsWhatWasWritten)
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

// ---- encoding ---------------------------------------------------------

// The encoder reads 4096 lines of 57 bytes at a time: a read that fails in
// a later block leaves the lines of the blocks before it, and none of the
// block that failed.
constexpr std::size_t kBlock = 57 * 4096;

struct EncodeRow {
    const char* name;
    std::size_t size;          // bytes of the source
    std::size_t fail_at;
    int with_header;
    std::size_t lines_out;     // whole lines of 76 characters written
};

void PrintTo(const EncodeRow& row, std::ostream* os) { *os << row.name; }

class EncodeReadError : public testing::TestWithParam<EncodeRow> {};

TEST_P(EncodeReadError, EndsTheRunAsAnUnreadableSource)
{
    const EncodeRow& row = GetParam();
    Site site;
    const std::string bytes = repeat("0123456789abcdef", row.size / 16 + 1).substr(0, row.size);

    const Outcome outcome = in_child(site, bytes, row.fail_at, [&row] {
        with_header = row.with_header;
        encode_file(std::fopen(g_message_path.c_str(), "rb"), g_message_path.c_str(), "mail.eml");
    });

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Can't open file for read [" + site.work() + "mail.eml]" + kError);
    std::string out = outcome.out;
    if (row.with_header) {
        const std::string header = "Content-Transfer-Encoding: base64\r\n"
                                   "Content-Disposition: attachment;\n\tfilename=\"mail.eml\"\r\n\n";
        ASSERT_EQ(out.substr(0, header.size()), header);
        out.erase(0, header.size());
    }
    EXPECT_EQ(out.size(), row.lines_out * 77);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(row.lines_out));
}

INSTANTIATE_TEST_SUITE_P(Rows, EncodeReadError, testing::ValuesIn(std::vector<EncodeRow>{
    {"at_the_first_byte", 1000, 0, 0, 0},
    {"inside_the_first_block", 1000, 500, 0, 0},
    {"with_header_inside_the_first_block", 1000, 500, 1, 0},
    {"in_the_second_block", 3 * kBlock, kBlock + 1000, 0, 4096},
    {"at_the_start_of_the_third_block", 3 * kBlock + 10, 2 * kBlock, 0, 2 * 4096},
}), [](const testing::TestParamInfo<EncodeRow>& info) { return info.param.name; });

// ---- a write that fails once in the middle ----------------------------

struct FailingSink {
    std::string written;
    int calls = 0;
    int fail_call = 0;         // this write fails with EIO; later ones would not
};

FailingSink g_sink;

ssize_t failing_write(void* cookie, const char* buffer, std::size_t size)
{
    auto* sink = static_cast<FailingSink*>(cookie);
    if (++sink->calls == sink->fail_call) {
        // A write of nothing fails the stream all the same. With -1, glibc
        // takes the count for bytes written and reads on past the caller's
        // buffer, into whatever the program keeps behind it.
        errno = EIO;
        return 0;
    }
    sink->written.append(buffer, size);
    return static_cast<ssize_t>(size);
}

// The target as main opens it (unbuffered, so that each block is a write),
// whose second write fails: the run ends there with the target's status,
// and no later block is written. The child reports what reached the target.
constexpr std::size_t kLines = 4096 * 77;   // the encoder's block of lines
Outcome fail_second_write(const Site& site, const std::string& bytes,
                          const std::function<void()>& codec)
{
    return in_child(site, bytes, std::string::npos, [&codec] {
        g_sink = FailingSink{{}, 0, 2};
        const cookie_io_functions_t calls{nullptr, failing_write, nullptr, quiet_close};
        FILE* target = fopencookie(&g_sink, "w", calls);
        std::setvbuf(target, nullptr, _IONBF, 0);
        output = target;
        target_name = "out.bin";
        output_status = 5;
        output_format = "Can't write file [%.199s]";
        output_name = "out.bin";
        std::atexit([] {
            const int file = open((std::string(work_dir) + "sink").c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file >= 0 && write(file, g_sink.written.data(), g_sink.written.size()) < 0)
                _exit(125);
            close(file);
        });
        codec();
    });
}

// A close that fails after every write went well: an attachment's ends
// the run with status 4 and a target's with 5, the name not printed, no
// later attachment written.
struct CloseRow {
    const char* name;
    const char* failing;        // the file whose close fails
    bool into_target;           // the first attachment goes into out.bin
    int status;
    std::string err;            // {W} is the working folder
    Files files;                // besides mail.eml
};

void PrintTo(const CloseRow& row, std::ostream* os) { *os << row.name; }

class FailingClose : public testing::TestWithParam<CloseRow> {};

TEST_P(FailingClose, EndsTheRunWithoutTheName)
{
    const CloseRow& row = GetParam();
    Site site;
    const std::string message = base64_part("a.bin", "QUJD") + base64_part("b.bin", "REVG");
    const bool into_target = row.into_target;
    const std::string failing = row.failing;
    const Outcome outcome = in_child(site, message, std::string::npos, [into_target, failing] {
        g_failing_close = "/" + failing;
        if (into_target) {
            output = std::fopen((std::string(work_dir) + "out.bin").c_str(), "wb");
            target_name = "out.bin";
            output_status = 5;
            output_format = "Can't write file [%.199s]";
            output_name = "out.bin";
        }
        decode_opened(std::fopen(g_message_path.c_str(), "r"), g_message_path.c_str());
    });

    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, "") << "no name printed";
    EXPECT_EQ(outcome.err, with_work(row.err, site.work()));
    Files files = site.regular_files();
    files.erase("mail.eml");
    EXPECT_EQ(files, row.files);
}

INSTANTIATE_TEST_SUITE_P(Rows, FailingClose, testing::ValuesIn(std::vector<CloseRow>{
    {"attachment", "a.bin", false, 4, "Can't write [{W}a.bin]" + kError, {{"a.bin", "ABC"}}},
    {"target", "out.bin", true, 5, "Can't write file [out.bin]" + kError, {{"out.bin", "ABC"}}},
}), [](const testing::TestParamInfo<CloseRow>& info) { return info.param.name; });

TEST(WriteFailingOnce, EndsEncodingWithoutTheLaterBlocks)
{
    Site site;
    const std::string bytes = repeat("0123456789abcdef", 3 * kBlock / 16);

    const Outcome outcome = fail_second_write(site, bytes, [] {
        encode_file(std::fopen(g_message_path.c_str(), "rb"), g_message_path.c_str(), "mail.eml");
    });

    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "Can't write file [out.bin]" + kError);
    EXPECT_EQ(outcome.out, "");
    EXPECT_LE(site.bytes_of("sink").size(), 2 * kLines + 1) << "no block after the failed one";
}

TEST(WriteFailingOnce, EndsDecodingWithoutTheLaterBlocks)
{
    Site site;
    // 600,000 bytes: more than three of the decoder's blocks of 196,608.
    const std::string body = repeat(repeat("QUFB", 19) + "\n", 10527);
    const std::string message = base64_part("a.bin", body) + base64_part("b.bin", "QUJD");

    const Outcome outcome = fail_second_write(site, message, [] {
        decode_opened(std::fopen(g_message_path.c_str(), "r"), g_message_path.c_str());
    });

    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "Can't write file [out.bin]" + kError);
    EXPECT_EQ(outcome.out, "") << "no name printed";
    EXPECT_LE(site.bytes_of("sink").size(), 2 * 196608u + 1) << "no block after the failed one";
    EXPECT_EQ(site.regular_files().count("b.bin"), 0u);
}

}  // namespace
}  // namespace faults
