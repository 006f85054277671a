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

// uuencoded data lines of bytes, 45 bytes a line, each ended by LF, as
// uuencode writes them; zero_as_blank: zero bits as blanks, as older
// encoders wrote them, where uuencode writes "`"; drop_trailing: the
// blanks that end a line dropped (but the first line's, with keep_first),
// as some relays do.
inline std::string uu_data_lines(const std::string& bytes, bool zero_as_blank,
                                 bool drop_trailing, bool keep_first = false)
{
    const auto sextet = [zero_as_blank](unsigned value) {
        return value == 0 ? (zero_as_blank ? ' ' : '`') : static_cast<char>(' ' + value);
    };
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 45) {
        const std::string chunk = bytes.substr(at, 45);
        std::string line(1, static_cast<char>(' ' + chunk.size()));
        for (std::size_t i = 0; i < chunk.size(); i += 3) {
            unsigned b[3] = {0, 0, 0};
            for (std::size_t k = 0; k < 3 && i + k < chunk.size(); ++k)
                b[k] = static_cast<unsigned char>(chunk[i + k]);
            line += sextet(b[0] >> 2);
            line += sextet((b[0] & 3) << 4 | b[1] >> 4);
            line += sextet((b[1] & 15) << 2 | b[2] >> 6);
            line += sextet(b[2] & 63);
        }
        if (drop_trailing && !(keep_first && at == 0))
            line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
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
