// The program started from a deep folder, by paths at and past the
// length the system takes: argument 0 of 4091 characters gives a
// configuration path of 4095, which opens; from 4092 on the configuration
// path is too long, whether the system or the program finds that, and the
// run ends with status 10 and the path cut at 199 characters.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "site.h"

namespace fs = std::filesystem;

namespace faults {
namespace {

// Folders under the root whose names add up to a relative path of exactly
// length characters ending in "/partcodec", holding a link to the program
// and its .ini. Built folder by folder, since the whole path may be longer
// than any one call takes.
std::string deep_program(const Site& site, std::size_t length)
{
    const std::string file = "partcodec";
    const std::size_t folders = length - file.size();   // each name and its slash
    std::string path;
    int dir = open(site.root().c_str(), O_RDONLY | O_DIRECTORY);
    while (path.size() < folders) {
        std::size_t left = folders - path.size();
        // Names of up to 200 characters; never leave a single slash over.
        std::size_t name_length = left - 1 <= 200 ? left - 1 : (left - 1 - 200 < 2 ? 150 : 200);
        const std::string name(name_length, 'd');
        if (mkdirat(dir, name.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error(std::string("mkdirat: ") + std::strerror(errno));
        const int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(dir);
        dir = next;
        path += name + "/";
    }
    const std::string program = fs::absolute(PARTCODEC_PROGRAM).string();
    const std::string ini = site.work() + "\n";
    const int ini_fd = openat(dir, (file + ".ini").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool made = symlinkat(program.c_str(), dir, file.c_str()) == 0 && ini_fd >= 0
        && write(ini_fd, ini.data(), ini.size()) == static_cast<ssize_t>(ini.size());
    if (ini_fd >= 0)
        close(ini_fd);
    close(dir);
    if (!made)
        throw std::runtime_error("can't place the program in the deep folder");
    return path + file;
}

// The program is started by that path from the root: the absolute path
// would be longer than the system takes.
const std::string kUsageLine = " file must be present in the same directory\n";

TEST(DeepProgramPath, OfLengthGivingA4095CharacterConfigPathFindsIt)
{
    Site site;
    const std::string argument0 = deep_program(site, 4091);
    ASSERT_EQ(argument0.size(), 4091u);

    Launch launch{{}, argument0, argument0, "."};
    const Outcome outcome = site.run(launch);

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.rfind(kHeader + "<HTML>", 0), 0u) << outcome.out.substr(0, 300);
    EXPECT_NE(outcome.out.find("\n" + argument0 + ".ini" + kUsageLine), std::string::npos);
}

TEST(DeepProgramPath, OneLongerIsTooLongForTheSystem)
{
    Site site;
    const std::string argument0 = deep_program(site, 4092);

    Launch launch{{}, argument0, argument0, "."};
    const Outcome outcome = site.run(launch);

    EXPECT_EQ(outcome.status, 10);
    EXPECT_EQ(outcome.out, kHeader);
    EXPECT_EQ(outcome.err, "Can't open the configuration file [" + argument0.substr(0, 199)
                               + "]: File name too long\n");
}

// Argument 0 as a caller may give it, longer than any path: the program
// itself finds the configuration path too long.
TEST(LongArgument0, IsRefusedWithTheSameMessage)
{
    for (const std::size_t length : {4093u, 4095u, 4096u, 4097u, 5000u, 100000u}) {
        Site site;
        const std::string argument0 = repeat("d/", length / 2) + (length % 2 ? "p" : "");
        ASSERT_EQ(argument0.size(), length);
        Launch launch{{"d", "mail.eml"}, argument0};
        const Outcome outcome = site.run(launch);

        EXPECT_EQ(outcome.status, 10) << length;
        EXPECT_EQ(outcome.out, kHeader) << length;
        EXPECT_EQ(outcome.err, "Can't open the configuration file [" + argument0.substr(0, 199)
                                   + "]: File name too long\n") << length;
    }
}

}  // namespace
}  // namespace faults
