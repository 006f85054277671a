// decode_base64_body on any bytes, against a plain model of its rules,
// and on the encoder's own lines of the same bytes, which must come back
// unchanged.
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

// The decoder's rules, written out plainly: characters of the alphabet
// and the pad are collected in fours, every other byte is passed over,
// LF and CR are counted since the last collected character; the body ends
// at the second of either, before "--" at a line's start, or at the end.
// A last group of two or three is decoded as if pads filled it.
struct Model {
    std::string written;
    std::size_t consumed = 0;
};

int value_of(unsigned char ch)
{
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
}

void decode_group(const std::string& group, std::string& written)
{
    const int p = value_of(group[0]), q = value_of(group[1]);
    if (p < 0 || q < 0)
        return;
    const char first = static_cast<char>(p << 2 | q >> 4);
    if (group[2] == '=') {
        written += first;
        return;
    }
    const int r = value_of(group[2]);
    if (r < 0)
        return;
    const char second = static_cast<char>((q & 15) << 4 | r >> 2);
    if (group[3] == '=') {
        written += {first, second};
        return;
    }
    const int t = value_of(group[3]);
    if (t >= 0)
        written += {first, second, static_cast<char>((r & 3) << 6 | t)};
}

Model model(const std::string& input)
{
    Model result;
    std::string group;
    int lf_count = 0, cr_count = 0;
    bool line_begins = true;
    std::size_t at = 0;
    while (at < input.size()) {
        if (line_begins && input.compare(at, 2, "--") == 0)
            break;
        const unsigned char ch = static_cast<unsigned char>(input[at++]);
        line_begins = ch == '\n' || ch == '\r';
        if (value_of(ch) >= 0 || ch == '=') {
            lf_count = cr_count = 0;
            group += static_cast<char>(ch);
            if (group.size() == 4) {
                decode_group(group, result.written);
                group.clear();
            }
        } else if ((ch == '\n' && ++lf_count == 2) || (ch == '\r' && ++cr_count == 2)) {
            break;
        }
    }
    if (group.size() >= 2)
        decode_group(group + std::string(4 - group.size(), '='), result.written);
    result.consumed = at;
    return result;
}

void check_any_bytes(const std::string& input)
{
    const fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_base64_body, input);
    const Model expected = model(input);
    if (run.written != expected.written)
        fuzz::fail("the bytes written differ from the rules'");
    if (run.consumed != expected.consumed)
        fuzz::fail("the body ended elsewhere than by the rules (" + std::to_string(run.consumed) +
                   " bytes read, " + std::to_string(expected.consumed) + " expected)");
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
