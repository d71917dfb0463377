#include "Media/Audio/QXAudioManager.h"

#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"

#include <algorithm>
#include <cctype>

namespace {
// The download arrived but its file could not be written to the media cache folder.
const platform::NSError kNotStoredError{"NSCocoaErrorDomain", 512, "The voice could not be saved."};

// A reference without a scheme, such as the bare file name ("1765620000.amr") by which a
// sender's own voice messages name their file: a URL relative to no base, whose text is
// its cache key, so the recorded file is found in the media cache folder.
bool audioManagerIsRelativeReference(const std::string& text) {
    if (text.empty()) return false;
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon < text.find('/')) return false; // a scheme, or not a reference
    static const std::string allowed = "-._~:/?#[]@!$&'()*+,;=%";
    for (unsigned char c : text)
        if (c >= 0x80 || (!std::isalnum(c) && allowed.find(char(c)) == std::string::npos)) return false;
    return true;
}
} // namespace

std::shared_ptr<QXAudioManager> QXAudioManager::sharedManager() {
    return platform::Singletons::get<QXAudioManager>([] { return std::make_shared<QXAudioManager>(); });
}

QXAudioManager::~QXAudioManager() {
    for (const auto& downloader : downloaders_) downloader->cancel();
    for (const auto& [url, downloader] : downloaderForURL_) downloader->cancel();
}

void QXAudioManager::downloadWithURL(const std::string& url, const std::shared_ptr<QXAudioManagerDelegate>& delegate) {
    if (!delegate) return;
    if (!platform::ui::UIApplication::isWellFormedURL(url) && !audioManagerIsRelativeReference(url)) return;
    cacheDelegates_.push_back(delegate);
    cacheURLs_.push_back(url);
    QXAudioCache::sharedAudioCache()->queryDiskCacheForKey(cacheKeyForURL(url), shared_from_this(),
                                                           Lookup{delegate, url});
}

std::optional<size_t> QXAudioManager::lookupIndex(const Lookup& lookup) const {
    for (size_t i = 0; i < cacheDelegates_.size(); ++i)
        if (cacheDelegates_[i] == lookup.delegate && cacheURLs_[i] == lookup.url) return i;
    return std::nullopt;
}

void QXAudioManager::didFindAudio(QXAudioCache&, const std::string& audio, const std::string&, const std::any& userInfo) {
    const auto* lookup = std::any_cast<Lookup>(&userInfo);
    if (!lookup) return;
    const auto i = lookupIndex(*lookup);
    if (!i) return; // cancelled meanwhile
    auto delegate = cacheDelegates_[*i];
    cacheDelegates_.erase(cacheDelegates_.begin() + std::ptrdiff_t(*i));
    cacheURLs_.erase(cacheURLs_.begin() + std::ptrdiff_t(*i));
    delegate->didFinishWithAudio(*this, audio);
}

void QXAudioManager::didNotFindAudioForKey(QXAudioCache&, const std::string&, const std::any& userInfo) {
    const auto* lookup = std::any_cast<Lookup>(&userInfo);
    if (!lookup) return;
    const auto i = lookupIndex(*lookup);
    if (!i) return;
    cacheDelegates_.erase(cacheDelegates_.begin() + std::ptrdiff_t(*i));
    cacheURLs_.erase(cacheURLs_.begin() + std::ptrdiff_t(*i));

    std::shared_ptr<QXAudioDownloader> downloader;
    if (auto it = downloaderForURL_.find(lookup->url); it != downloaderForURL_.end()) {
        downloader = it->second;
    } else if (auto stored = QXAudioCache::sharedAudioCache()->audioFromKey(cacheKeyForURL(lookup->url), false)) {
        // The disk was read before a download of the URL ended; it is stored now (a
        // download stays listed until its file is written), so nothing is fetched twice.
        lookup->delegate->didFinishWithAudio(*this, *stored);
        return;
    } else {
        downloader = QXAudioDownloader::downloaderWithURL(lookup->url, weak_from_this(), *lookup);
        downloaderForURL_[lookup->url] = downloader;
    }
    downloadDelegates_.push_back(lookup->delegate);
    downloaders_.push_back(downloader);
}

