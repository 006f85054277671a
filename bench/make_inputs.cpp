// Writes the benchmark's inputs into one folder: random files of 4 KB, 1 MB
// and 64 MB, mails carrying each as one base64 attachment, the bare base64
// body, a mail with a quoted-printable attachment of a few MB as one
// logical line, and one with a 64 MB quoted-printable text of many lines.
// Then, each at 4 MB and 64 MB: a 7bit text of many lines and random bytes
// sent binary, each a named attachment written as it stands; random bytes
// uuencoded into a begin/end block pasted into a nameless text part; a
// nameless text of many lines followed by a small base64 attachment; a
// TNEF stream (winmail.dat) of a body and one file of three quarters of
// its size, once as a TNEF part and once as a part of another type.
//   make_inputs DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>

#include "support/tnef.h"

namespace {

// A fixed seed, so that every run measures the same bytes.
std::string random_bytes(std::size_t size, std::uint64_t seed)
{
    std::string bytes(size, '\0');
    std::uint64_t x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::string base64_lines(const std::string& bytes)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(bytes.size() / 3 * 4 + bytes.size() / 57 + 8);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2)
            v |= static_cast<unsigned char>(bytes[i + 2]);
        text += alphabet[v >> 18 & 63];
        text += alphabet[v >> 12 & 63];
        text += n > 1 ? alphabet[v >> 6 & 63] : '=';
        text += n > 2 ? alphabet[v & 63] : '=';
        if (++column == 19) {
            text += '\n';
            column = 0;
        }
    }
    if (column != 0)
        text += '\n';
    return text;
}

// One logical line continued by soft line breaks, without a hard line
// break at its end: the mail's line end before the closing boundary
// belongs to that line. Mostly text, with escapes for everything not
// printable.
std::string quoted_printable(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    std::size_t column = 0;
    for (unsigned char ch : bytes) {
        std::string piece;
        if (ch >= 33 && ch <= 126 && ch != '=')
            piece = static_cast<char>(ch);
        else {
            piece = "=";
            piece += hex[ch >> 4];
            piece += hex[ch & 15];
        }
        if (column + piece.size() > 75) {
            text += "=\n";
            column = 0;
        }
        text += piece;
        column += piece.size();
    }
    return text;
}

// A text of many lines, each ending in LF, quoted as a mailer would: lines
// of at most 76 characters, soft line breaks, escapes for "=", 8-bit
// bytes and a blank at a line's end. Its last hard line break is followed
// by the mail's empty line before the closing boundary.
std::string quoted_printable_lines(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string quoted;
    quoted.reserve(text.size() + text.size() / 8);
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n') {
            quoted += '\n';
            column = 0;
            continue;
        }
        const bool last = i + 1 == text.size() || text[i + 1] == '\n';
        char piece[3] = {static_cast<char>(ch), 0, 0};
        std::size_t length = 1;
        if (!((ch >= 33 && ch <= 126 && ch != '=') || (ch == ' ' && !last))) {
            piece[0] = '=';
            piece[1] = hex[ch >> 4];
            piece[2] = hex[ch & 15];
            length = 3;
        }
        if (column + length > (last ? 76 : 75)) {
            quoted += "=\n";
            column = 0;
        }
        quoted.append(piece, length);
        column += length;
    }
    return quoted;
}

// Bytes that are mostly printable, as a text attachment would be.
std::string text_like(std::size_t size, std::uint64_t seed)
{
    std::string bytes = random_bytes(size, seed);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char r = static_cast<unsigned char>(bytes[i]);
        bytes[i] = r < 230 ? static_cast<char>(33 + r % 94) : static_cast<char>(r);
    }
    return bytes;
}

// Text of lines of 20 to 170 characters: words of printable characters
// and blanks, a few 8-bit bytes; every line ends in LF.
std::string text_lines(std::size_t size, std::uint64_t seed)
{
    std::string bytes = random_bytes(size, seed);
    std::size_t next_break = 60;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char r = static_cast<unsigned char>(bytes[i]);
        if (i == next_break) {
            bytes[i] = '\n';
            next_break = i + 21 + (r * 7u) % 150;
        } else if (r < 24) {
            bytes[i] = ' ';
        } else if (r < 240) {
            bytes[i] = static_cast<char>(33 + r % 94);
        }
    }
    bytes[size - 1] = '\n';
    return bytes;
}

// The same lines in 7-bit characters alone, as a part sent 7bit holds.
std::string text_lines_7bit(std::size_t size, std::uint64_t seed)
{
    std::string bytes = text_lines(size, seed);
    for (char& ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c > 126)
            ch = static_cast<char>(33 + c % 94);
    }
    return bytes;
}

// Random bytes for a binary body. The line end before the closing line
// belongs to that line, so a body ending in CR would lose it: it ends in
// another byte.
std::string binary_body(std::size_t size, std::uint64_t seed)
{
    std::string bytes = random_bytes(size, seed);
    if (bytes[size - 1] == '\r')
        bytes[size - 1] = '\0';
    return bytes;
}

