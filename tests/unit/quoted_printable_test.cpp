#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>

#include "boundaries.h"
#include "common.h"
#include "decode.h"
#include "stream_helpers.h"
#include "support/body_rows.h"

using namespace std::string_literals;
using stream_helpers::hex;
using stream_helpers::run_decoder;

namespace {

// The boundary table is the run's: every test leaves it empty.
class NoBoundary : public testing::Test {
protected:
    void SetUp() override { boundaries_forget(); }
    void TearDown() override { boundaries_forget(); }
};

// The rows of the shared table that the decoder runs alone.
class QuotedPrintableTable : public NoBoundary,
                             public testing::WithParamInterface<support::BodyRow> {};

TEST_P(QuotedPrintableTable, WritesAndStopsWhereTheBodyEnds) {
    const support::BodyRow& c = GetParam();
    stream_helpers::Run run = run_decoder(decode_quoted_printable, c.body);
    EXPECT_EQ(run.written, c.written) << hex(run.written);
    EXPECT_EQ(run.left, c.left);
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, QuotedPrintableTable,
    testing::ValuesIn(support::unit_rows(support::quoted_printable_rows())),
    [](const testing::TestParamInfo<support::BodyRow>& info) { return std::string(info.param.unit); });

using QuotedPrintable = NoBoundary;

bool is_hex_digit(int ch) {
    return ch != 0 && std::strchr("0123456789ABCDEFabcdef", ch) != nullptr;
}

int digit_value(int ch) {
    return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
}

// Every pair of bytes behind "=" (but a line end in the first place).
TEST_F(QuotedPrintable, EveryEscapePair) {
    for (int first = 0; first < 256; ++first) {
        if (first == '\r' || first == '\n') continue;
        for (int second = 0; second < 256; ++second) {
            std::string input = "="s + static_cast<char>(first) + static_cast<char>(second) +
                                "Z\nrest";
            std::string expected;
            if (is_hex_digit(first) && is_hex_digit(second))
                expected += static_cast<char>(digit_value(first) * 16 + digit_value(second));
            else
                expected = "="s + static_cast<char>(first) + static_cast<char>(second);
            expected += 'Z';
            stream_helpers::Run run =
                stream_helpers::run_in_memory(decode_quoted_printable, input);
            ASSERT_EQ(hex(run.written), hex(expected)) << "first " << first << " second " << second;
            ASSERT_EQ(run.left, "rest") << "first " << first << " second " << second;
        }
    }
}

// Every byte in the text state: data, the start of an escape, or the end.
TEST_F(QuotedPrintable, EveryByteInText) {
    for (int ch = 0; ch < 256; ++ch) {
        std::string input = "a"s + static_cast<char>(ch) + "b\n\nrest";
        stream_helpers::Run run = run_decoder(decode_quoted_printable, input);
        if (ch == '=') {
            // "=b" and the LF behind it: an invalid escape, then the next LF ends.
            EXPECT_EQ(run.written, "a=b\n") << "byte " << ch;
            EXPECT_EQ(run.left, "rest");
        } else if ((ch >= 0x20 && ch <= 0x7E) || ch == '\t') {
            EXPECT_EQ(run.written, "a"s + static_cast<char>(ch) + "b") << "byte " << ch;
            EXPECT_EQ(run.left, "\nrest") << "byte " << ch;
        } else {
            EXPECT_EQ(run.written, "a") << "byte " << ch;
            EXPECT_EQ(run.left, "b\n\nrest") << "byte " << ch;
        }
    }
}

// Every byte right behind a soft line break is data, but "=".
TEST_F(QuotedPrintable, EveryByteAfterSoftBreak) {
    for (int ch = 0; ch < 256; ++ch) {
        if (ch == '\r' || ch == '\n' || ch == '=') continue;
        std::string input = "a=\r\n"s + static_cast<char>(ch) + "b\nrest";
        stream_helpers::Run run = run_decoder(decode_quoted_printable, input);
        EXPECT_EQ(hex(run.written), hex("a"s + static_cast<char>(ch) + "b")) << "byte " << ch;
        EXPECT_EQ(run.left, "rest") << "byte " << ch;
    }
}

TEST_F(QuotedPrintable, ConsecutiveBodiesOnOneStream) {
    for (unsigned size : {HOST_READ_SIZE, 2u, 3u, 5u}) {
        // The second body is the LF left behind: an empty one.
        const stream_helpers::Run runs = stream_helpers::run_through(
            decode_quoted_printable, "a=3D1\r\nb=\r\n2\nc", size, false, 4);
        ASSERT_EQ(runs.taken.size(), 4u) << "buffer of " << size;
        EXPECT_EQ(runs.taken[0], 6) << "buffer of " << size;   // behind the CR
        EXPECT_EQ(runs.taken[1], 7) << "buffer of " << size;
        EXPECT_EQ(runs.written, "a=1b2c") << "buffer of " << size;
    }
}

// Each kind of break at every place of a vector step (16 bytes) in long
// runs of plain bytes. Through the program's buffer a vector path copies
// the runs, through the tiny buffers the plain rules do; run_decoder
// wants the same from each.
TEST_F(QuotedPrintable, BreaksAtEveryPlaceOfAVectorStep) {
    std::string run;
    for (int n = 0; n < 48; ++n) run += static_cast<char>(' ' + 1 + (n * 11) % 94);
    for (char& ch : run)
        if (ch == '=') ch = '~';
    const std::string breaks[] = {"=41", "=4a", "=\n", "=\r\n", "=\n=42", "=4", "=", "=x1",
                                  "\t", " ", "\x7f", "\x80", "\xff", "\n", "\r\n", "\r", "\0"s};
    for (const std::string& piece : breaks) {
        for (std::size_t place = 0; place <= 20; ++place) {
            SCOPED_TRACE(testing::PrintToString(piece) + " after " + std::to_string(place));
            run_decoder(decode_quoted_printable,
                        run.substr(0, place) + piece + run.substr(place) + "\nrest");
        }
    }
}

// Bodies of several lines: a boundary declared. "outer" stands for a
// mail's boundary, "=_inner 1" for one holding what quoted-printable and
// a bare value would not.
class QuotedPrintableLines : public NoBoundary {
protected:
    void SetUp() override {
        NoBoundary::SetUp();
        declare("outer");
        declare("=_inner 1");
    }
    static void declare(const std::string& value) {
        boundary_declare(value.data(), static_cast<unsigned>(value.size()));
    }
};

struct QpCase {
    const char* title;
    std::string input;
    std::string written;
    std::string left;
};

void PrintTo(const QpCase& c, std::ostream* os) { *os << c.title; }

class QuotedPrintableLinesTable : public QuotedPrintableLines,
                                  public testing::WithParamInterface<QpCase> {};

TEST_P(QuotedPrintableLinesTable, WritesUpToTheClosingLine) {
    const QpCase& c = GetParam();
    stream_helpers::Run run = run_decoder(decode_quoted_printable, c.input);
    EXPECT_EQ(hex(run.written), hex(c.written));
    EXPECT_EQ(run.left, c.left);
    EXPECT_EQ(run.errors, "");
}

const std::string kBlanks501(501, ' ');

INSTANTIATE_TEST_SUITE_P(
    Bodies, QuotedPrintableLinesTable,
    testing::Values(
        // Hard line breaks, each written as it stands.
        QpCase{"empty", "", "", ""},
        QpCase{"lf_lines_to_the_end", "one\ntwo\nthree", "one\ntwo\nthree", ""},
        QpCase{"last_break_at_the_end_is_written", "one\ntwo\n", "one\ntwo\n", ""},
        QpCase{"lf_lines", "one\ntwo\n--outer--\nrest", "one\ntwo", "--outer--\nrest"},
        QpCase{"crlf_lines", "one\r\ntwo\r\n--outer--\r\nrest", "one\r\ntwo", "--outer--\r\nrest"},
        QpCase{"lone_cr_lines", "one\rtwo\r--outer--\rrest", "one\rtwo", "--outer--\rrest"},
        QpCase{"mixed_line_ends", "a\nb\r\nc\rd\n--outer--\n", "a\nb\r\nc\rd", "--outer--\n"},
        QpCase{"cr_cr_lf_is_two_line_ends", "a\r\r\nb\r\r\n--outer--\n", "a\r\r\nb\r", "--outer--\n"},
        QpCase{"lf_cr_is_two_line_ends", "a\n\rb\n\r--outer--\n", "a\n\rb\n", "--outer--\n"},
        QpCase{"empty_lines_kept", "a\n\n\nb\n\n--outer--\n", "a\n\n\nb\n", "--outer--\n"},
        QpCase{"starts_with_line_ends", "\r\n\nx\n--outer--\n", "\r\n\nx", "--outer--\n"},
        QpCase{"blanks_before_hard_break", "a b \r\nc\t\n--outer--\n", "a b \r\nc\t", "--outer--\n"},
        QpCase{"eight_bit_and_control_bytes", "\xe9t\xe9\x01\x7f\0\x1a\x1b\n\xff\n--outer--\n"s,
               "\xe9t\xe9\x01\x7f\0\x1a\x1b\n\xff"s, "--outer--\n"},
        // The closing line: "--", a declared boundary, "--" or not, blanks or tabs.
        QpCase{"closing_line_first", "--outer--\nrest", "", "--outer--\nrest"},
        QpCase{"closing_line_of_a_next_part", "a\n--outer\nContent-Type: text/plain\n", "a",
               "--outer\nContent-Type: text/plain\n"},
        QpCase{"closing_line_with_trailing_blanks", "a\n--outer-- \t \r\nx", "a", "--outer-- \t \r\nx"},
        QpCase{"closing_line_blanks_without_dashes", "a\n--outer\t\nx", "a", "--outer\t\nx"},
        QpCase{"closing_line_at_the_end", "a\n--outer--", "a", "--outer--"},
        QpCase{"closing_line_ends_at_a_lone_cr", "a\r--outer--\rb\n", "a", "--outer--\rb\n"},
        QpCase{"other_declared_boundary", "a\r\n--=_inner 1--\r\n", "a", "--=_inner 1--\r\n"},
        // The longest line read for one, and a longer line that looks
        // closing as far as that.
        QpCase{"closing_line_of_511", "a\n--outer--" + kBlanks501 + "\nx", "a",
               "--outer--" + kBlanks501 + "\nx"},
        QpCase{"too_long_to_close", "--outer" + kBlanks501 + "   x\n--outer--\n",
               "--outer" + kBlanks501 + "   x", "--outer--\n"},
        QpCase{"soft_break_before_closing_line", "abc=\n--outer--\n", "abc", "--outer--\n"},
        QpCase{"soft_crlf_break_before_closing_line", "abc=\r\n--outer--\r\n", "abc", "--outer--\r\n"},
        QpCase{"soft_cr_break_before_closing_line", "abc=\r--outer--\r", "abc", "--outer--\r"},
        QpCase{"soft_break_first_then_closing_line", "=\n--outer--\n", "", "--outer--\n"},
        // Lines that begin with "--" but close nothing.
        QpCase{"signature_line", "Thanks\n-- \nSam\n--outer--\n", "Thanks\n-- \nSam", "--outer--\n"},
        QpCase{"sql_comments", "-- all rows\r\nSELECT 1; -- one\r\n--\r\n--outer--\r\n",
               "-- all rows\r\nSELECT 1; -- one\r\n--", "--outer--\r\n"},
        QpCase{"undeclared_boundary", "a\n--other--\nb\n--outer--\n", "a\n--other--\nb", "--outer--\n"},
        QpCase{"boundary_followed_by_text", "a\n--outerx\n--outer-- x\n--outer---\n--outer--\n",
               "a\n--outerx\n--outer-- x\n--outer---", "--outer--\n"},
        QpCase{"boundary_then_blank_then_dashes", "--outer --\nb", "--outer --\nb", ""},
        QpCase{"boundary_cut_short", "--oute\n--oute", "--oute\n--oute", ""},
        QpCase{"boundary_in_other_case", "--OUTER--\n", "--OUTER--\n", ""},
        QpCase{"three_dashes", "---outer--\n", "---outer--\n", ""},
        QpCase{"one_dash_lines", "-\n-outer--\n-", "-\n-outer--\n-", ""},
        QpCase{"boundary_not_at_a_line_start", "a --outer--\n", "a --outer--\n", ""},
        QpCase{"boundary_line_after_soft_break_goes_on", "ab=\n--cd\n", "ab--cd\n", ""},
        QpCase{"escape_in_a_dash_line", "--=41\n--outer=\n--outer--\n", "--A\n--outer", "--outer--\n"},
        QpCase{"escaped_dashes_close_nothing", "=2D-outer--\n", "--outer--\n", ""},
        // Escapes, and "=" at line ends.
        QpCase{"escapes_on_lines", "a=3D\nb=41=\n=42\n", "a=\nbAB\n", ""},
        QpCase{"escaped_line_ends_are_data", "a=0D=0A--outer--\n", "a\r\n--outer--\n", ""},
        QpCase{"soft_break_then_empty_line", "a=\n\nb", "a\nb", ""},
        QpCase{"two_soft_breaks", "a=\n=\nb=\r\n=\r\nc=\r=\rd", "abcd", ""},
        QpCase{"escape_after_soft_break", "ab=\r\n=41\n", "abA\n", ""},
        QpCase{"equals_blank_lf_is_no_soft_break", "a= \nb", "a= \nb", ""},
        QpCase{"equals_blanks_lf", "a=  \nb\n", "a=  \nb\n", ""},
        QpCase{"equals_blank_crlf", "a= \r\nb", "a= \r\nb", ""},
        QpCase{"equals_tab_lf", "a=\t\nb", "a=\t\nb", ""},
        QpCase{"equals_blank_before_closing_line", "a= \n--outer--\n", "a= ", "--outer--\n"},
        QpCase{"equals_blank_crlf_before_closing_line", "a= \r\n--outer--\r\n", "a= ",
               "--outer--\r\n"},
        QpCase{"one_digit_then_line_end", "=4\n=A\r\nx", "=4\n=A\r\nx", ""},
        QpCase{"one_digit_before_closing_line", "=4\n--outer--\n", "=4", "--outer--\n"},
        QpCase{"equals_equals_lf", "==\nx", "==\nx", ""},
        QpCase{"invalid_escapes", "=G1=4g==41=x=41\n", "=G1=4g==41=x=41\n", ""},
        QpCase{"equals_at_the_end", "ab=", "ab=", ""},
        QpCase{"one_digit_at_the_end", "ab=4", "ab=4", ""},
        QpCase{"soft_break_at_the_end", "ab=\r\n", "ab", ""},
        QpCase{"soft_cr_break_at_the_end", "ab=\r", "ab", ""},
        QpCase{"eight_bit_in_escape", "=\xe9\x01z\n", "=\xe9\x01z\n", ""}),
    [](const testing::TestParamInfo<QpCase>& info) { return std::string(info.param.title); });

// Inputs of the table above without a boundary: the one-line rules. The
// body ends at a line's start only where a line end ended it.
TEST_F(QuotedPrintable, NoBoundaryKeepsOneLine) {
    for (const auto& [input, written, left, at_line_start] :
         {std::tuple<std::string, std::string, std::string, int>{"one\ntwo\n--outer--\n", "one",
                                                                 "two\n--outer--\n", 1},
          {"abc=\n--outer--\n", "abc--outer--", "", 1},
          {"a=\n\nb\n", "ab", "", 1},
          {"\xe9t\n", "", "t\n", 0}}) {
        stream_helpers::Run run = run_decoder(decode_quoted_printable, input);
        EXPECT_EQ(run.written, written) << testing::PrintToString(input);
        EXPECT_EQ(run.left, left) << testing::PrintToString(input);
        EXPECT_EQ(run.at_line_start, at_line_start) << testing::PrintToString(input);
    }
}

// The mode is chosen from the table as it stands when the body begins.
TEST_F(QuotedPrintableLines, ForgottenBoundariesGiveOneLineAgain) {
    boundaries_forget();
    EXPECT_EQ(run_decoder(decode_quoted_printable, "one\ntwo\n").written, "one");
    declare("outer");
    EXPECT_EQ(run_decoder(decode_quoted_printable, "one\ntwo\n").written, "one\ntwo\n");
}

// The closing line stays whole for the reader's next line, wherever the
// blocks cut it, also when the body ends in a CR LF split across two.
TEST_F(QuotedPrintableLines, ClosingLineIsTheNextLineRead) {
    const struct {
        std::string mail, line;
    } cases[] = {{"abc\r\n--outer--\r\nafter\n", "--outer--\r\n"},
                 {"abc=\r\n--outer\r\nafter\n", "--outer\r\n"},
                 {"--outer--\nafter\n", "--outer--\n"},
                 {"a\r--=_inner 1--  \r\nafter\n", "--=_inner 1--  \r\n"}};
    for (const auto& c : cases)
        for (unsigned size : {2u, 3u, 4u, 5u, 7u, 9u, 64u, HOST_READ_SIZE}) {
            SCOPED_TRACE(testing::PrintToString(c.mail) + " through " + std::to_string(size));
            stream_helpers::MailReader source(c.mail, size);
            FILE* sink = std::tmpfile();
            ASSERT_NE(sink, nullptr);
            FILE* saved = output;
            output = sink;
            const int at_line_start = decode_quoted_printable(&source.mail);
            output = saved;
            std::fclose(sink);
            EXPECT_NE(at_line_start, 0);
            char line[LINE_SIZE];
            const int length = reader_line(line, LINE_SIZE, &source.mail);
            EXPECT_EQ(std::string(line, length > 0 ? length : 0), c.line);
            EXPECT_EQ(source.rest(), "after\n");
        }
}

// "--" lines that close nothing, short and long, up to and past the most
// the reader can leave unread, are text like any other.
TEST_F(QuotedPrintableLines, LinesThatCloseNothingAreText) {
    for (std::size_t length : {2u, 3u, 70u, 509u, 510u, 511u, 512u, 513u, 1000u}) {
        std::string line = "--outer-";
        while (line.size() < length) line += line.size() % 5 == 0 ? '-' : 'x';
        line.resize(length);
        const stream_helpers::Run run =
            run_decoder(decode_quoted_printable, "a\n" + line + "\n--outer--\nrest");
        EXPECT_EQ(run.written, "a\n" + line) << "a line of " << length;
        EXPECT_EQ(run.left, "--outer--\nrest") << "a line of " << length;
    }
}

// Each kind of break at every place of a vector step (16 bytes) in long
// runs of plain bytes, against what it must give there.
TEST_F(QuotedPrintableLines, BreaksAtEveryPlaceOfAVectorStep) {
    std::string run;
    for (int n = 0; n < 48; ++n) run += static_cast<char>(' ' + 1 + (n * 11) % 94);
    for (char& ch : run)
        if (ch == '=') ch = '~';
    struct Piece {
        std::string text;
        std::string written;
        bool closes;
    };
    const Piece pieces[] = {
        {"=41", "A", false},         {"=4a", "J", false},          {"=\n", "", false},
        {"=\r\n", "", false},        {"=\r", "", false},           {"=\n=42", "B", false},
        {"\n", "\n", false},         {"\r\n", "\r\n", false},      {"\r", "\r", false},
        {"\n\n", "\n\n", false},     {"\n-", "\n-", false},        {"\n--x\n", "\n--x\n", false},
        {"=\n--x", "--x", false},    {"\r\n-- \r\n", "\r\n-- \r\n", false},
        {"=x1", "=x1", false},       {"= \n", "= \n", false},      {"\t", "\t", false},
        {"\x7f", "\x7f", false},     {"\x80", "\x80", false},      {"\xff\x01", "\xff\x01", false},
        {"\0"s, "\0"s, false},       {"\n--outer--\n", "", true},  {"\r\n--outer\r\n", "", true},
        {"=\n--outer--\n", "", true}, {"=\r\n--outer--\r\n", "", true}};
    for (const Piece& piece : pieces) {
        for (std::size_t place = 0; place <= 20; ++place) {
            SCOPED_TRACE(testing::PrintToString(piece.text) + " after " + std::to_string(place));
            const std::string before = run.substr(0, place);
            const std::string after = run.substr(place) + "\nend";
            const stream_helpers::Run got =
                run_decoder(decode_quoted_printable, before + piece.text + after);
            if (piece.closes) {
                ASSERT_EQ(got.written, before);
                ASSERT_EQ(got.left, piece.text.substr(piece.text.find('-')) + after);
            } else {
                ASSERT_EQ(hex(got.written), hex(before + piece.written + after));
                ASSERT_EQ(got.left, "");
            }
        }
    }
}

}  // namespace
