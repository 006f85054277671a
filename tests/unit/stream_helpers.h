// Feeding the body decoders from a temporary stream and reading back what
// they wrote, what they left unread and what they said on stderr.
#ifndef PARTCODEC_TESTS_STREAM_HELPERS_H
#define PARTCODEC_TESTS_STREAM_HELPERS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common.h"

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

// Runs decoder on a stream holding input, with output set to a fresh
// temporary file; output is left as it was found.
inline Run run_decoder(void (*decoder)(FILE*), const std::string& input) {
    Run run;
    FILE* source = stream_of(input);
    FILE* sink = std::tmpfile();
    if (source == nullptr || sink == nullptr) {
        ADD_FAILURE() << "no temporary file";
        if (source != nullptr) std::fclose(source);
        if (sink != nullptr) std::fclose(sink);
        return run;
    }
    FILE* saved = output;
    output = sink;
    testing::internal::CaptureStderr();
    decoder(source);
    run.errors = testing::internal::GetCapturedStderr();
    output = saved;
    run.written = contents_of(sink);
    run.left = rest_of(source);
    std::fclose(sink);
    std::fclose(source);
    return run;
}

// The same without touching stderr, on memory streams, for long loops.
// input must not be empty.
inline Run run_in_memory(void (*decoder)(FILE*), const std::string& input) {
    Run run;
    std::string buffer = input;
    FILE* source = fmemopen(&buffer[0], buffer.size(), "r");
    char* sunk = nullptr;
    size_t sunk_size = 0;
    FILE* sink = open_memstream(&sunk, &sunk_size);
    if (source == nullptr || sink == nullptr) {
        ADD_FAILURE() << "no memory stream";
    } else {
        FILE* saved = output;
        output = sink;
        decoder(source);
        output = saved;
        run.left = rest_of(source);
    }
    if (sink != nullptr) {
        std::fclose(sink);
        run.written.assign(sunk, sunk_size);
    }
    std::free(sunk);
    if (source != nullptr) std::fclose(source);
    return run;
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
