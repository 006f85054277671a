// The rules by which the scan finds attachments in a mail: which header
// lines count, where a name comes from, where a body begins and ends (see
// rows.h). The unit rows run decode_source in the test's own process, each
// with LF and with CR LF line ends; the end-to-end rows run mode d of the
// program on mail.txt on each platform.
#ifndef PARTCODEC_SUPPORT_SCAN_ROWS_H
#define PARTCODEC_SUPPORT_SCAN_ROWS_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/rows.h"

namespace support {

// Pairs mails written out as text with what the scan is expected to make of them: the names
// printed, the files left behind and the error text. The helpers one_part, disposed and kFirst
// give header blocks that rows join to lines of their own, and scan_rows gathers the finished rows
// in one constant vector at its first call. From there unit_rows of rows.h can copy out the rows
// that have a unit name, while PrintTo gives a row its name in test output. The table fills rows
// by position, so a new field belongs at the end, with a default; elsewhere it would shift the
// values.
struct ScanRow {
    // The row's name at the unit level and its switch there: unit_rows reads the first character
    // and drops the row when that is the closing zero, so "" leaves it out. It must point to a
    // string, never be null, because unit_rows and PrintTo look at *unit without a check. The rows
    // here use string literals, which live as long as the program, so copying a row copies just
    // the pointer and nothing has to be freed.
    const char* unit;
    // The row's name at the end-to-end level, with the same rule: "" leaves it out, null isn't
    // allowed. A case may stand in the table twice, once for each level, with a different mail
    // under one name: line_after_nameless_disposition_is_not_examined has a unit row that expects
    // taken.bin and an end-to-end row that expects a.txt. When such a rule changes, both rows need
    // a look. Where one mail serves both levels, as in encoding_values, the two fields hold the
    // same name.
    const char* e2e;
    // A std::string and not a pointer, since a mail can hold a zero byte:
    // as_it_stands_keeps_every_byte begins its body with "a\0b" and needs the s suffix, without
    // which the text would end after "a". Whether the last line has a line end is part of the
    // case: body_at_the_last_line_without_line_end stops right after "QUJD". When adding 8-bit
    // characters, mind that \x takes in as many hex digits as follow it; text that goes on with a
    // digit or a letter from a to f must start a new literal.
    std::string message;
    // The names stand in the order of their parts in the mail, which files can't show because a
    // map sorts its keys. Each name ends with LF, the last one too. They are the names after the
    // scan has worked on them: "Report.PDF" on the disposition line itself becomes report.pdf, on
    // the line after it stays Report.PDF; a second Pic.GIF in one mail becomes Pic-2.GIF; a name
    // of 150 letters is cut to 100. So the text here must match the keys of files, not the
    // spelling in the mail.
    std::string printed;                         // names, one a line; empty: no header is found
    // Keyed by the final name, so two entries with one name in a row would silently become one. An
    // empty file and no file are different results: {"e.txt", ""} expects a file of no bytes, {}
    // expects none. The contents are bytes and may include zeros, again with the s suffix: in
    // both_encodings "AAEC" gives 0, 1, 2 and "/w==" gives 255, hence "\0\1\2\xff"s. For a part
    // that stands as it is sent, the line end before a boundary line is not in the contents:
    // "hi\n--b--" gives "hi".
    std::map<std::string, std::string> files;    // what the working folder holds besides the mail
    // The error text the row expects. The default lets a row stop after files and still state that
    // no error text is expected. An error doesn't mean that no file is expected: the rows that
    // give a text here also list the file with the bytes decoded before the leftover character.
    // Rows that need one of the two fields below must write this one out, as "" if need be,
    // because values are given by position.
    std::string errors = "";
    // Bits of PlatformBit joined with |. The row separators_and_bidirectional_controls_in_a_name
    // gives kLinux | kWine, 1 | 2 = 3, so bit 4 is clear and DOS is left out, where the name would
    // come out differently. Test a platform with &, not with ==, as a row may name several. Rows
    // with just a unit name that write kAllPlatforms do it to reach line_ends_kept behind it; the
    // value selects nothing for them, since it speaks of end-to-end rows.
    unsigned platforms = kAllPlatforms;
    // Needed for unit rows whose expected contents have a line end copied from the mail: early.bin
    // is "QUJD\n" in the LF mail, but in the CR LF mail the same part holds "QUJD\r\n", so the
    // expected text has to change along with the mail. Base64 contents such as "ABC" are the same
    // either way and leave it false. So do copied parts without a line end inside, such as a.txt
    // in as_it_stands_ends_at_any_declared_boundary. A new row whose file keeps LFs from the mail
    // and that runs in both forms must set it.
    bool line_ends_kept = false;   // the files hold the mail's line ends (CR LF in a CR LF mail)
};

// Google Test finds this function by its name and argument type, so it has to stay in the
// namespace of ScanRow and keep this signature; without it a failing row would be shown as a dump
// of its bytes. The test on *row.unit asks whether the string has a first character:
// "typical_message" is printed as it is, while a row with unit "" falls through to its e2e name. A
// row that has both is shown under its unit name, at either level. A row with both empty would
// print nothing.
inline void PrintTo(const ScanRow& row, std::ostream* os)
{
    *os << (*row.unit ? row.unit : row.e2e);
}

// One part with this encoding value that names a.txt, then body.
inline std::string one_part(const std::string& encoding, const std::string& body)
{
    // The encoding goes in as given, so it may bring line ends of its own: "\n base64" leaves the
    // field's line empty and folds the value onto the next. The field name comes first in the
    // result, so text put before it without a line end joins its line. Two rows use that to test
    // reading in pieces of 511 characters: "Subject: " is 9, and 9 + 502 = 511 fills one piece, so
    // the field name starts the next and counts; 9 + 501 = 510 leaves its "C" in the first piece,
    // and the field is not recognised.
    return "Content-Transfer-Encoding: " + encoding + "\n"
           "Content-Disposition: attachment; filename=\"a.txt\"\n"
           "\n" + body;
}

// A base64 part whose disposition field holds disposition.
inline std::string disposed(const std::string& disposition, const std::string& body = "QUJD\n\n")
{
    // The encoding line stands first, so base64 is already recorded when the disposition line is
    // read and the name can be used at once. The disposition goes in raw: it can carry folded
    // lines, as in "attachment;\n\tFileName=\"a.txt\"", but must not end with LF, or the header
    // would end early and the empty line added here would become part of the body. The default
    // body gives "ABC": Q, U, J, D are 16, 20, 9, 3, whose 24 bits are the bytes 65, 66, 67; its
    // second LF is the empty line that ends it.
    return "Content-Transfer-Encoding: base64\n"
           "Content-Disposition: " + disposition + "\n"
           "\n" + body;
}

// A first attachment, so that later cycles can be looked at.
inline const std::string kFirst =
    "Content-Transfer-Encoding: base64\n"
    "Content-Disposition: attachment; filename=\"first.bin\"\n"
    "\n"
    "QUJD\n"
    "\n";

// Both levels draw on this one table, so a caller has to pick its rows: unit_rows(scan_rows()) for
// the unit level, a test of *row.e2e and platforms for the other. The function is inline and its
// table a static inside it, so source files that include this header share one copy. The rows copy
// kFirst when they are built, so the first call must come after kFirst has its value; objects
// defined below the include in a source file may call this in their own initialisation, since
// kFirst is defined before them.
inline const std::vector<ScanRow>& scan_rows()
{
    using namespace std::string_literals;
    // The function written here is called on the spot, by the () after its closing brace, and its
    // result initialises the static. So the work is done once, at the first call, and a second
    // thread that calls meanwhile waits for it. The form allows local strings that several rows
    // share, without leaving their names in the namespace of the header. It captures nothing:
    // kFirst and the helpers are reached as namespace members, and the s suffix comes from the
    // using line of the function around it.
    static const std::vector<ScanRow> rows = [] {
        // Expected where a base64 body ends with characters that don't fill a group of four. In
        // "QUJDR" the first four give ABC and R is left over: 5 = 4 + 1. The rows that use it
        // expect odd.bin with ABC all the same, so the error doesn't take back what was decoded.
        // One has the body end at an empty line and expects the next attachment, even.bin, to be
        // decoded too; the other has it end at the closing boundary line. The text is expected
        // once in each, its LF included.
        const std::string kIllegal = "Character count illegal!\n";
        // A mail with an attachment of its own, to be attached to another.
        const std::string kAttachedMail =
            "Subject: inner\n"
            "Content-Type: multipart/mixed; boundary=in\n"
            "\n"
            "--in\n"
            "Content-Transfer-Encoding: base64\n"
            "Content-Disposition: attachment; filename=inner.bin\n"
            "\n"
            "QUJD\n"
            "--in--";
        // Three groups follow: rows with just a unit name, rows with just an e2e name, then, from
        // the parts sent as they stand, rows with both. Expected uuencoded bytes can be traced
        // character by character, each less 32. In "#86)C" the count is 35 - 32 = 3 and 24, 22, 9,
        // 35 make the bytes of "abc". In "_86)C" the count is 95 - 32 = 63, but four characters
        // give 3 bytes, so 60 zeros follow. The line "--'AX>..." counts 45 - 32 = 13, so its 20
        // characters are data, though it looks like a boundary.
        return std::vector<ScanRow>{
            // ---- The scan in the test's process ----------------------------
            {"typical_message", "",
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
            {"both_encodings", "",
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
            {"name_on_disposition_line_in_small_letters", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=\"Report.PDF\"\n"
             "\n"
             "QUJD\n",
             "report.pdf\n", {{"report.pdf", "ABC"}}, ""},
            {"name_on_next_line_keeps_case", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment;\n"
             "\tfilename=\"Report.PDF\"\n"
             "\n"
             "QUJD\n",
             "Report.PDF\n", {{"Report.PDF", "ABC"}}, ""},
            {"any_letter_case", "",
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
            {"value_after_blanks_and_tabs_by_its_first_characters", "",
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
            {"encoding_lines_not_recognised", "",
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
             // Where no encoding is recognised, the named parts stand as they are sent,
             // each up to the next field the scan knows; an unknown value writes nothing.
             "first.bin\nleading_blank.bin\nblank_before_colon.bin\n",
             {{"first.bin", "ABC"},
              {"leading_blank.bin", "QUJD\n\nContent-Transfer-Encoding : base64"},
              {"blank_before_colon.bin", "QUJD\n"}},
             "", kAllPlatforms, true},
            {"disposition_line_not_recognised", "",
             kFirst +
                 "Content-Transfer-Encoding: base64\n"
                 " Content-Disposition: attachment; filename=leading_blank.bin\n"
                 "Content-Disposition : attachment; filename=blank_before_colon.bin\n"
                 "X-Content-Disposition: attachment; filename=prefixed.bin\n"
                 "\n"
                 "QUJD\n",
             "first.bin\n", {{"first.bin", "ABC"}}, ""},
            {"other_value_keeps_recorded_encoding", "",
             "Content-Transfer-Encoding: base64\n"
             "\n"
             "Zm9v\n"
             "Content-Transfer-Encoding: 7bit\n"
             "Content-Disposition: attachment; filename=seven.txt\n"
             "\n"
             "QUJD\n"
             "\n",
             "seven.txt\n", {{"seven.txt", "ABC"}}, ""},
            {"encoding_of_a_part_passed_over_stays_recorded_up_to_a_boundary", "",
             "Content-Transfer-Encoding: quoted-printable\n"
             "\n"
             "hello\n"
             "Content-Disposition: attachment; filename=plain.txt\n"
             "\n"
             "qp=3Dyes\n",
             "plain.txt\n", {{"plain.txt", "qp=yes"}}, ""},
            {"disposition_before_encoding", "",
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
            {"disposition_before_encoding_after_a_boundary", "",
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
            {"disposition_after_an_encoding_of_the_same_part_takes_it", "",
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
            {"first_name_on_the_line", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; name=\"first.txt\"; filename=\"second.txt\"\n"
             "\n"
             "QUJD\n",
             "first.txt\n", {{"first.txt", "ABC"}}, ""},
            {"next_line_only_small_name", "",
             kFirst +
                 "Content-Transfer-Encoding: base64\n"
                 "Content-Disposition: attachment;\n"
                 " FILENAME=\"Big.bin\"\n"
                 "\n"
                 "QUJD\n",
             "first.bin\n", {{"first.bin", "ABC"}}, ""},
            {"name_from_content_type_after_disposition", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment\n"
             "Content-Type: text/plain; name=\"Ct.txt\"\n"
             "\n"
             "QUJD\n",
             "Ct.txt\n", {{"Ct.txt", "ABC"}}, ""},
            {"name_from_content_type_before_disposition_unused", "",
             "Content-Type: text/plain; name=\"wrong.txt\"\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=\"right.txt\"\n"
             "\n"
             "QUJD\n",
             "right.txt\n", {{"right.txt", "ABC"}}, ""},
            {"line_after_nameless_disposition_is_not_examined", "",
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
            {"disposition_without_encoding_stands_as_it_is", "",
             "Content-Disposition: attachment; filename=early.bin\n"
             "\n"
             "QUJD\n"
             "\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=later.bin\n"
             "\n"
             "REVG\n",
             "early.bin\nlater.bin\n", {{"early.bin", "QUJD\n"}, {"later.bin", "DEF"}}, "",
             kAllPlatforms, true},
            {"quoted_name_keeps_its_blanks_a_bare_one_ends_at_semicolon_and_keeps_quotes", "",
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
            {"only_the_final_component", "",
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
            {"long_name_cut_to_100_bytes", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=" + std::string(150, 'n') + "\n"
             "\n"
             "QUJD\n",
             std::string(100, 'n') + "\n", {{std::string(100, 'n'), "ABC"}}, ""},
            {"long_name_cut_at_a_character_s_start", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment;\n"
             " filename=" + std::string(99, 'n') + "\xc3\xa9\n"
             "\n"
             "QUJD\n",
             std::string(99, 'n') + "\n", {{std::string(99, 'n'), "ABC"}}, ""},
            {"later_name_on_the_last_line", "",
             kFirst +
                 "Content-Transfer-Encoding: base64\n"
                 "Content-Disposition: attachment; filename=last.bin\n",
             "first.bin\nlast.bin\n", {{"first.bin", "ABC"}, {"last.bin", ""}}, ""},
            {"later_name_on_the_last_line_without_line_end", "",
             kFirst +
                 "Content-Transfer-Encoding: quoted-printable\n"
                 "Content-Disposition: attachment;\n"
                 " filename=last.txt",
             "first.bin\nlast.txt\n", {{"first.bin", "ABC"}, {"last.txt", ""}}, ""},
            {"first_name_then_one_line", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=only.bin\n"
             "\n",
             "only.bin\n", {{"only.bin", ""}}, ""},
            {"one_extra_header_line_is_harmless", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=desc.bin\n"
             "Content-Description: a description\n"
             "\n"
             "QUJD\n"
             "\n",
             "desc.bin\n", {{"desc.bin", "ABC"}}, ""},
            {"further_header_lines_are_passed_over", "",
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
            {"rest_of_quoted_printable_body_is_header", "",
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
            {"body_with_leftover_characters_goes_on", "",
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
            {"lines_split_at_511_characters", "",
             kFirst + std::string(510, 'x') + "Content-Transfer-Encoding: base64\n"
                 "Content-Disposition: attachment; filename=n510.bin\n"
                 "\n"
                 "QUJD\n"
                 "\n" +
                 std::string(511, 'x') + "Content-Transfer-Encoding: base64\n"
                 "Content-Disposition: attachment; filename=n511.bin\n"
                 "\n"
                 "REVG\n",
             // n510.bin stands as it is sent, the long line with it; so n511.bin has
             // no encoding either.
             "first.bin\nn510.bin\nn511.bin\n",
             {{"first.bin", "ABC"},
              {"n510.bin", "QUJD\n\n" + std::string(511, 'x') + "Content-Transfer-Encoding: base64"},
              {"n511.bin", "REVG\n"}},
             "", kAllPlatforms, true},
            // Boundary lines: each starts a part with nothing recorded.
            {"boundary_clears_the_recorded_encoding", "",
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
             // plain.txt has no encoding of its own: it stands as it is sent.
             "first.bin\nplain.txt\n", {{"first.bin", "ABC"}, {"plain.txt", "hello\n"}}, "",
             kAllPlatforms, true},
            {"boundary_drops_a_waiting_name", "",
             kFirst +
                 "Content-Disposition: attachment; filename=waiting.bin\n"
                 "--b\n"
                 "Content-Transfer-Encoding: base64\n"
                 "\n"
                 "QUJD\n"
                 "\n",
             "first.bin\n", {{"first.bin", "ABC"}}, ""},
            {"later_piece_and_folded_dashes_are_no_boundary", "",
             kFirst +
                 "Content-Transfer-Encoding: base64\n" + std::string(511, 'x') + "--b\n"
                 " --b\n"
                 "Content-Disposition: attachment; filename=kept.bin\n"
                 "\n"
                 "QUJD\n"
                 "\n",
             "first.bin\nkept.bin\n", {{"first.bin", "ABC"}, {"kept.bin", "ABC"}}, ""},
            // A disposition line before any encoding: its name waits.
            {"waiting_name_on_the_line_after_keeps_its_case", "",
             "Content-Disposition: attachment;\n"
             "\tfilename=Scan.PDF\n"
             "Content-Type: application/pdf;\n"
             "\tname=\"Scan.PDF\"\n"
             "Content-Transfer-Encoding: base64\n"
             "\n"
             "QUJD\n",
             "Scan.PDF\n", {{"Scan.PDF", "ABC"}}, ""},
            {"nameless_disposition_before_encoding_leaves_next_line_examined", "",
             "Content-Disposition: inline\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=n.bin\n"
             "\n"
             "QUJD\n",
             "n.bin\n", {{"n.bin", "ABC"}}, ""},
            {"later_disposition_replaces_a_waiting_name", "",
             "Content-Disposition: attachment; filename=old.bin\n"
             "Content-Disposition: attachment;\n"
             " filename=New.bin\n"
             "Content-Transfer-Encoding: base64\n"
             "\n"
             "QUJD\n",
             "New.bin\n", {{"New.bin", "ABC"}}, ""},
            {"waiting_name_stays_through_other_values", "",
             "Content-Disposition: attachment; filename=w.txt\n"
             "Content-Transfer-Encoding: 7bit\n"
             "Content-Transfer-Encoding: quoted-printable\n"
             "\n"
             "=41=42\n",
             "w.txt\n", {{"w.txt", "AB"}}, ""},
            // A name without an encoding at the empty line is a part that stands as it
            // is; its body ends at once before the next encoding field.
            {"empty_line_ends_a_waiting_name_as_a_part_as_it_stands", "",
             "Content-Disposition: attachment; filename=first.bin\n"
             "\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=taken.bin\n"
             "\n"
             "QUJD\n",
             "first.bin\ntaken.bin\n", {{"first.bin", ""}, {"taken.bin", "ABC"}}, ""},
            {"encoding_after_the_empty_line_ends_the_part_before_it", "",
             "Content-Disposition: attachment; filename=a.bin\n"
             "\nContent-Transfer-Encoding: base64\n\nQUJD\n\n",
             "a.bin\n", {{"a.bin", ""}}, ""},
            {"boundary_between_encoding_and_disposition_leaves_the_part_as_it_stands", "",
             "Content-Transfer-Encoding: base64\n--b\n"
             "Content-Disposition: attachment; filename=a.bin\n\nQUJD\n\n",
             "a.bin\n", {{"a.bin", "QUJD\n\n"}}, "", kAllPlatforms, true},
            // From the name and encoding to the body.
            {"body_begins_at_a_line_that_is_no_header", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=a.bin\n"
             "QUJD\n"
             "SGVsbG8=\n"
             "\n",
             "a.bin\n", {{"a.bin", "ABCHello"}}, ""},
            {"body_at_the_last_line_without_line_end", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=a.bin\n"
             "X-Attachment-Id: f_1\n"
             "QUJD",
             "a.bin\n", {{"a.bin", "ABC"}}, ""},
            {"rest_of_a_long_disposition_line_is_passed_over", "",
             "Content-Transfer-Encoding: quoted-printable\n"
             "Content-Disposition: attachment; filename=long.txt;" + std::string(1100, ' ') + "x=1\n"
             "\n"
             "=41\n",
             "long.txt\n", {{"long.txt", "A"}}, ""},
            {"boundary_right_after_the_header_gives_an_empty_file", "",
             "Content-Transfer-Encoding: quoted-printable\n"
             "Content-Disposition: attachment; filename=e.txt\n"
             "--b\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=f.bin\n"
             "X-Attachment-Id: f_2\n"
             "--b--",
             "e.txt\nf.bin\n", {{"e.txt", ""}, {"f.bin", ""}}, ""},
            {"later_name_then_header_lines_to_the_end", "",
             kFirst +
                 "Content-Transfer-Encoding: base64\n"
                 "Content-Disposition: attachment; filename=last.bin\n"
                 "Content-ID: <x>\n",
             "first.bin\nlast.bin\n", {{"first.bin", "ABC"}, {"last.bin", ""}}, ""},
            // Base64 bodies end at the next boundary line too.
            {"bodies_end_at_the_boundary", "",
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
            {"name_only_on_content_type", "",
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
            {"name_on_content_type_waits_for_the_encoding", "",
             "Content-Type: text/plain; name=\"wait.txt\"\n"
             "X-Other: 1\n"
             "Content-Transfer-Encoding: quoted-printable\n"
             "\n"
             "a=3Db\n",
             "wait.txt\n", {{"wait.txt", "a=b"}}, ""},
            {"disposition_name_over_content_type_also_after_the_encoding", "",
             "Content-Type: image/png; name=\"type.png\"\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment;\n"
             "\tfilename=\"Disposition.png\"\n"
             "\n"
             "QUJD\n",
             "Disposition.png\n", {{"Disposition.png", "ABC"}}, ""},
            {"content_type_name_at_the_empty_line_names_a_part_dropped_at_a_boundary", "",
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
             "gone.png\nkept.png\n", {{"gone.png", ""}, {"kept.png", "DEF"}}, ""},
            {"name_on_the_third_line_of_the_disposition", "",
             "Content-Type: image/png\n"
             "Content-Disposition: inline;\n"
             "\tsize=370;\n"
             "\tfilename=img.png\n"
             "Content-Transfer-Encoding: base64\n"
             "\n"
             "QUJD\n",
             "img.png\n", {{"img.png", "ABC"}}, ""},
            {"name_in_rfc_2231_and_encoded_word_forms", "",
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
            {"quoted_name_with_blanks", "",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment;\n"
             "\tfilename=\"Hello from Me.docx\"\n"
             "\n"
             "QUJD\n",
             "Hello from Me.docx\n", {{"Hello from Me.docx", "ABC"}}, ""},
            // Base64 bodies behind more than one empty line.
            {"empty_lines_before_a_base64_body", "",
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
            // ---- The program: which header lines make an attachment --------
            {"", "names_and_values_in_capitals",
             "CONTENT-TRANSFER-ENCODING: BASE64\nCONTENT-DISPOSITION: ATTACHMENT; FILENAME=\"A.TXT\"\n"
             "\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "mixed_letter_case_without_blanks",
             "content-Transfer-ENCODING:Base64\nContent-disposition:Attachment;FileName=a.txt\n"
             "\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "blanks_and_tabs_before_value",
             "Content-Transfer-Encoding: \t \tbase64\nContent-Disposition: attachment; filename=a.txt\n"
             "\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "value_that_begins_with_base64", one_part("base64x-gzip", "QUJD\n\n"),
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "quoted_printable_in_capitals", one_part("QUOTED-PRINTABLE", "A=3DB\n"),
             "a.txt\n", {{"a.txt", "A=B"}}},
            {"", "later_encoding_line_wins",
             "Content-Transfer-Encoding: base64\n" + one_part("quoted-printable", "QUJD\n"),
             "a.txt\n", {{"a.txt", "QUJD"}}},
            {"", "other_value_keeps_recorded_encoding",
             "Content-Transfer-Encoding: base64\n" + one_part("8bit", "QUJD\n\n"),
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "encoding_of_part_without_disposition_applies_to_next",
             "Content-Transfer-Encoding: base64\n\nSGVsbG8=\n\n"
             "Content-Type: text/plain\n" + one_part("7bit", "QUJD\n\n"),
             "a.txt\n", {{"a.txt", "ABC"}}},
            // The line after a nameless disposition is searched for a name only.
            {"", "line_after_nameless_disposition_is_not_examined",
             "Content-Transfer-Encoding: base64\nContent-Disposition: inline\n"
             "Content-Transfer-Encoding: quoted-printable\n"
             "Content-Disposition: attachment; filename=\"a.txt\"\n\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "line_of_511_characters_is_read_in_two_pieces",
             "Subject: " + std::string(502, 'x') + one_part("base64", "QUJD\n\n"),
             "a.txt\n", {{"a.txt", "ABC"}}},
            // An encoding field that is not recognised leaves the named part to stand
            // as it is sent.
            {"", "line_of_512_characters_splits_the_field_name",
             "Subject: " + std::string(501, 'x') + one_part("base64", "QUJD\n\n"),
             "a.txt\n", {{"a.txt", "QUJD\n\n"}}},
            {"", "blank_at_start_of_encoding_line",
             " Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=a.txt\n"
             "\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "QUJD\n\n"}}},
            {"", "blank_before_colon",
             "Content-Transfer-Encoding : base64\nContent-Disposition: attachment; filename=a.txt\n"
             "\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "QUJD\n\n"}}},
            {"", "value_folded_onto_next_line", one_part("\n base64", "QUJD\n\n"), "", {}},
            {"", "quoted_value", one_part("\"base64\"", "QUJD\n\n"), "", {}},
            {"", "seven_bit_value_stands_as_it_is", one_part("7bit", "QUJD\n\n"),
             "a.txt\n", {{"a.txt", "QUJD\n\n"}}},
            {"", "disposition_without_encoding_stands_as_it_is",
             "Content-Disposition: attachment; filename=\"a.txt\"\n\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "QUJD\n\n"}}},
            {"", "disposition_before_encoding",
             "Content-Disposition: attachment; filename=\"a.txt\"\n"
             "Content-Transfer-Encoding: base64\n\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "blank_at_start_of_disposition_line",
             "Content-Transfer-Encoding: base64\n Content-Disposition: attachment; filename=a.txt\n"
             "\nQUJD\n\n",
             "", {}},
            {"", "disposition_inside_other_field_name",
             "Content-Transfer-Encoding: base64\nX-Content-Disposition: attachment; filename=a.txt\n"
             "\nQUJD\n\n",
             "", {}},
            {"", "name_only_on_content_type_line",
             "Content-Type: application/octet-stream; name=\"a.txt\"\n"
             "Content-Transfer-Encoding: base64\n\nQUJD\n\n",
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "name_field_in_capitals_on_next_line",
             disposed("attachment;\n\tFileName=\"a.txt\""), "", {}},
            {"", "extended_name_parameter", disposed("attachment; filename*=utf-8''a.txt"),
             "a.txt\n", {{"a.txt", "ABC"}}},
            {"", "empty_message", "", "", {}},
            {"", "name_on_last_line",
             "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"a.txt\"\n",
             "", {}},
            {"", "name_on_next_line_at_end_without_line_end",
             "Content-Transfer-Encoding: base64\nContent-Disposition: attachment;\n\tfilename=\"a.txt\"",
             "", {}},
            // Each part with its disposition first takes its own encoding.
            {"", "disposition_first_twice_takes_each_own_encoding",
             "Content-Disposition: attachment; filename=\"x.txt\"\n"
             "Content-Transfer-Encoding: quoted-printable\n\nA=3DB\n\n"
             "Content-Disposition: attachment; filename=\"a.txt\"\n"
             "Content-Transfer-Encoding: base64\n\nQUJD\n\n",
             "x.txt\na.txt\n", {{"x.txt", "A=B"}, {"a.txt", "ABC"}}},

            // A piece number past 999 is no piece: on no host does it wrap
            // round to the first.
            {"", "rfc_2231_piece_numbers_do_not_wrap",
             disposed("attachment;\n filename*65536*=evil;\n filename*4294967296*=evil;\n"
                      " filename*0*=utf-8''real.bin"),
             "real.bin\n", {{"real.bin", "ABC"}}},

            // Characters that show as something else become "_" (DOS turns
            // every 8-bit byte into one anyway: the unit rows).
            {"", "separators_and_bidirectional_controls_in_a_name",
             disposed("attachment;\n filename*=utf-8''report%E2%80%A8photo%E2%80%AEgpj%C2%85.exe"),
             "report_photo_gpj_.exe\n", {{"report_photo_gpj_.exe", "ABC"}}, "", kLinux | kWine},

            // ---- Parts sent as they stand --------------------------------------
            // The body begins right after the header's empty line and ends at a
            // closing line, whose line end before it is not written.
            {"as_it_stands_up_to_the_closing_line", "as_it_stands_up_to_the_closing_line",
             "Content-Type: multipart/mixed; boundary=b\n"
             "\n"
             "--b\n"
             "Content-Type: text/plain; name=t.txt\n"
             "\n"
             "\n"
             "hi\n"
             "-- \n"
             "-----\n"
             "--bx\n"
             "--b x\n"
             "--c\n"
             "--b--\n",
             "t.txt\n", {{"t.txt", "\nhi\n-- \n-----\n--bx\n--b x\n--c"}}, "", kAllPlatforms,
             true},
            {"as_it_stands_ends_at_any_declared_boundary", "as_it_stands_ends_at_any_declared_boundary",
             "Content-Type: multipart/mixed; boundary=o\n"
             "\n"
             "--o\n"
             "Content-Type: multipart/alternative; boundary=i\n"
             "\n"
             "--i\n"
             "Content-Type: text/plain\n"
             "\n"
             "text\n"
             "--i--\n"
             "--o\n"
             "Content-Disposition: attachment; filename=a.txt\n"
             "Content-Transfer-Encoding: 8bit\n"
             "\n"
             "caf\xc3\xa9\n"
             "--i\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=b.bin\n"
             "\n"
             "QUJD\n"
             "--o--\n",
             "a.txt\nb.bin\n", {{"a.txt", "caf\xc3\xa9"}, {"b.bin", "ABC"}}},
            {"as_it_stands_keeps_every_byte", "as_it_stands_keeps_every_byte",
             "Content-Type: multipart/mixed; boundary=b\n"
             "\n"
             "--b\n"
             "Content-Transfer-Encoding: binary\n"
             "Content-Disposition: attachment; filename=a.bin\n"
             "\n"
             "a\0b\xff\x01\x7f=41\rc\t \n"s + std::string(600, 'x') + "--b--\n"
             "--b--\n",
             "a.bin\n", {{"a.bin", "a\0b\xff\x01\x7f=41\rc\t \n"s + std::string(600, 'x') + "--b--"}},
             "", kAllPlatforms, true},
            // With no boundary declared: up to a line that begins one of the three
            // fields or "--" and more than dashes and blanks; else to the end.
            {"as_it_stands_without_a_boundary_ends_before_a_field", "as_it_stands_without_a_boundary_ends_before_a_field",
             "Content-Disposition: attachment; filename=a.txt\n"
             "\n"
             "line\n"
             "-- \n"
             "-----\n"
             "--\n"
             "Content-Type text\n"
             "content-type: application/octet-stream\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=b.bin\n"
             "\n"
             "QUJD\n"
             "\n"
             "Content-Disposition: attachment; filename=c.txt\n"
             "\n"
             "x\n"
             "--XX\n"
             "Content-Type: text/plain; name=d.txt\n"
             "\n"
             "to the end\n"
             "\n",
             "a.txt\nb.bin\nc.txt\nd.txt\n",
             {{"a.txt", "line\n-- \n-----\n--\nContent-Type text"}, {"b.bin", "ABC"},
              {"c.txt", "x"}, {"d.txt", "to the end\n\n"}},
             "", kAllPlatforms, true},
            // A line of text between the name and the empty line: no part; a
            // multipart with a name is a container.
            {"as_it_stands_not_after_a_line_of_text", "as_it_stands_not_after_a_line_of_text",
             kFirst +
                 "Content-Disposition: attachment; filename=s.txt\n"
                 "some text\n"
                 "\n"
                 "body\n",
             "first.bin\n", {{"first.bin", "ABC"}}},
            {"named_multipart_is_a_container", "named_multipart_is_a_container",
             "Content-Type: Multipart/Mixed; boundary=b; name=box.eml\n"
             "\n"
             "--b\n"
             "Content-Disposition: attachment; filename=in.txt\n"
             "\n"
             "hi\n"
             "--b--\n",
             "in.txt\n", {{"in.txt", "hi"}}},
            // Encoding values: 7bit, 8bit and binary in any letter case, between
            // blanks, also folded, stand as they are; any other value writes nothing.
            {"encoding_values", "encoding_values",
             [] {
                 // Gathers one mail of many small parts, so a single row covers the encoding
                 // values together. Each part starts with "--b", which clears the encoding
                 // recorded before it; without that line a value could act on the parts behind it
                 // and hide what its own part does. No Content-Type line declares b as a boundary,
                 // so these parts also rely on the rule for mails without a declared one, where a
                 // line of "--" and a further character ends a part that stands as it is.
                 std::string mail;
                 // Values that must write nothing, some a character or two away from one that
                 // counts: "7bit;" and "7bit (c)" fail because 7bit has to be the whole value,
                 // while base64 is taken by its beginning, as the base64x-gzip row shows. The
                 // folded "\n base64" fails too, though a folded 8Bit further down is taken. The
                 // test on the first character leaves out the blank after the colon for the folded
                 // value, so that its line ends right there. The parts share the name u.bin, so if
                 // one were written by mistake, u.bin would turn up in printed.
                 for (const char* value : {"", "7-bit", "7bit;", "7bit (c)", "x-gzip64", "x-binhex",
                                           "\n base64", "\"7bit\""})
                     mail += "--b\nContent-Transfer-Encoding:"s + (*value == '\n' ? "" : " ") + value +
                             "\nContent-Disposition: attachment; filename=u.bin\n\nxyz\n";
                 // The parts that follow the refused ones. 7BIT between blanks and a tab, the
                 // folded 8Bit and Binary are kept as sent, less the line end before the next
                 // "--b": "kept\n" gives "kept". The last two parts have two encoding lines each,
                 // and the later one decides: 7bit then base64 turns "QUJD" into ABC, while 7bit
                 // then x-gzip64 writes nothing, so z.gz is missing from the expected names. It is
                 // not so the other way round: after base64, a 7bit line leaves base64 in force,
                 // as the rows named other_value_keeps_recorded_encoding show.
                 return mail +
                        "--b\nContent-Transfer-Encoding:  \t7BIT \t\n"
                        "Content-Disposition: attachment; filename=k.txt\n\nkept\n"
                        "--b\nContent-Transfer-Encoding:\n 8Bit\n"
                        "Content-Disposition: attachment; filename=f.txt\n\nfolded\n"
                        "--b\nContent-Transfer-Encoding: Binary\n"
                        "Content-Disposition: attachment; filename=b.bin\n\nbytes\n"
                        "--b\nContent-Transfer-Encoding: 7bit\nContent-Transfer-Encoding: base64\n"
                        "Content-Disposition: attachment; filename=q.bin\n\nQUJD\n"
                        "--b\nContent-Transfer-Encoding: 7bit\nContent-Transfer-Encoding: x-gzip64\n"
                        "Content-Disposition: attachment; filename=z.gz\n\nxyz\n";
             }(),
             "k.txt\nf.txt\nb.bin\nq.bin\n",
             {{"k.txt", "kept"}, {"f.txt", "folded"}, {"b.bin", "bytes"}, {"q.bin", "ABC"}}},
            // An attached mail with a name is kept whole: its own boundaries end
            // nothing and its attachments are not written; without a name the scan
            // goes into it.
            {"attached_mail_with_a_name_is_kept_whole", "attached_mail_with_a_name_is_kept_whole",
             "Content-Type: multipart/mixed; boundary=o\n"
             "\n"
             "--o\n"
             "Content-Type: message/rfc822; name=\"Fwd.eml\"\n"
             "Content-Disposition: attachment; filename=\"fwd.eml\"\n"
             "\n" +
             kAttachedMail + "\n--o--\n",
             "fwd.eml\n",
             {{"fwd.eml", kAttachedMail}},
             "", kAllPlatforms, true},
            {"attached_mail_without_a_name_is_scanned", "attached_mail_without_a_name_is_scanned",
             "Content-Type: multipart/mixed; boundary=o\n"
             "\n"
             "--o\n"
             "Content-Type: message/rfc822\n"
             "\n" +
             kAttachedMail + "\n--o--\n",
             "inner.bin\n", {{"inner.bin", "ABC"}}},

            // ---- Uuencoded files -----------------------------------------------
            // A block in a text: a begin line and a first data line of the exact
            // length its count needs; named by the begin line's name.
            {"uuencoded_blocks_in_a_text", "uuencoded_blocks_in_a_text",
             "Content-Type: multipart/mixed; boundary=b\n"
             "\n"
             "--b\n"
             "Content-Type: text/plain\n"
             "\n"
             "Here it is:\n"
             "begin 644 pics/Pic.GIF\n"
             "M2&5L;&\\L('=O<FQD(2 P,3(S-#4V-S@Y(&%B8V1E9F=H:6IK;&UN;W!Q<G-T\n"
             "1=79W>'EZ($%\"0T1%1D=(24H\n"      // trailing blank dropped: counts as 0
             "`\n"
             "end  \n"
             "and again, in three pieces:\n"
             "begin 0755 C:\\tmp\\Pic.GIF\n"
             "#86)C\n"
             "--'AX>'AX>'AX>'AX>   \n"           // "--" and no closing line: data
             "_86)C\n"                            // short: the rest counts as 0
             "--b\n"
             "Content-Type: text/plain\n"
             "\n"
             "begin 644 cut.bin\n"
             "#86)C\n"
             "#86)C\n"
             "--b--\n",
             "Pic.GIF\nPic-2.GIF\ncut.bin\n",
             {{"Pic.GIF", "Hello, world! 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ"},
              {"Pic-2.GIF", "abc4xxxxxxxxxxxxabc" + std::string(60, '\0')},
              {"cut.bin", "abcabc"}}},
            // Text that only looks like a block writes nothing.
            {"begin_like_text_writes_nothing", "begin_like_text_writes_nothing",
             kFirst +
             "begin 100 years ago\nthe war ended\n"
             "begin 644 now\nHELLO WORLD\n"
             "begin 644 x\nMQUJD\n"
             "begin 644 e\n`\n"
             "Begin 644 x\n#86)C\n"
             "begin 64 x\n#86)C\n"
             "begin 644 \n#86)C\n"
             "begin 644 x\n#86)C!\n"
             "begin  644 x\n#86)C\n",
             "first.bin\n", {{"first.bin", "ABC"}}},
            // A block ends at a line that is no data line, which the scan reads.
            {"uuencoded_block_ends_at_a_line_of_text", "uuencoded_block_ends_at_a_line_of_text",
             "begin 644 a.bin\n"
             "#86)C\n"
             "end\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=b.bin\n"
             "\n"
             "REVG\n",
             "a.bin\nb.bin\n", {{"a.bin", "abc"}, {"b.bin", "DEF"}}},
            // A uuencoded part takes its own name, waits for its begin line over
            // other lines, and is dropped at a boundary or a base64 part.
            {"uuencoded_parts", "uuencoded_parts",
             "--b\n"
             "Content-Type: application/octet-stream; name=Data.BIN\n"
             "Content-Transfer-Encoding: x-uuencode\n"
             "\n"
             "begin 644 other.bin\n"
             "#86)C\n"
             "end\n"
             "--b\n"
             "Content-Transfer-Encoding: X-UUE\n"
             "\n"
             "some words\n"
             "\n"
             "begin 600 Named.Bin\n"
             "not data\n"
             "--b\n"
             "Content-Disposition: attachment; filename=gone.bin\n"
             "Content-Transfer-Encoding: uuencode\n"
             "\n"
             "--b\n"
             "begin 644 x\n"
             "not data\n"
             "--b\n"
             "Content-Disposition: attachment; filename=gone2.bin\n"
             "Content-Transfer-Encoding: uuencode\n"
             "\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=b.bin\n"
             "\n"
             "QUJD\n"
             "\n"
             "begin 644 late.bin\n"
             "\n",
             "Data.BIN\nNamed.Bin\nb.bin\n",
             {{"Data.BIN", "abc"}, {"Named.Bin", ""}, {"b.bin", "ABC"}}},

            // ---- Mended since the last rules -----------------------------------
            // Lines ending in LF CR: each field's line begins with CR.
            {"fields_of_lines_that_end_in_lf_cr", "fields_of_lines_that_end_in_lf_cr",
             "Content-Disposition: attachment; filename=a.bin\n\r"
             "Content-Transfer-Encoding: base64\n\r\n\rQUJD\n\r",
             "a.bin\n", {{"a.bin", "ABC"}}},
            // An unclosed quoted name on the line after a nameless disposition
            // ends before that line's CR LF.
            {"unclosed_name_after_a_nameless_disposition", "unclosed_name_after_a_nameless_disposition",
             "Content-Disposition: attachment\n"
             "X-A: name=\"Abc.txt\n"
             "\n"
             "QUJD\n",
             "Abc.txt\n", {{"Abc.txt", "QUJD\n"}}, "", kAllPlatforms, true},
            // Once the part has a disposition's name, the line after a nameless
            // disposition gives none and is read as any other.
            {"nameless_disposition_after_a_named_one", "nameless_disposition_after_a_named_one",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=a.bin\n"
             "Content-Disposition: attachment\n"
             "Content-Type: x/y; name=b.bin\n"
             "\n"
             "QUJD\n"
             "\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=c.bin\n"
             "Content-Disposition: attachment\n"
             "REVG\n"
             "\n"
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=e.bin\n"
             "Content-Disposition: attachment\n"
             "Content-Type: x/y; name=f.bin\n",
             "a.bin\nc.bin\ne.bin\n", {{"a.bin", "ABC"}, {"c.bin", "DEF"}, {"e.bin", ""}}},
        };
    }();
    // The reference stays good until the statics are destroyed at the end of the program, so tests
    // may keep pointers to rows, and to the strings in them, while they run. Later calls come
    // straight here without building anything. The vector is const because the tests share it: one
    // that needs a changed row, such as its mail with CR LF line ends, has to change a copy.
    // Copying is what unit_rows does anyway, as it returns a vector of its own.
    return rows;
}

}  // namespace support

#endif
