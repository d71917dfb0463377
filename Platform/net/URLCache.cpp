/*
 * Keeps response bodies in a map with a running total of their sizes beside it, both changed under
 * one mutex so that a reader sees them agree.
 */
#include "Platform/net/URLCache.h"

#include "Platform/Singletons.h"
#include "Platform/sdk/CallLog.h"

namespace platform::net {

std::shared_ptr<URLCache> URLCache::sharedURLCache() {
    return Singletons::get<URLCache>([] { return std::make_shared<URLCache>(); });
}

void URLCache::storeCachedResponse(const std::string& url, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    // try_emplace leaves an existing body in place, so its size can be taken off before the new
    // one is added: a 10-byte body replaced by a 4-byte one moves the total from 10 to 4.
    auto [it, inserted] = responses_.try_emplace(url);
    if (!inserted) bytes_ -= it->second.size();
    bytes_ += body.size();
    it->second = std::move(body);
}

std::optional<std::string> URLCache::cachedResponseForURL(const std::string& url) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = responses_.find(url);
    if (it == responses_.end()) return std::nullopt;
    return it->second;
}

void URLCache::removeAllCachedResponses() {
    sdk::CallLog::record("URLCache.removeAllCachedResponses");
    std::lock_guard<std::mutex> lock(mutex_);
    responses_.clear();
    bytes_ = 0;
    ++removeAllCount_;
}

size_t URLCache::currentMemoryUsage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

int URLCache::removeAllCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return removeAllCount_;
}

} // namespace platform::net
