#pragma once
// Voice audio kept by key (a voice's URL text): a memory dictionary in front of the
// files of the media cache folder, each named after the text behind the key's last "/"
// (Utils::cachePathForMedia). Files are read on cacheOutQueue and written on
// cacheInQueue, one job at a time each; everything else, the memory dictionary and every
// report, is on the main thread.
//
// A file being written is never read half-done: a lookup of a key whose write is queued
// or running waits for it. Writes are never dropped; a memory warning only empties the
// dictionary.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
}

class QXAudioCache;

class QXAudioCacheDelegate {
public:
    virtual ~QXAudioCacheDelegate() = default;
    virtual void didFindAudio(QXAudioCache& cache, const std::string& audio, const std::string& key,
                              const std::any& userInfo) {
        (void)cache, (void)audio, (void)key, (void)userInfo;
    }
    virtual void didNotFindAudioForKey(QXAudioCache& cache, const std::string& key, const std::any& userInfo) {
        (void)cache, (void)key, (void)userInfo;
    }
};

class QXAudioCache : public std::enable_shared_from_this<QXAudioCache> {
public:
    static std::shared_ptr<QXAudioCache> sharedAudioCache();
    ~QXAudioCache();
    QXAudioCache(const QXAudioCache&) = delete;
    QXAudioCache& operator=(const QXAudioCache&) = delete;

    // A hit in memory is reported inside the call; otherwise the key's file is read and the
    // answer comes on the main loop. No delegate: nothing. No key: not found, at once.
    void queryDiskCacheForKey(const std::string& key, const std::shared_ptr<QXAudioCacheDelegate>& delegate,
                              std::any userInfo = {});
    // Keeps the audio in memory (no audio removes the key) and, to disk, queues the write
    // of the key's file, replacing one of that name. `written` runs on the main loop once
    // the write has been tried, told whether it succeeded, or at once (with true) when
    // nothing is to be written. A failed write takes the audio out of memory as well, so
    // that nothing answers for a file that is not there.
    void storeAudio(const std::optional<std::string>& audio, const std::string& key, bool toDisk,
                    std::function<void(bool)> written = nullptr);
    void storeAudio(const std::optional<std::string>& audio, const std::string& key);
    // A lookup that waits: memory first, then the file (after a write of it), which is then kept in memory.
    std::optional<std::string> audioFromKey(const std::string& key, bool fromDisk);
    std::optional<std::string> audioFromKey(const std::string& key);
    void removeAudioForKey(const std::string& key, bool fromDisk);
    void removeAudioForKey(const std::string& key);
    void clearMemory();

    // The media cache folder and the file of a key in it (empty for a key ending with "/").
    const std::string& diskCachePath() const { return diskCachePath_; }
    static std::string cachePathForKey(const std::string& key);
    // The write and read queues (tests hold them).
    const std::shared_ptr<platform::DispatchQueue>& cacheInQueue() const { return cacheInQueue_; }
    const std::shared_ptr<platform::DispatchQueue>& cacheOutQueue() const { return cacheOutQueue_; }
    bool isInMemory(const std::string& key) const { return memCache_.count(key) != 0; }

private:
    QXAudioCache() = default;
    void init();
    void readForKey(const std::string& key, const std::shared_ptr<QXAudioCacheDelegate>& delegate, std::any userInfo);
    void writeDone(const std::string& key, bool ok);

    std::map<std::string, std::string> memCache_;
    std::string diskCachePath_;
    std::shared_ptr<platform::DispatchQueue> cacheInQueue_;
    std::shared_ptr<platform::DispatchQueue> cacheOutQueue_;
    // Keys with writes queued or running, and the reads that wait for them.
    std::map<std::string, int> writing_;
    std::map<std::string, std::vector<std::function<void()>>> readsAfterWrite_;
};
