#include "Platform/ui/ImageLoader.h"

#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace platform::ui {
namespace {

constexpr const char* kViewURLKey = "ImageLoader.url";
// Enough for two 12-megapixel photos (48 MB each decoded) and the small pictures around them.
constexpr size_t kImageLoaderDefaultCacheLimit = size_t{128} << 20;
// The slowest a fetch may go: within every span of the engine's time-out (60 s) it gets
// at least this many bytes a second, or it has stalled. So a fetch ends within a time
// that grows with its size (a minute, and a second a kilobyte), whatever the server
// does: one that sends its headers and then nothing, a byte now and then, or a kilobyte
// a minute would otherwise hold the picture (and every later load of its URL) for days.
constexpr size_t kImageLoaderFloorBytesPerSecond = 1024;

struct ImageLoaderWaiter {
    ImageLoader::Completion completion;
    ImageLoader::Progress progress;
};

struct ImageLoaderLoad {
    std::string url;
    std::vector<ImageLoaderWaiter> waiters;
    uint64_t stream = 0;
    long status = 0;
    int64_t expected = -1;
    std::string body;
    // Ends the fetch when a span of the time-out brings fewer bytes than the floor rate
    // asks; started again at the end of each span that brought enough.
    std::shared_ptr<Timer> stallTimer;
    size_t progressMark = 0; // the body's size when the span began
};

struct ImageLoaderCacheEntry {
    std::string url;
    std::shared_ptr<UIImage> image;
    size_t cost = 0;
};

struct State {
    std::mutex mutex;
    bool hold = false;
    // Loads waiting for their picture, in the order their URLs were first asked for, and
    // found by URL: a page that asks for thousands of pictures at once (a forum's full
    // rebuild) asks in time with their number.
    std::list<std::shared_ptr<ImageLoaderLoad>> pending;
    std::unordered_map<std::string, std::list<std::shared_ptr<ImageLoaderLoad>>::iterator> pendingByURL;
    // Most recently used first.
    std::list<ImageLoaderCacheEntry> cache;
    size_t cost = 0;
    size_t limit = kImageLoaderDefaultCacheLimit;
    std::map<std::string, unsigned> options;
    // Fetches the pictures; dropped with the state, which abandons its transfers.
    std::shared_ptr<net::HTTPEngine> engine;

    ~State() { NotificationCenter::defaultCenter().removeObserver(this); }

    // Under the mutex.
    void trimTo(size_t bound) {
        while (cost > bound && !cache.empty()) {
            cost -= cache.back().cost;
            cache.pop_back();
        }
    }
    std::shared_ptr<UIImage> cached(const std::string& url, bool touch) {
        auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.url == url; });
        if (it == cache.end()) return nullptr;
        if (touch) cache.splice(cache.begin(), cache, it);
        return it->image;
    }
    void keep(const std::string& url, const std::shared_ptr<UIImage>& image) {
        const size_t bytes = static_cast<size_t>(std::max(image->pixelWidth(), 0)) *
                             static_cast<size_t>(std::max(image->pixelHeight(), 0)) * 4;
        auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.url == url; });
        if (it != cache.end()) {
            cost -= it->cost;
            cache.erase(it);
        }
        if (bytes > limit) return;
        cache.push_front({url, image, bytes});
        cost += bytes;
        trimTo(limit);
    }
    std::shared_ptr<ImageLoaderLoad> findPending(const std::string& url) {
        auto it = pendingByURL.find(url);
        return it == pendingByURL.end() ? nullptr : *it->second;
    }
    void addPending(const std::shared_ptr<ImageLoaderLoad>& load) {
        pendingByURL[load->url] = pending.insert(pending.end(), load);
    }
    // The load of the URL taken off the waiting ones; nullptr when none waits.
    std::shared_ptr<ImageLoaderLoad> takePending(const std::string& url) {
        auto it = pendingByURL.find(url);
        if (it == pendingByURL.end()) return nullptr;
        auto load = *it->second;
        pending.erase(it->second);
        pendingByURL.erase(it);
        return load;
    }
};

std::shared_ptr<State> state() {
    return Singletons::get<State>([] {
        auto s = std::make_shared<State>();
        std::weak_ptr<State> weak = s;
        NotificationCenter::defaultCenter().addObserver(s.get(), UIApplicationDidReceiveMemoryWarningNotification,
                                                        [weak](const Notification&) {
                                                            if (auto st = weak.lock()) {
                                                                std::lock_guard<std::mutex> lock(st->mutex);
                                                                st->trimTo(0);
                                                            }
                                                        });
        return s;
    });
}

