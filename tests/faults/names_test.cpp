// Attachment names at their limits: a name is cut to 100 bytes, and the
// printed line shows the name its file is written under. The longest
// joined path, 299 characters of working folder and 100 of name, appears
// whole in a message.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "site.h"

namespace faults {
namespace {

// Characters whose position shows where a cut fell.
std::string name_of(std::size_t length)
{
    std::string name;
    for (std::size_t n = 0; n < length; ++n)
        name += static_cast<char>('0' + n % 10);
    return name;
}

// A disposition line without a name, the name on the line after it.
std::string name_on_next_line(const std::string& name)
{
    return "Content-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment;\n"
           "name=" + name + "\n"
           "\n"
           "QUJD\n\n";
}

struct Row {
    const char* name;
    std::string message;
    std::string out;       // after the HTTP header
    Files files;           // plain files in work but mail.eml
};

// Rows show up by name in failure messages.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class LongName : public testing::TestWithParam<Row> {};

TEST_P(LongName, NamesItsFileByItsFirst100Characters)
{
    const Row& row = GetParam();
    Site site;
    site.put("mail.eml", row.message);

    const Outcome outcome = site.run({{"d", "mail.eml"}});

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, kHeader + row.out);
    EXPECT_EQ(outcome.err, "");
    Files files = site.regular_files();
    files.erase("mail.eml");
    EXPECT_EQ(files, row.files);
}

INSTANTIATE_TEST_SUITE_P(Rows, LongName, testing::ValuesIn(std::vector<Row>{
    {"name_of_100_characters",
     base64_part(name_of(100), "QUJD"), name_of(100) + "\n", {{name_of(100), "ABC"}}},
    {"name_of_101_characters",
     base64_part(name_of(101), "QUJD"), name_of(100) + "\n", {{name_of(100), "ABC"}}},
    // "name=" and 506 characters fill a 511-character read exactly.
    {"name_of_506_characters",
     name_on_next_line(name_of(506)), name_of(100) + "\n", {{name_of(100), "ABC"}}},
    {"name_of_600_characters",
     name_on_next_line(name_of(600)), name_of(100) + "\n", {{name_of(100), "ABC"}}},
    {"long_folder_part_is_dropped",
     base64_part(repeat("folder/", 40) + "a\\b\\" + name_of(150), "QUJD"),
     name_of(100) + "\n", {{name_of(100), "ABC"}}},
}), [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// A name of 506 characters whose file (its first 100) is a link to a
// device: refused, the message names the joined path whole, and the name
// is not printed.
TEST(LongNameOnADevice, IsRefusedAndNotPrinted)
{
    Site site;
    site.link(name_of(100), "/dev/full");
    site.put("mail.eml", base64_part("x.bin", "QUJD") + name_on_next_line(name_of(506)));

    const Outcome outcome = site.run({{"d", "mail.eml"}});

    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, kHeader + "x.bin\n");
    EXPECT_EQ(outcome.err, "Can't open [" + site.work() + name_of(100)
                               + "] for write: No such device or address\n");
    EXPECT_EQ(site.bytes_of("x.bin"), "ABC");
}

// A working folder of exactly 299 characters ("./" steps and one doubled
// slash make it that long) and names of 100 characters and more.
TEST(LongestJoinedPath, IsUsedAndReportedWhole)
{
    Site site;
    std::string work = site.work();
    if ((299 - work.size()) % 2 != 0)
        work += "/";
    work += repeat("./", (299 - work.size()) / 2);
    ASSERT_EQ(work.size(), 299u);
    write_file(site.root() + "cgi-bin/partcodec.ini", work + "\n");

    const std::string missing = "x" + name_of(120);
    site.link(missing.substr(0, 100), "missing/folder/file");
    site.put("mail.eml", base64_part(name_of(150), "QUJD") + base64_part(missing, "QUJD"));

    const Outcome outcome = site.run({{"d", "mail.eml"}});

    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, kHeader + name_of(100) + "\n");
    EXPECT_EQ(outcome.err, "Can't open [" + work + missing.substr(0, 100)
                               + "] for write: No such file or directory\n");
    EXPECT_EQ(site.bytes_of(name_of(100)), "ABC");
}

}  // namespace
}  // namespace faults
