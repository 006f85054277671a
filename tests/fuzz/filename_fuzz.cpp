// extract_filename and strip_line_ends on any text, held in a block of
// exactly its size so that a read past the terminator is caught, against
// the rules they follow written out plainly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "decode.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t kLineSize = 512;

bool blank_or_tab(unsigned char ch) { return ch == ' ' || ch == '\t'; }

// Where only blanks and tabs are left on a line, the value begins on the
// next one, after its blanks and tabs. A quoted value runs to its next
// unescaped quote (line ends dropped), a bare one to ";", a blank or a
// control byte.
std::string expected_name(const std::string& text)
{
    std::size_t at = 0;
    for (;;) {
        std::size_t n = at;
        while (n < text.size() && blank_or_tab(text[n])) ++n;
        if (n < text.size() && text[n] != '\r' && text[n] != '\n') break;
        n = text.find('\n', n);
        if (n == std::string::npos) return "";
        ++n;
        while (n < text.size() && blank_or_tab(text[n])) ++n;
        at = n;
    }
    std::string name;
    auto put = [&name](char ch) {
        if (name.size() < kLineSize - 1) name += ch;
    };
    if (text[at] == '"') {
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            char ch = text[at];
            const char next = at + 1 < text.size() ? text[at + 1] : '\0';
            if (ch == '\\' && (next == '"' || next == '\\')) {
                ch = next;
                ++at;
            } else if (ch == '\n' || (ch == '\r' && next == '\n')) {
                continue;
            }
            put(ch);
        }
        return name;
    }
    for (; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == ';' || byte == ' ' || byte < 0x20 || byte == 0x7F) break;
        put(text[at]);
    }
    return name;
}

std::string without_line_ends(const std::string& text)
{
    std::string kept;
    for (char ch : text)
        if (ch != '\r' && ch != '\n')
            kept += ch;
    return kept;
}

// The text up to its first NUL, in a block of its own.
std::unique_ptr<char[]> c_string(const std::string& text)
{
    const std::size_t length = std::strlen(text.c_str());
    std::unique_ptr<char[]> block(new char[length + 1]);
    std::memcpy(block.get(), text.c_str(), length + 1);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = fuzz::as_string(data, size);
    const std::string text = input.c_str();

    std::unique_ptr<char[]> block = c_string(input);
    char* name = extract_filename(block.get());
    if (name == nullptr)
        fuzz::fail("no name copy");
    if (name == block.get() || std::string(name) != expected_name(text))
        fuzz::fail("name \"" + std::string(name) + "\" from \"" + text + "\"");
    std::free(name);

    strip_line_ends(block.get());
    if (block.get() != without_line_ends(text))
        fuzz::fail("line ends left in \"" + std::string(block.get()) + "\"");
    return 0;
}
