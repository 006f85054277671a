/*
 * Replaces a few C library calls with versions that can end a program run without ending the
 * process, and that record the heap blocks and streams the run leaves behind. run_program arms the
 * hooks through thread-local state, and the wrappers at the bottom consult it on each call. Folder
 * limits set by confine take effect in the open hooks while a run is active. The remaining helpers
 * reset globals, collect standard output and drive one decoder over memory streams; any broken
 * expectation ends in fail.
 */
#include "fuzz_support.h"

#include <sanitizer/common_interface_defs.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "common.h"

namespace fs = std::filesystem;

// The linker's names for the wrapped calls and the originals.
extern "C" {
[[noreturn]] void __real_exit(int status);
void* __real_malloc(std::size_t size);
void __real_free(void* block);
FILE* __real_fopen(const char* path, const char* mode);
int __real_open(const char* path, int flags, ...);
FILE* __real_fdopen(int fd, const char* mode);
int __real_fclose(FILE* stream);
}

namespace fuzz {
namespace {

// Only the fuzzing thread runs the program; libFuzzer's own threads must
// not be counted.
thread_local bool g_tracking = false;
// Non-null only while run_program's frame is alive, so an exit call at any other time, or on
// another thread, really ends the process.
thread_local std::jmp_buf* g_exit_target = nullptr;
thread_local int g_exit_status = 0;

// Allocated once and never destroyed, so the set stays usable while static objects are being torn
// down at exit. It needs no lock because g_tracking is thread-local.
std::unordered_set<void*>& live_blocks()
{
    static auto* blocks = new std::unordered_set<void*>;
    return *blocks;
}

std::unordered_set<FILE*>& open_streams()
{
    static auto* streams = new std::unordered_set<FILE*>;
    return *streams;
}

std::string g_sandbox;
std::string g_work;

// Compares text, so both paths must already be canonical and folder must lack a final slash. The
// check for '/' keeps siblings out: with folder /t/work, /t/work/a is inside but /t/workshop/a is
// not. An empty folder matches every absolute path, which is how an empty sandbox lifts the rule
// for reading.
bool inside(const fs::path& path, const std::string& folder)
{
    const std::string text = path.string();
    return text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0
        && text[folder.size()] == '/';
}

// True when the open must fail as if the file were missing.
bool refused_by_confinement(const char* path, const char* mode)
{
    // Without a work folder no rule applies, not even the one for reading.
    if (g_work.empty() || path == nullptr || *path == '\0')
        return false;
    std::error_code error;
    // weakly_canonical follows links and folds ".." but accepts a missing tail, so a file about to
    // be created can be judged too.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return false;   // the open itself will fail the same way
    // "r+" counts as writing as well. A write is never refused quietly: it either stops the fuzzer
    // through fail or goes ahead.
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    if (writes) {
        if (!inside(resolved, g_work) && !fs::is_directory(resolved, error))
            fail(std::string("opened for writing outside the working directory: ") + path);
        return false;
    }
    return !inside(resolved, g_sandbox) && resolved.string() != g_sandbox;
}

std::vector<std::string>& sandboxes()
{
    static auto* list = new std::vector<std::string>;
    return *list;
}

void remove_sandboxes()
{
    for (const auto& dir : sandboxes()) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

int g_stdout_fd = -1;

}  // namespace

// abort skips the atexit handlers, so the sandbox folders of a failed run stay on disk.
void fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    __sanitizer_report_error_summary(what.c_str());
    __sanitizer_print_stack_trace();
    std::abort();
}

int run_program(void (*body)(void*), void* context)
{
    std::jmp_buf target;
    volatile int status = kReturned;

    live_blocks().clear();
    open_streams().clear();
    g_exit_target = &target;
    g_tracking = true;
    // setjmp gives 0 on the direct call; __wrap_exit comes back here with 1, which selects the
    // branch that picks up the stored status.
    if (setjmp(target) == 0)
        body(context);
    else
        status = g_exit_status;
    // Both are cleared before the checks: the clean-up must not be tracked, and a later exit must
    // not jump into a frame that is gone.
    g_tracking = false;
    g_exit_target = nullptr;

    if (status == kReturned) {
        if (!open_streams().empty())
            fail(std::to_string(open_streams().size()) + " stream(s) left open");
        if (!live_blocks().empty())
            fail(std::to_string(live_blocks().size()) + " block(s) left allocated");
    } else {
        // What ending the process would have done.
        for (FILE* stream : open_streams())
            __real_fclose(stream);
        for (void* block : live_blocks())
            __real_free(block);
        open_streams().clear();
        live_blocks().clear();
        // output may still point at one of the streams just closed.
        output = stdout;
    }
    return status;
}

void reset_program_state()
{
    output = stdout;
    work_dir[0] = '\0';
    with_header = 0;
    files_left_out = 0;
    // stdout's error and end-of-file flags would otherwise carry over from one run to the next, as
    // the process stays the same.
    std::clearerr(stdout);
    errno = 0;
}

void confine(const std::string& sandbox, const std::string& work)
{
    // canonical throws when the folder does not exist, so create it first. The resolved form is
    // what inside compares with.
    g_sandbox = sandbox.empty() ? "" : fs::canonical(sandbox).string();
    g_work = work.empty() ? "" : fs::canonical(work).string();
}

std::string make_sandbox(const char* tag)
{
    std::string folder;
    try {
        folder = support::make_temp_dir(std::string("partcodec-fuzz-") + tag);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (sandboxes().empty())
        std::atexit(remove_sandboxes);
    sandboxes().push_back(folder);
    return folder;
}

// The flush comes first because text still in stdio's buffer has not reached the descriptor. The
// first call only redirects and returns an empty string.
std::string take_stdout()
{
    std::fflush(stdout);
    if (g_stdout_fd < 0) {
        g_stdout_fd = memfd_create("stdout", 0);
        if (g_stdout_fd < 0 || dup2(g_stdout_fd, STDOUT_FILENO) < 0)
            fail(std::string("memfd for standard output: ") + std::strerror(errno));
        return "";
    }
    std::string text;
    // Writing restarts at offset 0 after each call, so the current offset is the number of bytes
    // written since. pread leaves it unmoved.
    const off_t size = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        if (pread(STDOUT_FILENO, &text[0], text.size(), 0) != size)
            fail("reading back standard output");
    }
    // Both steps are needed: truncating alone keeps the old offset, and the next write would leave
    // a gap of zero bytes before it.
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0)
        fail("emptying standard output");
    return text;
}

