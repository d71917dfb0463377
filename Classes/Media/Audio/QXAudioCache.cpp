/*
 * Answers audio lookups from memory or disk and writes new audio to disk in the background. Queue
 * jobs work on captured copies and hand their results to the main thread, where the maps are
 * changed without locks. A store raises a count for its key and the finished write lowers it;
 * while the count is above zero, lookups that need the file are parked and then released together.
 * Lookups can be answered through a delegate or by blocking the caller.
 */
#include "Media/Audio/QXAudioCache.h"

#include "Core/Utils.h"
#include "Platform/OwnFile.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"

#include <filesystem>

namespace fs = std::filesystem;

std::shared_ptr<QXAudioCache> QXAudioCache::sharedAudioCache() {
    return platform::Singletons::get<QXAudioCache>([] {
        std::shared_ptr<QXAudioCache> cache(new QXAudioCache());
        // Runs once a shared pointer owns the cache: in the constructor weak_from_this would still
        // give an empty pointer, and the memory warning would do nothing.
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
        // A copy, because the delegate may store or remove this key during the call, which would
        // change or free the map's own string.
        const std::string audio = it->second;
        delegate->didFindAudio(*this, audio, key, userInfo);
        return;
    }
    // Reached when the key has left memory while its write is pending, for example after a memory
    // warning. Reading now could find an older file or none.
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
        auto audio = Utils::contentsOfFile(cachePathForKey(key));
        platform::DispatchQueue::main()->async([weak, key, delegate = std::move(delegate), userInfo = std::move(userInfo),
                                                audio = std::move(audio)] {
            auto self = weak.lock();
            // If the cache has gone meanwhile, the delegate gets no answer.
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
    // Memory changes at once, ahead of the write, so a lookup right after the store finds the new
    // audio. Without audio only the memory entry goes; a file already on disk stays.
    if (audio)
        memCache_[key] = *audio;
    else
        memCache_.erase(key);
    if (!toDisk || !audio) {
        if (written) written(true);
        return;
    }
    // A count, not a flag, since the same key can be stored again before its first write is done.
    ++writing_[key];
    std::weak_ptr<QXAudioCache> weak = weak_from_this();
    cacheInQueue_->async([weak, key, audio = *audio, written = std::move(written)]() mutable {
        // A key with no file name (one ending in "/") has no file to write: it is kept in
        // memory only, which is no failure.
        const std::string path = cachePathForKey(key);
        const bool ok = path.empty() || Utils::writeFileAtomically(path, audio);
        platform::DispatchQueue::main()->async([weak, key, ok, written = std::move(written)] {
            // The bookkeeping comes before the callback, which thus sees memory already settled.
            // The callback runs even when the cache itself is gone.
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
    // After two stores of one key the count is 2: the first finished write lowers it to 1 and
    // returns, the second reaches 0 and releases the reads.
    if (it == writing_.end() || --it->second > 0) return;
    writing_.erase(it);
    auto waiting = readsAfterWrite_.find(key);
    if (waiting == readsAfterWrite_.end()) return;
    // Taken out of the map before they run, so each runs once and the loop does not depend on the
    // map entry.
    auto reads = std::move(waiting->second);
    readsAfterWrite_.erase(waiting);
    for (auto& read : reads) read();
}

std::optional<std::string> QXAudioCache::audioFromKey(const std::string& key, bool fromDisk) {
    if (key.empty()) return std::nullopt;
    if (auto it = memCache_.find(key); it != memCache_.end()) return it->second;
    if (!fromDisk) return std::nullopt;
    // An empty job on a serial queue returns only after the jobs ahead of it. This blocks the
    // caller and would deadlock if called from that queue itself.
    if (writing_.count(key)) cacheInQueue_->sync([] {}); // the writes queued so far are done
    auto audio = Utils::contentsOfFile(cachePathForKey(key));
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
        if (!path.empty()) platform::ownfile::removeFile(path);
    });
}

void QXAudioCache::removeAudioForKey(const std::string& key) { removeAudioForKey(key, true); }

// Queued writes carry their own copy of the audio, so emptying the dictionary takes nothing from
// them.
void QXAudioCache::clearMemory() { memCache_.clear(); }
