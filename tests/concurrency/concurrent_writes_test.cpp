// Runs that write one file at the same time, as a web server starts them
// for requests that come together: the file must end as one run's whole
// output, and a run that reads it meanwhile must see one run's whole
// output; a writer waits for the writer or the readers before it, a
// reader for the writer; a single run still writes the file in place.
//   partcodec_concurrency --program=PATH [--wineprefix=DIR] [gtest flags]
// With --wineprefix the program is the Windows build, run under Wine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "support/tnef.h"
#include "support/child.h"
#include "support/files.h"
#include "support/options.h"

namespace fs = std::filesystem;

namespace {

std::string g_program;
std::string g_wine_prefix;   // empty: the host build

bool under_wine() { return !g_wine_prefix.empty(); }

constexpr auto kRunLimit = std::chrono::seconds(120);
constexpr int kRunsAtOnce = 4;
constexpr int kReadersAtOnce = 3;

// What a text stream of the program's host writes for these bytes.
std::string as_text(const std::string& text)
{
    return under_wine() ? support::crlf(text) : text;
}

const std::string kHeader = "Content-Type:text/html;charset=iso-8859-1\r\n\n";

struct Outcome {
    int status = -1;   // -1: ended by a signal or killed at the limit
    std::string out;
    std::string err;
};

// A root with cgi-bin/ holding the program and its .ini, and work/.
class Site {
public:
    Site()
    {
        if (g_program.empty())
            throw std::runtime_error("no program given (--program=PATH)");
        root_ = support::make_temp_dir("partcodec-concurrency") + "/";
        fs::create_directories(root_ + "cgi-bin");
        fs::create_directories(root_ + "work");
        const std::string program = root_ + "cgi-bin/" + program_file();
        fs::copy_file(g_program, program);
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read
                                     | fs::perms::group_exec | fs::perms::others_read
                                     | fs::perms::others_exec);
        support::write_file(root_ + "cgi-bin/partcodec.ini", native(work()) + "\n");
    }
    ~Site() { fs::remove_all(root_); }
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    std::string work() const { return root_ + "work/"; }
    void put(const std::string& name, const std::string& bytes) const
    {
        support::write_file(work() + name, bytes);
    }
    std::string bytes_of(const std::string& name) const
    {
        return support::read_file_if_there(work() + name).value_or("");
    }
    int normal_status() const { return 1; }
    std::string normal_out(const std::string& printed = "") const
    {
        return as_text(kHeader + printed);
    }

    // Starts the program on these arguments; its output goes to files
    // of the run's own. `as_nobody`: the run drops root's rights first.
    pid_t start(const std::vector<std::string>& arguments, bool as_nobody = false)
    {
        const int run = runs_++;
        const std::string out = io(run, "out"), err = io(run, "err");
        std::vector<std::string> text;
        std::string executable = root_ + "cgi-bin/" + program_file();
        if (under_wine()) {
            text.push_back("wine");
            text.push_back(executable);
            executable = wine();
        } else {
            text.push_back(executable);
        }
        text.insert(text.end(), arguments.begin(), arguments.end());
        support::Child child{text, executable, out, err, work(), nullptr};
        child.prepare = [as_nobody] {
            if (under_wine()) {
                setenv("WINEPREFIX", g_wine_prefix.c_str(), 1);
                setenv("WINEDEBUG", "-all", 1);
            }
            if (as_nobody && getuid() == 0 && !drop_to_nobody())
                _exit(125);
        };
        const pid_t pid = support::start_child(child);
        pids_.push_back({pid, run});
        return pid;
    }

    // Waits for a run that start() began.
    Outcome finish(pid_t pid)
    {
        int run = -1;
        for (const auto& [p, r] : pids_)
            if (p == pid)
                run = r;
        bool timed_out = false;
        const int wstatus = support::wait_or_kill(pid, kRunLimit, timed_out);
        Outcome outcome;
        outcome.status = !timed_out && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        outcome.out = support::read_file(io(run, "out"));
        outcome.err = support::read_file(io(run, "err"));
        return outcome;
    }

