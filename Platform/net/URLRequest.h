#pragma once
// NSURLRequest stand-in: what a load asks for. The URL, how the cache may answer it and
// its time-out; the HTTP method, the header fields and the body; and the URL of the
// page whose document the load belongs to (the page itself for a top-level load, the
// enclosing page for a frame inside it; empty when nobody said).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

enum class URLRequestCachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData };

struct URLRequest {
    std::string url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60;
    // Upper case: "GET", "POST".
    std::string httpMethod = "GET";
    // In the order set; one entry per name (names compare without regard to case).
    std::vector<std::pair<std::string, std::string>> allHTTPHeaderFields{};
    std::string httpBody{};
    std::string mainDocumentURL{};

    // A GET of the URL, its own main document.
    static URLRequest requestWithURL(std::string url);

    // The value of the header field, "" when it is not set.
    std::string valueForHTTPHeaderField(std::string_view name) const;
    // Sets the field, replacing a value set before under the same name.
    void setValueForHTTPHeaderField(const std::string& value, const std::string& name);

    bool operator==(const URLRequest&) const = default;
};

} // namespace platform::net