// A begin/end block as sharutils' uuencode writes it: lines of 45 bytes
// ("M" and 60 characters), "`" for every 0, the last group padded with
// zero bytes, then a line of count 0 and "end".
std::string uuencoded(const std::string& bytes, const std::string& name)
{
    std::string text = "begin 644 " + name + "\n";
    text.reserve(bytes.size() / 45 * 62 + 128);
    const auto put = [&text](unsigned v) { text += v != 0 ? static_cast<char>(32 + v) : '`'; };
    for (std::size_t i = 0; i < bytes.size(); i += 45) {
        const std::size_t n = bytes.size() - i < 45 ? bytes.size() - i : 45;
        put(static_cast<unsigned>(n));
        for (std::size_t j = 0; j < n; j += 3) {
            const unsigned a = static_cast<unsigned char>(bytes[i + j]);
            const unsigned b = j + 1 < n ? static_cast<unsigned char>(bytes[i + j + 1]) : 0;
            const unsigned c = j + 2 < n ? static_cast<unsigned char>(bytes[i + j + 2]) : 0;
            put(a >> 2);
            put((a << 4 | b >> 4) & 63);
            put((b << 2 | c >> 6) & 63);
            put(c & 63);
        }
        text += '\n';
    }
    return text + "`\nend\n";
}

// A mail that declares its boundary, of the given parts: each its header
// fields, the empty line and its body.
std::string multipart(std::initializer_list<std::string> parts)
{
    std::string text = "From: bench@example.com\n"
                       "To: site@example.com\n"
                       "Subject: benchmark\n"
                       "MIME-Version: 1.0\n"
                       "Content-Type: multipart/mixed; boundary=\"bench-boundary\"\n"
                       "\n";
    for (const std::string& part : parts)
        text += "--bench-boundary\n" + part + "\n";
    return text + "--bench-boundary--\n";
}

std::string attachment(const std::string& name, const std::string& encoding, const std::string& body,
                       const std::string& type = "application/octet-stream")
{
    return "Content-Type: " + type + "; name=\"" + name + "\"\n"
           "Content-Transfer-Encoding: " + encoding + "\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\n"
           "\n" + body;
}

// A nameless plain text part.
std::string text_part(const std::string& body)
{
    return "Content-Type: text/plain; charset=us-ascii\n"
           "Content-Transfer-Encoding: 7bit\n"
           "\n" + body;
}

std::string mail(const std::string& name, const std::string& encoding, const std::string& body,
                 const std::string& type = "application/octet-stream")
{
    return multipart({attachment(name, encoding, body, type)});
}

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::cerr << "can't write " << path << "\n";
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_inputs DIR\n";
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    for (const auto& [stem, size] : {std::pair<std::string, std::size_t>{"small4k", 4u << 10},
                                     {"small", 1u << 20},
                                     {"big", 64u << 20}}) {
        const std::string bytes = random_bytes(size, 0x9E3779B97F4A7C15ull + size);
        const std::string body = base64_lines(bytes);
        write(dir + stem + ".bin", bytes);
        write(dir + stem + ".b64", body);
        write(dir + stem + ".eml", mail(stem + ".out", "base64", body));
    }
    const std::string text = text_like(4u << 20, 42);
    write(dir + "qp.txt", text);
    write(dir + "qp.eml", mail("qp.out", "quoted-printable", quoted_printable(text)));
    const std::string lines = text_lines(64u << 20, 43);
    write(dir + "qplines.txt", lines);
    write(dir + "qplines.eml",
          mail("qplines.out", "quoted-printable", quoted_printable_lines(lines),
               "text/plain; charset=iso-8859-1"));

    const std::string small4k = random_bytes(4u << 10, 0x9E3779B97F4A7C15ull + (4u << 10));
    for (const auto& [suffix, size] : {std::pair<std::string, std::size_t>{"-4m", 4u << 20},
                                       {"", 64u << 20}}) {
        const std::string text = text_lines_7bit(size, 44 + size);
        write(dir + "id7bit" + suffix + ".txt", text);
        write(dir + "id7bit" + suffix + ".eml",
              mail("id7bit" + suffix + ".out", "7bit", text, "text/plain; charset=us-ascii"));
        const std::string binary = binary_body(size, 45 + size);
        write(dir + "idbin" + suffix + ".bin", binary);
        write(dir + "idbin" + suffix + ".eml", mail("idbin" + suffix + ".out", "binary", binary));
        const std::string file = random_bytes(size, 46 + size);
        const std::string block = uuencoded(file, "uu" + suffix + ".out");
        write(dir + "uu" + suffix + ".bin", file);
        write(dir + "uu" + suffix + ".uue", block);
        write(dir + "uu" + suffix + ".eml",
              multipart({text_part("Here is the file you asked for.\n\n" + block)}));
        write(dir + "nameless" + suffix + ".eml",
              multipart({text_part(text),
                         attachment("nameless" + suffix + ".out", "base64", base64_lines(small4k))}));
        const std::string inner = random_bytes(size / 4 * 3, 47 + size);
        const std::string stream =
            support::tnef::Stream()
                .message_head()
                .attribute(1, support::tnef::kBody, text.substr(0, size / 4 - 200))
                .attachment("TNEF.OUT", inner, "tnef" + suffix + ".out")
                .bytes;
        write(dir + "tnef" + suffix + ".bin", inner);
        write(dir + "tnef" + suffix + ".dat", stream);
        write(dir + "tnef" + suffix + ".eml",
              mail("winmail.dat", "base64", base64_lines(stream), "application/ms-tnef"));
        write(dir + "tnefplain" + suffix + ".eml",
              mail("tnefplain" + suffix + ".out", "base64", base64_lines(stream)));
    }
    return 0;
}
