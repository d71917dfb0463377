#pragma once
// The one coordinator of voice fetching: a caller asks for a voice by URL and hears,
// on the main thread, that its audio is there (from memory at once, from the media
// cache folder, or downloaded) or that it failed. Callers of one URL share one download.
// A downloaded voice is written to the cache folder before its callers are told, so
// the file that the naming rule gives for the URL is there when they hear of it (a URL
// ending with "/" names no file: it is kept in memory only). Main thread only.
#include "Media/Audio/QXAudioCache.h"
#include "Media/Audio/QXAudioDownloader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXAudioManager;

class QXAudioManagerDelegate {
public:
    virtual ~QXAudioManagerDelegate() = default;
    virtual void didFinishWithAudio(QXAudioManager& manager, const std::string& audio) { (void)manager, (void)audio; }
    virtual void didFailWithError(QXAudioManager& manager, const std::optional<platform::NSError>& error) {
        (void)manager, (void)error;
    }
};

class QXAudioManager : public QXAudioCacheDelegate,
                       public QXAudioDownloaderDelegate,
                       public std::enable_shared_from_this<QXAudioManager> {
public:
    static std::shared_ptr<QXAudioManager> sharedManager();
    // Cancels the downloads still running: nobody is left to answer, and a running
    // connection would keep its downloader alive.
    ~QXAudioManager() override;

    // Nothing happens without a delegate or for a text that is no URL; a reference without
    // a scheme (a bare file name) is a URL relative to no base: found in the cache or
    // failed, never fetched. The delegate is
    // kept until it is answered or cancelled.
    void downloadWithURL(const std::string& url, const std::shared_ptr<QXAudioManagerDelegate>& delegate);
    // Forgets every pending lookup and download of the delegate; a download nobody waits
    // for any more is cancelled.
    void cancelForDelegate(const std::shared_ptr<QXAudioManagerDelegate>& delegate);

    // The cache key of a URL: its absolute text.
    static std::string cacheKeyForURL(const std::string& url) { return url; }

    void didFindAudio(QXAudioCache& cache, const std::string& audio, const std::string& key,
                      const std::any& userInfo) override;
    void didNotFindAudioForKey(QXAudioCache& cache, const std::string& key, const std::any& userInfo) override;
    void audioDownloaderDidFinish(QXAudioDownloader& downloader) override;
    void didFailWithError(QXAudioDownloader& downloader, const std::optional<platform::NSError>& error) override;

private:
    // The lookup record handed through the cache: who asked for which URL.
    struct Lookup {
        std::shared_ptr<QXAudioManagerDelegate> delegate;
        std::string url;
    };

    // Index of the waiting lookup of the record, or none when it was cancelled.
    std::optional<size_t> lookupIndex(const Lookup& lookup) const;
    // Answers (last first) and removes every entry waiting for the downloader.
    void answerDownload(const QXAudioDownloader* downloader, const std::optional<std::string>& audio,
                        const std::optional<platform::NSError>& error);
    void forgetDownloader(const std::shared_ptr<QXAudioDownloader>& downloader);

    std::vector<std::shared_ptr<QXAudioManagerDelegate>> downloadDelegates_;
    std::vector<std::shared_ptr<QXAudioDownloader>> downloaders_;
    std::vector<std::shared_ptr<QXAudioManagerDelegate>> cacheDelegates_;
    std::vector<std::string> cacheURLs_;
    std::map<std::string, std::shared_ptr<QXAudioDownloader>> downloaderForURL_;
};
