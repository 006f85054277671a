// Bytes to send and the base64 the program makes of them, written out
// independently of the program.
#ifndef PARTCODEC_SUPPORT_BYTES_H
#define PARTCODEC_SUPPORT_BYTES_H

#include <cstddef>
#include <random>
#include <string>

namespace support {

// size bytes from a fixed seed.
inline std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& ch : bytes)
        ch = static_cast<char>(byte(rng));
    return bytes;
}

// Plain RFC 2045 base64, without line breaks.
inline std::string base64(const std::string& bytes)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += n > 1 ? alphabet[group >> 6 & 63] : '=';
        text += n > 2 ? alphabet[group & 63] : '=';
    }
    return text;
}

// The bytes base64 text stands for: line breaks and blanks are skipped,
// the first "=" ends it.
inline std::string unbase64(const std::string& text)
{
    std::string bytes;
    unsigned group = 0;
    int bits = 0;
    for (char ch : text) {
        int value;
        if (ch >= 'A' && ch <= 'Z')
            value = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            value = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            value = ch - '0' + 52;
        else if (ch == '+')
            value = 62;
        else if (ch == '/')
            value = 63;
        else if (ch == '=')
            break;
        else
            continue;
        group = (group << 6 | static_cast<unsigned>(value)) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(group >> bits & 0xFFu);
        }
    }
    return bytes;
}

// What mode e writes for bytes: lines of 76 characters, each ended by LF,
// and one LF more after the last (an empty line when it was full).
inline std::string mode_e_lines(const std::string& bytes)
{
    const std::string text = base64(bytes);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += 76)
        lines += text.substr(at, 76) + (text.size() - at >= 76 ? "\n" : "");
    return lines + "\n";
}

}  // namespace support

#endif
