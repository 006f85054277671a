// Where the program runs. A platform prepares a fresh root for each case,
// starts the program and collects what it left; the comparison is shared.
#ifndef PARTCODEC_E2E_PLATFORM_H
#define PARTCODEC_E2E_PLATFORM_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "case.h"

namespace e2e {

struct Traits {
    std::string name;            // as given to --platform=
    unsigned bit = 0;            // the PlatformBit of cases that apply
    std::string newline = "\n";  // what a text stream writes for LF
    bool captures_stderr = true;
    int normal_status = 1;
};

struct Result {
    std::string setup_error;     // non-empty: the case could not be run
    std::string skip_reason;     // non-empty: the platform can't express the case
    bool timed_out = false;
    int status = -1;             // exit status; -1 when ended by a signal
    std::string out;
    std::string err;
    Files work;                  // regular files under work/, relative to it
    Files others;                // every other file of the root but the program
    std::string ini_written;     // where the .ini was put, relative to the root
    std::map<char, std::string> placeholders;  // values used for this run
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual const Traits& traits() const = 0;
    // Runs every case, each in a root of its own; one result per case, in
    // the same order. A platform may start the program for all of them at
    // once.
    virtual std::vector<Result> run(const std::vector<const Case*>& cases) = 0;
};

struct Options {
    std::string platform = "linux";
    std::string program;         // the built program
    bool keep = false;           // leave the case folders behind
    std::string wine_prefix;     // WINEPREFIX for the Windows build
};

// To add a platform: implement Platform in a file of its own (prepare each
// case's root from the Case fields, fill the placeholders, start the
// program, collect the files back under the case's names), give it a
// PlatformBit and Traits, and name it here.
// nullptr with a message in error when the platform is unknown.
std::unique_ptr<Platform> make_platform(const Options& options, std::string& error);

// Lays out a case's root: the program copied to program_rel, the .ini
// (expanded) where result.ini_written says, or none, and the case's
// folders, files and links; work is the working directory with a trailing
// separator. Placeholders come from result.
void lay_out(const Case& c, const std::string& program, const std::string& root,
             const std::string& program_rel, const std::string& work, Result& result);

std::unique_ptr<Platform> make_linux_platform(const Options& options);
std::unique_ptr<Platform> make_wine_platform(const Options& options);
std::unique_ptr<Platform> make_dos_platform(const Options& options);

}  // namespace e2e

#endif
