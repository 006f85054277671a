// decode_base64_body on any bytes, and on the encoder's own lines of the
// same bytes, which must come back unchanged.
#include <cstdint>
#include <string>

#include "decode.h"
#include "encode.h"
#include "fuzz_support.h"

namespace {

constexpr int kGroupsPerLine = 76 / 4;

// Lines as the encoder writes them, each ended by line_end (no bytes: one
// empty line, as for an empty file), then the empty line that ends the
// body.
std::string encoded(const std::string& bytes, const std::string& line_end)
{
    std::string text;
    int groups = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const int count = bytes.size() - at < 3 ? static_cast<int>(bytes.size() - at) : 3;
        text += encode_quantum(count, reinterpret_cast<const unsigned char*>(bytes.data()) + at);
        if (++groups == kGroupsPerLine) {
            text += line_end;
            groups = 0;
        }
    }
    if (groups != 0 || bytes.empty())
        text += line_end;
    return text + line_end;
}

void check_any_bytes(const std::string& input)
{
    const fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_base64_body, input);
    if (run.consumed > input.size())
        fuzz::fail("read past the input");
    std::size_t collected = 0;
    for (std::size_t n = 0; n < run.consumed; ++n)
        if (static_cast<unsigned char>(input[n]) > ' ')
            ++collected;
    if (run.written.size() > collected / 4 * 3)
        fuzz::fail("more bytes than the groups read can hold");
    if (run.consumed < input.size()) {
        // At a line end it took, or before the two dashes that begin a line.
        const std::size_t at = run.consumed;
        const bool after_line_end = at > 0 && (input[at - 1] == '\n' || input[at - 1] == '\r');
        const bool at_boundary = input.compare(at, 2, "--") == 0 && (at == 0 || after_line_end);
        if (!after_line_end && !at_boundary)
            fuzz::fail("the body ended at a byte other than a line end or a boundary");
    }
}

void check_round_trip(const std::string& bytes)
{
    static const std::string kAfter = "QUJD\n";   // must stay unread
    for (const std::string line_end : {"\n", "\r\n"}) {
        const std::string body = encoded(bytes, line_end);
        const fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_base64_body, body + kAfter);
        if (run.written != bytes)
            fuzz::fail("the encoder's lines did not decode to the bytes encoded");
        // With CR LF the body ends at the empty line's CR; its LF is left.
        const std::size_t expected = body.size() - (line_end.size() - 1);
        if (run.consumed != expected)
            fuzz::fail("the body did not end at its empty line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = fuzz::as_string(data, size);
    check_any_bytes(input);
    check_round_trip(input);
    return 0;
}
