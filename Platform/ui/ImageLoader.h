#pragma once
// The image download-and-cache loader for image views: a picture by URL (http or https)
// fetched by the platform's HTTP request engine piece by piece with progress reports, or
// read from a file of the app's own folders (a file URL), decoded (PNG or JPEG) off the
// main thread, kept in a memory cache and handed back on the main loop. The memory cache
// is bounded by the decoded pixels' bytes: the least recently used pictures leave first,
// and a memory warning empties it. Tests hold the web loads and complete them by hand,
// so no screen test waits for a network.
//
// A fetch that receives less than a kilobyte a second over a span of the HTTP engine's
// time-out (60 s on the stand-in clock: from its start, then span after span) has
// stalled: it is cancelled and its loads fail with "The request timed out.", and the
// next load of the URL asks the server again. So every fetch ends within a minute and a
// second a kilobyte of the picture.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class UIImage;
class UIImageView;

// What a load asks for; recorded with the load (optionsForURL).
enum ImageLoaderOptions : unsigned {
    // Try again a URL whose load failed before.
    ImageLoaderRetryFailed = 1u << 0,
    // The load may wait behind others.
    ImageLoaderLowPriority = 1u << 1,
};

class ImageLoader {
public:
    // A reply larger than this is no picture the app shows: one that announces more is
    // refused at its headers, one that sends more is cut off there.
    static constexpr size_t kMaxPictureBytes = size_t{64} << 20;

    // The picture, or nil with the reason when the load failed.
    using Completion = std::function<void(const std::shared_ptr<UIImage>& image, const std::string& error)>;
    // Bytes received so far and the size the server announced (-1 when it gave none); a
    // first report with 0 received comes when the reply starts. On the main loop.
    using Progress = std::function<void(int64_t receivedSize, int64_t expectedSize)>;

    // Hands the picture to the completion on the main loop, never inside the call; a
    // picture loaded before comes from the memory cache. Loads of one URL are shared.
    static void loadImageWithURL(const std::string& url, Completion completion);
    static void loadImageWithURL(const std::string& url, unsigned options, Progress progress, Completion completion);
    // Into an image view: the placeholder (when given) at once; when the picture arrives
    // it is shown and the completion runs, unless the view was given another URL first
    // or its load was cancelled. Progress reports reach only a view still waiting.
    static void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                                const std::shared_ptr<UIImage>& placeholder, Completion completion);
    static void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                                const std::shared_ptr<UIImage>& placeholder, unsigned options, Progress progress,
                                Completion completion);
    // The view stops waiting: a picture arriving later is neither shown in it nor handed to
    // its completion (a reused row must not show its previous contact's face). The load
    // itself goes on for anyone else waiting and fills the cache.
    static void cancelImageLoad(const std::shared_ptr<UIImageView>& view);
    // Fetches the picture into the memory cache without showing it.
    static void prefetchURL(const std::string& url, unsigned options);

    // ---- Memory cache ----
    // The most decoded bytes (4 a pixel) the cache keeps; lowering it lets the least
    // recently used pictures go at once. A picture larger than the bound is not kept.
    static void setMemoryCacheLimit(size_t bytes);
    static size_t memoryCacheLimit();
    // The decoded bytes kept now.
    static size_t memoryCacheCost();
    // Whether the URL's picture is in the memory cache (without counting as a use).
    static bool isCached(const std::string& url);
    // Empties the cache (a memory warning does the same).
    static void clearMemory();

    // ---- Tests ----
    // Held loads wait for completeLoad or failLoad instead of going to the network
    // (off again after a reset of the app state). File URLs are never held.
    static void setHoldsLoads(bool hold);
    // URLs with a load waiting, oldest first.
    static std::vector<std::string> pendingURLs();
    // The options of the last load asked for the URL (0 when none was).
    static unsigned optionsForURL(const std::string& url);
    // Reports progress to the waiting loads of the URL, as the network would; false
    // when none waits.
    static bool reportProgress(const std::string& url, int64_t receivedSize, int64_t expectedSize);
    // Ends every waiting load of the URL, at once, with the picture decoded from the
    // bytes (bytes that decode to nothing fail the loads). False when none waits.
    static bool completeLoad(const std::string& url, const std::string& bytes);
    static bool failLoad(const std::string& url, const std::string& error);
};

} // namespace platform::ui
