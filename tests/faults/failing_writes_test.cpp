// Writes that fail: a target or an attachment linked to a device (refused
// before anything is written), an attachment that can't be created, an attachment or a
// target that is the message itself, and standard output on a full disk.
// What was written before stays; after a failed write the next names go to
// standard error with the system's description, and the run goes on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "site.h"

namespace faults {
namespace {

const std::string kFull = ": No space left on device\n";
const std::string kNoDevice = ": No such device or address\n";

struct Row {
    const char* name;
    Files links;                      // work file -> what it points to
    std::string message;              // mail.eml
    std::vector<std::string> arguments;
    int status;
    std::string out;                  // after the HTTP header
    std::string err;
    Files files;                      // plain files in work afterwards, mail.eml aside
};

// Rows show up by name in failure messages.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::vector<Row> rows()
{
    const std::string abc = base64_part("x.bin", "QUJD");
    return {
        {"attachment_linked_to_a_device_is_refused",
         {{"full.bin", "/dev/full"}},
         abc + base64_part("full.bin", "QUJD") + base64_part("y.bin", "SGVsbG8="),
         {"d", "mail.eml"},
         4, "x.bin\n", "Can't open [{W}full.bin] for write" + kNoDevice,
         {{"x.bin", "ABC"}}},
        {"target_linked_to_a_device_is_refused",
         {{"out.bin", "/dev/full"}},
         abc + base64_part("y.bin", "SGVsbG8="),
         {"d", "mail.eml", "out.bin"},
         5, "", "Can't open file for write [out.bin]" + kNoDevice,
         {}},
        {"encoding_to_a_target_linked_to_a_device_is_refused",
         {{"out.b64", "/dev/full"}},
         "hello world",
         {"e", "mail.eml", "out.b64"},
         5, "", "Can't open file for write [out.b64]" + kNoDevice,
         {}},
        {"attachment_that_cannot_be_created_stops_after_earlier_files",
         {{"gone.bin", "missing/folder/gone.bin"}},
         abc + base64_part("gone.bin", "QUJD") + base64_part("y.bin", "SGVsbG8="),
         {"d", "mail.eml"},
         4, "x.bin\n", "Can't open [{W}gone.bin] for write: No such file or directory\n",
         {{"x.bin", "ABC"}}},
        {"attachment_linked_to_the_message_is_refused",
         {{"alias.eml", "mail.eml"}},
         abc + base64_part("alias.eml", "QUJD"),
         {"d", "mail.eml"},
         4, "x.bin\nCan't open [{W}alias.eml] for write\n", "",
         {{"x.bin", "ABC"}}},
        {"target_linked_to_the_message_is_refused",
         {{"alias.eml", "mail.eml"}},
         abc,
         {"d", "mail.eml", "alias.eml"},
         5, "Can't open file for write [alias.eml]\n", "",
         {}},
    };
}

std::string with_work(std::string text, const std::string& work)
{
    for (auto at = text.find("{W}"); at != std::string::npos; at = text.find("{W}", at))
        text.replace(at, 3, work);
    return text;
}

class FailingWrite : public testing::TestWithParam<Row> {};

TEST_P(FailingWrite, KeepsWhatWasWritten)
{
    const Row& row = GetParam();
    Site site;
    site.put("mail.eml", row.message);
    for (const auto& [name, target] : row.links)
        site.link(name, target);

    const Outcome outcome = site.run({row.arguments});

    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.out, kHeader + with_work(row.out, site.work()));
    EXPECT_EQ(outcome.err, with_work(row.err, site.work()));
    Files files = site.regular_files();
    EXPECT_EQ(files["mail.eml"], row.message) << "the message was changed";
    files.erase("mail.eml");
    EXPECT_EQ(files, row.files);
}

INSTANTIATE_TEST_SUITE_P(Rows, FailingWrite, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// Standard output on a full disk: the names go into its buffer until the
// first flush fails; from then on each name goes to standard error.
TEST(FailingStandardOutput, LaterNamesGoToStandardError)
{
    Site site;
    std::vector<std::string> names;
    std::string message;
    for (int n = 0; n < 600; ++n) {
        names.push_back("attachment-number-" + std::to_string(1000 + n) + ".bin");
        message += base64_part(names.back(), "QUJD");
    }
    site.put("mail.eml", message);

    Launch launch{{"d", "mail.eml"}};
    launch.stdout_to = "/dev/full";
    const Outcome outcome = site.run(launch);

    EXPECT_EQ(outcome.status, 1);
    std::size_t first = names.size();
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (outcome.err.rfind(names[n] + kFull, 0) == 0) {
            first = n;
            break;
        }
    }
    ASSERT_GT(first, 0u) << "the first names fit the buffer";
    ASSERT_LT(first, names.size()) << "no name reached standard error:\n" << outcome.err;
    std::string expected;
    for (std::size_t n = first; n < names.size(); ++n)
        expected += names[n] + kFull;
    EXPECT_EQ(outcome.err, expected);
    const Files files = site.regular_files();
    for (const auto& name : names)
        EXPECT_EQ(files.count(name) ? files.at(name) : "<missing>", "ABC") << name;
}

}  // namespace
}  // namespace faults
