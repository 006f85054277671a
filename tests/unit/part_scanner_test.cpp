#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common.h"
#include "decode.h"
#include "vector.h"
#include "stream_helpers.h"
#include "support/files.h"
#include "support/scan_rows.h"
#include "support/tnef_rows.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// strip_line_ends

TEST(StripLineEnds, RemovesEveryCrAndLf) {
    // Line ends go wherever they stand, not just at the end: "a\rb\nc" closes up to "abc".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"abc", "abc"},
        {"abc\n", "abc"},
        {"abc\r\n", "abc"},
        {"\r\n", ""},
        {"\r\r\n\n", ""},
        {"a\rb\nc", "abc"},
        {"\n\n\rx\r", "x"},
        {"\rlead", "lead"},
        {" \t\x0b\x0c ", " \t\x0b\x0c "},   // other control characters stay
        {"caf\xc3\xa9\r\n", "caf\xc3\xa9"},
    };
    for (const auto& [input, expected] : cases) {
        char line[64];
        // The filler makes a stray write visible. The copy below takes size() + 1 bytes so that
        // the terminator comes along, and inputs have to stay shorter than the 64 byte line.
        std::memset(line, 'X', sizeof line);
        std::memcpy(line, input.c_str(), input.size() + 1);
        strip_line_ends(line);
        EXPECT_EQ(std::string(line), expected) << "input " << testing::PrintToString(input);
        // Nothing beyond the original terminator is touched.
        for (size_t n = input.size() + 1; n < sizeof line; ++n)
            ASSERT_EQ(line[n], 'X') << "input " << testing::PrintToString(input);
    }
}

// ---------------------------------------------------------------------------
// extract_filename

std::string extracted(const std::string& text) {
    // The result is a heap string that the caller has to free, so it is copied into a std::string
    // before the release.
    char* name = extract_filename(text.c_str());
    // ASSERT macros work only in functions returning void, so a null result is recorded here and
    // then stands in as "<null>", which matches no expected name.
    EXPECT_NE(name, nullptr);
    if (name == nullptr) return "<null>";
    // The name has to be a buffer of its own, since freeing a pointer into text would be invalid.
    EXPECT_NE(static_cast<const void*>(name), static_cast<const void*>(text.c_str()));
    std::string copy = name;
    std::free(name);
    return copy;
}

// An opening quote decides the mode. Quoted text runs to the next unescaped quote or the end,
// blanks and semicolons included; bare text stops at a blank, semicolon or control byte, and
// quotes inside it are plain characters. An empty result is an empty string, not null.
TEST(ExtractFilename, QuotedToItsQuoteBareToABlankOrSemicolon) {
    // A backslash is dropped only before a quote or another backslash: the quoted text a\"b\\c\d
    // gives a"b\c\d. Some literals are split, as in "a\x01" "b", because a hex escape would
    // otherwise take the following b as one more digit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"report.pdf", "report.pdf"},
        {"\"report.pdf\"", "report.pdf"},
        {"\"report.pdf\"; size=10", "report.pdf"},
        {"a.txt;size=3", "a.txt"},
        {";a.txt", ""},
        {"a.txt\r\n", "a.txt"},
        {"a.txt\n", "a.txt"},
        {"\"my file.txt\"", "my file.txt"},
        {"\"a;b\" c", "a;b"},
        {"\"a\\\"b\\\\c\\d\"", "a\"b\\c\\d"},
        {"\"open", "open"},
        {"a\tb", "a"},
        {"a\x01" "b", "a"},
        {"a\x1f" "b", "a"},
        {" a.txt", ""},
        {"", ""},
        {"\"\"", ""},
        {"a\"b\"c", "a\"b\"c"},
        {"\"\"\"x\"", ""},
        {"a\x7f" "b", "a"},                // DEL is a control byte
        {"ab\x80" "cd", "ab\x80" "cd"},
        {"\xe9t\xe9.txt", "\xe9t\xe9.txt"},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
        {"dir/sub\\x.bin", "dir/sub\\x.bin"},   // directories are dropped elsewhere
        {"x=y&z~!", "x=y&z~!"},
        {"name=inner", "name=inner"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(extracted(text), expected) << "text " << testing::PrintToString(text);
}

// The limit counts collected characters. 511 pass whole, 2000 are cut to 511 without an error, and
// the quotes of a quoted name are not counted.
TEST(ExtractFilename, LongNames) {
    EXPECT_EQ(extracted(std::string(506, 'n')), std::string(506, 'n'));
    EXPECT_EQ(extracted(std::string(511, 'n')), std::string(511, 'n'));
    // Collection stops at 511 characters, however long the text.
    EXPECT_EQ(extracted(std::string(2000, 'n')), std::string(511, 'n'));
    // A quoted one too, its quotes taking no place.
    EXPECT_EQ(extracted("\"" + std::string(300, 'n') + "\""), std::string(300, 'n'));
    EXPECT_EQ(extracted("\"" + std::string(2000, 'n') + "\""), std::string(511, 'n'));
}

TEST(ExtractFilename, CopyIsIndependentOfTheLine) {
    char line[] = "data.bin\r\n";
    char* name = extract_filename(line);
    ASSERT_NE(name, nullptr);
    // Overwrites exactly the 8 characters of "data.bin". A name that still pointed into line would
    // now read as z's.
    std::memset(line, 'z', 8);
    EXPECT_STREQ(name, "data.bin");
    std::free(name);
}

// ---------------------------------------------------------------------------
// decode_source

using support::read_file;
using support::write_file;

// Runs in a death test's child: the process's standard output goes to
// stdout_path so that the parent can read what was printed there.
void decode_with_stdout_to(const std::string& path, const std::string& stdout_path) {
    // O_TRUNC matters because one test may run several children against the same path, and an
    // earlier, longer output must not show through.
    int fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Status 99 is one that no test expects, so a failed redirection shows up as a wrong exit
    // status. _Exit also skips the exit handlers and the flushing of inherited buffers.
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) std::_Exit(99);
    close(fd);
    // Error texts are compared to the letter, so no errno left over from the redirection may get
    // into them.
    errno = 0;
    decode_source(path.c_str());
}