std::string imageLoaderScheme(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool isWebURL(const std::string& url) {
    if (!UIApplication::isWellFormedURL(url)) return false;
    const std::string scheme = imageLoaderScheme(url);
    return scheme == "http" || scheme == "https";
}

// The file a "file://" URL names, when it lies inside the app's own folders (the root of
// Documents, Library, Caches and the temporary folder); nothing else of the device.
struct ImageLoaderFile {
    std::filesystem::path base; // the data folder, as the path names it
    std::filesystem::path file;
};
std::optional<ImageLoaderFile> imageLoaderFilePath(const std::string& url) {
    constexpr std::string_view prefix = "file://";
    if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    namespace fs = std::filesystem;
    const fs::path named = fs::path(url.substr(prefix.size())).lexically_normal();
    if (!named.has_filename() || !named.is_absolute()) return std::nullopt;
    auto inside = [&named](const fs::path& base) {
        const auto rel = named.lexically_relative(base);
        return !base.empty() && !rel.empty() && rel != "." && *rel.begin() != "..";
    };
    // The data folder by the name the app gives it, or by the one its links resolve to
    // (the person's own way to it): nothing is resolved below it.
    const fs::path root = fs::path(paths::root()).lexically_normal();
    if (inside(root)) return ImageLoaderFile{root, named};
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(root, ec);
    if (!ec && inside(resolved)) return ImageLoaderFile{resolved, named};
    return std::nullopt;
}

// Whether every folder between the data folder and the file is a real folder, each
// looked at without following a link: a link in the place of one (to a folder
// elsewhere) is refused as a link at the file's own name is.
bool imageLoaderFoldersAreFolders(const ImageLoaderFile& at) {
    std::filesystem::path folder = at.base;
    const auto rel = at.file.parent_path().lexically_relative(at.base);
    for (const auto& part : rel) {
        if (part == ".") continue;
        folder /= part;
        if (ownfile::examine(folder.string()).kind != ownfile::Entry::Kind::Folder) return false;
    }
    return true;
}

// Ends the waiting loads of `url` with the picture (nil: with the error), on the main loop.
bool finish(const std::shared_ptr<State>& s, const std::string& url, const std::shared_ptr<UIImage>& image,
            const std::string& error) {
    std::vector<ImageLoaderWaiter> waiting;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        auto load = s->takePending(url);
        if (!load) return false;
        if (load->stallTimer) load->stallTimer->invalidate();
        waiting = std::move(load->waiters);
        if (image) s->keep(url, image);
    }
    for (auto& waiter : waiting)
        if (waiter.completion) waiter.completion(image, image ? std::string() : error);
    return true;
}

bool finishWithBytes(const std::shared_ptr<State>& s, const std::string& url, const std::string& bytes) {
    auto image = UIImage::imageWithData(bytes);
    return finish(s, url, image, image ? std::string() : "the data is no picture");
}

// Decodes on the global queue and finishes on the main loop.
void imageLoaderFinishOffMain(const std::weak_ptr<State>& weak, const std::string& url, std::string bytes) {
    DispatchQueue::global()->async([weak, url, bytes = std::move(bytes)] {
        auto image = UIImage::imageWithData(bytes);
        RunLoop::main().post([weak, url, image] {
            if (auto s = weak.lock()) finish(s, url, image, image ? std::string() : "the data is no picture");
        });
    });
}

bool imageLoaderReport(const std::shared_ptr<State>& s, const std::string& url, int64_t received, int64_t expected) {
    std::vector<ImageLoader::Progress> progress;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        auto load = s->findPending(url);
        if (!load) return false;
        for (const auto& w : load->waiters)
            if (w.progress) progress.push_back(w.progress);
    }
    for (auto& p : progress) p(received, expected);
    return true;
}

void later(ImageLoader::Completion completion, std::shared_ptr<UIImage> image, std::string error) {
    RunLoop::main().post([completion = std::move(completion), image = std::move(image), error = std::move(error)] {
        if (completion) completion(image, error);
    });
}

