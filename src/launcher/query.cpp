/*
 * Turns a query string into a list of program arguments, cutting it at each "+" and then resolving
 * the %XX escapes of each piece. Cutting comes first, so an encoded plus (%2B) stays inside its
 * argument. A single piece that can't be decoded discards the whole list, so the caller gets all
 * arguments or none.
 */
#include "query.h"

#include <optional>

namespace launcher {
namespace {

// 0 to 15, or -1 for a character that is no hex digit.
int hex_digit(char ch)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    const char small = ch >= 'A' && ch <= 'F' ? static_cast<char>(ch - 'A' + 'a') : ch;
    const auto at = kDigits.find(small);
    return ch == '\0' || at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::optional<std::string> decoded(std::string_view piece)
{
    std::string text;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != '%') {
            text += piece[i];
            continue;
        }
        // Both digits must lie within the piece: for "%4" at i = 0, i + 2 equals the size 2 and
        // the piece is refused.
        if (i + 2 >= piece.size())
            return std::nullopt;
        const int high = hex_digit(piece[i + 1]);
        const int low = hex_digit(piece[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

}  // namespace

std::vector<std::string> arguments_of(std::string_view query)
{
    if (query.empty() || query.find('=') != std::string_view::npos)
        return {};
    std::vector<std::string> arguments;
    for (std::size_t start = 0;;) {
        const std::size_t plus = query.find('+', start);
        const auto piece = decoded(query.substr(start, plus == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : plus - start));
        if (!piece)
            return {};
        arguments.push_back(*piece);
        // A final "+" still yields an empty last argument: "a+" gives "a" and "".
        if (plus == std::string_view::npos)
            return arguments;
        start = plus + 1;
    }
}

}  // namespace launcher
