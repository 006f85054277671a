// One GET to 127.0.0.1 through libcurl: HTTP/1.0, one request per
// connection, the target sent as written.
#ifndef PARTCODEC_HTTP_CLIENT_H
#define PARTCODEC_HTTP_CLIENT_H

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace http {

struct Response {
    int status = 0;                   // 200, 404, ...
    std::string status_line;
    std::vector<std::pair<std::string, std::string>> headers;  // as received
    std::string body;

    // The first header of that name (any letter case), its value trimmed.
    std::optional<std::string> header(const std::string& name) const;
};

// GETs `target` ("/cgi-bin/x?e+a") from 127.0.0.1:port. The request is
// "GET target HTTP/1.0", a Host line and nothing else: target goes out
// byte for byte, never normalised or escaped. Throws std::runtime_error
// when no complete answer arrives within `limit`.
Response get(int port, const std::string& target,
             std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace http

#endif