// Owns the folder and the two globals for one test. root_ is the outer folder, for the test's own
// files; dir_ below it is the working directory, so that what files() lists comes from the run or
// was put there on purpose.
class DecodeSource : public testing::Test {
protected:
    void SetUp() override {
        root_ = support::make_temp_dir("partcodec_scan");
        // The trailing slash is needed because names are appended to the working directory as it
        // stands.
        dir_ = root_ + "/files/";
        ASSERT_TRUE(fs::create_directory(dir_));
        // Strictly less leaves room for the terminator, which makes the strcpy below fit.
        ASSERT_LT(dir_.size(), sizeof work_dir);
        std::strcpy(work_dir, dir_.c_str());
        message_ = dir_ + "message.eml";
        saved_output_ = output;
        output = stdout;
    }

    void TearDown() override {
        output = saved_output_;
        work_dir[0] = '\0';
        // The overload taking an error_code doesn't throw, so a failed cleanup can't hide the
        // test's own result.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Decodes path; returns what was printed, keeps stderr in errors_.
    std::string decode(const std::string& path) {
        // For messages whose decoding returns. One that ends the process would take the whole test
        // program with it, so those go through expect_exit. Each capture started here has to be
        // fetched below before the stream can be captured again.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        errno = 0;
        decode_source(path.c_str());
        std::string printed = testing::internal::GetCapturedStdout();
        errors_ = testing::internal::GetCapturedStderr();
        // Holds for target tests too: once the first attachment has gone to the target, output
        // must be back at stdout, or the next attachment would have no plain state to start from.
        EXPECT_EQ(output, stdout);
        return printed;
    }

    std::string decode_message(const std::string& text) {
        // Replaces the previous message but leaves attachments of earlier runs in place, so a test
        // that decodes repeatedly has to remove them itself.
        write_file(message_, text);
        return decode(message_);
    }

    // The decoder's output goes to target.out, as mode d's target.
    void output_to_target() {
        output = std::fopen((dir_ + "target.out").c_str(), "wb");
        // A failed ASSERT only returns from this helper, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(output, nullptr);
    }

    // Every file of the working directory but the message, with its bytes.
    std::map<std::string, std::string> files() const {
        // The map sorts by name, so the order in which the folder is listed doesn't matter, and
        // comparing whole maps catches missing and surplus files alike.
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            // The message is recognised by spelling. This works because both paths are built from
            // dir_ and its trailing slash.
            if (entry.path().string() != message_) found[name] = read_file(entry.path().string());
        }
        return found;
    }

