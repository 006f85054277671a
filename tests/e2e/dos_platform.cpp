// Runs the 16-bit build under DOSBox: every case gets a folder Tnnn on
// drive C, and one batch file runs them all in a single DOSBox start.
// DOSBox's shell redirects only standard output, so standard error is not
// compared; the exit status comes from an IF ERRORLEVEL ladder.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform.h"
#include "support/child.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using support::make_temp_dir;
using support::read_file;
using support::write_file;

// Limit for the whole DOSBox run, which holds all cases of the batch, not for one case.
constexpr auto kTimeout = std::chrono::seconds(300);
constexpr int kLadder = 16;           // statuses above this read as 16
// Limit on the arguments with the blank before each; the program's path and the redirection are
// not counted.
constexpr std::size_t kCommandTail = 126;

std::string upper(std::string text)
{
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

bool same_letters(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// A name of at most 8 characters, a dot and at most 3 more.
bool is_8_3(const std::string& component)
{
    const auto dot = component.find('.');
    const std::string base = component.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : component.substr(dot + 1);
    // An empty base rules out ".ini", and a second dot ends up in ext, so "A.B.C" fails although
    // "B.C" has only 3 characters. A name ending in its one dot passes with an empty ext.
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
        return false;
    for (char ch : base + ext) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')
                        || (ch >= '0' && ch <= '9') || std::string("_-!#$&'()@^~").find(ch) != std::string::npos;
        if (!ok)
            return false;
    }
    return true;
}

// Tests each component between slashes. The loop runs while start equals the size too, so an empty
// path, a doubled slash and a trailing slash each give an empty component, which is_8_3 refuses.
bool is_8_3_path(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (!is_8_3(path.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// The name DOS stores a file under when it is given name: the first 8
// characters before the dot and the first 3 after it, in capitals.
std::string stored_8_3(const std::string& name)
{
    const auto dot = name.find('.');
    if (dot == std::string::npos)
        return upper(name.substr(0, 8));
    // A name with more than one dot is only put in capitals, not cut.
    if (name.find('.', dot + 1) != std::string::npos)
        return upper(name);
    // The 4 takes the dot and up to 3 characters after it: "longfilename.html" becomes "LONGFILE"
    // + ".HTM".
    return upper(name.substr(0, std::min<std::size_t>(dot, 8)) + name.substr(dot, 4));
}

// Cuts only the last component to 8.3; the folders before it are just put in capitals.
std::string stored_8_3_path(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? stored_8_3(path)
                                      : upper(path.substr(0, slash + 1)) + stored_8_3(path.substr(slash + 1));
}

std::string dos_path(const std::string& path)
{
    std::string result = upper(path);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::string stem_of(const std::string& file_name)
{
    auto dot = file_name.rfind('.');
    return dot == std::string::npos ? file_name : file_name.substr(0, dot);
}

// Why a case can't be given to the DOS program, or "".
std::string why_not(const Case& c, const std::vector<std::string>& arguments)
{
    if (c.argv0)
        return "argument 0 can't be chosen under DOS";
    std::string tail;
    for (const auto& a : arguments) {
        // The batch line has no quoting: an empty argument would vanish, a blank would split one
        // in two, and the shell would act on "<", ">", "|" and "%". The arguments arrive here with
        // their placeholders already expanded.
        if (a.empty() || a.find_first_of(" \t<>|\"%") != std::string::npos)
            return "argument \"" + a + "\" can't be passed on a DOS command line";
        // The tail is built as prepare writes it, a blank before each argument: "d" and "mail.txt"
        // count as 11 characters.
        tail += " " + a;
    }
    if (tail.size() > kCommandTail)
        return "command line longer than DOS takes";
    for (const auto& [name, bytes] : c.work_files)
        if (!is_8_3_path(name))
            return "file name " + name + " is not 8.3";
    for (const auto& d : c.work_dirs)
        if (!is_8_3_path(d))
            return "folder name " + d + " is not 8.3";
    for (const auto& [name, bytes] : c.outside_files)
        if (!is_8_3_path(name))
            return "file name " + name + " is not 8.3";
    if (!c.program_file.empty() && !is_8_3(c.program_file))
        return "program name " + c.program_file + " is not 8.3";
    // is_8_3_path refuses an empty path, so cwd and ini_at, which may be empty, are tested for
    // that first; an empty program_dir makes the case skipped.
    if (!is_8_3_path(c.program_dir) || (!c.cwd.empty() && !is_8_3_path(c.cwd))
        || (!c.ini_at.empty() && !is_8_3_path(c.ini_at)))
        return "a folder of the case is not 8.3";
    return "";
}

// Works in three passes over the cases: prepare lays out folders and gathers batch lines,
// start_dosbox runs the batch once, and collect reads back what each case left. Cases, prepared
// entries and results are matched by index.
class DosPlatform : public Platform {
public:
    explicit DosPlatform(const Options& options) : options_(options)
    {
        traits_.name = "dos";
        traits_.bit = kDos;
        traits_.newline = "\r\n";
        traits_.captures_stderr = false;
        traits_.normal_status = 0;
    }

    const Traits& traits() const override { return traits_; }

    // Returns one result for each case, in the order given; exceptions derived from std::exception
    // end up in the results instead of reaching the caller.
    std::vector<Result> run(const std::vector<const Case*>& cases) override
    {
        std::vector<Result> results(cases.size());
        try {
            run_all(cases, results);
        } catch (const std::exception& e) {
            // A failure concerns the shared run, so it marks each case that wasn't skipped, even
            // one already collected. Skipped cases keep their reason.
            for (auto& r : results)
                if (r.skip_reason.empty())
                    r.setup_error = e.what();
        }
        return results;
    }

private:
    // What prepare settles about a case and collect needs again to find its files.
    struct Prepared {
        std::string tag;           // Tnnn
        std::string program_rel;   // relative to the case folder
    };

    void run_all(const std::vector<const Case*>& cases, std::vector<Result>& results)
    {
        if (options_.program.empty())
            throw std::runtime_error("no program given (--program=PATH)");
        const std::string root = make_temp_dir("partcodec-dos");
        const std::string drive = root + "/c/";
        // The shell's redirection doesn't create folders, so IO must exist before the batch runs.
        // It lies beside the case folders, which keeps captured output out of the files collect
        // lists.
        fs::create_directories(drive + "IO");
        std::string batch = "@ECHO OFF\r\n";
        std::vector<Prepared> prepared(cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            char tag[24];
            std::snprintf(tag, sizeof tag, "T%03zu", i + 1);
            prepared[i].tag = tag;
            // A skipped case adds no lines but still uses up its number, so tags follow the index:
            // the third case is T003 either way.
            batch += prepare(*cases[i], drive, tag, prepared[i], results[i]);
        }
        write_file(drive + "RUN.BAT", batch);
        start_dosbox(root, drive);
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (results[i].skip_reason.empty())
                collect(*cases[i], drive, prepared[i], results[i]);
        if (!options_.keep)
            fs::remove_all(root);
    }

    // Lays out one case's folder and returns its lines of the batch.
    std::string prepare(const Case& c, const std::string& drive, const std::string& tag,
                        Prepared& p, Result& result)
    {
        const std::string program_file = upper(c.program_file.empty() ? "PCODEC16.COM" : c.program_file);
        p.program_rel = upper(c.program_dir) + "/" + program_file;
        const std::string base = "C:\\" + tag + "\\";
        // The placeholders are filled before the arguments are expanded, and the test expands its
        // expected texts from the same table. Paths are therefore spelled as DOS sees them, such
        // as C:\T001\WORK\.
        auto& values = result.placeholders;
        values['R'] = base;
        values['S'] = "\\";
        values['W'] = base + "WORK\\";
        values['X'] = base + dos_path(p.program_rel);
        values['P'] = program_file;
        values['C'] = stem_of(program_file) + ".ini";

        std::vector<std::string> arguments;
        for (const auto& a : c.arguments)
            arguments.push_back(expand(a, values));
        // Decided before anything is written, so a skipped case leaves no folder behind.
        result.skip_reason = why_not(c, arguments);
        if (!result.skip_reason.empty())
            return "";

        // The program looks for its .ini in the current folder.
        const std::string cwd = upper(c.cwd);
        // Relative to the case folder, with forward slashes. A place the case names wins;
        // otherwise it follows cwd: "work" gives WORK/PCODEC16.INI for the default program, and an
        // empty cwd puts it directly in the case folder.
        result.ini_written = !c.ini_at.empty() ? c.ini_at
                             : (cwd.empty() ? "" : cwd + "/") + stem_of(program_file) + ".INI";
        lay_out(c, options_.program, drive + tag + "/", p.program_rel, "WORK/", result);

        // The path starts at the drive's root because the case before left the shell in its own
        // folder.
        std::string lines = "CD \\" + tag + (cwd.empty() ? "" : "\\" + dos_path(cwd)) + "\r\n";
        lines += values['X'];
        for (const auto& a : arguments)
            lines += " " + a;
        lines += " > C:\\IO\\" + tag + ".OUT\r\n";
        // IF ERRORLEVEL n holds for n and anything above, so a status of 3 passes the tests for 1,
        // 2 and 3 and appends three lines; collect counts lines and ignores their text.
        for (int level = 1; level <= kLadder; ++level)
            lines += "IF ERRORLEVEL " + std::to_string(level) + " ECHO " +
                     std::to_string(level) + " >> C:\\IO\\" + tag + ".ST\r\n";
        return lines;
    }

    void start_dosbox(const std::string& root, const std::string& drive)
    {
        const std::string conf = root + "/dosbox.conf";
        write_file(conf,
                   "[sdl]\noutput=surface\n[mixer]\nnosound=true\n"
                   "[speaker]\npcspeaker=false\n[cpu]\ncycles=max\n");
        fs::create_directories(root + "/home");
        const std::string mount = "mount c " + drive;
        // DOSBox carries out the -c commands in order. The switch to C: must precede RUN.BAT,
        // which is named without a drive and whose CD lines don't change drives; "call" lets
        // control come back for "exit", which ends DOSBox and the wait below.
        std::vector<std::string> argv_text{"dosbox", "-conf", conf, "-c", mount, "-c", "c:",
                                           "-c", "call RUN.BAT", "-c", "exit"};
        const std::string home = root + "/home";
        support::Child child{argv_text, "", root + "/dosbox.log", root + "/dosbox.err", root, nullptr};
        // The dummy drivers let SDL run without a display or sound device, and HOME inside root
        // keeps the user's own DOSBox settings out of the run. home is captured by reference, so
        // it must outlive the start.
        child.prepare = [&home] {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HOME", home.c_str(), 1);
        };
        bool timed_out = false;
        const int wstatus = support::wait_or_kill(support::start_child(child), kTimeout, timed_out);
        // Status 127 is taken as a failed launch. A run killed at the timeout doesn't throw, so
        // collect still reads what the batch had written by then.
        if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 127)
            throw std::runtime_error("dosbox could not be started");
    }

    void collect(const Case& c, const std::string& drive, const Prepared& p, Result& result)
    {
        const std::string io = drive + "IO/" + p.tag;
        if (!fs::exists(io + ".ST")) {
            result.timed_out = true;
            return;
        }
        const std::string levels = read_file(io + ".ST");
        result.status = static_cast<int>(std::count(levels.begin(), levels.end(), '\n'));
        result.out = read_file(io + ".OUT");

        // DOS writes names in capitals, and longer ones cut to 8.3: give
        // them the case's spelling.
        Files expected_work = c.expected_work_files();
        Files expected_others = c.outside_files;
        if (!result.ini_written.empty())
            expected_others[result.ini_written] = "";
        // Maps "LONGFILE.HTM" back to an expected "longfilename.html". If two expected names cut
        // to the same form, the first in map order wins; a name that matches none is kept as
        // found, so the test reports it as unexpected.
        const auto spelled = [](const Files& names, const std::string& actual) {
            for (const auto& [name, bytes] : names)
                if (same_letters(name, actual) || stored_8_3_path(name) == upper(actual))
                    return name;
            return actual;
        };
        // dir ends in a slash and the paths listed below begin with it, so dropping its length
        // leaves a path relative to the case folder.
        const std::string dir = drive + p.tag + "/";
        const std::string work = dir + "WORK/";
        const std::string program = dir + p.program_rel;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string path = entry.path().string();
            if (entry.is_directory() || path == program)
                continue;
            const std::string bytes = read_file(entry.path());
            const std::string rel = path.substr(dir.size());
            // Tested before the work folder: an .ini written inside WORK must land in others,
            // where the test expects it, and not among the work files.
            if (same_letters(rel, result.ini_written))
                result.others[result.ini_written] = bytes;
            else if (path.compare(0, work.size(), work) == 0)
                result.work[spelled(expected_work, path.substr(work.size()))] = bytes;
            else
                result.others[spelled(expected_others, rel)] = bytes;
        }
    }

    Options options_;
    Traits traits_;
};

}  // namespace

// Building the platform starts nothing; a missing program path shows up only in the results of
// run.
std::unique_ptr<Platform> make_dos_platform(const Options& options)
{
    return std::make_unique<DosPlatform>(options);
}

}  // namespace e2e
