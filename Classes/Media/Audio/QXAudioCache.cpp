#include "Media/Audio/QXAudioCache.h"

#include "Core/Utils.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

// Readers never see a file half-written: the bytes go beside it, then replace it.
// Whether the file now holds the data; a key with no file name (one ending in "/") has
// no file to write and is kept in memory only, which is no failure.
bool writeFile(const std::string& path, const std::string& data) {
    if (path.empty()) return true;
    const std::string part = path + ".part" + std::to_string(::getpid());
    std::error_code ec;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(data.data(), std::streamsize(data.size()));
        out.close();
        if (!out) {
            fs::remove(part, ec);
            return false;
        }
    }
    fs::rename(part, path, ec);
    if (!ec) return true;
    fs::remove(part, ec);
    return false;
}

} // namespace

std::shared_ptr<QXAudioCache> QXAudioCache::sharedAudioCache() {
    return platform::Singletons::get<QXAudioCache>([] {
        std::shared_ptr<QXAudioCache> cache(new QXAudioCache());
        cache->init();
        return cache;
    });
}

void QXAudioCache::init() {
    // Resolving any name creates the folder.
    diskCachePath_ = fs::path(Utils::cachePathForMedia("audio")).parent_path().string();
    cacheInQueue_ = platform::DispatchQueue::createSerial("QXAudioCache.in");
    cacheOutQueue_ = platform::DispatchQueue::createSerial("QXAudioCache.out");
    std::weak_ptr<QXAudioCache> weak = weak_from_this();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::UIApplicationDidReceiveMemoryWarningNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->clearMemory();
        });
}

QXAudioCache::~QXAudioCache() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

std::string QXAudioCache::cachePathForKey(const std::string& key) { return Utils::cachePathForMedia(key); }

void QXAudioCache::queryDiskCacheForKey(const std::string& key, const std::shared_ptr<QXAudioCacheDelegate>& delegate,
                                        std::any userInfo) {
    if (!delegate) return;
    if (key.empty()) {
        delegate->didNotFindAudioForKey(*this, key, userInfo);
        return;
    }
    if (auto it = memCache_.find(key); it != memCache_.end()) {
        const std::string audio = it->second;
        delegate->didFindAudio(*this, audio, key, userInfo);
        return;
    }
    if (writing_.count(key)) {
        std::weak_ptr<QXAudioCache> weak = weak_from_this();
        readsAfterWrite_[key].push_back([weak, key, delegate, userInfo] {
            if (auto self = weak.lock()) self->readForKey(key, delegate, userInfo);
        });
        return;
    }
    readForKey(key, delegate, std::move(userInfo));
}

void QXAudioCache::readForKey(const std::string& key, const std::shared_ptr<QXAudioCacheDelegate>& delegate,
                              std::any userInfo) {
    std::weak_ptr<QXAudioCache> weak = weak_from_this();
    // What the job holds moves on to the main thread with the answer and is let go there.
    cacheOutQueue_->async([weak, key, delegate, userInfo = std::move(userInfo)]() mutable {
        auto audio = readFile(cachePathForKey(key));
        platform::DispatchQueue::main()->async([weak, key, delegate = std::move(delegate), userInfo = std::move(userInfo),
                                                audio = std::move(audio)] {
            auto self = weak.lock();
            if (!self) return;
            if (audio) {
                self->memCache_[key] = *audio;
                delegate->didFindAudio(*self, *audio, key, userInfo);
            } else {
                delegate->didNotFindAudioForKey(*self, key, userInfo);
            }
        });
    });
}

void QXAudioCache::storeAudio(const std::optional<std::string>& audio, const std::string& key, bool toDisk,
                              std::function<void(bool)> written) {
    if (key.empty()) {
        if (written) written(true);
        return;
    }
    if (audio)
        memCache_[key] = *audio;
    else
        memCache_.erase(key);
    if (!toDisk || !audio) {
        if (written) written(true);
        return;
    }
    ++writing_[key];
    std::weak_ptr<QXAudioCache> weak = weak_from_this();
    cacheInQueue_->async([weak, key, audio = *audio, written = std::move(written)]() mutable {
        const bool ok = writeFile(cachePathForKey(key), audio);
        platform::DispatchQueue::main()->async([weak, key, ok, written = std::move(written)] {
            if (auto self = weak.lock()) self->writeDone(key, ok);
            if (written) written(ok);
        });
    });
}

void QXAudioCache::storeAudio(const std::optional<std::string>& audio, const std::string& key) {
    storeAudio(audio, key, true);
}

void QXAudioCache::writeDone(const std::string& key, bool ok) {
    if (!ok) memCache_.erase(key);
    auto it = writing_.find(key);
    if (it == writing_.end() || --it->second > 0) return;
    writing_.erase(it);
    auto waiting = readsAfterWrite_.find(key);
    if (waiting == readsAfterWrite_.end()) return;
    auto reads = std::move(waiting->second);
    readsAfterWrite_.erase(waiting);
    for (auto& read : reads) read();
}

std::optional<std::string> QXAudioCache::audioFromKey(const std::string& key, bool fromDisk) {
    if (key.empty()) return std::nullopt;
    if (auto it = memCache_.find(key); it != memCache_.end()) return it->second;
    if (!fromDisk) return std::nullopt;
    if (writing_.count(key)) cacheInQueue_->sync([] {}); // the writes queued so far are done
    auto audio = readFile(cachePathForKey(key));
    if (audio) memCache_[key] = *audio;
    return audio;
}

std::optional<std::string> QXAudioCache::audioFromKey(const std::string& key) { return audioFromKey(key, true); }

void QXAudioCache::removeAudioForKey(const std::string& key, bool fromDisk) {
    if (key.empty()) return;
    memCache_.erase(key);
    if (!fromDisk) return;
    // After the writes queued before it.
    cacheInQueue_->async([path = cachePathForKey(key)] {
        std::error_code ec;
        if (!path.empty()) fs::remove(path, ec);
    });
}

void QXAudioCache::removeAudioForKey(const std::string& key) { removeAudioForKey(key, true); }

void QXAudioCache::clearMemory() { memCache_.clear(); }
