/*
 * Checks how the program's name and the path of its .ini file are derived from argument 0. The
 * name is taken first and then passed on to the path function along with the full argument. Fixed
 * buffers with filler bytes behind them show that overlong input is cut or reported, not written
 * past the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend.h"

namespace {

struct PathCase {
    const char* argument0;
    const char* program_name;
    const char* config_path;
};

// On this host the slash separates as well as the backslash, and a dot
// behind the last slash is part of a folder name.
const PathCase path_cases[] = {
    {"C:\\cgi\\conv.exe", "conv.exe", "C:\\cgi\\conv.ini"},
    {"conv", "conv", "conv.ini"},
    {"C:\\my.dir\\conv", "conv", "C:\\my.ini"},
    {"./partcodec", "partcodec", "./partcodec.ini"},
    {"/srv/www.example.org/cgi-bin/partcodec", "partcodec",
     "/srv/www.example.org/cgi-bin/partcodec.ini"},
    {"/srv/cgi-bin/partcodec.cgi", "partcodec.cgi", "/srv/cgi-bin/partcodec.ini"},
    {"/srv/cgi-bin/a.b.c", "a.b.c", "/srv/cgi-bin/a.b.ini"},
    {"/srv/cgi-bin/", "", "/srv/cgi-bin/.ini"},
    {"dir/sub\\prog.exe", "prog.exe", "dir/sub\\prog.ini"},
    {"", "", ".ini"},
    {".", ".", ".ini"},
};

TEST(ProgramPath, Table) {
    for (const PathCase& c : path_cases) {
        char name[PROGRAM_NAME_SIZE];
        char config[64];
        // The name ends at either separator, but the extension is looked for behind the last slash
        // only. In C:\my.dir\conv the name is therefore conv, while the last dot is the folder's,
        // and everything from there on gives way to .ini: C:\my.ini.
        derive_program_name(c.argument0, name);
        EXPECT_STREQ(name, c.program_name) << c.argument0;
        EXPECT_EQ(derive_config_path(c.argument0, name, config, sizeof config), 1)
            << c.argument0;
        EXPECT_STREQ(config, c.config_path) << c.argument0;
    }
}

TEST(ProgramPath, NameCutAt49) {
    std::string long_name(80, 'p');
    std::string argument0 = "/cgi-bin/" + long_name;
    // The 8 spare bytes hold the filler that an overrun would change; 49 characters and the
    // terminator have to fit before it.
    char name[PROGRAM_NAME_SIZE + 8];
    std::memset(name, 'X', sizeof name);
    derive_program_name(argument0.c_str(), name);
    EXPECT_EQ(std::string(name), long_name.substr(0, 49));
    EXPECT_EQ(name[PROGRAM_NAME_SIZE], 'X');
}

TEST(ProgramPath, ConfigPathThatDoesNotFitIsReportedNotOverrun) {
    // The calls are told 32, so the last 8 bytes serve as the guard.
    char config[32 + 8];
    const std::string fits = std::string(27, 'x');          // 27 + ".ini" = 31
    const std::string too_long = std::string(28, 'x');      // 32 characters
    std::memset(config, 'X', sizeof config);
    EXPECT_EQ(derive_config_path(fits.c_str(), "", config, 32), 1);
    EXPECT_EQ(std::string(config), fits + ".ini");
    EXPECT_EQ(derive_config_path(too_long.c_str(), "", config, 32), 0);
    // Even when 0 is returned the buffer holds a terminated string, cut to 31 characters.
    EXPECT_EQ(std::strlen(config), 31u);
    EXPECT_EQ(config[32], 'X');
    // The extension that would be cut doesn't count against the size.
    const std::string with_ext = std::string(27, 'x') + ".exe";
    // 27 letters plus ".exe" are 31 characters. Adding to them would not fit, but the extension
    // goes first, so the result is again 27 + 4 = 31.
    EXPECT_EQ(derive_config_path(with_ext.c_str(), "", config, 32), 1);
    EXPECT_EQ(std::string(config), fits + ".ini");
}

}  // namespace