    // Expects decoding path to end the process with status and errors on
    // stderr; printed_ then holds what went to stdout.
    void expect_exit(const std::string& path, int status, const std::string& errors) {
        std::string stdout_path = root_ + "/stdout.txt";
        // The child starts with a copy of the stdio buffers. Flushing first keeps it from writing
        // the parent's pending text a second time.
        std::fflush(nullptr);
        // Eq compares stderr as a whole. A bare string would be taken as a regular expression, in
        // which the brackets around the paths have a special meaning.
        EXPECT_EXIT(decode_with_stdout_to(path, stdout_path), testing::ExitedWithCode(status),
                    testing::Eq(errors));
        // Memory changed in the child is lost to the parent, so printed text has to be read back
        // from the file after the child has ended.
        printed_ = read_file(stdout_path);
    }

    std::string root_;
    std::string dir_;
    std::string message_;
    std::string errors_;
    std::string printed_;
    FILE* saved_output_ = nullptr;
};

using support::kFirst;

// The scan's rows of the shared table, each with LF and with CR LF line ends.
class DecodeSourceTable
    : public DecodeSource,
      public testing::WithParamInterface<std::tuple<support::ScanRow, bool>> {};

TEST_P(DecodeSourceTable, WritesAttachmentsAndPrintsNames) {
    const auto& [c, crlf] = GetParam();
    std::string printed = decode_message(crlf ? support::crlf(c.message) : c.message);
    EXPECT_EQ(printed, c.printed);
    std::map<std::string, std::string> expected = c.files;
    if (crlf && c.line_ends_kept)
        for (auto& [name, bytes] : expected) bytes = support::crlf(bytes);
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(errors_, c.errors);
}

std::string row_name(const testing::TestParamInfo<std::tuple<support::ScanRow, bool>>& info)
{
    return std::string(std::get<0>(info.param).unit) + (std::get<1>(info.param) ? "_crlf" : "_lf");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, DecodeSourceTable,
    testing::Combine(testing::ValuesIn(support::unit_rows(support::scan_rows())), testing::Bool()),
    row_name);

INSTANTIATE_TEST_SUITE_P(
    Tnef, DecodeSourceTable,
    testing::Combine(testing::ValuesIn(support::unit_rows(support::tnef_rows())), testing::Bool()),
    row_name);

TEST_F(DecodeSource, ExistingAttachmentFileIsEmptiedFirst) {
    // The old content is longer than the three new bytes, so a file written over without being
    // emptied would keep a visible tail.
    write_file(dir_ + "first.bin", "an older and longer content");
    EXPECT_EQ(decode_message(kFirst), "first.bin\n");
    EXPECT_EQ(read_file(dir_ + "first.bin"), "ABC");
}


// No empty line stands before "--b", so the boundary itself has to end the first body, and the
// header behind it has to be scanned as a new part. QUJD decodes to ABC and REVG to DEF.
TEST_F(DecodeSource, Base64BodyEndsAtTheNextBoundary) {
    std::string printed = decode_message(
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=run.bin\n"
        "\n"
        "QUJD\n"
        "--b\n"
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=\"next.bin\"\n"
        "\n"
        "REVG\n"
        "\n");
    EXPECT_EQ(printed, "run.bin\nnext.bin\n");
    std::map<std::string, std::string> expected = {{"run.bin", "ABC"}, {"next.bin", "DEF"}};
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(errors_, "");
}

// The target replaces only the first attachment's file: first.bin is printed but never created,
// while the later two get files under their own names. In the third, =48 is H, so G=48I gives GHI.
TEST_F(DecodeSource, TargetReceivesOnlyTheFirstAttachment) {
    ASSERT_NO_FATAL_FAILURE(output_to_target());
    std::string printed = decode_message(
        kFirst +
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=second.bin\n"
        "\n"
        "REVG\n"
        "\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "Content-Disposition: attachment; filename=third.txt\n"
        "\n"
        "G=48I\n");
    EXPECT_EQ(printed, "first.bin\nsecond.bin\nthird.txt\n");
    std::map<std::string, std::string> expected = {
        {"target.out", "ABC"}, {"second.bin", "DEF"}, {"third.txt", "GHI"}};
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(errors_, "");
}

