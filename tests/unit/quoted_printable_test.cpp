#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "common.h"
#include "decode.h"
#include "stream_helpers.h"

using namespace std::string_literals;
using stream_helpers::hex;
using stream_helpers::run_decoder;

namespace {

struct QpCase {
    const char* title;
    std::string input;
    std::string written;
    std::string left;
};

void PrintTo(const QpCase& c, std::ostream* os) { *os << c.title; }

class QuotedPrintableTable : public testing::TestWithParam<QpCase> {};

TEST_P(QuotedPrintableTable, WritesAndStopsWhereTheBodyEnds) {
    const QpCase& c = GetParam();
    stream_helpers::Run run = run_decoder(decode_quoted_printable, c.input);
    EXPECT_EQ(run.written, c.written) << hex(run.written);
    EXPECT_EQ(run.left, c.left);
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, QuotedPrintableTable,
    testing::Values(
        // Plain text and what ends it.
        QpCase{"empty", "", "", ""},
        QpCase{"starts_with_crlf", "\r\nabc", "", "\nabc"},
        QpCase{"starts_with_lf", "\nabc", "", "abc"},
        QpCase{"text_at_end", "hello world", "hello world", ""},
        QpCase{"printable_range", " !~}", " !~}", ""},
        QpCase{"tab_is_data", "x\ty", "x\ty", ""},
        QpCase{"blanks_before_hard_break", "a b \r\n", "a b ", "\n"},
        QpCase{"hard_break_leaves_the_rest", "one\ntwo\n", "one", "two\n"},
        QpCase{"high_byte_ends", "ab\xe9" "cd", "ab", "cd"},
        QpCase{"del_ends", "ab\x7f" "cd", "ab", "cd"},
        QpCase{"control_ends", "ab\x1f" "cd", "ab", "cd"},
        QpCase{"nul_ends", "ab\0cd"s, "ab", "cd"},
        QpCase{"cr_alone_ends", "ab\rcd", "ab", "cd"},
        // Escapes.
        QpCase{"escape_in_text", "A=3DB", "A=B", ""},
        QpCase{"two_escapes", "=41=42", "AB", ""},
        QpCase{"lower_case_digits", "=3d", "=", ""},
        QpCase{"mixed_case_digits", "=fF=Af=aF", "\xff\xaf\xaf", ""},
        QpCase{"escape_range", "=00=09=0A=0D=7F=80=FF", "\0\x09\x0a\x0d\x7f\x80\xff"s, ""},
        QpCase{"escaped_line_ends_go_on", "=0D=0Axy\nz", "\r\nxy", "z"},
        QpCase{"escape_then_text", "=41bc\n", "Abc", ""},
        // Invalid escapes are written as they stand and decoding goes on.
        QpCase{"g_first", "=G1", "=G1", ""},
        QpCase{"g_second", "=4g", "=4g", ""},
        QpCase{"equals_first", "==41", "==41", ""},
        QpCase{"equals_second_starts_nothing", "=x=41", "=x=41", ""},
        QpCase{"digit_neighbours", "=/0=:0=@0=`0=0/=0:=0@=0`", "=/0=:0=@0=`0=0/=0:=0@=0`", ""},
        QpCase{"blank_second", "=4 x", "=4 x", ""},
        QpCase{"lf_second_does_not_end", "=4\nzz\ny", "=4\nzz", "y"},
        QpCase{"cr_second", "=A\r\nxy", "=A\r", "xy"},
        QpCase{"high_bytes_in_escape", "=\x80\x81z\n", "=\x80\x81z", ""},
        QpCase{"nul_in_escape", "=\0\0z\n"s, "=\0\0z"s, ""},
        QpCase{"tab_first", "=\t4", "=\t4", ""},
        // The end of the input inside an escape.
        QpCase{"equals_at_end", "=", "=", ""},
        QpCase{"text_equals_at_end", "ab=", "ab=", ""},
        QpCase{"one_digit_at_end", "=4", "=4", ""},
        QpCase{"one_other_at_end", "a=x", "a=x", ""},
        // Soft line breaks.
        QpCase{"soft_break_at_end", "abc=\r\n", "abc", ""},
        QpCase{"soft_break_crlf", "abc=\r\ndef\r\n", "abcdef", "\n"},
        QpCase{"soft_break_lf", "abc=\ndef\ngh", "abcdef", "gh"},
        QpCase{"soft_break_cr", "abc=\rdef\rgh", "abcdef", "gh"},
        QpCase{"soft_break_lf_cr", "abc=\n\rdef\n", "abcdef", ""},
        QpCase{"empty_lines_vanish", "ab=\r\n\r\n\r\ncd\n", "abcd", ""},
        QpCase{"mixed_run_vanishes", "ab=\r\r\n\n\r\rcd\n", "abcd", ""},
        QpCase{"equals_cr_at_end", "ab=\r", "ab", ""},
        QpCase{"escape_after_soft_break", "ab=\r\n=41", "abA", ""},
        QpCase{"several_soft_breaks", "a=\nb=\r\nc=\rd\n", "abcd", ""},
        QpCase{"equals_line_after_soft_break", "ab=\n=\ncd\n", "ab=\ncd", ""},
        QpCase{"equals_crlf_after_soft_break", "ab=\r\n=\r\ncd\n", "ab=\r\ncd", ""},
        QpCase{"equals_at_end_after_soft_break", "a=\n=", "a=", ""},
        QpCase{"equals_lf_at_end_after_soft_break", "a=\n=\n", "a=\n", ""},
        QpCase{"equals_equals_after_soft_break", "a=\n==41", "a==41", ""},
        QpCase{"high_byte_after_soft_break", "ab=\n\xe9" "cd\n", "ab\xe9" "cd", ""},
        QpCase{"control_after_soft_break", "ab=\n\x01\x7f", "ab\x01", ""},
        QpCase{"nul_after_soft_break", "ab=\n\0cd\n"s, "ab\0cd"s, ""},
        QpCase{"tab_after_soft_break", "ab=\n\tcd\n", "ab\tcd", ""}),
    [](const testing::TestParamInfo<QpCase>& info) { return std::string(info.param.title); });

bool is_hex_digit(int ch) {
    return ch != 0 && std::strchr("0123456789ABCDEFabcdef", ch) != nullptr;
}

int digit_value(int ch) {
    return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
}

// Every pair of bytes behind "=" (but a line end in the first place).
TEST(QuotedPrintable, EveryEscapePair) {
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
TEST(QuotedPrintable, EveryByteInText) {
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
TEST(QuotedPrintable, EveryByteAfterSoftBreak) {
    for (int ch = 0; ch < 256; ++ch) {
        if (ch == '\r' || ch == '\n' || ch == '=') continue;
        std::string input = "a=\r\n"s + static_cast<char>(ch) + "b\nrest";
        stream_helpers::Run run = run_decoder(decode_quoted_printable, input);
        EXPECT_EQ(hex(run.written), hex("a"s + static_cast<char>(ch) + "b")) << "byte " << ch;
        EXPECT_EQ(run.left, "rest") << "byte " << ch;
    }
}

TEST(QuotedPrintable, ConsecutiveBodiesOnOneStream) {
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
TEST(QuotedPrintable, BreaksAtEveryPlaceOfAVectorStep) {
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

}  // namespace