    Outcome run(const std::vector<std::string>& arguments, bool as_nobody = false)
    {
        return finish(start(arguments, as_nobody));
    }

    // True while the run has not ended.
    static bool running(pid_t pid)
    {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
               && info.si_pid == 0;
    }

    // The root and everything in it readable and passable for anyone.
    void open_to_all() const
    {
        for (const auto& path : {root_, root_ + "cgi-bin", work()})
            chmod(path.c_str(), 0755);
        chmod((root_ + "cgi-bin/partcodec.ini").c_str(), 0644);
    }

private:
    static std::string program_file() { return under_wine() ? "partcodec.exe" : "partcodec"; }

    static std::string native(const std::string& path)
    {
        if (!under_wine())
            return path;
        std::string windows = "Z:";
        for (char ch : path)
            windows += ch == '/' ? '\\' : ch;
        return windows;
    }

    static std::string wine()
    {
        for (const char* candidate : {"/usr/bin/wine", "/usr/lib/wine/wine"})
            if (access(candidate, X_OK) == 0)
                return candidate;
        throw std::runtime_error("wine is not installed");
    }

    static bool drop_to_nobody()
    {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr)
            return false;
        return setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0
               && setuid(nobody->pw_uid) == 0;
    }

    std::string io(int run, const char* stream) const
    {
        return root_ + "run" + std::to_string(run) + "." + stream;
    }

    std::string root_;
    int runs_ = 0;
    std::vector<std::pair<pid_t, int>> pids_;
};

// Holds a POSIX lock over a whole file, as another writer (F_WRLCK) or
// reader (F_RDLCK) would. Closing any other descriptor of the file would
// drop the lock, so the test reads and writes the file through this one.
class HeldLock {
public:
    explicit HeldLock(const std::string& path, short type = F_WRLCK)
        : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        if (fd_ < 0 || fcntl(fd_, F_SETLK, &lock) != 0)
            throw std::runtime_error("can't lock " + path);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    std::string bytes() const
    {
        std::string all;
        char block[4096];
        for (off_t at = 0;;) {
            const ssize_t got = pread(fd_, block, sizeof block, at);
            if (got <= 0)
                return all;
            all.append(block, static_cast<std::size_t>(got));
            at += got;
        }
    }
    void replace(const std::string& bytes) const
    {
        if (ftruncate(fd_, 0) != 0
            || pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("can't write the locked file");
    }
    void release()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Long enough that a run which should be waiting would have ended.
void give_a_free_run_time_to_end()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(under_wine() ? 3000 : 1000));
}

int rounds() { return under_wine() ? 5 : 10; }

// Which of the expected contents the file holds, or -1 for none of them.
int whose(const std::string& bytes, const std::vector<std::string>& candidates)
{
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (bytes == candidates[i])
            return static_cast<int>(i);
    return -1;
}

// A run that encoded a file (mode e, no target): it ended normally and
// what it encoded is one of the candidates, whole.
void expect_whole_view(const Site& site, const Outcome& outcome,
                       const std::vector<std::string>& candidates, const std::string& where)
{
    EXPECT_EQ(site.normal_status(), outcome.status) << where;
    EXPECT_EQ("", outcome.err) << where;
    const std::string header = site.normal_out();
    ASSERT_EQ(header, outcome.out.substr(0, header.size())) << where;
    const std::string seen = support::unbase64(outcome.out.substr(header.size()));
    EXPECT_EQ(site.normal_out(support::mode_e_lines(seen)), outcome.out)
        << where << ": the encoding is not whole";
    EXPECT_NE(-1, whose(seen, candidates))
        << where << ": the reader saw " << seen.size()
        << " bytes, none of the runs' whole output";
}

// ---- Rounds of runs at once -------------------------------------------------

using Arguments = std::vector<std::string>;

