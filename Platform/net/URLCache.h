#pragma once
// The shared URL cache (NSURLCache): responses kept by URL in memory for the HTTP and
// web layers. The launch empties it; removeAllCachedResponses is also written to the
// outside-services call log, so a test can place it among the launch's other calls.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::net {

class URLCache {
public:
    static std::shared_ptr<URLCache> sharedURLCache();

    void storeCachedResponse(const std::string& url, std::string body);
    std::optional<std::string> cachedResponseForURL(const std::string& url) const;
    void removeAllCachedResponses();

    // Bytes of the bodies kept.
    size_t currentMemoryUsage() const;
    // How often everything was removed (tests).
    int removeAllCount() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> responses_;
    size_t bytes_ = 0;
    int removeAllCount_ = 0;
};

} // namespace platform::net
