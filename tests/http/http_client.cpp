#include "http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace http {
namespace {

std::string lower(std::string text)
{
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

std::string trim(const std::string& text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// curl_global_init is not safe beside other threads: once, before any.
void init_curl()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("curl_global_init failed");
    });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    static_cast<Response*>(user)->body.append(data, size * count);
    return size * count;
}

// Called once a header line: the status line first, then "Name: value",
// then the empty line.
size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& response = *static_cast<Response*>(user);
    const std::string line = trim(std::string(data, size * count));
    if (response.status_line.empty()) {
        response.status_line = line;
    } else if (!line.empty()) {
        auto colon = line.find(':');
        if (colon != std::string::npos)
            response.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    return size * count;
}

void set(CURL* easy, CURLoption option, long value)
{
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw std::runtime_error("curl_easy_setopt failed");
}

template <typename T>
void set(CURL* easy, CURLoption option, T* value)
{
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw std::runtime_error("curl_easy_setopt failed");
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
    init_curl();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        throw std::runtime_error("curl_easy_init failed");
    CURL* c = easy.get();

    // The URL only names the server; the request line carries `target`
    // as it is, whatever libcurl's URL parser would make of it.
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    const std::string url = origin + "/";
    set(c, CURLOPT_URL, url.c_str());
    set(c, CURLOPT_PATH_AS_IS, 1L);
    set(c, CURLOPT_REQUEST_TARGET, target.c_str());
    set(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // No proxy from the environment: the request goes to loopback only.
    set(c, CURLOPT_PROXY, "");
    set(c, CURLOPT_NOPROXY, "*");
    // Only the Host line: libcurl's own Accept line is dropped.
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Accept:"));
    set(c, CURLOPT_HTTPHEADER, headers.get());
    set(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
    // Signals would reach other threads' requests.
    set(c, CURLOPT_NOSIGNAL, 1L);

    Response response;
    set(c, CURLOPT_WRITEFUNCTION, &on_body);
    set(c, CURLOPT_WRITEDATA, &response);
    set(c, CURLOPT_HEADERFUNCTION, &on_header);
    set(c, CURLOPT_HEADERDATA, &response);
    char error[CURL_ERROR_SIZE] = "";
    set(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK)
        throw std::runtime_error("GET " + origin + target + ": " +
                                 (error[0] != '\0' ? error : curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}

}  // namespace http
