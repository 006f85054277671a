/*
 * Checks how a name is joined to the working directory, which names are refused, and when two
 * paths mean the same file. The join tests set the global work_dir through one helper before each
 * call and leave it set. The same-file tests work on real files in a temporary folder, since links
 * and missing files can't be judged from text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <cerrno>
#include <unistd.h>

#include "common.h"

namespace {

std::string joined(const std::string& dir, const std::string& name) {
    std::snprintf(work_dir, sizeof work_dir, "%s", dir.c_str());
    // The 16 spare bytes keep an overrun inside the array, where the filler byte right behind the
    // allowed size reveals it.
    char buffer[JOINED_SIZE + 16];
    std::memset(buffer, 'X', sizeof buffer);
    join_path(buffer, name.c_str());
    EXPECT_EQ(buffer[JOINED_SIZE], 'X') << "written past the joined path";
    return buffer;
}

TEST(JoinPath, PlainPrefix) {
    EXPECT_EQ(joined("/srv/work/", "a.txt"), "/srv/work/a.txt");
    // No separator is put in between: a directory without a trailing one runs into the name.
    EXPECT_EQ(joined("C:\\temp", "a.txt"), "C:\\tempa.txt");
    EXPECT_EQ(joined("", "a.txt"), "a.txt");
    EXPECT_EQ(joined("/w/", ""), "/w/");
}

// Both parts are limited separately. The 150 character name loses its last 50, and the longest
// result is 299 + 100 = 399 characters.
TEST(JoinPath, CutsNameAt100AndDirAt299) {
    std::string name(150, 'n');
    EXPECT_EQ(joined("/w/", name), "/w/" + std::string(100, 'n'));
    std::string dir(299, 'd');
    EXPECT_EQ(joined(dir, name), dir + std::string(100, 'n'));
    EXPECT_EQ(joined(dir, name).size(), 399u);
}

struct NameCase {
    const char* name;
    int refused;
};

// A name is refused for a component that is exactly "..", for a leading slash or backslash, and
// for a colon anywhere. Dots that are only part of a component, as in "..." or "..x", are
// accepted, and so is the empty name.
const NameCase name_cases[] = {
    {"order.dbf", 0},
    {"subdir/order.dbf", 0},
    {"subdir\\order.dbf", 0},
    {"a..b", 0},
    {"...", 0},
    {"..x/y", 0},
    {"x/..y", 0},
    {".hidden", 0},
    {"./a", 0},
    {"", 0},
    {"..", 1},
    {"../secret", 1},
    {"..\\secret.txt", 1},
    {"a/../b", 1},
    {"a\\..\\b", 1},
    {"a/..", 1},
    {"/etc/x", 1},
    {"\\x", 1},
    {"C:x", 1},
    {"a:b", 1},
    {"dir/c:", 1},
};

TEST(NameIsRefused, Table) {
    for (const NameCase& c : name_cases)
        EXPECT_EQ(name_is_refused(c.name), c.refused) << '"' << c.name << '"';
}

TEST(NameIsRefused, LooksAtTheCutNameAndTheWholeName) {
    // ".." becomes a component only when the name is cut at 100.
    std::string cut = std::string(97, 'a') + "/..x";
    // 97 letters, the slash and two dots make 100, so the cut drops the x and leaves "..".
    EXPECT_EQ(name_is_refused(cut.c_str()), 1);
    // ".." past the cut still makes the name one to refuse.
    std::string late = std::string(120, 'a') + "/../x";
    EXPECT_EQ(name_is_refused(late.c_str()), 1);
    std::string colon = std::string(120, 'a') + ":";
    EXPECT_EQ(name_is_refused(colon.c_str()), 1);
    std::string fine = std::string(98, 'a') + "/.x";
    // 98 letters, the slash and one dot make 100. The cut leaves a single dot, which is no reason
    // to refuse.
    EXPECT_EQ(name_is_refused(fine.c_str()), 0);
}

// CON and NUL are reserved on Windows, with or without an extension; here they are ordinary file
// names.
TEST(NameIsDevice, NoDevicesOnThisHost) {
    EXPECT_EQ(name_is_device("con.txt"), 0);
    EXPECT_EQ(name_is_device("NUL"), 0);
}

class SameFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("partcodec_paths_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "sub");
        std::ofstream(dir_ / "a") << "x";
        // Same content as "a", so equal bytes can't pass for the same file.
        std::ofstream(dir_ / "b") << "x";
        std::filesystem::create_hard_link(dir_ / "a", dir_ / "hard");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string p(const char* name) { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(SameFile, ByPathAndByInode) {
    EXPECT_TRUE(same_file(p("a").c_str(), p("a").c_str()));
    EXPECT_TRUE(same_file(p("a").c_str(), p("sub/../a").c_str()));
    EXPECT_TRUE(same_file(p("a").c_str(), p("hard").c_str()));
    EXPECT_FALSE(same_file(p("a").c_str(), p("b").c_str()));
    // Neither path exists, so equal spelling has to be enough.
    EXPECT_TRUE(same_file(p("new").c_str(), p("new").c_str()));
    EXPECT_FALSE(same_file(p("a").c_str(), p("missing").c_str()));
}

TEST_F(SameFile, LeavesErrnoAlone) {
    errno = 0;
    same_file(p("missing").c_str(), p("other").c_str());
    EXPECT_EQ(errno, 0);
    // A value other than zero shows that errno is kept, not merely cleared. The first call covers
    // missing files, where a failed lookup would set it.
    errno = EACCES;
    same_file(p("a").c_str(), p("b").c_str());
    EXPECT_EQ(errno, EACCES);
    errno = 0;
}

}  // namespace
