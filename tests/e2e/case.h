// One end-to-end case: the files a run starts with, how the program is
// started, and everything it must leave behind.
#ifndef PARTCODEC_E2E_CASE_H
#define PARTCODEC_E2E_CASE_H

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/rows.h"

namespace e2e {

// File name -> contents, bytes exactly.
using Files = std::map<std::string, std::string>;

// Where a case applies (the rule tables in tests/support share the bits).
using support::PlatformBit;
using support::kLinux;
using support::kWine;
using support::kDos;
using support::kAllPlatforms;

// Exit status of a run that ends normally: 1, or 0 for the DOS build.
inline constexpr int kNormalExit = -1;

// Every run starts with this line on standard output.
inline const std::string kHeader =
    "Content-Type:text/html;charset=iso-8859-1\r\n\n";

// Placeholders, replaced in ini text, arguments, argv[0] and the expected
// standard output and error (never in file contents):
//   {R}  the case's root folder, with a trailing separator
//   {S}  the platform's directory separator
//   {W}  the working directory as the default .ini writes it ({R}work{S})
//   {X}  the program's full path, as argv[0] carries it by default
//   {P}  the program's file name ("partcodec" on Linux)
//   {C}  the path of the .ini where the platform puts it, as the program
//        names it; meaningful only while argv[0] is the default
//
// The root holds <program_dir>/<program>, its .ini, the working directory
// "work" with the case's files, and the files given by outside().
// Expected standard output and error are the bytes the program hands to
// its text streams; a platform whose text streams write LF as CR LF
// translates them before comparing.
struct Case {
    explicit Case(std::string case_name) : name(std::move(case_name)) {}

    std::string name;
    unsigned platforms = kAllPlatforms;

    std::string program_dir = "cgi-bin";
    std::string program_file;              // empty: the platform's own name
    std::optional<std::string> argv0;      // empty: "{X}"
    std::string cwd = "work";              // relative to the root; "" is the root
    std::optional<std::string> ini = std::string("{W}\n");
    std::string ini_at;                    // relative to the root; empty: beside the program
    Files work_files;
    std::vector<std::string> work_dirs;
    Files outside_files;                   // relative to the root
    Files work_links;                      // work name -> what the link points to (not on DOS)
    std::string stdout_into;               // a file standard output goes to, not captured
    std::vector<std::string> arguments;

    int status = kNormalExit;
    std::string out;
    std::string err;
    Files changed;                         // work files after the run that differ from work_files

    // Builders, so that the table reads top to bottom.
    Case& only_on(unsigned bits) { platforms = bits; return *this; }
    Case& not_on(unsigned bits) { platforms &= ~bits; return *this; }
    Case& program_at(std::string dir, std::string file)
    {
        program_dir = std::move(dir);
        program_file = std::move(file);
        return *this;
    }
    Case& started_as(std::string text) { argv0 = std::move(text); return *this; }
    Case& in_dir(std::string dir) { cwd = std::move(dir); return *this; }
    Case& with_ini(std::string text) { ini = std::move(text); return *this; }
    Case& ini_file_at(std::string path) { ini_at = std::move(path); return *this; }
    Case& without_ini() { ini.reset(); return *this; }
    Case& file(const std::string& file_name, std::string bytes)
    {
        work_files[file_name] = std::move(bytes);
        return *this;
    }
    Case& dir(std::string dir_name) { work_dirs.push_back(std::move(dir_name)); return *this; }
    Case& outside(const std::string& path, std::string bytes)
    {
        outside_files[path] = std::move(bytes);
        return *this;
    }
    Case& link(const std::string& link_name, std::string target)
    {
        work_links[link_name] = std::move(target);
        return *this;
    }
    Case& stdout_to(std::string path) { stdout_into = std::move(path); return *this; }
    Case& args(std::initializer_list<std::string> list) { arguments = list; return *this; }
    Case& exits(int exit_status) { status = exit_status; return *this; }
    Case& prints(std::string bytes) { out = std::move(bytes); return *this; }
    Case& complains(std::string bytes) { err = std::move(bytes); return *this; }
    Case& leaves(const std::string& file_name, std::string bytes)
    {
        changed[file_name] = std::move(bytes);
        return *this;
    }

    // The work directory's files as they must be after the run.
    Files expected_work_files() const
    {
        Files all = work_files;
        for (const auto& link : work_links)
            all[link.first] = "<not a regular file>";
        for (const auto& [file_name, bytes] : changed)
            all[file_name] = bytes;
        return all;
    }
};

// The table, built once.
const std::vector<Case>& all_cases();

// Its rows of mail laid out as common senders write it (senders.cpp).
void add_sender_cases(std::vector<Case>& cases);

// Its rows of names beyond the Windows code page (wide_names.cpp).
void add_wide_name_cases(std::vector<Case>& cases);

// Its rows of TNEF streams whose files the tnef package unpacks
// (tnef_peer.cpp).
void add_tnef_peer_cases(std::vector<Case>& cases);

// Replaces every {X} placeholder whose letter is in values; other text,
// braces included, stays as it is.
std::string expand(const std::string& text, const std::map<char, std::string>& values);

}  // namespace e2e

#endif
