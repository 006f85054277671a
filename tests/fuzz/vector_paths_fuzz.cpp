// The plain, SSSE3 and AVX2 paths of both base64 loops, of the
// quoted-printable decoder, of the scanner's passing over of text and of
// the TNEF checksums on the same input must give the same bytes.
// The decoders see the input as it stands and bodies made from it:
// mostly alphabet characters, with line ends, pads, invalid bytes,
// blanks and boundary lines wherever the input puts them, so that each
// falls at every place of a vector step; and each body goes through the
// program's read buffer and through one cut just past a step. The
// quoted-printable decoder runs once more with a boundary declared, "A",
// so that a line "--A" closes its body of several lines.
#include <cstdint>
#include <string>
#include <vector>

#include "boundaries.h"
#include "decode.h"
#include "encode.h"
#include "fuzz_support.h"
#include "vector.h"

namespace {

const int kPaths[] = {PATH_PLAIN, PATH_SSSE3, PATH_AVX2};

bool offered(int path)
{
    return path == PATH_PLAIN || (path == PATH_SSSE3 && __builtin_cpu_supports("ssse3")) ||
           (path == PATH_AVX2 && __builtin_cpu_supports("avx2"));
}

// Bytes below 0xE0 stand for alphabet characters; the rest for what ends
// or breaks a vector step.
std::string body_of(const std::string& input)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const char* const breaks[] = {
        "\n", "\r\n", "\r", "=", "==", "\n\n", "\r\n\r\n", "\n--", "\r\n--",
        "-", "--", " ", "\t", "\x80", "\xff", "*", ".", "\0"};
    std::string body;
    for (const char ch : input) {
        const unsigned byte = static_cast<unsigned char>(ch);
        if (byte < 0xE0)
            body += alphabet[byte & 63];
        else {
            const std::string piece = breaks[(byte - 0xE0) % (sizeof breaks / sizeof breaks[0])];
            body += piece.empty() ? std::string(1, '\0') : piece;
        }
    }
    return body;
}

// A text of lines made from the input: each byte below 0xF0 a letter or
// a blank, the others a line end, a line of 500 to 520 letters, or a byte
// that stops the passing ("-", "b", "c", CR).
std::string lines_of(const std::string& input)
{
    static const char* const breaks[] = {"\n", "\n", "\n", "\n", "\n-", "\nb", "\nC", "\r\n"};
    std::string text;
    for (const char ch : input) {
        const unsigned byte = static_cast<unsigned char>(ch);
        if (byte < 0xE0)
            text += byte % 7 == 0 ? ' ' : static_cast<char>('d' + byte % 20);
        else if (byte < 0xF0)
            text += breaks[byte % 8];
        else
            text += "\n" + std::string(500 + byte % 21, 'x');
    }
    return text;
}

void compare_decoders(int (*decoder)(reader*), const std::string& body, unsigned buffer_size)
{
    fuzz::DecoderRun first;
    for (const int path : kPaths) {
        if (!offered(path))
            continue;
        vector_run_path = path;
        const fuzz::DecoderRun run = fuzz::run_decoder(decoder, body, buffer_size);
        if (path == PATH_PLAIN)
            first = run;
        else if (run.written != first.written || run.consumed != first.consumed
                 || run.at_line_start != first.at_line_start)
            fuzz::fail("path " + std::to_string(path) + " decoded otherwise than the plain one (buffer " +
                       std::to_string(buffer_size) + ")");
    }
}

// Whole lines of the input's bytes, encoded in place in a block laid out
// as the encoder's: the characters of line k start 20 * (lines - k)
// bytes before its bytes.
std::string encode_in_place(int path, const std::string& bytes, unsigned line_count)
{
    std::vector<unsigned char> block(77 * line_count + 1);
    unsigned char* in = block.data() + 20 * line_count;
    for (unsigned n = 0; n < 57 * line_count; ++n)
        in[n] = static_cast<unsigned char>(bytes[n]);
    if (path == PATH_PLAIN) {
        std::string text;
        for (unsigned n = 0; n < 57 * line_count; n += 3) {
            text += encode_quantum(3, in + n);
            if (n % 57 == 54)
                text += '\n';
        }
        return text;
    }
    vector_encode_lines(path, in, reinterpret_cast<char*>(block.data()), line_count);
    return std::string(reinterpret_cast<const char*>(block.data()), 77 * line_count);
}

// The scanner's passing over of text stops at the same line start on
// every path, from each of the first line starts of the text.
void compare_passes(const std::string& text)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* stop = begin + text.size();
    for (std::size_t from = 0, starts = 0; from <= text.size() && starts < 8; ++from) {
        if (from > 0 && text[from - 1] != '\n')
            continue;
        ++starts;
        const unsigned char* plain = nullptr;
        for (const int path : kPaths) {
            if (!offered(path))
                continue;
            vector_run_path = path;
            const unsigned char* passed = pass_text_lines(begin + from, stop);
            if (path == PATH_PLAIN)
                plain = passed;
            else if (passed != plain)
                fuzz::fail("path " + std::to_string(path) + " passed text otherwise than the plain one");
        }
    }
}

// A TNEF checksum, the sum of the bytes modulo 65536, is the same on
// every path, whatever the bytes' alignment.
void compare_sums(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    unsigned long plain = 0;
    for (unsigned char byte : bytes)
        plain += byte;
    for (std::size_t from = 0; from < 4 && from <= bytes.size(); ++from) {
        unsigned long before = 0;
        for (std::size_t n = 0; n < from; ++n)
            before += data[n];
        for (const int path : {PATH_SSSE3, PATH_AVX2}) {
            if (!offered(path))
                continue;
            unsigned taken = 0;
            unsigned long sum = before + vector_sum_bytes(path, data + from,
                                                          static_cast<unsigned>(bytes.size() - from), &taken);
            for (std::size_t n = from + taken; n < bytes.size(); ++n)
                sum += data[n];
            if ((sum & 0xFFFF) != (plain & 0xFFFF))
                fuzz::fail("path " + std::to_string(path) + " summed otherwise than the plain loop");
        }
    }
}

void compare_encoders(const std::string& bytes)
{
    const unsigned line_count = static_cast<unsigned>(bytes.size() / 57);
    if (line_count == 0)
        return;
    const std::string plain = encode_in_place(PATH_PLAIN, bytes, line_count);
    for (const int path : {PATH_SSSE3, PATH_AVX2})
        if (offered(path) && encode_in_place(path, bytes, line_count) != plain)
            fuzz::fail("path " + std::to_string(path) + " encoded otherwise than the plain one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = fuzz::as_string(data, size);
    const std::string body = body_of(input);
    // A cut 1 to 40 bytes past the first step's 32, chosen by the input.
    const unsigned cut = 33 + static_cast<unsigned>(size % 40);
    compare_sums(input);
    for (const std::string& text : {input, body}) {
        boundaries_forget();
        for (const auto decoder : {decode_base64_body, decode_quoted_printable}) {
            compare_decoders(decoder, text, HOST_READ_SIZE);
            compare_decoders(decoder, text, cut);
        }
        boundary_declare("A", 1);
        compare_decoders(decode_quoted_printable, text, HOST_READ_SIZE);
        compare_decoders(decode_quoted_printable, text, cut);
        boundaries_forget();
    }
    compare_encoders(input);
    compare_passes(input);
    compare_passes(lines_of(input));
    vector_run_path = -1;
    return 0;
}
