// decode_quoted_printable on any bytes, and on a quoted-printable form of
// the same bytes (escapes in either letter case, soft line breaks of every
// kind), which must come back unchanged.
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "decode.h"
#include "fuzz_support.h"

namespace {

void check_any_bytes(const std::string& input)
{
    const fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_quoted_printable, input);
    if (run.consumed > input.size())
        fuzz::fail("read past the input");
    // An escape turns three bytes into one, anything else one into one.
    if (run.written.size() > run.consumed)
        fuzz::fail("more bytes written than read");
}

std::string escape(unsigned char byte, bool small)
{
    const char* digits = small ? "0123456789abcdef" : "0123456789ABCDEF";
    return std::string("=") + digits[byte >> 4] + digits[byte & 0x0F];
}

void check_round_trip(const std::string& bytes)
{
    static const char* const kSoftBreaks[] = {"=\r\n", "=\n", "=\r", "=\n\r\n\n"};
    static const std::string kAfter = "rest";   // must stay unread
    std::minstd_rand choose(static_cast<unsigned>(std::hash<std::string>()(bytes)));

    std::string body;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const unsigned char byte = static_cast<unsigned char>(bytes[n]);
        const bool literal = ((byte >= ' ' && byte <= '~') || byte == '\t') && byte != '=';
        if (literal && choose() % 4 != 0)
            body += static_cast<char>(byte);
        else
            body += escape(byte, choose() % 2 == 0);
        if (n + 1 < bytes.size() && choose() % 8 == 0)
            body += kSoftBreaks[choose() % 4];
    }
    for (const std::string hard_break : {"\n", "\r\n"}) {
        const std::string text = body + hard_break;
        const fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_quoted_printable, text + kAfter);
        if (run.written != bytes)
            fuzz::fail("the quoted-printable form did not decode to its bytes");
        if (run.consumed != body.size() + 1)
            fuzz::fail("the body did not end at the first byte of its hard line break");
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
