// Writes the benchmark's inputs into one folder: random files of 4 KB, 1 MB
// and 64 MB, mails carrying each as one base64 attachment, the bare base64
// body, and a mail with a quoted-printable attachment of a few MB.
//   make_inputs DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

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

// One logical line continued by soft line breaks: the form the converter
// decodes. Mostly text, with escapes for everything not printable.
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
    return text + "\n";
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

std::string mail(const std::string& name, const std::string& encoding, const std::string& body)
{
    return "From: bench@example.com\n"
           "To: site@example.com\n"
           "Subject: benchmark\n"
           "MIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"bench-boundary\"\n"
           "\n"
           "--bench-boundary\n"
           "Content-Type: application/octet-stream; name=\"" + name + "\"\n"
           "Content-Transfer-Encoding: " + encoding + "\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\n"
           "\n" + body + "\n--bench-boundary--\n";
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
    return 0;
}
