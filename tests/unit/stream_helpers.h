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
    std::vector<long> taken;  // how far the reader had got after each run
    int at_line_start = -1;   // what the last run returned: it stopped at a line's start
};

using Decoder = int (*)(reader*);

// Read buffers every input goes through besides the program's own: tiny
// ones put each line end, pad, CR LF pair and escape on a boundary.
inline const std::vector<unsigned> kTinyBuffers = {2, 3, 4, 5, 7, 64};

// A reader over a temporary stream holding input, through a buffer of
// size bytes (and the one behind them that the decoders use).
struct MailReader {
    MailReader(const std::string& input, unsigned size)
        : stream(stream_of(input)), buffer(size + 1) {
        if (stream != nullptr) reader_start(&mail, stream, buffer.data(), size);
        else ADD_FAILURE() << "no temporary file";
    }
    ~MailReader() { if (stream != nullptr) std::fclose(stream); }
    MailReader(const MailReader&) = delete;
    MailReader& operator=(const MailReader&) = delete;

    // How far the reader has got (the stream translates no line ends).
    long taken() const {
        return std::ftell(stream) - static_cast<long>(reader_held(&mail));
    }
    // The reader's unread bytes (those left unread first), then the stream's.
    std::string rest() {
        std::string held(mail.data + mail.next, mail.data + mail.end);
        if (mail.data == mail.back)
            held.append(mail.block + mail.block_next, mail.block + mail.block_end);
        return held + rest_of(stream);
    }

    FILE* stream;
    std::vector<unsigned char> buffer;
    reader mail{};
};

// The decoder run `times` times on one reader over input, as the scanner
// runs it on consecutive bodies, through a buffer of size bytes, with
// output set to a fresh temporary file; output is left as it was found.
inline Run run_through(Decoder decoder, const std::string& input, unsigned size,
                       bool capture_stderr, int times = 1) {
    Run run;
    MailReader source(input, size);
    FILE* sink = std::tmpfile();
    if (source.stream == nullptr || sink == nullptr) {
        ADD_FAILURE() << "no temporary file";
        if (sink != nullptr) std::fclose(sink);
        return run;
    }
    FILE* saved = output;
    output = sink;
    if (capture_stderr) testing::internal::CaptureStderr();
    for (int n = 0; n < times; ++n) {
        run.at_line_start = decoder(&source.mail) != 0;
        run.taken.push_back(source.taken());
    }
    if (capture_stderr) run.errors = testing::internal::GetCapturedStderr();
    output = saved;
    run.written = contents_of(sink);
    run.left = source.rest();
    std::fclose(sink);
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
        EXPECT_EQ(tiny.at_line_start, run.at_line_start) << "buffer of " << size;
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
