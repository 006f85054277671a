// A message with more attachments than a 16-bit counter holds, 70,001,
// with names that come round again: every attachment is written into a
// file of its own ("-2", "-3", ... for the names met again) and named in
// order, and the run holds no more streams open than a handful, whatever
// their number.
#include <gtest/gtest.h>

#include <string>

#include "site.h"

namespace faults {
namespace {

constexpr int kAttachments = 70001;
constexpr int kNames = 1000;

// Three bytes that tell the attachments apart, as one base64 group.
std::string group_of(int n)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string group;
    for (int shift = 18; shift >= 0; shift -= 6)
        group += alphabet[(n >> shift) & 0x3F];
    return group;
}

std::string bytes_of_group(int n)
{
    return {static_cast<char>(n >> 16), static_cast<char>(n >> 8 & 0xFF),
            static_cast<char>(n & 0xFF)};
}

std::string name_of(int n) { return "part" + std::to_string(n % kNames) + ".bin"; }

// The name its file gets: the second of a name is "-2", and so on.
std::string file_of(int n)
{
    const int round = n / kNames;
    return "part" + std::to_string(n % kNames) + (round == 0 ? "" : "-" + std::to_string(round + 1)) +
           ".bin";
}

TEST(ManyAttachments, AreAllWrittenAndNamed)
{
    Site site;
    std::string message;
    std::string names;
    for (int n = 0; n < kAttachments; ++n) {
        message += base64_part(name_of(n), group_of(n));
        names += file_of(n) + "\n";
    }
    site.put("mail.eml", message);

    Launch launch{{"d", "mail.eml"}};
    launch.open_files_limit = 16;   // a stream left open each time soon fails
    const Outcome outcome = site.run(launch);

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out == kHeader + names) << "names printed: " << outcome.out.size()
                                                << " bytes, expected " << names.size() + kHeader.size();
    Files expected;
    for (int n = 0; n < kAttachments; ++n)
        expected[file_of(n)] = bytes_of_group(n);
    Files files = site.regular_files();
    files.erase("mail.eml");
    EXPECT_TRUE(files == expected) << files.size() << " files";
}

}  // namespace
}  // namespace faults
