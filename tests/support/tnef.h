// Small TNEF streams (winmail.dat) built byte by byte, independently of
// the program: a signature and key, then attributes (level, id, length,
// data, checksum); an attachment's property block is a count and its
// properties. Every number is little-endian.
#ifndef PARTCODEC_SUPPORT_TNEF_H
#define PARTCODEC_SUPPORT_TNEF_H

#include <cstdint>
#include <string>

#include "support/bytes.h"

namespace support {

inline std::string le16(unsigned value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string le32(std::uint32_t value)
{
    return le16(value & 0xFFFF) + le16(value >> 16);
}

// 0 to 3 zero bytes to a multiple of 4.
inline std::string pad4(std::size_t length)
{
    return std::string((4 - length % 4) % 4, '\0');
}

// UTF-16LE of a text given as its code units.
inline std::string utf16le(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) bytes += le16(unit);
    return bytes;
}

namespace tnef {

inline constexpr std::uint32_t kRendData = 0x00069002;
inline constexpr std::uint32_t kTitle = 0x00018010;
inline constexpr std::uint32_t kData = 0x0006800F;
inline constexpr std::uint32_t kProperties = 0x00069005;
inline constexpr std::uint32_t kMetaFile = 0x00068011;
inline constexpr std::uint32_t kModifyDate = 0x00038013;
// Attributes of the message.
inline constexpr std::uint32_t kVersion = 0x00089006;
inline constexpr std::uint32_t kSubject = 0x00018004;
inline constexpr std::uint32_t kBody = 0x0002800C;
inline constexpr std::uint32_t kMessageProperties = 0x00069003;

inline constexpr unsigned kString8 = 0x001E;
inline constexpr unsigned kUnicode = 0x001F;
inline constexpr unsigned kBinary = 0x0102;
inline constexpr unsigned kObject = 0x000D;
inline constexpr unsigned kLong = 0x0003;
inline constexpr unsigned kMultiple = 0x1000;

inline constexpr unsigned kAttachData = 0x3701;
inline constexpr unsigned kFileName = 0x3704;
inline constexpr unsigned kMethod = 0x3705;
inline constexpr unsigned kLongFileName = 0x3707;
inline constexpr unsigned kDisplayName = 0x3001;

inline unsigned checksum(const std::string& data)
{
    unsigned sum = 0;
    for (unsigned char byte : data) sum = (sum + byte) & 0xFFFF;
    return sum;
}

// A MAPI property block, property by property.
struct Properties {
    std::uint32_t count = 0;
    std::string body;

    // A tag and its value bytes as they stand.
    Properties& raw(unsigned type, unsigned id, const std::string& value)
    {
        ++count;
        body += le16(type) + le16(id) + value;
        return *this;
    }
    // One value of its own length (a count of 1, the length, the bytes, the pad).
    Properties& variable(unsigned type, unsigned id, const std::string& value)
    {
        return raw(type, id, le32(1) + le32(static_cast<std::uint32_t>(value.size())) + value +
                                 pad4(value.size()));
    }
    Properties& string8(unsigned id, const std::string& text)
    {
        return variable(kString8, id, text + std::string(1, '\0'));
    }
    Properties& unicode(unsigned id, const std::u16string& text)
    {
        return variable(kUnicode, id, utf16le(text) + std::string(2, '\0'));
    }
    Properties& binary(unsigned id, const std::string& bytes) { return variable(kBinary, id, bytes); }
    Properties& object(unsigned id, const std::string& bytes) { return variable(kObject, id, bytes); }
    Properties& long_value(unsigned id, std::uint32_t value) { return raw(kLong, id, le32(value)); }
    // A named property (an id of 0x8000 or more) named by a string.
    Properties& named_string8(unsigned id, const std::string& name, const std::string& text)
    {
        ++count;
        std::string guid(16, '\x11');
        body += le16(kString8) + le16(id) + guid + le32(1) + le32(static_cast<std::uint32_t>(name.size())) +
                name + pad4(name.size()) + le32(1) +
                le32(static_cast<std::uint32_t>(text.size() + 1)) + text + std::string(1, '\0') +
                pad4(text.size() + 1);
        return *this;
    }

    std::string block() const { return le32(count) + body; }
};

// A stream, attribute by attribute.
struct Stream {
    std::string bytes = le32(0x223E9F78) + le16(0x1234);

    Stream& attribute(int level, std::uint32_t id, const std::string& data)
    {
        return attribute_summed(level, id, data, checksum(data));
    }
    Stream& attribute_summed(int level, std::uint32_t id, const std::string& data, unsigned sum)
    {
        bytes += std::string(1, static_cast<char>(level)) + le32(id) +
                 le32(static_cast<std::uint32_t>(data.size())) + data + le16(sum);
        return *this;
    }
    Stream& raw(const std::string& more)
    {
        bytes += more;
        return *this;
    }
    // The message's own attributes, which give no file.
    Stream& message_head()
    {
        return attribute(1, kVersion, le32(0x00010000))
            .attribute(1, kSubject, std::string("Files\0", 6))
            .attribute(1, kBody, "The files are attached.");
    }
    Stream& rend_data() { return attribute(2, kRendData, std::string(14, '\x01')); }
    Stream& title(const std::string& name) { return attribute(2, kTitle, name + std::string(1, '\0')); }
    Stream& data(const std::string& content) { return attribute(2, kData, content); }
    Stream& properties(const Properties& block) { return attribute(2, kProperties, block.block()); }
    // An attachment as Outlook lays it out: its rendering, title, data,
    // then its property block with the long name.
    Stream& attachment(const std::string& title_text, const std::string& content,
                       const std::string& long_name)
    {
        rend_data().title(title_text).attribute(2, kModifyDate, std::string(14, '\0')).data(content);
        Properties block;
        block.long_value(kMethod, 1).string8(kFileName, title_text);
        if (!long_name.empty()) block.string8(kLongFileName, long_name);
        return properties(block);
    }
};

}  // namespace tnef

// A mail with a text, then the stream, base64, under name and type, then
// the parts in after (each beginning "--tn\n").
inline std::string tnef_mail(const std::string& stream, const std::string& name = "winmail.dat",
                             const std::string& type = "application/ms-tnef",
                             const std::string& after = "")
{
    std::string text = base64(stream);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += 76) lines += text.substr(at, 76) + "\n";
    return "From: someone@example.org\n"
           "MIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"tn\"\n"
           "\n"
           "--tn\n"
           "Content-Type: text/plain\n"
           "\n"
           "See the attachment.\n"
           "--tn\n"
           "Content-Type: " + type + "; name=\"" + name + "\"\n"
           "Content-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\n"
           "\n" + lines + after +
           "--tn--\n";
}

// A base64 part of the mail above: name holds bytes.
inline std::string tnef_mail_part(const std::string& name, const std::string& bytes)
{
    return "--tn\n"
           "Content-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\n"
           "\n" + base64(bytes) + "\n";
}

}  // namespace support

#endif