void QXAudioManager::answerDownload(const QXAudioDownloader* downloader, const std::optional<std::string>& audio,
                                    const std::optional<platform::NSError>& error) {
    auto self = shared_from_this();
    // Taken out first (the last to wait first), so that what a delegate does when told
    // cannot disturb the walk.
    std::vector<std::shared_ptr<QXAudioManagerDelegate>> waiting;
    for (size_t i = downloaders_.size(); i-- > 0;) {
        if (downloaders_[i].get() != downloader) continue;
        waiting.push_back(downloadDelegates_[i]);
        downloadDelegates_.erase(downloadDelegates_.begin() + std::ptrdiff_t(i));
        downloaders_.erase(downloaders_.begin() + std::ptrdiff_t(i));
    }
    for (const auto& delegate : waiting) {
        if (audio)
            delegate->didFinishWithAudio(*this, *audio);
        else
            delegate->didFailWithError(*this, error);
    }
}

void QXAudioManager::forgetDownloader(const std::shared_ptr<QXAudioDownloader>& downloader) {
    auto it = downloaderForURL_.find(downloader->url());
    if (it != downloaderForURL_.end() && it->second == downloader) downloaderForURL_.erase(it);
}

void QXAudioManager::audioDownloaderDidFinish(QXAudioDownloader& finished) {
    auto downloader = finished.shared_from_this();
    const auto audio = downloader->audioData();
    if (!audio) {
        forgetDownloader(downloader);
        answerDownload(downloader.get(), std::nullopt, std::nullopt);
        return;
    }
    // The callers are told once the file is written, so it is there when they play it;
    // a file that could not be written is a failure, as they could play nothing.
    std::weak_ptr<QXAudioManager> weak = weak_from_this();
    QXAudioCache::sharedAudioCache()->storeAudio(
        audio, cacheKeyForURL(downloader->url()), true, [weak, downloader, audio](bool written) {
            auto self = weak.lock();
            if (!self) return;
            // Until now callers of the URL joined this download (a disk lookup under way
            // may not see the file yet); from now on they find it in the cache.
            self->forgetDownloader(downloader);
            if (written)
                self->answerDownload(downloader.get(), audio, std::nullopt);
            else
                self->answerDownload(downloader.get(), std::nullopt, kNotStoredError);
        });
}

void QXAudioManager::didFailWithError(QXAudioDownloader& failed, const std::optional<platform::NSError>& error) {
    auto downloader = failed.shared_from_this();
    answerDownload(downloader.get(), std::nullopt, error);
    forgetDownloader(downloader);
}

void QXAudioManager::cancelForDelegate(const std::shared_ptr<QXAudioManagerDelegate>& delegate) {
    if (!delegate) return;
    for (size_t i = cacheDelegates_.size(); i-- > 0;) {
        if (cacheDelegates_[i] != delegate) continue;
        cacheDelegates_.erase(cacheDelegates_.begin() + std::ptrdiff_t(i));
        cacheURLs_.erase(cacheURLs_.begin() + std::ptrdiff_t(i));
    }
    for (size_t i = downloadDelegates_.size(); i-- > 0;) {
        if (downloadDelegates_[i] != delegate) continue;
        auto downloader = downloaders_[i];
        downloadDelegates_.erase(downloadDelegates_.begin() + std::ptrdiff_t(i));
        downloaders_.erase(downloaders_.begin() + std::ptrdiff_t(i));
        if (std::find(downloaders_.begin(), downloaders_.end(), downloader) != downloaders_.end()) continue;
        downloader->cancel();
        forgetDownloader(downloader);
    }
}