// Round after round, kRunsAtOnce runs started at once, run n with
// arguments(n), each followed by a reader that encodes the file they all
// write; each writer must end normally printing `printed`, each reader
// must see one of the candidates whole (the file starts as the first),
// and the file must then be one of them, whole.
void expect_rounds(Site& site, const std::function<Arguments(int)>& arguments,
                   const std::string& printed, const std::string& file,
                   const std::vector<std::string>& candidates)
{
    site.put(file, candidates.front());
    for (int round = 0; round < rounds(); ++round) {
        std::vector<pid_t> runs, readers;
        for (int n = 0; n < kRunsAtOnce; ++n) {
            runs.push_back(site.start(arguments(n)));
            if (n < kReadersAtOnce)
                readers.push_back(site.start({"e", file}));
        }
        for (pid_t pid : runs) {
            const Outcome outcome = site.finish(pid);
            EXPECT_EQ(site.normal_status(), outcome.status) << "round " << round;
            EXPECT_EQ(site.normal_out(printed), outcome.out) << "round " << round;
            EXPECT_EQ("", outcome.err) << "round " << round;
        }
        for (pid_t pid : readers)
            expect_whole_view(site, site.finish(pid), candidates,
                              "round " + std::to_string(round) + ", reader");
        const std::string left = site.bytes_of(file);
        ASSERT_NE(-1, whose(left, candidates))
            << "round " << round << ": " << file << " (" << left.size()
            << " bytes) is none of the runs' whole output";
    }
}

// Mails that each carry one attachment named same.bin: made by mode E from
// payloads p<N>/same.bin (the part header names the file, the decoder keeps
// its final component).
TEST(Rounds, MailsCarryingOneAttachmentNameLeaveOneWholeAttachment)
{
    Site site;
    std::vector<std::string> payloads;
    for (int n = 0; n < kRunsAtOnce; ++n) {
        payloads.push_back(support::random_bytes(4 << 20, 100 + n));
        const std::string dir = "p" + std::to_string(n);
        site.put(dir + "/same.bin", payloads.back());
        const Outcome made = site.run({"E", dir + "/same.bin", "mail" + std::to_string(n) + ".eml"});
        ASSERT_EQ(site.normal_status(), made.status) << made.err;
    }

    expect_rounds(
        site, [](int n) { return Arguments{"d", "mail" + std::to_string(n) + ".eml"}; },
        "same.bin\n", "same.bin", payloads);
}

// Mails that each carry a winmail.dat holding a file named same.bin: each
// run renames its own file into place while others read it.
TEST(Rounds, WinmailFilesOfOneNameLeaveOneWholeFile)
{
    Site site;
    std::vector<std::string> payloads;
    for (int n = 0; n < kRunsAtOnce; ++n) {
        payloads.push_back(support::random_bytes(2 << 20, 300 + n));
        const std::string stream =
            support::tnef::Stream().attachment("SAME.BIN", payloads.back(), "same.bin").bytes;
        site.put("tnef" + std::to_string(n) + ".eml", support::tnef_mail(stream));
    }

    expect_rounds(
        site, [](int n) { return Arguments{"d", "tnef" + std::to_string(n) + ".eml"}; },
        "winmail.dat\nsame.bin\n", "same.bin", payloads);
}

TEST(Rounds, SourcesIntoOneTargetLeaveOneWholeOutput)
{
    Site site;
    std::vector<std::string> expected;
    for (int n = 0; n < kRunsAtOnce; ++n) {
        const std::string source = "src" + std::to_string(n);
        site.put(source, support::random_bytes(3 << 20, 200 + n));
        // What the run writes when it runs alone.
        const Outcome alone = site.run({"e", source, "ref" + std::to_string(n) + ".txt"});
        ASSERT_EQ(site.normal_status(), alone.status) << alone.err;
        expected.push_back(site.bytes_of("ref" + std::to_string(n) + ".txt"));
    }

    expect_rounds(
        site, [](int n) { return Arguments{"e", "src" + std::to_string(n), "out.txt"}; },
        "", "out.txt", expected);
}

// ---- Waiting for the writer before ----------------------------------------

// src holds a megabyte from seed, ref.txt what a free run makes of it.
void write_src_and_ref(Site& site, unsigned seed)
{
    site.put("src", support::random_bytes(1 << 20, seed));
    ASSERT_EQ(site.normal_status(), site.run({"e", "src", "ref.txt"}).status);
}

