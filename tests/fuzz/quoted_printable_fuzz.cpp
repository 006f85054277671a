// decode_quoted_printable on any bytes, and on a quoted-printable form of
// the same bytes (escapes in either letter case, soft line breaks of every
// kind), which must come back unchanged; each with no boundary declared
// (one logical line) and with boundaries declared (lines up to a closing
// line), where any bytes are also checked against a model of the rules.
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "boundaries.h"
#include "decode.h"
#include "fuzz_support.h"

namespace {

// The boundaries of the mode of several lines.
const std::string kBoundaries[] = {"b1", "=_B 2"};

void declare_boundaries()
{
    boundaries_forget();
    for (const std::string& value : kBoundaries)
        boundary_declare(value.data(), static_cast<unsigned>(value.size()));
}

bool is_line_end(char ch) { return ch == '\n' || ch == '\r'; }

int hex_digit(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The length of the line end at at: CR LF, LF or a lone CR; 0 for none.
std::size_t line_end_at(const std::string& in, std::size_t at)
{
    if (at >= in.size() || !is_line_end(in[at])) return 0;
    return in[at] == '\r' && at + 1 < in.size() && in[at + 1] == '\n' ? 2 : 1;
}

// Whether the line at at is a closing line: "--", a declared boundary,
// "--" or not, blanks or tabs, then a line end or the end of the input,
// within 510 characters before its line end.
bool closing_line_at(const std::string& in, std::size_t at)
{
    std::size_t end = at;
    while (end < in.size() && !is_line_end(in[end])) ++end;
    if (end - at > 510 || in.compare(at, 2, "--") != 0) return false;
    const std::string line = in.substr(at + 2, end - at - 2);
    for (const std::string& value : kBoundaries) {
        if (line.compare(0, value.size(), value) != 0) continue;
        std::size_t n = value.size();
        if (line.compare(n, 2, "--") == 0) n += 2;
        while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
        if (n == line.size()) return true;
    }
    return false;
}

// The rules for a body of several lines, on a whole input.
fuzz::DecoderRun model_of_lines(const std::string& in)
{
    fuzz::DecoderRun run;
    std::string waiting;   // a hard line break, until the next line shows
    std::size_t at = 0;
    bool line_start = true;
    for (;;) {
        if (line_start) {
            if (closing_line_at(in, at)) {
                run.consumed = at;
                return run;
            }
            run.written += waiting;
            waiting.clear();
            line_start = false;
        }
        if (at == in.size()) break;
        const char ch = in[at];
        if (is_line_end(ch)) {
            const std::size_t length = line_end_at(in, at);
            waiting = in.substr(at, length);
            at += length;
            line_start = true;
        } else if (ch != '=') {
            run.written += ch;
            ++at;
        } else if (at + 1 == in.size()) {
            run.written += '=';
            ++at;
        } else if (is_line_end(in[at + 1])) {
            at += 1 + line_end_at(in, at + 1);   // a soft line break
            line_start = true;
        } else if (at + 2 == in.size()) {
            run.written += in.substr(at, 2);
            at += 2;
        } else if (hex_digit(in[at + 1]) >= 0 && hex_digit(in[at + 2]) >= 0) {
            run.written += static_cast<char>(hex_digit(in[at + 1]) * 16 + hex_digit(in[at + 2]));
            at += 3;
        } else if (is_line_end(in[at + 2])) {
            run.written += in.substr(at, 2);   // the line end breaks the line
            at += 2;
        } else {
            run.written += in.substr(at, 3);
            at += 3;
        }
    }
    run.consumed = at;
    return run;
}

void check_any_bytes(const std::string& input)
{
    boundaries_forget();
    fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_quoted_printable, input);
    if (run.consumed > input.size())
        fuzz::fail("read past the input");
    // An escape turns three bytes into one, anything else one into one.
    if (run.written.size() > run.consumed)
        fuzz::fail("more bytes written than read");

    declare_boundaries();
    run = fuzz::run_decoder_both_ways(decode_quoted_printable, input);
    const fuzz::DecoderRun model = model_of_lines(input);
    if (run.consumed != model.consumed)
        fuzz::fail("a body of lines stopped elsewhere than the rules say");
    if (run.written != model.written)
        fuzz::fail("a body of lines decoded otherwise than the rules say");
}

std::string escape(unsigned char byte, bool small)
{
    const char* digits = small ? "0123456789abcdef" : "0123456789ABCDEF";
    return std::string("=") + digits[byte >> 4] + digits[byte & 0x0F];
}

// One logical line: every byte but the plain ones escaped.
void check_one_line_round_trip(const std::string& bytes)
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
    boundaries_forget();
    for (const std::string hard_break : {"\n", "\r\n"}) {
        const std::string text = body + hard_break;
        const fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_quoted_printable, text + kAfter);
        if (run.written != bytes)
            fuzz::fail("the quoted-printable form did not decode to its bytes");
        if (run.consumed != body.size() + 1)
            fuzz::fail("the body did not end at the first byte of its hard line break");
    }
}

// Lines: CR and LF stand as hard line breaks, any byte but "=" may stand
// as it is, a "-" that begins a line is escaped; then a closing line, or
// the end of the input.
void check_lines_round_trip(const std::string& bytes)
{
    static const char* const kSoftBreaks[] = {"=\r\n", "=\n", "=\r"};
    std::minstd_rand choose(static_cast<unsigned>(std::hash<std::string>()(bytes)) + 1);

    std::string body;
    bool line_start = true;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const char byte = bytes[n];
        const bool literal = byte != '=' && !(byte == '-' && line_start);
        if (literal && choose() % 4 != 0)
            body += byte;
        else
            body += escape(static_cast<unsigned char>(byte), choose() % 2 == 0);
        line_start = body.back() == '\n' || body.back() == '\r';
        if (n + 1 < bytes.size() && choose() % 8 == 0) {
            std::string soft_break = kSoftBreaks[choose() % 3];
            if (soft_break == "=\r" && bytes[n + 1] == '\n')
                soft_break = "=\r\n";   // else the LF would join it
            body += soft_break;
            line_start = true;
        }
    }
    declare_boundaries();
    // A CR at the body's end would join the LF of the closing line's break.
    const std::string before_closing = !body.empty() && body.back() == '\r' ? "\r\n" : "\n";
    const std::string closing = "--" + kBoundaries[choose() % 2] + (choose() % 2 ? "--" : "") + "\n";
    for (const bool closed : {true, false}) {
        const std::string text = closed ? body + before_closing + closing + "after\n" : body;
        const fuzz::DecoderRun run = fuzz::run_decoder_both_ways(decode_quoted_printable, text);
        if (run.written != bytes)
            fuzz::fail("the lines did not decode to their bytes");
        if (run.consumed != (closed ? body.size() + before_closing.size() : body.size()))
            fuzz::fail("the body of lines did not end right before its closing line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = fuzz::as_string(data, size);
    check_any_bytes(input);
    check_one_line_round_trip(input);
    check_lines_round_trip(input);
    boundaries_forget();
    return 0;
}
