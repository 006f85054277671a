// Runs the host build, or the Windows build under Wine: one fresh folder
// per case, fork and execv, output captured into files outside that folder.
// The host build gets the case's argv[0]; under Wine the program sees its
// own Windows path, and the placeholders are Windows paths too.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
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

// Applies to each start of the program, not to a case: a Wine case that is started three times may
// take up to three times this long.
constexpr auto kTimeout = std::chrono::seconds(30);

// The stem of a program file: its name up to the last dot.
std::string stem_of(const std::string& file_name)
{
    auto dot = file_name.rfind('.');
    // Only the last dot counts: "a.b.exe" gives "a.b", and a name without a dot is returned whole.
    return dot == std::string::npos ? file_name : file_name.substr(0, dot);
}

// Z:\ is the root of the host's file system under Wine.
std::string windows_path(const std::string& path)
{
    // Expects an absolute path: "/tmp/a" becomes "Z:\tmp\a", while a relative one would lack the
    // backslash after the drive.
    std::string result = "Z:";
    for (char ch : path)
        result += ch == '/' ? '\\' : ch;
    return result;
}

// Counts all starts of a case, the first included.
constexpr int kWineAttempts = 3;

// Serves both builds, with wine_ choosing between them. Cases run one after another; for each,
// run_one lays out the root, executes the program and collects the files.
class LinuxPlatform : public Platform {
public:
    LinuxPlatform(const Options& options, bool wine) : options_(options), wine_(wine)
    {
        traits_.name = wine ? "wine" : "linux";
        traits_.bit = wine ? kWine : kLinux;
        if (wine)
            traits_.newline = "\r\n";
    }

    const Traits& traits() const override { return traits_; }

    std::vector<Result> run(const std::vector<const Case*>& cases) override
    {
        std::vector<Result> results;
        for (const Case* c : cases) {
            Result result;
            // Under load Wine's client can lose its server, and that run
            // says nothing of the program: it runs again, from a fresh folder.
            for (int attempt = 0; attempt < kWineAttempts; ++attempt) {
                // Drops what the attempt before left, so that its files, output or error can't mix
                // with those of this one.
                result = Result();
                try {
                    run_one(*c, result);
                } catch (const std::exception& e) {
                    // A failed setup is recorded for this case alone, and the cases after it still
                    // run. If the exception came before err was read, err is empty and the loop
                    // ends without another attempt.
                    result.setup_error = e.what();
                }
                // The host build never repeats. If the third attempt under Wine shows the message
                // too, its result stands.
                if (!wine_ || result.err.find("wine client error") == std::string::npos)
                    break;
            }
            results.push_back(std::move(result));
        }
        return results;
    }

private:
    void run_one(const Case& c, Result& result)
    {
        if (options_.program.empty())
            throw std::runtime_error("no program given (--program=PATH)");
        // The trailing "/" matters: every path below is made by appending to root. io is a folder
        // apart, so that collect doesn't take the captured output for files the program wrote.
        const std::string root = make_temp_dir("partcodec-e2e") + "/";
        const std::string io = make_temp_dir("partcodec-e2e-io");

        const std::string program_file =
            !c.program_file.empty() ? c.program_file : wine_ ? "partcodec.exe" : "partcodec";
        const std::string program_rel = c.program_dir + "/" + program_file;
        // Relative to the root: with "bin" and "partcodec.exe" this gives "bin/partcodec.ini".
        result.ini_written = c.ini_at.empty() ? c.program_dir + "/" + stem_of(program_file) + ".ini"
                                              : c.ini_at;
        auto& values = result.placeholders;
        // Only for paths the program gets to see; the file operations here keep the host's form.
        const auto native = [this](const std::string& path) {
            return wine_ ? windows_path(path) : path;
        };
        // Must be filled before lay_out, which expands the .ini with them. lay_out also clears
        // ini_written when the case has no .ini, so 'C' taken here still names the place where one
        // would be.
        values['R'] = native(root);
        values['S'] = wine_ ? "\\" : "/";
        values['W'] = native(root + "work/");
        values['X'] = native(root + program_rel);
        values['P'] = program_file;
        values['C'] = native(root + result.ini_written);

        lay_out(c, options_.program, root, program_rel, "work/", result);

        std::vector<std::string> argv_text;
        std::string program = root + program_rel;
        // program is the file to execute, argv_text what it is given. Under Wine the .exe is
        // therefore the second entry, and the case's argv0 is not used.
        if (wine_) {
            program = wine_program();
            argv_text = {"wine", root + program_rel};
        } else {
            argv_text = {expand(c.argv0.value_or("{X}"), values)};
        }
        for (const auto& a : c.arguments)
            argv_text.push_back(expand(a, values));

        execute(program, argv_text, root + c.cwd,
                c.stdout_into.empty() ? io + "/out" : c.stdout_into, io + "/err", wine_prefix(),
                result);
        // Absent when the case sends standard output elsewhere through stdout_into; out is then
        // empty.
        result.out = support::read_file_if_there(io + "/out").value_or("");
        result.err = read_file(io + "/err");
        collect(root, root + program_rel, result);

        if (!options_.keep) {
            fs::remove_all(root);
            fs::remove_all(io);
        }
    }