// A run that writes out.txt from src waits while the lock is held, leaves
// the file as it was meanwhile, and writes it whole once it is released.
void expect_writer_waits_then_writes_whole(Site& site, HeldLock& lock, const std::string& holder)
{
    const pid_t writer = site.start({"e", "src", "out.txt"});
    give_a_free_run_time_to_end();
    EXPECT_TRUE(Site::running(writer)) << "the writer did not wait for " << holder;
    EXPECT_EQ("old\n", lock.bytes()) << "the file was emptied under " << holder;

    lock.release();
    const Outcome written = site.finish(writer);
    EXPECT_EQ(site.normal_status(), written.status) << written.err;
    EXPECT_EQ(site.normal_out(), written.out);
    EXPECT_EQ(site.bytes_of("ref.txt"), site.bytes_of("out.txt"));
}

TEST(Waiting, RunWaitsWhileTheFileIsLockedThenWritesItWhole)
{
    Site site;
    ASSERT_NO_FATAL_FAILURE(write_src_and_ref(site, 300));
    site.put("out.txt", "old\n");

    HeldLock lock(site.work() + "out.txt");
    expect_writer_waits_then_writes_whole(site, lock, "the lock");
}

TEST(Waiting, ReaderWaitsWhileTheFileIsWrittenThenReadsItWhole)
{
    Site site;
    site.put("out.txt", "old\n");

    HeldLock lock(site.work() + "out.txt");
    const pid_t reader = site.start({"e", "out.txt"});
    give_a_free_run_time_to_end();
    EXPECT_TRUE(Site::running(reader)) << "the reader did not wait for the lock";
    lock.replace("new\n");

    lock.release();
    const Outcome read = site.finish(reader);
    EXPECT_EQ(site.normal_status(), read.status);
    EXPECT_EQ(site.normal_out("bmV3Cg==\n"), read.out);
    EXPECT_EQ("", read.err);
}

TEST(Waiting, ReadersShareTheFileAndAWriterWaitsForThem)
{
    Site site;
    ASSERT_NO_FATAL_FAILURE(write_src_and_ref(site, 310));
    site.put("out.txt", "old\n");

    HeldLock lock(site.work() + "out.txt", F_RDLCK);
    const Outcome reader = site.run({"e", "out.txt"});
    EXPECT_EQ(site.normal_status(), reader.status);
    EXPECT_EQ(site.normal_out("b2xkCg==\n"), reader.out);
    EXPECT_EQ("", reader.err);

    expect_writer_waits_then_writes_whole(site, lock, "the reader");
}

// A lock that is not released: the writer and the reader give up after the
// program's limit (30 s), as for a file they can't open, and leave every
// file as it was.
TEST(Waiting, GivesUpOnALockThatIsNotReleased)
{
    Site site;
    site.put("src", "data\n");
    site.put("out.txt", "old\n");
    site.put("mail.eml", "Content-Transfer-Encoding: base64\n"
                         "Content-Disposition: attachment; filename=a.bin\n\nQUJD\n");
    HeldLock out(site.work() + "out.txt");
    HeldLock mail(site.work() + "mail.eml");
    const pid_t writer = site.start({"e", "src", "out.txt"});
    const pid_t reader = site.start({"d", "mail.eml"});

    const Outcome written = site.finish(writer);
    EXPECT_EQ(5, written.status);
    EXPECT_NE(std::string::npos, written.err.find("out.txt]: Resource temporarily unavailable"))
        << written.err;
    EXPECT_EQ("old\n", out.bytes());
    const Outcome read = site.finish(reader);
    EXPECT_EQ(2, read.status);
    EXPECT_NE(std::string::npos, read.err.find("mail.eml]: Resource temporarily unavailable"))
        << read.err;
    EXPECT_FALSE(fs::exists(site.work() + "a.bin"));
}

