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
#include "stream_helpers.h"
#include "support/files.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// strip_line_ends

TEST(StripLineEnds, RemovesEveryCrAndLf) {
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
    char* name = extract_filename(text.c_str());
    EXPECT_NE(name, nullptr);
    if (name == nullptr) return "<null>";
    EXPECT_NE(static_cast<const void*>(name), static_cast<const void*>(text.c_str()));
    std::string copy = name;
    std::free(name);
    return copy;
}

TEST(ExtractFilename, QuotedToItsQuoteBareToABlankOrSemicolon) {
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
    int fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) std::_Exit(99);
    close(fd);
    errno = 0;
    decode_source(path.c_str());
}

class DecodeSource : public testing::Test {
protected:
    void SetUp() override {
        root_ = support::make_temp_dir("partcodec_scan");
        dir_ = root_ + "/files/";
        ASSERT_TRUE(fs::create_directory(dir_));
        ASSERT_LT(dir_.size(), sizeof work_dir);
        std::strcpy(work_dir, dir_.c_str());
        message_ = dir_ + "message.eml";
        saved_output_ = output;
        output = stdout;
    }

    void TearDown() override {
        output = saved_output_;
        work_dir[0] = '\0';
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Decodes path; returns what was printed, keeps stderr in errors_.
    std::string decode(const std::string& path) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        errno = 0;
        decode_source(path.c_str());
        std::string printed = testing::internal::GetCapturedStdout();
        errors_ = testing::internal::GetCapturedStderr();
        EXPECT_EQ(output, stdout);
        return printed;
    }

    std::string decode_message(const std::string& text) {
        write_file(message_, text);
        return decode(message_);
    }

    // Every file of the working directory but the message, with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (entry.path().string() != message_) found[name] = read_file(entry.path().string());
        }
        return found;
    }

    // Expects decoding path to end the process with status and errors on
    // stderr; printed_ then holds what went to stdout.
    void expect_exit(const std::string& path, int status, const std::string& errors) {
        std::string stdout_path = root_ + "/stdout.txt";
        std::fflush(nullptr);
        EXPECT_EXIT(decode_with_stdout_to(path, stdout_path), testing::ExitedWithCode(status),
                    testing::Eq(errors));
        printed_ = read_file(stdout_path);
    }

    std::string root_;
    std::string dir_;
    std::string message_;
    std::string errors_;
    std::string printed_;
    FILE* saved_output_ = nullptr;
};

const char kIllegal[] = "Character count illegal!\n";

// A first attachment, so that later cycles can be looked at.
const std::string kFirst =
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=\"first.bin\"\n"
    "\n"
    "QUJD\n"
    "\n";

struct ScanCase {
    const char* title;
    std::string message;
    std::string printed;
    std::map<std::string, std::string> files;
    std::string errors;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.title; }

