// The rules of a quoted-printable body, for the decoder alone and for the program
// on each platform (see rows.h).
#ifndef PARTCODEC_SUPPORT_QUOTED_PRINTABLE_ROWS_H
#define PARTCODEC_SUPPORT_QUOTED_PRINTABLE_ROWS_H

#include <string>
#include <vector>

#include "support/rows.h"

namespace support {

// Pairs encoded quoted-printable input with the bytes it must decode to, in one table that the
// tests of the decoder and the tests of the program both draw from. The table is built at the
// first call and handed out by const reference, so callers share one copy. A name in the first
// place puts a row among the unit tests, a name in the second among the end-to-end ones, and the
// rows at the top carry both. No row builds on the outcome of another.
inline const std::vector<BodyRow>& quoted_printable_rows()
{
    using namespace std::string_literals;
    // The lambda is called on the spot and its result initialises the static once, even when
    // several threads arrive together. The using directive above reaches into the lambda, and the
    // s suffix it brings matters: "ab\0cd"s is five bytes long, while a string made from the plain
    // literal would stop at the NUL and hold just ab.
    static const std::vector<BodyRow> rows = [] {
        // A row gives unit name, end-to-end name, input and decoded bytes, then, for unit rows,
        // what the decoder leaves unread, omitted where that is nothing. The byte that stops
        // decoding is used up: one\ntwo\n leaves two\n, and \r\nabc leaves \nabc because the CR
        // alone stops it. An invalid escape keeps its two following bytes as data, even a line
        // end: =4\nzz\ny gives =4\nzz and leaves y. Literals such as "\xe9" are closed before "cd"
        // because c and d are hex digits and would join the escape.
        return std::vector<BodyRow>{
            // ---- Both levels ------------------------------------------------
            {"two_escapes", "two_escapes", "=41=42\n", "AB"},
            {"tab_is_data", "tab_is_data", "x\ty\n", "x\ty"},
            {"equals_line_after_soft_break", "equals_line_after_soft_break", "ab=\n=\ncd\n", "ab=\ncd"},
            {"one_digit_at_end", "escape_cut_by_end_of_input", "=4", "=4"},
            {"equals_at_end", "equals_at_end_of_input", "=", "="},
            {"high_byte_after_soft_break", "byte_above_127_after_soft_break", "ab=\n\xe9" "cd\n",
             "ab\xe9" "cd"},
            {"soft_break_crlf", "crlf_soft_break", "abc=\r\ndef\r\n", "abcdef", "\n"},
            // ---- The decoder alone: where it stops, -------------------------
            // Plain text and what ends it.
            {"empty", "", "", ""},
            {"starts_with_crlf", "", "\r\nabc", "", "\nabc"},
            {"starts_with_lf", "", "\nabc", "", "abc"},
            {"text_at_end", "", "hello world", "hello world"},
            {"printable_range", "", " !~}", " !~}"},
            {"blanks_before_hard_break", "", "a b \r\n", "a b ", "\n"},
            {"hard_break_leaves_the_rest", "", "one\ntwo\n", "one", "two\n"},
            {"high_byte_ends", "", "ab\xe9" "cd", "ab", "cd"},
            {"del_ends", "", "ab\x7f" "cd", "ab", "cd"},
            {"control_ends", "", "ab\x1f" "cd", "ab", "cd"},
            {"nul_ends", "", "ab\0cd"s, "ab", "cd"},
            {"cr_alone_ends", "", "ab\rcd", "ab", "cd"},
            // Escapes.
            {"escape_in_text", "", "A=3DB", "A=B"},
            {"lower_case_digits", "", "=3d", "="},
            {"mixed_case_digits", "", "=fF=Af=aF", "\xff\xaf\xaf"},
            {"escape_range", "", "=00=09=0A=0D=7F=80=FF", "\0\x09\x0a\x0d\x7f\x80\xff"s},
            {"escaped_line_ends_go_on", "", "=0D=0Axy\nz", "\r\nxy", "z"},
            {"escape_then_text", "", "=41bc\n", "Abc"},
            // Invalid escapes are written as they stand and decoding goes on.
            {"g_first", "", "=G1", "=G1"},
            {"g_second", "", "=4g", "=4g"},
            {"equals_first", "", "==41", "==41"},
            {"equals_second_starts_nothing", "", "=x=41", "=x=41"},
            {"digit_neighbours", "", "=/0=:0=@0=`0=0/=0:=0@=0`", "=/0=:0=@0=`0=0/=0:=0@=0`"},
            {"blank_second", "", "=4 x", "=4 x"},
            {"lf_second_does_not_end", "", "=4\nzz\ny", "=4\nzz", "y"},
            {"cr_second", "", "=A\r\nxy", "=A\r", "xy"},
            {"high_bytes_in_escape", "", "=\x80\x81z\n", "=\x80\x81z"},
            {"nul_in_escape", "", "=\0\0z\n"s, "=\0\0z"s},
            {"tab_first", "", "=\t4", "=\t4"},
            // The end of the input inside an escape.
            {"text_equals_at_end", "", "ab=", "ab="},
            {"one_other_at_end", "", "a=x", "a=x"},
            // Soft line breaks.
            {"soft_break_at_end", "", "abc=\r\n", "abc"},
            {"soft_break_lf", "", "abc=\ndef\ngh", "abcdef", "gh"},
            {"soft_break_cr", "", "abc=\rdef\rgh", "abcdef", "gh"},
            {"soft_break_lf_cr", "", "abc=\n\rdef\n", "abcdef"},
            {"empty_lines_vanish", "", "ab=\r\n\r\n\r\ncd\n", "abcd"},
            {"mixed_run_vanishes", "", "ab=\r\r\n\n\r\rcd\n", "abcd"},
            {"equals_cr_at_end", "", "ab=\r", "ab"},
            {"escape_after_soft_break", "", "ab=\r\n=41", "abA"},
            {"several_soft_breaks", "", "a=\nb=\r\nc=\rd\n", "abcd"},
            {"equals_crlf_after_soft_break", "", "ab=\r\n=\r\ncd\n", "ab=\r\ncd"},
            {"equals_at_end_after_soft_break", "", "a=\n=", "a="},
            {"equals_lf_at_end_after_soft_break", "", "a=\n=\n", "a=\n"},
            {"equals_equals_after_soft_break", "", "a=\n==41", "a==41"},
            {"control_after_soft_break", "", "ab=\n\x01\x7f", "ab\x01"},
            {"nul_after_soft_break", "", "ab=\n\0cd\n"s, "ab\0cd"s},
            {"tab_after_soft_break", "", "ab=\n\tcd\n", "ab\tcd"},
            // ---- The program: a hard line break ends the body, and CR LF -----
            {"", "escape", "A=3DB\n", "A=B"},
            {"", "small_hex_digits", "=3d=e9\n", "=\xe9"},
            {"", "soft_break_at_end_of_input", "abc=\n", "abc"},
            {"", "soft_break_joins_lines", "abc=\ndef\nghi\n", "abcdef"},
            {"", "empty_lines_vanish_with_soft_break", "ab=\n\n\ncd\n", "abcd"},
            {"", "escape_right_after_soft_break", "ab=\n=41\n", "abA"},
            {"", "invalid_first_digit", "=G1\n", "=G1"},
            {"", "invalid_second_digit", "=4g\n", "=4g"},
            {"", "equals_before_escape", "==41\n", "==41"},
            {"", "line_ends_as_data", "=0D=0A=00=1A\n", std::string("\r\n\0\x1a", 4)},
            {"", "invalid_escape_keeps_line_end", "=A\nxy\n", "=A\nxy"},
            {"", "byte_above_127_ends_it", "ab\xe9" "cd\n", "ab"},
            {"", "blanks_before_line_end", "a b \n", "a b "},
            {"", "empty_line_at_start", "\nabc\n", ""},
            {"", "invalid_escape_before_crlf", "=A\r\nxy\n", "=A\r", "", false, kLinux},
            {"", "invalid_escape_before_crlf_read_as_text", "=A\r\nxy\n", "=A\nxy", "", false,
             kWine | kDos},
            {"", "equals_line_after_crlf_soft_break", "ab=\r\n=\r\ncd\r\n", "ab=\r\ncd", "", false,
             kLinux},
            {"", "equals_line_after_crlf_soft_break_read_as_text", "ab=\r\n=\r\ncd\r\n", "ab=\ncd", "",
             false, kWine | kDos},
        };
    }();
    // The last rows differ by platform. Where CR LF is read as LF, on kWine and kDos, =A\r\nxy\n
    // has the LF as second byte of its invalid escape and gives =A\nxy. On kLinux the CR is that
    // byte and the LF behind it ends the body, which gives =A\r. The reference returned stays good
    // because the vector is static.
    return rows;
}

}  // namespace support

#endif
