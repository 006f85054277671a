// Writes that fail: a target or an attachment linked to a device (refused
// before anything is written), an attachment that can't be created, an attachment or a
// target that is the message itself, and standard output on a full disk.
// The first failed write ends the run: status 5 for the target, 4 for an
// attachment, 6 for standard output, with a message naming the file and the
// system's description. What was written before stays; a file that failed
// is not named as written.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "site.h"
#include "support/bytes.h"
#include "support/tnef.h"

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

const std::string kStdoutFull = "Can't write the standard output" + kFull;

// Standard output on a full disk: the run ends with status 6 at the first
// failed write, flush or close, its message on standard error.
struct StdoutRow {
    const char* name;
    std::string message;              // mail.eml
    std::vector<std::string> arguments;
};

void PrintTo(const StdoutRow& row, std::ostream* os) { *os << row.name; }

class FailingStandardOutput : public testing::TestWithParam<StdoutRow> {};

TEST_P(FailingStandardOutput, EndsTheRunWithItsOwnStatus)
{
    const StdoutRow& row = GetParam();
    Site site;
    site.put("mail.eml", row.message);

    Launch launch{row.arguments};
    launch.stdout_to = "/dev/full";
    const Outcome outcome = site.run(launch);

    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.err, kStdoutFull);
    EXPECT_EQ(site.bytes_of("mail.eml"), row.message);
}

INSTANTIATE_TEST_SUITE_P(Rows, FailingStandardOutput, testing::ValuesIn(std::vector<StdoutRow>{
    {"small_encoding_fails_at_the_last_flush", "hello world", {"e", "mail.eml"}},
    {"large_encoding_fails_in_a_block", repeat("0123456789abcdef", 65536), {"e", "mail.eml"}},
    {"usage_page_fails_at_the_last_flush", "", {}},
    {"unknown_mode_with_a_target_fails_at_the_last_flush", "", {"x", "mail.eml", "t.txt"}},
    {"decoding_without_attachment_files", base64_part("x.bin", "QUJD"), {"d", "mail.eml", "t.bin"}},
}), [](const testing::TestParamInfo<StdoutRow>& info) { return info.param.name; });

// Many names: they go into the stream's buffer until its first flush
// fails; the files written up to then stay, no later one is written.
TEST(FailingStandardOutput, StopsAtTheNameWhoseLineFails)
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

    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.err, kStdoutFull);
    Files files = site.regular_files();
    files.erase("mail.eml");
    ASSERT_GT(files.size(), 0u) << "the first names fit the buffer";
    ASSERT_LT(files.size(), names.size()) << "the run went on after the failure";
    for (std::size_t n = 0; n < names.size(); ++n)
        EXPECT_EQ(files.count(names[n]) ? files.at(names[n]) : "<missing>",
                  n < files.size() ? "ABC" : "<missing>") << names[n];
}

// Standard error closed or full: "Character count illegal!" fails to be
// written, and the names after it still go to standard output as lines of
// the answer, every file written, with the normal status.
TEST(FailingStandardError, LeavesTheNamesWhereTheyGo)
{
    for (const char* err : {"-", "/dev/full"}) {
        SCOPED_TRACE(err);
        Site site;
        const std::string message = base64_part("a.bin", "QUJDRA") + base64_part("b.bin", "QUJD");
        site.put("mail.eml", message);

        Launch launch{{"d", "mail.eml"}};
        launch.stderr_to = err;
        const Outcome outcome = site.run(launch);

        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, kHeader + "a.bin\nb.bin\n");
        Files files = site.regular_files();
        files.erase("mail.eml");
        EXPECT_EQ(files, (Files{{"a.bin", "ABCD"}, {"b.bin", "ABC"}}));
    }
}

// A real full disk: a tmpfs of 64 KB as the working folder (root only; the
// test is skipped where it can't mount). The mail lies outside it, reached
// through a link, so that only the attachments take its room.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& path) : path_(path)
    {
        mkdir(path_.c_str(), 0700);
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallTmpfs()
    {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// The tmpfs is the working folder of the site's .ini.
class FullTmpfs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!disk_.mounted())
            GTEST_SKIP() << "can't mount a tmpfs here";
        write_file(site_.root() + "cgi-bin/partcodec.ini", small_ + "\n");
    }

    // mail.eml, outside the tmpfs and linked into it.
    void put_mail(const std::string& message)
    {
        site_.put("mail.eml", message);
        ASSERT_EQ(symlink((site_.work() + "mail.eml").c_str(), (small_ + "mail.eml").c_str()), 0);
    }

    Site site_;
    const std::string small_ = site_.root() + "small/";
    const SmallTmpfs disk_{small_};
};

TEST_F(FullTmpfs, AttachmentThatFillsItEndsTheRun)
{
    Site& site = site_;
    const std::string& small = small_;
    // 8,208 bytes, then 200,013 bytes: the second fills the disk.
    const std::string line = repeat("QUFB", 19) + "\n";
    put_mail(base64_part("a.bin", repeat(line, 144)) + base64_part("big.bin", repeat(line, 3509))
             + base64_part("c.bin", "QUJD"));

    const Outcome outcome = site.run({{"d", "mail.eml"}});

    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, kHeader + "a.bin\n");
    EXPECT_EQ(outcome.err, "Can't write [" + small + "big.bin]" + kFull);
    EXPECT_EQ(site.bytes_of("../small/a.bin"), std::string(8208, 'A'));
    const std::string big = site.bytes_of("../small/big.bin");
    EXPECT_GT(big.size(), 0u);
    EXPECT_LT(big.size(), 200013u);
    struct stat info;
    EXPECT_NE(stat((small + "c.bin").c_str(), &info), 0) << "no file after the failure";
}

// A file inside winmail.dat that fills the disk is left out, its
// temporary file removed; the rest of the mail is written in the room that
// gives back, and the run ends with status 4.
TEST_F(FullTmpfs, FileInsideWinmailThatFillsItIsLeftOut)
{
    Site& site = site_;
    const std::string& small = small_;
    // winmail.dat of about 48 KB, and 8 KB of it fit once more.
    const std::string first = support::random_bytes(8000, 1);
    const std::string second = support::random_bytes(40000, 2);
    const std::string stream = support::tnef::Stream()
                                   .attachment("A.BIN", first, "a.bin")
                                   .attachment("BIG.BIN", second, "big.bin")
                                   .bytes;
    put_mail(support::tnef_mail(stream, "winmail.dat", "application/ms-tnef",
                                support::tnef_mail_part("c.bin", "ABC")));

    const Outcome outcome = site.run({{"d", "mail.eml"}});

    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out, kHeader + "winmail.dat\na.bin\nc.bin\n");
    EXPECT_EQ(outcome.err, "Can't write [" + small + "big.bin]" + kFull);
    EXPECT_EQ(site.bytes_of("../small/winmail.dat"), stream);
    EXPECT_EQ(site.bytes_of("../small/a.bin"), first);
    EXPECT_EQ(site.bytes_of("../small/c.bin"), "ABC");
    std::vector<std::string> left;
    for (const char* name : {"big.bin", "pc000001.tmp"}) {
        struct stat info;
        if (stat((small + name).c_str(), &info) == 0)
            left.push_back(name);
    }
    EXPECT_TRUE(left.empty()) << left.front() << " is still there";
}

}  // namespace
}  // namespace faults
