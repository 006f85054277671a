#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error failure(const std::string& what, int error)
{
    return std::runtime_error(what + ": " + std::strerror(error));
}

// Closes the socket on every way out.
struct Socket {
    int fd;
    ~Socket() { ::close(fd); }
};

// Waits until fd is ready for `events` or the deadline has passed.
void await(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("no answer in time");
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0)
            return;
        if (n < 0 && errno != EINTR)
            throw failure("poll", errno);
    }
}

std::string lower(std::string text)
{
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

std::string trim(const std::string& text)
{
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

Response parse(const std::string& answer)
{
    auto end = answer.find("\r\n\r\n");
    if (end == std::string::npos)
        throw std::runtime_error("answer without end of header: " + answer.substr(0, 200));
    Response response;
    response.body = answer.substr(end + 4);
    std::string head = answer.substr(0, end) + "\r\n";
    std::size_t at = head.find("\r\n");
    response.status_line = head.substr(0, at);
    // "HTTP/1.1 200 OK"
    auto blank = response.status_line.find(' ');
    if (response.status_line.compare(0, 5, "HTTP/") != 0 || blank == std::string::npos)
        throw std::runtime_error("not an HTTP answer: " + response.status_line);
    response.status = std::atoi(response.status_line.c_str() + blank + 1);
    for (at += 2; at < head.size();) {
        std::size_t next = head.find("\r\n", at);
        std::string line = head.substr(at, next - at);
        auto colon = line.find(':');
        if (colon != std::string::npos)
            response.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        at = next + 2;
    }
    return response;
}

}  // namespace

std::optional<std::string> Response::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name))
            return value;
    return std::nullopt;
}

Response get(int port, const std::string& target, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    Socket s{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0)
        throw failure("socket", errno);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw failure("connect to 127.0.0.1:" + std::to_string(port), errno);

    const std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" +
                                std::to_string(port) + "\r\n\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        await(s.fd, POLLOUT, deadline);
        ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR)
            throw failure("send", errno);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }

    std::string answer;
    char buffer[16384];
    for (;;) {
        await(s.fd, POLLIN, deadline);
        ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw failure("recv", errno);
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return parse(answer);
}

}  // namespace http
