// Running the program's routines many times in one fuzzing process.
//
// The fuzz executables link with --wrap for exit, malloc, free, fopen and
// fclose (see CMakeLists.txt). While run_program is active:
//   - exit, which report_error calls for a fatal status, ends only the
//     current run and hands its status back;
//   - streams the program opens and blocks it allocates are tracked, so a
//     run that "exited" can be cleaned up the way a real exit would, and a
//     run that returned can be checked for streams and blocks left behind;
//   - opens for writing outside the confined folder are a finding.
#ifndef PARTCODEC_FUZZ_SUPPORT_H
#define PARTCODEC_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host.h"
#include "reader.h"
#include "support/files.h"

namespace fuzz {

// run_program's result when the body returned instead of calling exit.
inline constexpr int kReturned = -1;

// Calls body(context) with exit hooked; kReturned, or the exit status.
// An exit jumps out of body, so body must hold nothing with a destructor.
// After a returned run it is a finding when a stream the body opened is
// still open or a block it allocated is still live; after an exit the
// streams are closed and the blocks freed, and output is standard output
// again.
int run_program(void (*body)(void*), void* context);

// The globals and errno as a new process starts with them.
void reset_program_state();

// Opens for writing must stay inside work (or name a folder, which fails
// on its own); opens for reading outside sandbox fail with ENOENT, so that
// nothing on the machine outside it takes part. Empty strings: no rule.
void confine(const std::string& sandbox, const std::string& work);

// Aborts with a message, which the fuzzer reports as a crash.
[[noreturn]] void fail(const std::string& what);

// A fresh folder under $TMPDIR, removed when the process ends normally.
std::string make_sandbox(const char* tag);

// Standard output goes into memory from the first call on; each call
// returns what was written since the previous one.
std::string take_stdout();

using support::read_file;
using support::write_file;

// A body decoder on a stream holding input, with output set to a memory
// stream: what it wrote and how many bytes of input it read.
struct DecoderRun {
    std::string written;
    std::size_t consumed = 0;
    bool at_line_start = false;   // what the decoder returned
};
// The decoder on input through a read buffer of buffer_size bytes (the
// program's own by default).
DecoderRun run_decoder(int (*decoder)(reader*), const std::string& input,
                       unsigned buffer_size = HOST_READ_SIZE);
// The same through a tiny buffer chosen by the input; fails unless both
// runs write, take and return the same. Returns the run through the
// program's.
DecoderRun run_decoder_both_ways(int (*decoder)(reader*), const std::string& input);

inline std::string as_string(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz

#endif