// A mail that arrives through a pipe is no file: the run is refused at
// once instead of holding an attachment locked while it waits for more,
// and the next writer of that attachment runs freely.
TEST(Waiting, MailThroughAPipeIsRefusedWithoutHoldingTheAttachment)
{
    Site site;
    const std::string second = support::random_bytes(200000, 401);
    site.put("p2/same.bin", second);
    ASSERT_EQ(site.normal_status(), site.run({"E", "p2/same.bin", "second.eml"}).status);

    const std::string pipe = site.work() + "feed.eml";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    // Read and write, so that neither end's open waits for the other.
    const int feed = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    const pid_t refused = site.start({"d", "feed.eml"});
    give_a_free_run_time_to_end();
    EXPECT_FALSE(Site::running(refused)) << "the run waited on the pipe";
    const Outcome one = site.finish(refused);
    close(feed);
    EXPECT_EQ(2, one.status);
    EXPECT_NE(std::string::npos, one.err.find("feed.eml")) << one.err;

    const Outcome two = site.run({"d", "second.eml"});
    EXPECT_EQ(site.normal_out("same.bin\n"), two.out) << two.err;
    EXPECT_EQ(second, site.bytes_of("same.bin"));
}

// ---- A single run writes in place -----------------------------------------

TEST(InPlace, TargetBehindALinkIsWrittenThroughItKeepingItsMode)
{
    Site site;
    site.put("src", "Hello");
    site.put("real/dest.txt", "old contents that are longer than the new ones\n");
    const std::string dest = site.work() + "real/dest.txt";
    ASSERT_EQ(0, chmod(dest.c_str(), 0640));
    struct stat before {};
    ASSERT_EQ(0, stat(dest.c_str(), &before));
    fs::create_symlink("real/dest.txt", site.work() + "link.txt");

    const Outcome outcome = site.run({"e", "src", "link.txt"});
    EXPECT_EQ(site.normal_status(), outcome.status) << outcome.err;
    EXPECT_TRUE(fs::is_symlink(site.work() + "link.txt"));
    EXPECT_EQ("SGVsbG8=\n", site.bytes_of("real/dest.txt"));
    struct stat after {};
    ASSERT_EQ(0, stat(dest.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
    EXPECT_EQ(0640u, after.st_mode & 07777u);
    EXPECT_EQ(std::vector<std::string>({"link.txt", "real", "src"}), [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(site.work()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }()) << "another file appeared in the working directory";
}

// A file its user may not write is refused as before (root may write any
// file, so a root test run starts the program as nobody).
struct ReadOnlyRow {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;   // after the header
    std::string err;   // {W} is the working directory
};

class LinuxOnlyReadOnly : public testing::TestWithParam<ReadOnlyRow> {};

TEST_P(LinuxOnlyReadOnly, IsRefusedAndKept)
{
    const ReadOnlyRow& row = GetParam();
    Site site;
    site.put("src", "Hello");
    site.put("mail.eml",
             "Content-Transfer-Encoding: base64\n"
             "Content-Disposition: attachment; filename=ro.txt\n\nQUJD\n\n");
    site.put("ro.txt", "kept\n");
    chmod((site.work() + "ro.txt").c_str(), 0444);
    site.open_to_all();

    const Outcome outcome = site.run(row.arguments, true);
    std::string err = row.err;
    if (const auto at = err.find("{W}"); at != std::string::npos)
        err.replace(at, 3, site.work());
    EXPECT_EQ(row.status, outcome.status);
    EXPECT_EQ(kHeader + row.out, outcome.out);
    EXPECT_EQ(err, outcome.err);
    EXPECT_EQ("kept\n", site.bytes_of("ro.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LinuxOnlyReadOnly,
    testing::Values(
        ReadOnlyRow{"target", {"e", "src", "ro.txt"}, 5, "",
                    "Can't open file for write [ro.txt]: Permission denied\n"},
        ReadOnlyRow{"attachment", {"d", "mail.eml"}, 4, "",
                    "Can't open [{W}ro.txt] for write: Permission denied\n"}),
    [](const testing::TestParamInfo<ReadOnlyRow>& info) { return info.param.name; });

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!support::Options()
             .value("program", g_program)
             .value("wineprefix", g_wine_prefix)
             .parse(argc, argv))
        return 2;
    return RUN_ALL_TESTS();
}