// Starts a span of the load's stall watch on the stand-in clock: when the span ends with
// fewer bytes than the floor rate asks for it, the fetch is cancelled and its loads fail
// as timed out (the next load of the URL asks again); otherwise the next span begins.
// Under the mutex.
void imageLoaderWatchStall(const std::shared_ptr<State>& s, const std::shared_ptr<ImageLoaderLoad>& load) {
    if (load->stallTimer) load->stallTimer->invalidate();
    load->progressMark = load->body.size();
    const double span = s->engine ? s->engine->timeoutInterval() : net::HTTPEngine::kDefaultTimeoutInterval;
    if (span <= 0) return;
    const auto floorBytes = static_cast<size_t>(span * kImageLoaderFloorBytesPerSecond);
    std::weak_ptr<State> weak = s;
    std::weak_ptr<ImageLoaderLoad> weakLoad = load;
    load->stallTimer = RunLoop::main().performAfter(span, [weak, weakLoad, floorBytes] {
        auto s = weak.lock();
        auto load = weakLoad.lock();
        if (!s || !load) return;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            if (s->findPending(load->url) != load) return; // ended meanwhile
            if (load->body.size() - load->progressMark >= floorBytes) {
                imageLoaderWatchStall(s, load);
                return;
            }
            if (s->engine) s->engine->cancelStream(load->stream);
        }
        finish(s, load->url, nullptr, "The request timed out.");
    });
}

void imageLoaderStartWeb(const std::shared_ptr<State>& s, const std::string& url) {
    if (!s->engine) s->engine = net::HTTPEngine::create();
    std::weak_ptr<State> weak = s;
    net::HTTPEngine::StreamHandlers handlers;
    handlers.response = [weak, url](const net::HTTPEngine::StreamResponse& response) {
        auto s = weak.lock();
        if (!s) return;
        bool tooLarge = false;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            auto load = s->findPending(url);
            if (!load) return;
            load->status = response.statusCode;
            load->expected = response.expectedContentLength;
            tooLarge = response.expectedContentLength > static_cast<int64_t>(ImageLoader::kMaxPictureBytes);
            // Refused by the length it announces, before any of it comes: read, it would
            // fail at the cap anyway, after as long as the server cares to drip it.
            if (tooLarge && s->engine) s->engine->cancelStream(load->stream);
        }
        if (tooLarge) finish(s, url, nullptr, "the picture is too large");
        else if (response.statusCode >= 200 && response.statusCode < 300)
            imageLoaderReport(s, url, 0, response.expectedContentLength);
    };
    handlers.data = [weak, url](const std::string& chunk) {
        auto s = weak.lock();
        if (!s) return;
        int64_t received = 0, expected = -1;
        bool tooLarge = false, ok = false;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            auto load = s->findPending(url);
            if (!load) return;
            ok = load->status >= 200 && load->status < 300;
            if (load->body.size() + chunk.size() > ImageLoader::kMaxPictureBytes) tooLarge = true;
            else load->body += chunk;
            received = static_cast<int64_t>(load->body.size());
            expected = load->expected;
            if (tooLarge && s->engine) s->engine->cancelStream(load->stream);
        }
        if (tooLarge) finish(s, url, nullptr, "the picture is too large");
        else if (ok) imageLoaderReport(s, url, received, expected);
    };
    handlers.finished = [weak, url] {
        auto s = weak.lock();
        if (!s) return;
        long status = 0;
        std::string body;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            auto load = s->findPending(url);
            if (!load) return;
            status = load->status;
            body = std::move(load->body);
        }
        if (status < 200 || status >= 300) {
            finish(s, url, nullptr, "HTTP status " + std::to_string(status));
            return;
        }
        imageLoaderFinishOffMain(weak, url, std::move(body));
    };
    handlers.failed = [weak, url](net::HTTPEngine::StreamFailure, const std::string& description) {
        if (auto s = weak.lock()) finish(s, url, nullptr, description);
    };
    const uint64_t id = s->engine->stream(url, std::move(handlers));
    std::lock_guard<std::mutex> lock(s->mutex);
    if (auto load = s->findPending(url)) {
        load->stream = id;
        imageLoaderWatchStall(s, load);
    }
}

void imageLoaderStartFile(const std::shared_ptr<State>& s, const std::string& url, const ImageLoaderFile& file) {
    std::weak_ptr<State> weak = s;
    DispatchQueue::global()->async([weak, url, file] {
        // Never through a link at the name or in the place of a folder on the way, never
        // held by a pipe, never a file with a second name, never past the bound.
        std::optional<std::string> bytes;
        if (imageLoaderFoldersAreFolders(file))
            bytes = ownfile::read(file.file.string(), ImageLoader::kMaxPictureBytes).bytes;
        auto image = bytes ? UIImage::imageWithData(*bytes) : nullptr;
        const std::string error = !bytes ? "the file cannot be read" : image ? "" : "the data is no picture";
        RunLoop::main().post([weak, url, image, error] {
            if (auto s = weak.lock()) finish(s, url, image, error);
        });
    });
}

} // namespace

