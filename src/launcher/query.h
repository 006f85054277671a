// The arguments that a query gives a CGI program under the command-line
// convention of RFC 3875, section 4.4.
#ifndef PARTCODEC_LAUNCHER_QUERY_H
#define PARTCODEC_LAUNCHER_QUERY_H

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// Splits the query at each "+" and decodes each piece's %XX escapes.
// A query that holds an unencoded "=", an empty query, or one with a piece
// that can't be decoded (a "%" without two hex digits behind it, or an
// escape of NUL) gives no arguments at all.
std::vector<std::string> arguments_of(std::string_view query);

}  // namespace launcher

#endif
