// Messages the scanner must survive: a message that can't be read as a
// file, NUL bytes and Ctrl-Z (data on this host), and lines longer than the
// 511 characters a read takes, which arrive as pieces of 511.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "site.h"

using namespace std::string_literals;

namespace faults {
namespace {

struct Row {
    const char* name;
    std::string message;                        // mail.eml, unless setup makes it
    int status;
    std::string out;                            // after the HTTP header; {W} is work
    std::string err;
    Files files;                                // plain files in work but mail.eml
    std::function<void(const Site&)> setup;     // in place of writing mail.eml
};

// Rows show up by name in failure messages.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

void run_row(const Row& row)
{
    Site site;
    if (row.setup)
        row.setup(site);
    else
        site.put("mail.eml", row.message);

    const Outcome outcome = site.run({{"d", "mail.eml"}});

    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, kHeader + with_work(row.out, site.work()));
    EXPECT_EQ(outcome.err, with_work(row.err, site.work()));
    Files files = site.regular_files();
    if (!row.setup) {
        EXPECT_EQ(files["mail.eml"], row.message) << "the message was changed";
    }
    files.erase("mail.eml");
    EXPECT_EQ(files, row.files);
}

std::string row_name(const testing::TestParamInfo<Row>& info) { return info.param.name; }

const std::string kNoHeader = "No header found in source [{W}mail.eml]";
const std::string kCantRead = "Can't open file for read [{W}mail.eml]";

// ---- A message that is not a readable file ---------------------------------

class UnreadableMessage : public testing::TestWithParam<Row> {};
TEST_P(UnreadableMessage, EndsTheScan) { run_row(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableMessage, testing::ValuesIn(std::vector<Row>{
    {"folder_is_not_opened", "", 2, "", kCantRead + ": Is a directory\n", {},
     [](const Site& s) { s.folder("mail.eml"); }},
    {"link_to_a_folder_is_not_opened", "", 2, "", kCantRead + ": Is a directory\n", {},
     [](const Site& s) { s.folder("inbox"); s.link("mail.eml", "inbox"); }},
    {"dangling_link_is_not_opened", "", 2, "",
     "Can't open file for read [{W}mail.eml]: No such file or directory\n", {},
     [](const Site& s) { s.link("mail.eml", "nowhere.eml"); }},
    {"empty_device_is_not_opened", "", 2, "", kCantRead + ": No such device or address\n", {},
     [](const Site& s) { s.link("mail.eml", "/dev/null"); }},
}), row_name);

// ---- NUL bytes and Ctrl-Z --------------------------------------------------

// A header line ends, for the scanner, at a NUL; a base64 body skips both
// bytes; a quoted-printable body ends at either, unless a soft line break
// comes right before it.
class NulAndCtrlZ : public testing::TestWithParam<Row> {};
TEST_P(NulAndCtrlZ, AreBytesOfTheMessage) { run_row(GetParam()); }

const std::string kDisposition = "Content-Disposition: attachment; filename=a.bin\n\n";

INSTANTIATE_TEST_SUITE_P(Rows, NulAndCtrlZ, testing::ValuesIn(std::vector<Row>{
    {"nul_after_the_encoding_value_is_not_seen",
     "Content-Transfer-Encoding: base64\0 junk\n"s + kDisposition + "QUJD\n\n",
     1, "a.bin\n", "", {{"a.bin", "ABC"}}},
    // Hidden, the encoding leaves the part to stand as it is sent.
    {"nul_before_the_header_name_hides_the_encoding",
     "\0Content-Transfer-Encoding: base64\n"s + kDisposition + "QUJD\n\n",
     1, "a.bin\n", "", {{"a.bin", "QUJD\n\n"}}},
    {"nul_in_a_quoted_name_becomes_an_underscore",
     base64_part("a\0b.bin"s, "QUJD"), 1, "a_b.bin\n", "", {{"a_b.bin", "ABC"}}},
    {"ctrl_z_in_a_quoted_name_becomes_an_underscore",
     base64_part("a\x1a" "b.bin", "QUJD"), 1, "a_b.bin\n", "", {{"a_b.bin", "ABC"}}},
    {"nul_and_ctrl_z_in_base64_are_skipped",
     base64_part("a.bin", "QU\0JD\x1aQU\x1a\x1aJD"s), 1, "a.bin\n", "", {{"a.bin", "ABCABC"}}},
    {"ctrl_z_between_parts_is_data",
     base64_part("a.bin", "QUJD") + "\x1a\n\x1a\x1a\n" + base64_part("b.bin", "SGk="),
     1, "a.bin\nb.bin\n", "", {{"a.bin", "ABC"}, {"b.bin", "Hi"}}},
    {"ctrl_z_ends_a_quoted_printable_body",
     "Content-Transfer-Encoding: quoted-printable\n" + kDisposition + "ab\x1a" "cd\n",
     1, "a.bin\n", "", {{"a.bin", "ab"}}},
    {"nul_after_a_soft_line_break_is_written",
     "Content-Transfer-Encoding: quoted-printable\n" + kDisposition + "ab=\n\0cd=00\n"s,
     1, "a.bin\n", "", {{"a.bin", "ab\0cd\0"s}}},
}), row_name);

// ---- Lines past 511 characters ---------------------------------------------

const std::string kBase64Field = "Content-Transfer-Encoding: base64\n";
const std::string kQuotedField = "Content-Transfer-Encoding: quoted-printable\n";

// A disposition line of exactly length characters before its LF.
std::string disposition_of_length(std::size_t length)
{
    const std::string start = "Content-Disposition: attachment;";
    const std::string end = "filename=a.bin";
    return start + std::string(length - start.size() - end.size(), ' ') + end + "\n";
}

class LongLine : public testing::TestWithParam<Row> {};
TEST_P(LongLine, ArrivesInPiecesOf511) { run_row(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rows, LongLine, testing::ValuesIn(std::vector<Row>{
    {"field_after_511_characters_starts_a_piece",
     std::string(511, 'x') + kBase64Field + kDisposition + "QUJD\n\n",
     1, "a.bin\n", "", {{"a.bin", "ABC"}}},
    {"field_after_510_characters_stays_inside_a_piece",
     std::string(510, 'x') + kBase64Field + kDisposition + "QUJD\n\n",
     1, "a.bin\n", "", {{"a.bin", "QUJD\n\n"}}},
    // 511 characters and the LF: the LF is the rest of the line, passed
    // over, and the empty line after it begins the body.
    {"disposition_of_511_characters_leaves_its_line_end",
     kQuotedField + disposition_of_length(511) + "\nabc\n",
     1, "a.bin\n", "", {{"a.bin", "abc"}}},
    {"disposition_of_510_characters_fits",
     kQuotedField + disposition_of_length(510) + "\nabc\n",
     1, "a.bin\n", "", {{"a.bin", "abc"}}},
    {"name_goes_on_in_the_next_piece",
     kBase64Field + disposition_of_length(511).substr(0, 511) + "tail\n\nQUJD\n\n",
     1, "a.bintail\n", "", {{"a.bintail", "ABC"}}},
    {"body_line_of_4000_characters_is_read_whole",
     base64_part("a.bin", repeat("QUJD", 1000)),
     1, "a.bin\n", "", {{"a.bin", repeat("ABC", 1000)}}},
    {"header_of_5000_characters_before_a_part",
     std::string(5000, 'h') + "\n" + base64_part("a.bin", "QUJD"),
     1, "a.bin\n", "", {{"a.bin", "ABC"}}},
}), row_name);

}  // namespace
}  // namespace faults