void ImageLoader::loadImageWithURL(const std::string& url, Completion completion) {
    loadImageWithURL(url, 0, nullptr, std::move(completion));
}

void ImageLoader::loadImageWithURL(const std::string& url, unsigned options, Progress progress,
                                   Completion completion) {
    const auto file = imageLoaderFilePath(url);
    if (!file && !isWebURL(url)) return later(std::move(completion), nullptr, "unsupported URL");
    auto s = state();
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->options[url] = options;
        if (auto cached = s->cached(url, true)) return later(std::move(completion), cached, {});
        auto load = s->findPending(url);
        if (!load) {
            load = std::make_shared<ImageLoaderLoad>();
            load->url = url;
            s->addPending(load);
            start = file || !s->hold;
        }
        load->waiters.push_back({std::move(completion), std::move(progress)});
    }
    if (!start) return;
    if (file) imageLoaderStartFile(s, url, *file);
    else imageLoaderStartWeb(s, url);
}

void ImageLoader::setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                                  const std::shared_ptr<UIImage>& placeholder, Completion completion) {
    setImageWithURL(view, url, placeholder, 0, nullptr, std::move(completion));
}

namespace {
// Whether the view still waits for `url`.
bool imageLoaderViewWants(const UIImageView& view, const std::string& url) {
    const std::any* wanted = view.associatedValue(kViewURLKey);
    const auto* wantedURL = wanted ? std::any_cast<std::string>(wanted) : nullptr;
    return wantedURL && *wantedURL == url;
}
} // namespace

void ImageLoader::setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                                  const std::shared_ptr<UIImage>& placeholder, unsigned options, Progress progress,
                                  Completion completion) {
    if (!view) return;
    view->setAssociatedValue(kViewURLKey, url);
    if (placeholder) view->setImage(placeholder);
    std::weak_ptr<UIImageView> weakView = view;
    Progress viewProgress;
    if (progress)
        viewProgress = [weakView, url, progress = std::move(progress)](int64_t received, int64_t expected) {
            auto view = weakView.lock();
            if (view && imageLoaderViewWants(*view, url)) progress(received, expected);
        };
    loadImageWithURL(url, options, std::move(viewProgress),
                     [weakView, url, completion = std::move(completion)](const std::shared_ptr<UIImage>& image,
                                                                         const std::string& error) {
                         auto view = weakView.lock();
                         if (!view || !imageLoaderViewWants(*view, url)) return; // the view moved on
                         if (image) view->setImage(image);
                         if (completion) completion(image, error);
                     });
}

void ImageLoader::cancelImageLoad(const std::shared_ptr<UIImageView>& view) {
    if (view) view->setAssociatedValue(kViewURLKey, std::string());
}

void ImageLoader::prefetchURL(const std::string& url, unsigned options) {
    loadImageWithURL(url, options, nullptr, nullptr);
}

// ---- Memory cache ----

void ImageLoader::setMemoryCacheLimit(size_t bytes) {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->limit = bytes;
    s->trimTo(bytes);
}

size_t ImageLoader::memoryCacheLimit() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->limit;
}

size_t ImageLoader::memoryCacheCost() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->cost;
}

bool ImageLoader::isCached(const std::string& url) {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->cached(url, false) != nullptr;
}

void ImageLoader::clearMemory() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->trimTo(0);
}

// ---- Tests ----

void ImageLoader::setHoldsLoads(bool hold) {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->hold = hold;
}

std::vector<std::string> ImageLoader::pendingURLs() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    std::vector<std::string> urls;
    for (const auto& l : s->pending) urls.push_back(l->url);
    return urls;
}

unsigned ImageLoader::optionsForURL(const std::string& url) {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    auto it = s->options.find(url);
    return it == s->options.end() ? 0 : it->second;
}

bool ImageLoader::reportProgress(const std::string& url, int64_t receivedSize, int64_t expectedSize) {
    return imageLoaderReport(state(), url, receivedSize, expectedSize);
}

bool ImageLoader::completeLoad(const std::string& url, const std::string& bytes) {
    return finishWithBytes(state(), url, bytes);
}

bool ImageLoader::failLoad(const std::string& url, const std::string& error) {
    return finish(state(), url, nullptr, error);
}

} // namespace platform::ui