DecoderRun run_decoder(int (*decoder)(reader*), const std::string& input, unsigned buffer_size)
{
    // fmemopen refuses an empty buffer; an empty file does the same job.
    std::string buffer = input;
    FILE* source = buffer.empty() ? std::fopen("/dev/null", "r")
                                  : fmemopen(&buffer[0], buffer.size(), "r");
    char* sunk = nullptr;
    std::size_t sunk_size = 0;
    FILE* sink = open_memstream(&sunk, &sunk_size);
    if (source == nullptr || sink == nullptr)
        fail(std::string("memory streams: ") + std::strerror(errno));

    std::vector<unsigned char> block(buffer_size + 1);
    reader mail;
    reader_start(&mail, source, block.data(), buffer_size);
    FILE* saved = output;
    output = sink;
    const int at_line_start = decoder(&mail);
    output = saved;

    DecoderRun run;
    run.at_line_start = at_line_start != 0;
    // The reader fetches ahead, so bytes it holds but has not handed out are subtracted: 100 read
    // from the stream with 30 still held means 70 consumed. This must be taken before source is
    // closed.
    const long position = std::ftell(source) - static_cast<long>(reader_held(&mail));
    run.consumed = position < 0 ? 0 : static_cast<std::size_t>(position);
    std::fclose(source);
    // Closing the memory stream brings sunk and sunk_size up to date, so the copy comes after it.
    // The buffer is then ours to free.
    std::fclose(sink);
    run.written.assign(sunk, sunk_size);
    std::free(sunk);
    return run;
}

