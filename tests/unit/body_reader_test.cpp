// Bodies told from their line starts: parts written as they stand and
// uuencoded blocks, each through the program's read buffer and tiny ones,
// so that every line end, closing line and data line falls on a block's
// edge; and the tests of begin lines and first data lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "body_reader.h"
#include "boundaries.h"
#include "header_field.h"
#include "stream_helpers.h"

using namespace std::string_literals;

namespace {

using stream_helpers::run_decoder;

// Checks that the decoders for plain and uuencoded bodies stop at the right byte, and that the
// tests which recognise begin lines, first data lines and encoding fields draw their limits
// exactly. A body row declares its boundaries through the fixture, goes through run_decoder, and
// is compared both in what was written and in what is left for the scan, so a byte lost or taken
// twice shows on one side or the other. The boundaries are state outside the decoders, which is
// why the fixture clears them around each row. The recognisers need no such state and run over
// tables of single lines.
struct BodyRow {
    const char* name;
    std::vector<std::string> declared;   // boundaries declared before the body
    std::string input;
    std::string written;
    std::string left;                    // what the scan reads next
};

// GoogleTest finds this overload by the row's type and prints the name in place of the raw bytes
// of the whole structure.
void PrintTo(const BodyRow& row, std::ostream* os) { *os << row.name; }

// Base of both body suites: puts a row's boundaries in force for the length of one test.
class Declared : public testing::TestWithParam<BodyRow> {
protected:
    // Forgets first, so that the row's own list is the whole of what is declared, whatever ran
    // before. An empty list matters too: without a boundary, fields and dash lines end a plain
    // body.
    void SetUp() override {
        boundaries_forget();
        for (const std::string& value : GetParam().declared)
            boundary_declare(value.data(), static_cast<unsigned>(value.size()));
    }
    // Keeps this row's boundaries from closing bodies in tests that do not use the fixture.
    void TearDown() override { boundaries_forget(); }
};

// ---------------------------------------------------------------------------
// decode_identity_body

class AsItStands : public Declared {};

// A closing line is left unread for the scan, while the line end before it belongs to neither
// side: "one\n--b\nrest" writes "one" and leaves "--b\nrest".
TEST_P(AsItStands, WritesTheBodyUpToWhereItEnds) {
    const BodyRow& row = GetParam();
    const stream_helpers::Run run = run_decoder(decode_identity_body, row.input);
    EXPECT_EQ(run.written, row.written);
    EXPECT_EQ(run.left, row.left);
    // Holds also where the input stops in mid-line, as with "c\nC\n--": the scan must be ready to
    // take what comes next as a new line.
    EXPECT_EQ(run.at_line_start, 1);
}

// Only one line end goes with the closing line; an earlier one is content. The rows of 600 and 700
// characters hold that a long line is not taken for a new one partway, so a "--b" in its middle
// stays content. Rows with \0 need the s suffix, or the string would end there.
INSTANTIATE_TEST_SUITE_P(Rows, AsItStands, testing::ValuesIn(std::vector<BodyRow>{
    {"closing_line_takes_the_line_end_before_it", {"b"},
     "one\n--b\nrest", "one", "--b\nrest"},
    {"closing_line_after_crlf_and_after_a_lone_cr", {"b"},
     "one\r\ntwo\r--b--\r\n", "one\r\ntwo", "--b--\r\n"},
    {"closing_line_first", {"b"}, "--b\n", "", "--b\n"},
    {"lines_that_only_begin_like_one_are_content", {"b"},
     "--bx\n--b x\n-- \n--\n---\n-\n--b\n", "--bx\n--b x\n-- \n--\n---\n-", "--b\n"},
    {"any_declared_boundary_closes", {"outer", "inner"},
     "a\n--inner--\n", "a", "--inner--\n"},
    {"fields_are_content_under_a_boundary", {"b"},
     "Content-Type: x\ncontent-disposition: y\n--b\n",
     "Content-Type: x\ncontent-disposition: y", "--b\n"},
    {"every_byte_and_the_empty_lines", {"b"},
     "\n\na\0b\xff\x1a\x7f\t\r\r\n\n--b\n"s, "\n\na\0b\xff\x1a\x7f\t\r\r\n"s, "--b\n"},
    {"to_the_end_with_every_line_end", {"b"}, "a\nb\r\n\r", "a\nb\r\n\r", ""},
    {"a_long_line_is_whole", {"b"},
     std::string(600, 'x') + "--b\n" + std::string(30, 'y') + "\n--b\n",
     std::string(600, 'x') + "--b\n" + std::string(30, 'y'), "--b\n"},
    {"long_dash_lines_are_content", {"b"},
     "-" + std::string(700, '-') + "\n--b\n", "-" + std::string(700, '-'), "--b\n"},
    {"without_a_boundary_ends_before_a_field", {},
     "a\nContent-Type text\nCONTENT-TYPE: x\n", "a\nContent-Type text", "CONTENT-TYPE: x\n"},
    {"without_a_boundary_each_of_the_three_fields", {},
     "a\r\ncontent-transfer-encoding: base64\r\n", "a", "content-transfer-encoding: base64\r\n"},
    {"without_a_boundary_disposition", {},
     "a\nContent-Disposition: inline\n", "a", "Content-Disposition: inline\n"},
    {"without_a_boundary_a_dash_line", {},
     "a\n-- \n--\n---x\n--\t\n--x\n", "a\n-- \n--\n---x\n--\t", "--x\n"},
    {"without_a_boundary_to_the_end", {}, "c\nC\n--", "c\nC\n--", ""},
    {"empty", {"b"}, "", "", ""},
}));

// ---------------------------------------------------------------------------
// decode_uu_block

class Uuencoded : public Declared {};

// A line that is no data line ends the block and stays unread, but a count of 0 is taken, together
// with an "end" line right after it.
TEST_P(Uuencoded, DecodesItsDataLines) {
    const BodyRow& row = GetParam();
    const stream_helpers::Run run = run_decoder(decode_uu_block, row.input);
    // Compared as hex, so that zero bytes and control bytes can be read in a failure.
    EXPECT_EQ(stream_helpers::hex(run.written), stream_helpers::hex(row.written));
    EXPECT_EQ(run.left, row.left);
    EXPECT_EQ(run.at_line_start, 1);
}

// The count is "#", 35 - 32 = 3. The other four less 32 are 24, 22, 9 and 35, six bits each, which
// join to the bytes 97, 98 and 99.
const std::string kAbc = "#86)C";   // "abc"

// Decoding is lenient about length: "_" counts 63 bytes, so three decoded ones are followed by 60
// zeros, and "!" counts 1, so the rest of its line is dropped. "-" is a count of 13, which is why
// a line that begins with two dashes is data unless it matches a declared boundary; that check
// comes first.
INSTANTIATE_TEST_SUITE_P(Rows, Uuencoded, testing::ValuesIn(std::vector<BodyRow>{
    {"count_0_and_end_are_taken", {}, kAbc + "\n`\nend\nnext\n", "abc", "next\n"},
    {"end_with_trailing_blanks_and_crlf", {}, kAbc + "\r\n`\r\nend \t\r\nnext", "abc", "next"},
    {"count_0_without_end", {}, kAbc + "\n \nEND\n", "abc", "END\n"},
    {"end_of_input", {}, kAbc + "\n" + kAbc, "abcabc", ""},
    {"a_line_of_text_ends_it", {}, kAbc + "\nabc\n", "abc", "abc\n"},
    {"an_empty_line_ends_it", {}, kAbc + "\n\n" + kAbc + "\n", "abc", "\n" + kAbc + "\n"},
    {"end_without_count_0_is_no_data_line", {}, kAbc + "\nend\n", "abc", "end\n"},
    {"a_control_byte_ends_it", {}, kAbc + "\n#86)\x01\n", "abc", "#86)\x01\n"},
    {"a_lone_cr_ends_a_line", {}, kAbc + "\r" + kAbc + "\r`\rend\rx", "abcabc", "x"},
    {"short_line_counts_its_missing_bytes_as_0", {}, "_86)C\n", "abc" + std::string(60, '\0'), ""},
    {"bytes_past_the_count_are_passed_over", {}, "!86)C86)C\n", "a", ""},
    {"blank_and_backquote_are_0", {}, "#   `\n", "\0\0\0"s, ""},
    {"dashes_are_data_where_no_closing_line", {"b"},
     "--'AX>'AX>'AX>'AX>   \n--b\n", "4xxxxxxxxxxxx", "--b\n"},
    {"closing_line_is_checked_first", {"b"}, kAbc + "\n--b--\n", "abc", "--b--\n"},
    {"a_long_data_line_is_passed_over_to_its_end", {},
     "#86)C" + std::string(700, 'M') + "\n" + kAbc + "\n", "abcabc", ""},
    {"a_first_line_that_is_no_data_line", {}, "not data\n", "", "not data\n"},
}));

// ---------------------------------------------------------------------------
// Begin lines and first data lines

TEST(BeginLine, NameAndForm) {
    // With the 10 characters of "begin 644 " and the line end this makes 511. One more n fills the
    // 511 without a line end, and such a line is refused, as its name might go on. The string must
    // outlive the table, which keeps a pointer into it.
    const std::string longest(500, 'n');
    // The mode is three or four octal digits between single blanks, so 64, 06444 and 648 fail. A
    // second blank after it is part of the name, while blanks at the end are dropped.
    const struct {
        std::string line;
        const char* name;   // nullptr: no begin line
    } cases[] = {
        {"begin 644 report.zip\n", "report.zip"},
        {"begin 0755 run.sh\r\n", "run.sh"},
        {"begin 644 my file.txt \t\n", "my file.txt"},
        {"begin 644  x\n", " x"},
        {"begin 644 pics/Pic.GIF", "pics/Pic.GIF"},
        {"begin 644 a\r\n", "a"},
        {"begin 64 x\n", nullptr},
        {"begin 06444 x\n", nullptr},
        {"begin 648 x\n", nullptr},
        {"Begin 644 x\n", nullptr},
        {"begin  644 x\n", nullptr},
        {"begin 644 \n", nullptr},
        {"begin 644 \t \n", nullptr},
        {"begin 644 a\rb\n", nullptr},
        {"begin 644\n", nullptr},
        {"begin 644 " + std::string(501, 'n'), nullptr},     // 511 and no line end
        {"begin 644 " + longest + "\n", longest.c_str()},      // whole in 511
    };
    for (const auto& c : cases) {
        unsigned at = 0, length = 0;
        // The name is handed back as a position and a length within the line, not as a copy.
        const int found = is_begin_line(c.line.data(), static_cast<unsigned>(c.line.size()),
                                        &at, &length);
        EXPECT_EQ(found != 0, c.name != nullptr) << c.line;
        // Compares the name only if one was both found and expected; a null name would be no valid
        // string to compare with.
        if (found && c.name != nullptr)
            EXPECT_EQ(c.line.substr(at, length), c.name) << c.line;
    }
}

// Stricter than the block decoder, since here ordinary text has to be told from data. A count of n
// needs four characters for every three bytes begun: 4 for "#" (3), 60 for "M" (45), 84 for "_"
// (63). "HELLO WORLD" fails because "H" counts 40 and would need 56.
TEST(FirstDataLine, HoldsExactlyWhatItsCountNeeds) {
    const struct {
        std::string line;
        bool first;
    } cases[] = {
        {"#86)C\n", true},
        {"#86)C\r\n", true},
        {"#86)C", true},
        {"#86)C\rmore\n", true},
        {"M" + std::string(60, '`') + "\n", true},
        {"_" + std::string(84, '!') + "\n", true},
        {"!````\n", true},
        {"#86)\n", false},            // a byte short
        {"#86)CC\n", false},          // a byte over
        {"#86)c\n", false},           // "c" is no uuencoded byte
        {"`\n", false},               // count 0
        {" \n", false},
        {"MQUJD\n", false},
        {"HELLO WORLD\n", false},
        {"the war ended\n", false},
        {"a" + std::string(84, '!') + "\n", false},   // "a" is no count
        {"\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_first_data_line(c.line.data(), static_cast<unsigned>(c.line.size())) != 0,
                  c.first)
            << c.line;
}

// ---------------------------------------------------------------------------
// What an encoding field records

TEST(EncodingField, ValuesAndTheirClasses) {
    // base64 is known by how the value begins, so BASE64x passes; 7bit must be the whole value
    // apart from blanks around it, so "7bit;" and "7bit (c)" are unknown.
    const struct {
        std::string field;
        int encoding;
    } cases[] = {
        {"Content-Transfer-Encoding: base64\n", ENCODING_BASE64},
        {"Content-Transfer-Encoding: BASE64x\n", ENCODING_BASE64},
        {"Content-Transfer-Encoding: \tbase64 \n", ENCODING_BASE64},
        {"\rContent-Transfer-Encoding: base64\n", ENCODING_BASE64},
        {"content-transfer-encoding:Quoted-Printable\n", ENCODING_QUOTED_PRINTABLE},
        {"Content-Transfer-Encoding: 7bit\n", ENCODING_IDENTITY},
        {"Content-Transfer-Encoding: 8BIT\r\n", ENCODING_IDENTITY},
        {"Content-Transfer-Encoding:  \tbinary \t\n", ENCODING_IDENTITY},
        {"Content-Transfer-Encoding:\n 7bit\n", ENCODING_IDENTITY},
        {"Content-Transfer-Encoding: 7\n bit\n", ENCODING_UNKNOWN},   // the blank stays
        {"Content-Transfer-Encoding: x-uuencode\n", ENCODING_UUENCODE},
        {"Content-Transfer-Encoding: UUENCODE\n", ENCODING_UUENCODE},
        {"Content-Transfer-Encoding: x-uue\n", ENCODING_UUENCODE},
        {"Content-Transfer-Encoding:\n", ENCODING_UNKNOWN},
        {"Content-Transfer-Encoding: 7-bit\n", ENCODING_UNKNOWN},
        {"Content-Transfer-Encoding: 7bit;\n", ENCODING_UNKNOWN},
        {"Content-Transfer-Encoding: 7bit (c)\n", ENCODING_UNKNOWN},
        {"Content-Transfer-Encoding: x-gzip64\n", ENCODING_UNKNOWN},
        {"Content-Transfer-Encoding: x-binhex\n", ENCODING_UNKNOWN},
        {"Content-Transfer-Encoding: \"7bit\"\n", ENCODING_UNKNOWN},
        {"Content-Transfer-Encoding:\n base64\n", ENCODING_UNKNOWN},
    };
    for (const auto& c : cases) {
        header_field field;
        // Must come first: the checks below read the text and length it sets, not the raw line.
        // One row begins with a stray CR, which must not hide the field's name.
        field_start(&field, c.field.data(), static_cast<unsigned>(c.field.size()));
        // Makes sure the row is recognised as this field at all, so that an unknown encoding below
        // is a verdict on the value and not on the name.
        EXPECT_TRUE(names_field(field.text, field.length, "content-transfer-encoding")) << c.field;
        EXPECT_EQ(field_encoding(&field), c.encoding) << c.field;
    }
}

}  // namespace