    static void execute(const std::string& program, const std::vector<std::string>& argv_text,
                        const std::string& cwd, const std::string& out_path,
                        const std::string& err_path, const std::string& wine_prefix,
                        Result& result)
    {
        support::Child child{argv_text, program, out_path, err_path, cwd, nullptr};
        // The reference capture holds because the child is started before this function returns.
        // Without a prefix none of the three variables is set.
        if (!wine_prefix.empty())
            child.prepare = [&wine_prefix] {
                setenv("WINEPREFIX", wine_prefix.c_str(), 1);
                setenv("WINEDEBUG", "-all", 1);
                // Wine names files and reads arguments in the Unix
                // locale's character set.
                setenv("LC_ALL", "C.UTF-8", 1);
            };
        // In a group of its own, so that a timeout ends whatever it started too.
        const pid_t pid = support::start_child(child);
        result.status = support::exit_status(support::wait_or_kill(pid, kTimeout, result.timed_out));
    }

    // Every file of the root but the program itself.
    static void collect(const std::string& root, const std::string& program, Result& result)
    {
        const std::string work = root + "work/";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // symlink_status doesn't follow links, so a link is recorded with the marker text,
            // even one that leads to a folder.
            const auto type = entry.symlink_status().type();
            const std::string path = entry.path().string();
            // Compared as text, so program must be spelled as the iterator spells it, beginning
            // with the same root. Folders are skipped, so an empty one leaves no trace in the
            // result.
            if (type == fs::file_type::directory || path == program)
                continue;
            const std::string bytes = type == fs::file_type::regular
                                          ? read_file(entry.path())
                                          : std::string("<not a regular file>");
            // "work/a/b.txt" is stored in work as "a/b.txt"; a file elsewhere, such as the .ini,
            // goes into others under its path from the root.
            if (path.compare(0, work.size(), work) == 0)
                result.work[path.substr(work.size())] = bytes;
            else
                result.others[path.substr(root.size())] = bytes;
        }
    }

    // Empty for the host build even when the option is set, which keeps execute from touching its
    // environment.
    std::string wine_prefix() const { return wine_ ? options_.wine_prefix : std::string(); }

    static std::string wine_program()
    {
        for (const char* candidate : {"/usr/bin/wine", "/usr/lib/wine/wine"})
            if (access(candidate, X_OK) == 0)
                return candidate;
        throw std::runtime_error("wine is not installed");
    }

    Options options_;
    bool wine_;
    Traits traits_;
};

}  // namespace

// Needs ini_written and the placeholders filled in result beforehand, and a fresh root: copy_file
// throws if the program is already there.
void lay_out(const Case& c, const std::string& program, const std::string& root,
             const std::string& program_rel, const std::string& work, Result& result)
{
    fs::create_directories(root + work);
    fs::create_directories(fs::path(root + program_rel).parent_path());
    fs::copy_file(program, root + program_rel);
    // Replaces the copied mode, so the program can be started whatever mode the source file had.
    fs::permissions(root + program_rel, fs::perms::owner_all);
    if (c.ini)
        write_file(root + result.ini_written, expand(*c.ini, result.placeholders));
    else
        result.ini_written.clear();
    // Folders come before the files that may lie in them.
    for (const auto& d : c.work_dirs)
        fs::create_directories(root + work + d);
    for (const auto& [name, bytes] : c.work_files)
        write_file(root + work + name, bytes);
    for (const auto& [name, bytes] : c.outside_files)
        write_file(root + name, bytes);
    // The target is stored as written and need not exist; a relative one is resolved from the
    // link's own folder.
    for (const auto& [name, target] : c.work_links)
        fs::create_symlink(target, root + work + name);
}

std::unique_ptr<Platform> make_linux_platform(const Options& options)
{
    return std::make_unique<LinuxPlatform>(options, false);
}

std::unique_ptr<Platform> make_wine_platform(const Options& options)
{
    return std::make_unique<LinuxPlatform>(options, true);
}

std::unique_ptr<Platform> make_platform(const Options& options, std::string& error)
{
    if (options.platform == "linux")
        return make_linux_platform(options);
    if (options.platform == "wine")
        return make_wine_platform(options);
    if (options.platform == "dos")
        return make_dos_platform(options);
    // The only place that writes error; for a known name it stays as the caller passed it.
    error = "unknown platform \"" + options.platform + "\" (known: linux, wine, dos)";
    return nullptr;
}

}  // namespace e2e
