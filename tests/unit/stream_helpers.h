// Feeding the body decoders from a temporary stream and reading back what
// they wrote, what they left unread and what they said on stderr.
#ifndef PARTCODEC_TESTS_STREAM_HELPERS_H
#define PARTCODEC_TESTS_STREAM_HELPERS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common.h"
#include "host.h"
#include "reader.h"

namespace stream_helpers {

// A temporary stream holding bytes, positioned at its start.
inline FILE* stream_of(const std::string& bytes) {
    FILE* stream = std::tmpfile();
    if (stream == nullptr) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    return stream;
}

// Everything from the current position to the end.
inline std::string rest_of(FILE* stream) {
    std::string rest;
    int ch;
    while ((ch = std::getc(stream)) != EOF) rest += static_cast<char>(ch);
    return rest;
}

// Everything the stream holds, from its start.
inline std::string contents_of(FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    return rest_of(stream);
}

struct Run {
    std::string written;  // bytes put to output
    std::string left;     // bytes still unread in the source
    std::string errors;   // standard error
};

using Decoder = void (*)(reader*);

// Read buffers every input goes through besides the program's own: tiny
// ones put each line end, pad, CR LF pair and escape on a boundary.
inline const std::vector<unsigned> kTinyBuffers = {2, 3, 4, 5, 7, 64};

// How far a reader over a stream without line-end translation has got.
inline long taken(FILE* stream, const reader& source) {
    return std::ftell(stream) - static_cast<long>(source.end - source.next);
}

// The reader's unread bytes, then the stream's.
inline std::string rest_of(FILE* stream, const reader& source) {
    return std::string(source.data + source.next, source.data + source.end) + rest_of(stream);
}

// One run of decoder on input through a buffer of size bytes, with output
// set to a fresh temporary file; output is left as it was found.
inline Run run_through(Decoder decoder, const std::string& input, unsigned size,
                       bool capture_stderr) {
    Run run;
    FILE* source = stream_of(input);
    FILE* sink = std::tmpfile();
    if (source == nullptr || sink == nullptr) {
        ADD_FAILURE() << "no temporary file";
        if (source != nullptr) std::fclose(source);
        if (sink != nullptr) std::fclose(sink);
        return run;
    }
    std::vector<unsigned char> buffer(size + 1);
    reader mail;
    reader_start(&mail, source, buffer.data(), size);
    FILE* saved = output;
    output = sink;
    if (capture_stderr) testing::internal::CaptureStderr();
    decoder(&mail);
    if (capture_stderr) run.errors = testing::internal::GetCapturedStderr();
    output = saved;
    run.written = contents_of(sink);
    run.left = rest_of(source, mail);
    std::fclose(sink);
    std::fclose(source);
    return run;
}

// Runs decoder on input through the program's own buffer and through each
// tiny one; every run must write, leave and say the same.
inline Run run_decoder(Decoder decoder, const std::string& input) {
    Run run = run_through(decoder, input, HOST_READ_SIZE, true);
    for (unsigned size : kTinyBuffers) {
        Run tiny = run_through(decoder, input, size, true);
        EXPECT_EQ(tiny.written, run.written) << "buffer of " << size;
        EXPECT_EQ(tiny.left, run.left) << "buffer of " << size;
        EXPECT_EQ(tiny.errors, run.errors) << "buffer of " << size;
    }
    return run;
}

// The same without touching stderr, through the program's buffer only,
// for long loops.
inline Run run_in_memory(Decoder decoder, const std::string& input) {
    return run_through(decoder, input, HOST_READ_SIZE, false);
}

// Bytes as two-digit hex, for readable failure messages.
inline std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

}  // namespace stream_helpers

#endif