const std::vector<ScanCase>& scan_cases() {
    static const std::vector<ScanCase> cases = {
        {"typical_message",
         "From: someone@example.org\n"
         "Subject: files\n"
         "MIME-Version: 1.0\n"
         "Content-Type: multipart/mixed; boundary=\"b1\"\n"
         "\n"
         "--b1\n"
         "Content-Type: text/plain\n"
         "\n"
         "See the attachment.\n"
         "--b1\n"
         "Content-Type: application/octet-stream\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         " filename=\"Data.BIN\"\n"
         "\n"
         "QUJD\n"
         "RA==\n"
         "\n"
         "--b1--\n",
         "Data.BIN\n", {{"Data.BIN", "ABCD"}}, ""},
        {"both_encodings",
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=\"a.bin\"\n"
         "\n"
         "AAEC/w==\n"
         "\n"
         "--b\n"
         "Content-Type: text/plain; charset=utf-8\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "Content-Disposition: attachment; filename=\"b.txt\"\n"
         "\n"
         "caf=C3=A9 =3D ok=\n"
         " au lait\n"
         "--b--\n",
         "a.bin\nb.txt\n", {{"a.bin", "\0\1\2\xff"s}, {"b.txt", "caf\xc3\xa9 = ok au lait"}}, ""},
        {"name_on_disposition_line_in_small_letters",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=\"Report.PDF\"\n"
         "\n"
         "QUJD\n",
         "report.pdf\n", {{"report.pdf", "ABC"}}, ""},
        {"name_on_next_line_keeps_case",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         "\tfilename=\"Report.PDF\"\n"
         "\n"
         "QUJD\n",
         "Report.PDF\n", {{"Report.PDF", "ABC"}}, ""},
        {"any_letter_case",
         "CONTENT-TRANSFER-ENCODING: BASE64\n"
         "CONTENT-DISPOSITION: ATTACHMENT; FILENAME=UP.BIN\n"
         "\n"
         "QUJD\n"
         "\n"
         "content-transfer-encoding: Quoted-Printable\n"
         "cOnTeNt-DiSpOsItIoN: attachment; fileNAME=mixed.txt\n"
         "\n"
         "x=3Dy\n",
         "up.bin\nmixed.txt\n", {{"up.bin", "ABC"}, {"mixed.txt", "x=y"}}, ""},
        {"value_after_blanks_and_tabs_by_its_first_characters",
         "Content-Transfer-Encoding: \t \tbase64-or-so\n"
         "Content-Disposition: attachment; filename=one.bin\n"
         "\n"
         "QUJD\n"
         "\n"
         "Content-Transfer-Encoding:quoted-printablex\n"
         "Content-Disposition: attachment; filename=two.txt\n"
         "\n"
         "=41\n",
         "one.bin\ntwo.txt\n", {{"one.bin", "ABC"}, {"two.txt", "A"}}, ""},
        {"encoding_lines_not_recognised",
         kFirst +
             " Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=leading_blank.bin\n"
             "\n"
             "QUJD\n"
             "\n"
             "Content-Transfer-Encoding : base64\n"
             "Content-Disposition: attachment; filename=blank_before_colon.bin\n"
             "\n"
             "QUJD\n"
             "\n"
             "Content-Transfer-Encoding:\n"
             " base64\n"
             "Content-Disposition: attachment; filename=folded.bin\n"
             "\n"
             "QUJD\n"
             "\n"
             "Content-Transfer-Encoding: base 64\n"
             "Content-Transfer-Encoding: quoted printable\n"
             "X-Content-Transfer-Encoding: base64\n"
             "Content-Transfer-Encoding: \"base64\"\n"
             "Content-Disposition: attachment; filename=other_values.bin\n"
             "\n"
             "QUJD\n",
         "first.bin\n", {{"first.bin", "ABC"}}, ""},
        {"disposition_line_not_recognised",
         kFirst +
             "Content-Transfer-Encoding: base64\n"
             " Content-Disposition: attachment; filename=leading_blank.bin\n"
             "Content-Disposition : attachment; filename=blank_before_colon.bin\n"
             "X-Content-Disposition: attachment; filename=prefixed.bin\n"
             "\n"
             "QUJD\n",
         "first.bin\n", {{"first.bin", "ABC"}}, ""},
        {"other_value_keeps_recorded_encoding",
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "Zm9v\n"
         "Content-Transfer-Encoding: 7bit\n"
         "Content-Disposition: attachment; filename=seven.txt\n"
         "\n"
         "QUJD\n"
         "\n",
         "seven.txt\n", {{"seven.txt", "ABC"}}, ""},
        {"encoding_of_a_part_passed_over_stays_recorded_up_to_a_boundary",
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "hello\n"
         "Content-Disposition: attachment; filename=plain.txt\n"
         "\n"
         "qp=3Dyes\n",
         "plain.txt\n", {{"plain.txt", "qp=yes"}}, ""},
        {"disposition_before_encoding",
         // Each name waits for the encoding line of its own part.
         "--b\n"
         "Content-Disposition: attachment; filename=a.txt\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "a=3D1\n"
         "--b\n"
         "Content-Disposition: attachment; filename=b.bin\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD\n"
         "\n"
         "--b--\n",
         "a.txt\nb.bin\n", {{"a.txt", "a=1"}, {"b.bin", "ABC"}}, ""},
        {"disposition_before_encoding_after_a_boundary",
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD\n"
         "--b\n"
         "Content-Disposition: attachment; filename=late.bin\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "REVG\n"
         "\n",
         "late.bin\n", {{"late.bin", "REVG"}}, ""},
        {"disposition_after_an_encoding_of_the_same_part_takes_it",
         // No boundary between: the base64 recorded before serves the
         // name at once, and the encoding line after it is passed over.
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD\n"
         "Content-Disposition: attachment; filename=late.bin\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "REVG\n"
         "\n",
         "late.bin\n", {{"late.bin", "DEF"}}, ""},
        {"first_name_on_the_line",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; name=\"first.txt\"; filename=\"second.txt\"\n"
         "\n"
         "QUJD\n",
         "first.txt\n", {{"first.txt", "ABC"}}, ""},
        {"next_line_only_small_name",
         kFirst +
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment;\n"
             " FILENAME=\"Big.bin\"\n"
             "\n"
             "QUJD\n",
         "first.bin\n", {{"first.bin", "ABC"}}, ""},
        {"name_from_content_type_after_disposition",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment\n"
         "Content-Type: text/plain; name=\"Ct.txt\"\n"
         "\n"
         "QUJD\n",
         "Ct.txt\n", {{"Ct.txt", "ABC"}}, ""},
        {"name_from_content_type_before_disposition_unused",
         "Content-Type: text/plain; name=\"wrong.txt\"\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=\"right.txt\"\n"
         "\n"
         "QUJD\n",
         "right.txt\n", {{"right.txt", "ABC"}}, ""},
        {"line_after_nameless_disposition_is_not_examined",
         // Neither the encoding line nor the disposition line that stand
         // right behind a disposition without a name count.
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: inline\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "Content-Disposition: inline\n"
         "Content-Disposition: attachment; FILENAME=Skipped.bin\n"
         "Content-Disposition: attachment; filename=Taken.bin\n"
         "\n"
         "QUJD\n",
         "taken.bin\n", {{"taken.bin", "ABC"}}, ""},
        {"disposition_without_encoding_ignored",
         "Content-Disposition: attachment; filename=early.bin\n"
         "\n"
         "QUJD\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=later.bin\n"
         "\n"
         "REVG\n",
         "later.bin\n", {{"later.bin", "DEF"}}, ""},
        {"quoted_name_keeps_its_blanks_a_bare_one_ends_at_semicolon_and_keeps_quotes",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=\"my file.txt\"\n"
         "\n"
         "QUJD\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=a.txt;size=3\n"
         "\n"
         "QUJD\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=q\"u\"o.txt\n"
         "\n"
         "QUJD\n",
         "my file.txt\na.txt\nq\"u\"o.txt\n",
         {{"my file.txt", "ABC"}, {"a.txt", "ABC"}, {"q\"u\"o.txt", "ABC"}}, ""},
        {"only_the_final_component",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=\"C:\\Temp\\..\\up/../x.bin\"\n"
         "\n"
         "QUJD\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         " filename=\"/etc/Keep.Case\"\n"
         "\n"
         "REVG\n",
         "x.bin\nKeep.Case\n", {{"x.bin", "ABC"}, {"Keep.Case", "DEF"}}, ""},
        {"long_name_cut_to_100_bytes",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=" + std::string(150, 'n') + "\n"
         "\n"
         "QUJD\n",
         std::string(100, 'n') + "\n", {{std::string(100, 'n'), "ABC"}}, ""},
        {"long_name_cut_at_a_character_s_start",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         " filename=" + std::string(99, 'n') + "\xc3\xa9\n"
         "\n"
         "QUJD\n",
         std::string(99, 'n') + "\n", {{std::string(99, 'n'), "ABC"}}, ""},
        {"later_name_on_the_last_line",
         kFirst +
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=last.bin\n",
         "first.bin\nlast.bin\n", {{"first.bin", "ABC"}, {"last.bin", ""}}, ""},
        {"later_name_on_the_last_line_without_line_end",
         kFirst +
             "Content-Transfer-Encoding: quoted-printable\n"
             "Content-Disposition: attachment;\n"
             " filename=last.txt",
         "first.bin\nlast.txt\n", {{"first.bin", "ABC"}, {"last.txt", ""}}, ""},
        {"first_name_then_one_line",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=only.bin\n"
         "\n",
         "only.bin\n", {{"only.bin", ""}}, ""},
        {"one_extra_header_line_is_harmless",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=desc.bin\n"
         "Content-Description: a description\n"
         "\n"
         "QUJD\n"
         "\n",
         "desc.bin\n", {{"desc.bin", "ABC"}}, ""},
        {"further_header_lines_are_passed_over",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=desc.bin\n"
         "Content-Description: a description\n"
         "X-Note: hi\n"
         "\tfolded: on\n"
         " and on\n"
         "\n"
         "QUJD\n"
         "\n",
         "desc.bin\n", {{"desc.bin", "ABC"}}, ""},
        {"rest_of_quoted_printable_body_is_header",
         "Content-Transfer-Encoding: quoted-printable\n"
         "Content-Disposition: attachment; filename=q.txt\n"
         "\n"
         "abc\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=\"hidden.bin\"\n"
         "\n"
         "QUJD\n"
         "\n",
         "q.txt\nhidden.bin\n", {{"q.txt", "abc"}, {"hidden.bin", "ABC"}}, ""},
        {"body_with_leftover_characters_goes_on",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=odd.bin\n"
         "\n"
         "QUJDR\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=even.bin\n"
         "\n"
         "REVG\n",
         "odd.bin\neven.bin\n", {{"odd.bin", "ABC"}, {"even.bin", "DEF"}}, kIllegal},
        {"lines_split_at_511_characters",
         kFirst + std::string(510, 'x') + "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=n510.bin\n"
             "\n"
             "QUJD\n"
             "\n" +
             std::string(511, 'x') + "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=n511.bin\n"
             "\n"
             "REVG\n",
         "first.bin\nn511.bin\n", {{"first.bin", "ABC"}, {"n511.bin", "DEF"}}, ""},

        // Boundary lines: each starts a part with nothing recorded.
        {"boundary_clears_the_recorded_encoding",
         kFirst +
             "--b\n"
             "Content-Transfer-Encoding: base64\n"
             "\n"
             "Zm9v\n"
             "\n"
             "--b\n"
             "Content-Type: text/plain\n"
             "Content-Disposition: attachment; filename=plain.txt\n"
             "\n"
             "hello\n",
         "first.bin\n", {{"first.bin", "ABC"}}, ""},
        {"boundary_drops_a_waiting_name",
         kFirst +
             "Content-Disposition: attachment; filename=waiting.bin\n"
             "--b\n"
             "Content-Transfer-Encoding: base64\n"
             "\n"
             "QUJD\n"
             "\n",
         "first.bin\n", {{"first.bin", "ABC"}}, ""},
        {"later_piece_and_folded_dashes_are_no_boundary",
         kFirst +
             "Content-Transfer-Encoding: base64\n" + std::string(511, 'x') + "--b\n"
             " --b\n"
             "Content-Disposition: attachment; filename=kept.bin\n"
             "\n"
             "QUJD\n"
             "\n",
         "first.bin\nkept.bin\n", {{"first.bin", "ABC"}, {"kept.bin", "ABC"}}, ""},

        // A disposition line before any encoding: its name waits.
        {"waiting_name_on_the_line_after_keeps_its_case",
         "Content-Disposition: attachment;\n"
         "\tfilename=Scan.PDF\n"
         "Content-Type: application/pdf;\n"
         "\tname=\"Scan.PDF\"\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD\n",
         "Scan.PDF\n", {{"Scan.PDF", "ABC"}}, ""},
        {"nameless_disposition_before_encoding_leaves_next_line_examined",
         "Content-Disposition: inline\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=n.bin\n"
         "\n"
         "QUJD\n",
         "n.bin\n", {{"n.bin", "ABC"}}, ""},
        {"later_disposition_replaces_a_waiting_name",
         "Content-Disposition: attachment; filename=old.bin\n"
         "Content-Disposition: attachment;\n"
         " filename=New.bin\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD\n",
         "New.bin\n", {{"New.bin", "ABC"}}, ""},
        {"waiting_name_stays_through_other_values",
         "Content-Disposition: attachment; filename=w.txt\n"
         "Content-Transfer-Encoding: 7bit\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "=41=42\n",
         "w.txt\n", {{"w.txt", "AB"}}, ""},
        {"empty_line_drops_a_waiting_name",
         "Content-Disposition: attachment; filename=dropped.bin\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=taken.bin\n"
         "\n"
         "QUJD\n",
         "taken.bin\n", {{"taken.bin", "ABC"}}, ""},

        // From the name and encoding to the body.
        {"body_begins_at_a_line_that_is_no_header",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=a.bin\n"
         "QUJD\n"
         "SGVsbG8=\n"
         "\n",
         "a.bin\n", {{"a.bin", "ABCHello"}}, ""},
        {"body_at_the_last_line_without_line_end",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=a.bin\n"
         "X-Attachment-Id: f_1\n"
         "QUJD",
         "a.bin\n", {{"a.bin", "ABC"}}, ""},
        {"rest_of_a_long_disposition_line_is_passed_over",
         "Content-Transfer-Encoding: quoted-printable\n"
         "Content-Disposition: attachment; filename=long.txt;" + std::string(1100, ' ') + "x=1\n"
         "\n"
         "=41\n",
         "long.txt\n", {{"long.txt", "A"}}, ""},
        {"boundary_right_after_the_header_gives_an_empty_file",
         "Content-Transfer-Encoding: quoted-printable\n"
         "Content-Disposition: attachment; filename=e.txt\n"
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=f.bin\n"
         "X-Attachment-Id: f_2\n"
         "--b--",
         "e.txt\nf.bin\n", {{"e.txt", ""}, {"f.bin", ""}}, ""},
        {"later_name_then_header_lines_to_the_end",
         kFirst +
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=last.bin\n"
             "Content-ID: <x>\n",
         "first.bin\nlast.bin\n", {{"first.bin", "ABC"}, {"last.bin", ""}}, ""},

        // Base64 bodies end at the next boundary line too.
        {"bodies_end_at_the_boundary",
         "--b\n"
         "Content-Type: application/octet-stream; name=\"one.bin\"\n"
         "Content-Disposition: attachment; filename=\"one.bin\"\n"
         "Content-Transfer-Encoding: base64\n"
         "X-Attachment-Id: f_1\n"
         "\n"
         "QUJD\n"
         "--b\n"
         "Content-Disposition: attachment; filename=\"empty.bin\"\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "--b\n"
         "Content-Disposition: attachment; filename=\"odd.bin\"\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJDR\n"
         "--b--\n",
         "one.bin\nempty.bin\nodd.bin\n",
         {{"one.bin", "ABC"}, {"empty.bin", ""}, {"odd.bin", "ABC"}}, kIllegal},

        // Names where senders write them.
        {"name_only_on_content_type",
         "--b\n"
         "Content-Type: image/png; name=\"BlueBall.png\"\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-ID: <ball>\n"
         "\n"
         "QUJD\n"
         "--b\n"
         "Content-Type: image/gif;\n"
         "\tname=\"Folded.gif\"\n"
         "Content-Disposition: inline\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "REVG\n"
         "--b--\n",
         "BlueBall.png\nFolded.gif\n", {{"BlueBall.png", "ABC"}, {"Folded.gif", "DEF"}}, ""},
        {"name_on_content_type_waits_for_the_encoding",
         "Content-Type: text/plain; name=\"wait.txt\"\n"
         "X-Other: 1\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "a=3Db\n",
         "wait.txt\n", {{"wait.txt", "a=b"}}, ""},
        {"disposition_name_over_content_type_also_after_the_encoding",
         "Content-Type: image/png; name=\"type.png\"\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         "\tfilename=\"Disposition.png\"\n"
         "\n"
         "QUJD\n",
         "Disposition.png\n", {{"Disposition.png", "ABC"}}, ""},
        {"content_type_name_dropped_at_the_empty_line_and_at_a_boundary",
         "Content-Type: image/png; name=\"gone.png\"\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD\n"
         "--b\n"
         "Content-Type: image/png; name=\"gone2.png\"\n"
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Type: image/png; name=\"kept.png\"\n"
         "\n"
         "REVG\n",
         "kept.png\n", {{"kept.png", "DEF"}}, ""},
        {"name_on_the_third_line_of_the_disposition",
         "Content-Type: image/png\n"
         "Content-Disposition: inline;\n"
         "\tsize=370;\n"
         "\tfilename=img.png\n"
         "Content-Transfer-Encoding: base64\n"
         "\n"
         "QUJD\n",
         "img.png\n", {{"img.png", "ABC"}}, ""},
        {"name_in_rfc_2231_and_encoded_word_forms",
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         " filename*0*=utf-8''two%20;\n"
         " filename*1*=pieces.txt\n"
         "\n"
         "QUJD\n"
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         "\tfilename=\"=?UTF-8?B?Q2Fmw6kudHh0?=\"\n"
         "\n"
         "REVG\n"
         "--b--\n",
         "two pieces.txt\nCaf\xc3\xa9.txt\n", {{"two pieces.txt", "ABC"}, {"Caf\xc3\xa9.txt", "DEF"}}, ""},
        {"quoted_name_with_blanks",
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment;\n"
         "\tfilename=\"Hello from Me.docx\"\n"
         "\n"
         "QUJD\n",
         "Hello from Me.docx\n", {{"Hello from Me.docx", "ABC"}}, ""},

        // Base64 bodies behind more than one empty line.
        {"empty_lines_before_a_base64_body",
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=a.bin\n"
         "\n"
         "\n"
         "\n"
         "QUJD\n"
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=b.bin\n"
         "\n"
         "\n"
         "--b\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=c.bin\n"
         "\n"
         "\n"
         "Content-Transfer-Encoding: base64\n"
         "Content-Disposition: attachment; filename=d.bin\n"
         "\n"
         "REVG\n"
         "--b--\n",
         "a.bin\nb.bin\nc.bin\nd.bin\n",
         {{"a.bin", "ABC"}, {"b.bin", ""}, {"c.bin", ""}, {"d.bin", "DEF"}}, ""},
    };
    return cases;
}

