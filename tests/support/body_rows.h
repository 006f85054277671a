// The rules of the base64 and quoted-printable body decoders, one table
// each, for the decoder alone and for the program on each platform (see
// rows.h).
#ifndef PARTCODEC_SUPPORT_BODY_ROWS_H
#define PARTCODEC_SUPPORT_BODY_ROWS_H

#include <ostream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/rows.h"

namespace support {

// One rule of a body decoder. The unit row hands body to the decoder; the
// end-to-end row sends it as the body of a one-part mail naming a.txt.
struct BodyRow {
    // An empty string, not null, means the row has no test at this level. PrintTo dereferences the
    // pointer unchecked, so a null here would crash the printing of the row.
    const char* unit;                      // the decoder's row
    // Empty for a row that concerns the decoder alone. The two names of a shared row may differ,
    // as with pad_then_anything and fourth_not_examined_behind_pad, so one can't be looked up by
    // the other.
    const char* e2e;                       // the program's row
    // A std::string because bodies may hold NUL bytes. A literal with a NUL inside needs the s
    // suffix, or the conversion from const char* cuts it at the first NUL.
    std::string body;
    // In a row with both names this one value has to hold at both levels. When the levels or the
    // hosts differ, the case needs separate rows.
    std::string written;                   // what the decoder writes, a.txt holds
    // Has a meaning for decoder rows only. A program row keeps the default even when bytes follow
    // the end of its data, as in two_crs_end_it, where SGVs is never decoded and left is still
    // empty.
    std::string left = "";                 // what the decoder leaves unread
    // True when the characters of the alphabet and the pads seen before the end don't make up
    // whole groups of four: QUJDR has five, so one is over. A group that is complete but invalid,
    // such as =QUJ, gives no output and no message. No quoted-printable row sets it.
    bool illegal = false;                  // "Character count illegal!" is told
    // A bit mask, joined with |. The fields are filled by position, so a row that sets it must
    // also spell out left and illegal. One body may stand in two rows with separate masks: QU,
    // Ctrl-Z, JD gives ABC on Linux, but A and the message where Ctrl-Z ends the input.
    unsigned platforms = kAllPlatforms;    // where the program's row runs
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of BodyRow; without it a failure would show the raw bytes of the struct. A row with both names
// is printed under its decoder name, even when the program's test failed.
inline void PrintTo(const BodyRow& row, std::ostream* os)
{
    *os << (*row.unit ? row.unit : row.e2e);
}

// Bytes 0 to 255.
inline std::string every_byte()
{
    // The 256 bytes make 86 base64 groups, the last with two pads, so 344 characters. In
    // mode_e_lines that is four lines of 76 and one of 40, which gets a single LF; the row
    // every_byte_value adds another LF to form the empty line that ends the body.
    std::string bytes;
    // The counter is an int because a char can't reach 256 and the loop would not end. The cast
    // keeps the bit pattern of values above 127, whether char is signed or not.
    for (int n = 0; n < 256; ++n)
        bytes += static_cast<char>(n);
    // Byte n stands at index n, so the string begins with a NUL. Use it by its size; as a C string
    // it would look empty.
    return bytes;
}

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. In the rows a body ends once CR or LF has come twice since the last data character;
// blanks, controls and outside bytes between them don't reset the count. LF CR therefore goes on,
// LF CR LF ends, and CR LF CR LF ends at the second CR, leaving the last LF unread.
inline const std::vector<BodyRow>& base64_body_rows()
{
    using namespace std::string_literals;
    // Some literals are split, as in "\xe9" "D", because a hex escape takes in all hex digits that
    // follow and would swallow the D. Expected bytes follow from the six-bit values: QUI= is 16,
    // 20, 8, or 010000 010100 001000, which gives 41 and 42 hex, AB, and drops the last two bits.
    static const std::vector<BodyRow> rows = {
        // ---- Both levels ---------------------------------------------------
        {"one_group", "one_group", "QUJD\n\nnext", "ABC", "next"},
        {"one_pad", "one_pad", "QUI=\n\n", "AB"},
        {"two_pads", "two_pads", "QQ==\n\n", "A"},
        {"pad_then_anything", "fourth_not_examined_behind_pad", "QQ=x\n\n", "A"},
        {"pad_first_invalid", "pad_first_is_invalid", "=QUJ\n\n", ""},
        {"pad_does_not_end", "pad_does_not_end_data", "QQ==QUJD\n\n", "AABC"},
        {"one_group_at_end", "end_of_input_ends_it", "QUJD", "ABC"},
        {"three_left_at_end", "three_characters_at_end_of_input", "QUJ", "AB", "", true},
        {"outside_inside_a_group", "bytes_outside_the_alphabet_passed_over", "PGh0*bWw+Cg==\n\n",
         "<html>\n"},
        // ---- The decoder alone: where it stops, what it tells --------------
        {"empty", "", "", ""},
        {"empty_line_at_once", "", "\n\nQUJD\n\n", "", "QUJD\n\n"},
        {"two_cr_at_once", "", "\r\rQUJD", "", "QUJD"},
        {"last_line_without_end", "", "QUJD\n", "ABC"},
        {"leading_line_end_is_not_an_empty_line", "", "\nQUJD\n\nx", "ABC", "x"},
        {"lines", "", "QUJD\nREVG\nR0hJ\n\nrest\n", "ABCDEFGHI", "rest\n"},
        {"crlf_ends_at_second_cr", "", "QUJD\r\nREVG\r\n\r\nnext\r\n", "ABCDEF", "\nnext\r\n"},
        {"lf_cr_does_not_end", "", "QUJD\n\rREVG\n\n", "ABCDEF"},
        {"cr_lf_does_not_end", "", "QUJD\r\nREVG\n\n", "ABCDEF"},
        {"third_repeats_lf", "", "QUJD\n\r\nREVG\n\n", "ABC", "REVG\n\n"},
        {"third_repeats_cr", "", "QUJD\r\n\rREVG\n\n", "ABC", "REVG\n\n"},
        {"lf_cr_lf_cr", "", "QUJD\n\r\n\rx", "ABC", "\rx"},
        {"blank_line_ends", "", "QUJD\n \t \nafter", "ABC", "after"},
        {"control_line_ends", "", "QUJD\n\x01\x1f\x0b\nx"s, "ABC", "x"},
        {"del_is_passed_over", "", "QUJD\n\x01\x7f\nQUJ\n\nx"s, "ABC", "QUJ\n\nx"},
        {"nul_line_ends", "", "QUJD\n\0\0\nafter"s, "ABC", "after"},
        {"blank_inside_group", "", "QU JD\n\n", "ABC"},
        {"controls_inside_group", "", "Q\tU\x01J\0D\x1f\n\n"s, "ABC"},
        {"group_across_lines", "", "QU\nJD\n\n", "ABC"},
        {"group_across_crlf", "", "QU\r\nJD\r\n\r\n", "ABC", "\n"},
        {"padded_lines", "", "QQ==\nQUI=\nQUJD\n\n", "AABABC"},
        {"pad_second_invalid", "", "Q===QUJD\n\n", "ABC"},
        {"high_byte_joins_no_group", "", "QU\xe9" "DQUJD\n\n", "\x41\x40\xd0\x50\x90", "", true},
        {"invalid_group_moves_nothing", "", "=QUJD\n\n", "", "", true},
        {"ffff", "", "////\n\n", "\xff\xff\xff"},
        {"nul_bytes", "", "AAAA\n\n", "\0\0\0"s},
        {"five_characters_at_end", "", "QUJDR", "ABC", "", true},
        {"one_left", "", "Q\n\nrest", "", "rest", true},
        {"two_left", "", "QUJDQU\n\n", "ABCA", "", true},
        {"three_left", "", "QUJ\n\n", "AB", "", true},
        // A last group of two or three is decoded as if pads filled it.
        {"two_left_at_end", "", "QQ", "A", "", true},
        {"two_left_one_pad", "", "QQ=\n\n", "A", "", true},
        {"two_left_pad_then_end", "", "QQ=", "A", "", true},
        {"three_left_low_bits_dropped", "", "QUJ\r\n\r\nx", "AB", "\nx", true},
        {"pad_second_left_gives_nothing", "", "QUJDQ=\n\n", "ABC", "", true},
        {"pad_second_third_left_gives_nothing", "", "Q==\n\n", "", "", true},
        {"pad_first_left_gives_nothing", "", "=Q\n\n", "", "", true},
        {"pad_third_left", "", "QU=\n\n", "A", "", true},
        {"one_pad_left_is_dropped", "", "QUJD=\n\n", "ABC", "", true},
        {"three_left_before_boundary", "", "QUJDQUI\n--b\n", "ABCAB", "--b\n", true},
        {"two_left_across_lines", "", "Q\nQ\n\nx", "A", "x", true},
        // Bytes outside the alphabet but the pad are passed over like blanks.
        {"outside_everywhere", "", ".Q*U(J)D!\n\n", "ABC"},
        {"eight_bit_inside_groups", "", "Q\x80U\xffJ\xe9" "D\n\n", "ABC"},
        {"outside_at_line_ends", "", "QU*\n.JD\r\n\r\n", "ABC", "\n"},
        {"outside_between_lines_keeps_counts", "", "QUJD\n*\nREVG\n\n", "ABC", "REVG\n\n"},
        {"outside_line_crlf", "", "QUJD\r\n*.\r\n\r\n", "ABC", "\n\r\n"},
        {"eight_bit_line_ends", "", "QUJD\n\xc3\xa9\nREVG\n\n", "ABC", "REVG\n\n"},
        {"outside_at_line_start_then_data", "", "QUJD\n*REVG\n\n", "ABCDEF"},
        {"outside_completes_no_group", "", "QU**\n\n", "A", "", true},
        {"outside_then_pads", "", "QQ*=.=\n\n", "A"},
        {"outside_only", "", "*.-\x80\n\nx", "", "x"},
        // A boundary line ends the body, its dashes left unread.
        {"boundary_after_lf", "", "QUJD\n--ab\ncdef\n\nrest", "ABC", "--ab\ncdef\n\nrest"},
        {"boundary_after_crlf", "", "QUJD\r\nREVG\r\n--b--\r\n", "ABCDEF", "--b--\r\n"},
        {"boundary_after_cr", "", "QUJD\r--b", "ABC", "--b"},
        {"boundary_first", "", "--b\nQUJD\n\n", "", "--b\nQUJD\n\n"},
        {"boundary_after_leftover", "", "QUJDR\n--b", "ABC", "--b", true},
        {"boundary_after_empty_line_at_start", "", "\n--b", "", "--b"},
        {"single_dash_is_passed_over", "", "QUJD\n-QUJ\n\nx", "ABCAB", "x", true},
        {"single_dash_then_end", "", "QUJD\n-", "ABC"},
        {"dashes_inside_a_line_are_passed_over", "", "QU--JD\n\nx", "ABC", "x"},
        {"dashes_after_a_blank_are_passed_over", "", "QUJD\n --\n\nx", "ABC", "\nx"},
        // A byte passed over is no line end: dashes after it begin no boundary.
        {"dashes_after_outside_are_passed_over", "", "QUJD\n*--QUJD\n\nx", "ABCABC", "x"},
        {"dashes_after_eight_bit_are_passed_over", "", "QUJD\r\n\xff--b--\r\n\r\nx", "ABC", "\nx",
         true},
        {"boundary_after_an_outside_line", "", "QUJD\n*\r--b\n", "ABC", "--b\n"},
        {"boundary_after_outside_lf", "", "QUJD*\n--b\n", "ABC", "--b\n"},
        {"boundary_after_leftover_and_outside", "", "QUJDQU*\r\n--b\r\n", "ABCA", "--b\r\n", true},
        // ---- The program: line ends and Ctrl-Z as each host reads a file ---
        {"", "every_byte_value", mode_e_lines(every_byte()) + "\n", every_byte()},
        {"", "lines_ending_in_crlf", "QUJD\r\nSGVs\r\nbG8=\r\n\r\n", "ABCHello"},
        {"", "pad_second_is_invalid", "Q===\n\n", ""},
        {"", "blanks_inside_group", "Q U\tJ D\n\n", "ABC"},
        {"", "byte_above_127_joins_no_group", "Q\xe9JDQUJD\n\n", "\x40\x90\xd0\x50\x90", "", true},
        {"", "single_empty_line_at_start_is_kept", "\nQUJD\n\n", "ABC"},
        {"", "empty_lines_at_start_are_passed_over", "\n\n\nQUJD\n\n", "ABC"},
        {"", "blank_line_ends_it", "QUJD\n \t \nSGVsbG8=\n\n", "ABC"},
        {"", "lf_then_cr_does_not_end_it", "QUJD\n\rSGVs\n\n", "ABCHel"},
        {"", "third_line_end_repeating_one_ends_it", "QUJD\n\r\nSGVs\n\n", "ABC"},
        {"", "two_crs_end_it", "QUJD\r\rSGVs\n\n", "ABC"},
        {"", "five_characters_leave_one_over", "QUJDR\n\n", "ABC", "", true},
        {"", "last_group_without_pads", "QUJDSGk\n\n", "ABCHi", "", true},
        {"", "ctrl_z_is_skipped", "QU\x1aJD\n\n", "ABC", "", false, kLinux},
        {"", "ctrl_z_ends_input", "QU\x1aJD\n\n", "A", "", true, kWine | kDos},
    };
    // Rows of both levels are mixed, so a test must skip those whose name for its level is empty.
    // Don't merge rows that look alike: two LFs at the start end the body for the decoder alone
    // (empty_line_at_once), while the program passes over them
    // (empty_lines_at_start_are_passed_over).
    return rows;
}

// Here the first line end, or a control other than tab, DEL or a byte above 127, ends the text and
// is itself consumed: ab, E9, cd writes ab and leaves cd. Inside an escape this check doesn't
// apply. An invalid escape is copied as three bytes whatever they are, so =4 LF zz goes on past
// the LF, and in =x=41 the second equals sign starts nothing.
inline const std::vector<BodyRow>& quoted_printable_rows()
{
    using namespace std::string_literals;
    // A soft break swallows the whole run of CR and LF after the equals sign, and the next byte is
    // then taken without the check that ends plain text, so E9 is kept there. An equals sign in
    // that place starts an escape but no second soft break: in ab= LF = LF cd the bytes = LF c are
    // copied as an invalid escape, which gives ab= LF cd.
    static const std::vector<BodyRow> rows = {
        // ---- Both levels ---------------------------------------------------
        {"two_escapes", "two_escapes", "=41=42\n", "AB"},
        {"tab_is_data", "tab_is_data", "x\ty\n", "x\ty"},
        {"equals_line_after_soft_break", "equals_line_after_soft_break", "ab=\n=\ncd\n", "ab=\ncd"},
        {"one_digit_at_end", "escape_cut_by_end_of_input", "=4", "=4"},
        {"equals_at_end", "equals_at_end_of_input", "=", "="},
        {"high_byte_after_soft_break", "byte_above_127_after_soft_break", "ab=\n\xe9" "cd\n",
         "ab\xe9" "cd"},
        {"soft_break_crlf", "crlf_soft_break", "abc=\r\ndef\r\n", "abcdef", "\n"},
        // ---- The decoder alone: where it stops ------------------------------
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
        // ---- The program: line ends as each host reads a file --------------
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
    // The last rows come in pairs because reading as text turns CR LF into LF before decoding.
    // With =A CR LF xy, Linux copies =A CR as the invalid escape and the LF then ends the text;
    // read as text, the copied bytes are =A LF, and xy follows. The row line_ends_as_data needs no
    // pair, since its mail holds the characters =1A and no real Ctrl-Z.
    return rows;
}

}  // namespace support

#endif