DecoderRun run_decoder_both_ways(int (*decoder)(reader*), const std::string& input)
{
    const DecoderRun run = run_decoder(decoder, input);
    // Gives 2 to 8 bytes, so refills fall at varying places: an input of 10 bytes has 10 % 7 = 3
    // and gets a buffer of 5.
    const unsigned tiny = 2 + static_cast<unsigned>(input.size() % 7);
    const DecoderRun small = run_decoder(decoder, input, tiny);
    if (small.written != run.written || small.consumed != run.consumed
        || small.at_line_start != run.at_line_start)
        fail("a tiny read buffer gave another result (" + std::to_string(tiny) + " bytes)");
    return run;
}

}  // namespace fuzz

// The wrapped calls. Outside run_program they pass straight through.
extern "C" {

[[noreturn]] void __wrap_exit(int status)
{
    if (fuzz::g_exit_target != nullptr) {
        // The status travels in a variable because longjmp turns a value of 0 into 1, which would
        // lose a successful exit.
        fuzz::g_exit_status = status;
        std::longjmp(*fuzz::g_exit_target, 1);
    }
    __real_exit(status);
}

void* __wrap_malloc(std::size_t size)
{
    void* block = __real_malloc(size);
    if (fuzz::g_tracking && block != nullptr) {
        fuzz::g_tracking = false;   // the set's own allocations don't count
        fuzz::live_blocks().insert(block);
        fuzz::g_tracking = true;
    }
    return block;
}

void __wrap_free(void* block)
{
    if (fuzz::g_tracking && block != nullptr) {
        fuzz::g_tracking = false;
        // Erasing a pointer that was never recorded does nothing, so blocks from before the run
        // may be freed during it.
        fuzz::live_blocks().erase(block);
        fuzz::g_tracking = true;
    }
    __real_free(block);
}

FILE* __wrap_fopen(const char* path, const char* mode)
{
    if (!fuzz::g_tracking)
        return __real_fopen(path, mode);
    fuzz::g_tracking = false;
    FILE* stream = nullptr;
    const int saved_errno = errno;   // the checks must not leave it set
    const bool refused = fuzz::refused_by_confinement(path, mode);
    errno = saved_errno;
    if (refused)
        errno = ENOENT;
    else
        stream = __real_fopen(path, mode);
    if (stream != nullptr)
        fuzz::open_streams().insert(stream);
    fuzz::g_tracking = true;
    return stream;
}

// Files the program writes are opened by descriptor and then given a
// stream; the checks are those of fopen.
int __wrap_open(const char* path, int flags, ...)
{
    // Without O_CREAT there may be no third argument to read, so mode stays 0.
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    // Passing "w" selects the writing rule, which either fails outright or returns false; hence
    // the unused result. The descriptor itself is not recorded, only the stream __wrap_fdopen
    // makes from it.
    if (fuzz::g_tracking && (flags & O_ACCMODE) != O_RDONLY) {
        fuzz::g_tracking = false;
        const int saved_errno = errno;
        (void)fuzz::refused_by_confinement(path, "w");
        errno = saved_errno;
        fuzz::g_tracking = true;
    }
    return __real_open(path, flags, mode);
}

FILE* __wrap_fdopen(int fd, const char* mode)
{
    FILE* stream = __real_fdopen(fd, mode);
    if (fuzz::g_tracking && stream != nullptr) {
        fuzz::g_tracking = false;
        fuzz::open_streams().insert(stream);
        fuzz::g_tracking = true;
    }
    return stream;
}

int __wrap_fclose(FILE* stream)
{
    if (fuzz::g_tracking) {
        fuzz::g_tracking = false;
        // Forgotten before the real close, since the pointer is no longer valid afterwards and its
        // address may be reused for a new stream.
        fuzz::open_streams().erase(stream);
        fuzz::g_tracking = true;
    }
    return __real_fclose(stream);
}

}  // extern "C"