class DecodeSourceTable
    : public DecodeSource,
      public testing::WithParamInterface<std::tuple<ScanCase, bool>> {};

TEST_P(DecodeSourceTable, WritesAttachmentsAndPrintsNames) {
    const auto& [c, crlf] = GetParam();
    std::string printed = decode_message(crlf ? support::crlf(c.message) : c.message);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(files(), c.files);
    EXPECT_EQ(errors_, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, DecodeSourceTable,
    testing::Combine(testing::ValuesIn(scan_cases()), testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<ScanCase, bool>>& info) {
        return std::string(std::get<0>(info.param).title) +
               (std::get<1>(info.param) ? "_crlf" : "_lf");
    });

TEST_F(DecodeSource, ExistingAttachmentFileIsEmptiedFirst) {
    write_file(dir_ + "first.bin", "an older and longer content");
    EXPECT_EQ(decode_message(kFirst), "first.bin\n");
    EXPECT_EQ(read_file(dir_ + "first.bin"), "ABC");
}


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

TEST_F(DecodeSource, TargetReceivesOnlyTheFirstAttachment) {
    std::string target = dir_ + "target.out";
    output = std::fopen(target.c_str(), "wb");
    ASSERT_NE(output, nullptr);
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

TEST_F(DecodeSource, EmptyNameIntoTargetPrintsAttachment) {
    std::string target = dir_ + "target.out";
    output = std::fopen(target.c_str(), "wb");
    ASSERT_NE(output, nullptr);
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
        {"disposition first, encoding after the empty line",
         "Content-Disposition: attachment; filename=a.bin\n"
         "\nContent-Transfer-Encoding: base64\n\nQUJD\n\n"},
        {"disposition first, encoding after a boundary",
         "Content-Disposition: attachment; filename=a.bin\n"
         "--b\nContent-Transfer-Encoding: base64\n\nQUJD\n\n"},
        {"disposition first, no encoding", "Content-Disposition: attachment; filename=a.bin\n"},
        {"boundary between encoding and disposition",
         "Content-Transfer-Encoding: base64\n--b\n"
         "Content-Disposition: attachment; filename=a.bin\n\nQUJD\n\n"},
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
    std::string target = dir_ + "target.out";
    output = std::fopen(target.c_str(), "wb");
    ASSERT_NE(output, nullptr);
    write_file(message_, "Subject: nothing here\n\ntext\n");
    expect_exit(message_, 4, "");
    EXPECT_EQ(printed_, "No header found in source [" + message_ + "]\n");
    std::fclose(output);
    output = stdout;
    std::map<std::string, std::string> expected = {{"target.out", ""}};
    EXPECT_EQ(files(), expected);
}

TEST_F(DecodeSourceDeathTest, DirectoryIsNotOpened) {
    std::string path = root_ + "/files";
    expect_exit(path, 2, "Can't open file for read [" + path + "]: Is a directory\n");
    EXPECT_EQ(printed_, "");
}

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
        std::string printed = decode_message(kFirst + "Content-Transfer-Encoding: base64\n"
                                                      "Content-Disposition: attachment; " + value + "\n"
                                                      "\n"
                                                      "REVG\n");
        EXPECT_EQ(printed, "first.bin\nattachment\n");
        std::map<std::string, std::string> expected = {{"first.bin", "ABC"}, {"attachment", "DEF"}};
        EXPECT_EQ(files(), expected);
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
    expect_exit(message_, 4, "Can't open [" + dir_ + "sub] for write: Is a directory\n");
    // What the earlier cycle wrote stays.
    EXPECT_EQ(printed_, "first.bin\n");
    EXPECT_EQ(read_file(dir_ + "first.bin"), "ABC");
}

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
    ASSERT_EQ(link(message_.c_str(), (dir_ + "link.eml").c_str()), 0);
    expect_exit(message_, 4, "");
    EXPECT_EQ(printed_, "Can't open [" + dir_ + "link.eml] for write\n");
    EXPECT_EQ(read_file(message_), text);
}

}  // namespace