// The substitute name is printed although the bytes go to the target, and no file called
// attachment appears.
TEST_F(DecodeSource, EmptyNameIntoTargetPrintsAttachment) {
    ASSERT_NO_FATAL_FAILURE(output_to_target());
    std::string printed = decode_message(
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=\"\"\n"
        "\n"
        "QUJD\n");
    EXPECT_EQ(printed, "attachment\n");
    std::map<std::string, std::string> expected = {{"target.out", "ABC"}};
    EXPECT_EQ(files(), expected);
}

// ---------------------------------------------------------------------------
// decode_source: the ends of a run

using DecodeSourceDeathTest = DecodeSource;

TEST_F(DecodeSourceDeathTest, NoHeaderFound) {
    const std::vector<std::pair<const char*, std::string>> messages = {
        {"empty", ""},
        {"plain mail", "From: a@example.org\nSubject: hi\n\nhello\n"},
        {"no disposition", "Content-Transfer-Encoding: base64\n\nQUJD\n\n"},
        {"disposition first, encoding after a boundary",
         "Content-Disposition: attachment; filename=a.bin\n"
         "--b\nContent-Transfer-Encoding: base64\n\nQUJD\n\n"},
        {"disposition first, no encoding", "Content-Disposition: attachment; filename=a.bin\n"},
        {"header lines, then the end",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=a.bin\n"
         "X-Attachment-Id: f_1\n\tfolded\n"},
        {"no name", "Content-Transfer-Encoding: base64\n"
                    "Content-Disposition: attachment\n\nQUJD\n\n"},
        {"nameless disposition last", "Content-Transfer-Encoding: base64\n"
                                      "Content-Disposition: attachment\n"},
        {"name on the last line", "Content-Transfer-Encoding: base64\n"
                                  "Content-Disposition: attachment; filename=a.bin\n"},
        {"name on the last line without line end",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=a.bin"},
        {"name on the next, last line", "Content-Transfer-Encoding: quoted-printable\n"
                                        "Content-Disposition: attachment;\n"
                                        " filename=a.bin\r\n"},
    };
    for (const auto& [title, text] : messages) {
        SCOPED_TRACE(title);
        write_file(message_, text);
        expect_exit(message_, 4, "");
        EXPECT_EQ(printed_, "No header found in source [" + message_ + "]\n");
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(DecodeSourceDeathTest, NoHeaderFoundLeavesTargetEmpty) {
    ASSERT_NO_FATAL_FAILURE(output_to_target());
    write_file(message_, "Subject: nothing here\n\ntext\n");
    expect_exit(message_, 4, "");
    EXPECT_EQ(printed_, "No header found in source [" + message_ + "]\n");
    // The child ended with its own copy of the stream, so the parent's is still open and has to be
    // closed here. Opening the target had already created it, so it remains with no bytes.
    std::fclose(output);
    output = stdout;
    std::map<std::string, std::string> expected = {{"target.out", ""}};
    EXPECT_EQ(files(), expected);
}

// On Linux a folder can be opened for reading and fails only when read, so a successful open alone
// doesn't show that the path is a message.
TEST_F(DecodeSourceDeathTest, DirectoryIsNotOpened) {
    std::string path = root_ + "/files";
    expect_exit(path, 2, "Can't open file for read [" + path + "]: Is a directory\n");
    EXPECT_EQ(printed_, "");
}

// A message that can't be opened ends with status 2 and a text on stderr, unlike the status 4 of a
// run that got as far as scanning.
TEST_F(DecodeSourceDeathTest, MissingMessage) {
    std::string path = dir_ + "missing.eml";
    expect_exit(path, 2, "Can't open file for read [" + path + "]: No such file or directory\n");
    EXPECT_EQ(printed_, "");
}

TEST_F(DecodeSource, NameThatLeavesNoFileIsAttachment) {
    const std::vector<std::string> values = {
        "filename=\"\"", "filename= x.bin", "filename=.", "filename=..", "filename=\"sub/\"",
        "filename=\"sub\\\\\"", "filename=\"a/..\"", "filename=\"a\\..\"",
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        // A first attachment with a proper name precedes the odd one, so a name carried over from
        // it would show.
        std::string printed = decode_message(kFirst + "Content-Transfer-Encoding: base64\n"
                                                      "Content-Disposition: attachment; " + value + "\n"
                                                      "\n"
                                                      "REVG\n");
        EXPECT_EQ(printed, "first.bin\nattachment\n");
        std::map<std::string, std::string> expected = {{"first.bin", "ABC"}, {"attachment", "DEF"}};
        EXPECT_EQ(files(), expected);
        // Without the removal, files from one value could satisfy the check for the next.
        fs::remove(dir_ + "first.bin");
        fs::remove(dir_ + "attachment");
    }
}

TEST_F(DecodeSourceDeathTest, AttachmentThatIsAFolderIsRefused) {
    ASSERT_TRUE(fs::create_directory(dir_ + "sub"));
    write_file(message_, kFirst + "Content-Transfer-Encoding: base64\n"
                                  "Content-Disposition: attachment; filename=sub\n"
                                  "\n"
                                  "REVG\n");
    // The failed open is reported on stderr with the system's reason, and "sub" is not among the
    // printed names.
    expect_exit(message_, 4, "Can't open [" + dir_ + "sub] for write: Is a directory\n");
    // What the earlier cycle wrote stays.
    EXPECT_EQ(printed_, "first.bin\n");
    EXPECT_EQ(read_file(dir_ + "first.bin"), "ABC");
}

// Opening the attachment for write would empty the message while it is still being read, so the
// run has to stop before that and leave its bytes as they were.
TEST_F(DecodeSourceDeathTest, AttachmentOverTheMessageIsRefused) {
    const std::string text =
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment;\n"
        " filename=\"message.eml\"\n"
        "\n"
        "QUJD\n";
    write_file(message_, text);
    // The same file by the same and by another spelling of its path.
    for (const std::string& path : {message_, dir_ + "./message.eml", dir_ + "/message.eml"}) {
        SCOPED_TRACE(path);
        expect_exit(path, 4, "");
        // The path reported is the working directory plus the attachment's name, so it is the same
        // for all three spellings of the message path. This refusal goes to stdout, with no system
        // reason.
        EXPECT_EQ(printed_, "Can't open [" + dir_ + "message.eml] for write\n");
        EXPECT_EQ(read_file(message_), text);
    }
}

TEST_F(DecodeSourceDeathTest, AttachmentOverALinkToTheMessageIsRefused) {
    const std::string text =
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=\"link.eml\"\n"
        "\n"
        "QUJD\n";
    write_file(message_, text);
    // A hard link is a second name for the same file. Comparing paths can't reveal that, so the
    // files themselves have to be compared.
    ASSERT_EQ(link(message_.c_str(), (dir_ + "link.eml").c_str()), 0);
    expect_exit(message_, 4, "");
    EXPECT_EQ(printed_, "Can't open [" + dir_ + "link.eml] for write\n");
    EXPECT_EQ(read_file(message_), text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Passing over a text's lines: every path stops at the same line start.

namespace {

TEST(PassTextLines, StopsAtTheSameLineOnEveryPath) {
    std::string text;
    for (int n = 0; n < 400; ++n) {
        text += std::string(static_cast<std::size_t>(n * 37 % 130 + 1), 'd' + n % 3) + "\n";
        if (n % 97 == 96) text += std::string(502 + n % 9, 'x') + "\n";
    }
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {text + "-- stops here\n" + text, text.size()},
        {text + "begin 644 x\n", text.size()},
        {text + "Content-Type: x\n", text.size()},
        {text + "\r\n", text.size()},
        {text + "\n", text.size()},
        {text + std::string(511, 'y') + "\n", text.size()},     // longer than a line taken whole
        {text + std::string(510, 'y') + "\n", text.size() + 511},
        {text + "no line end", text.size()},
        {text, text.size()},
    };
    const auto paths = {PATH_PLAIN, PATH_SSSE3, PATH_AVX2};
    for (const auto& [input, stopped_at] : cases) {
        const auto* begin = reinterpret_cast<const unsigned char*>(input.data());
        for (const int path : paths) {
            if ((path == PATH_SSSE3 && !__builtin_cpu_supports("ssse3")) ||
                (path == PATH_AVX2 && !__builtin_cpu_supports("avx2")))
                continue;
            vector_run_path = path;
            for (std::size_t from : {std::size_t{0}, std::size_t{1}, text.find('\n') + 1})
                if (from == 0 || input[from - 1] == '\n')
                    EXPECT_EQ(pass_text_lines(begin + from, begin + input.size()) - begin,
                              static_cast<long>(stopped_at))
                        << "path " << path << " from " << from;
        }
    }
    vector_run_path = -1;
}

}  // namespace
