#include "Platform/ui/ImageLoader.h"

#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <mutex>
#include <optional>
#include <utility>

namespace platform::ui {
namespace {

constexpr const char* kViewURLKey = "ImageLoader.url";

struct State {
    std::mutex mutex;
    bool hold = false;
    // URL → completions waiting for it, in the order the URLs were first asked for.
    std::vector<std::pair<std::string, std::vector<ImageLoader::Completion>>> pending;
    std::vector<std::pair<std::string, std::shared_ptr<UIImage>>> cache;
    // Fetches the pictures; dropped with the state, which abandons its transfers.
    std::shared_ptr<net::HTTPEngine> engine;
};

std::shared_ptr<State> state() {
    return Singletons::get<State>([] { return std::make_shared<State>(); });
}

bool isWebURL(const std::string& url) {
    if (!UIApplication::isWellFormedURL(url)) return false;
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

// Ends the waiting loads of `url` with the picture (nil: with the error), on the main loop.
bool finish(const std::shared_ptr<State>& s, const std::string& url, const std::shared_ptr<UIImage>& image,
            const std::string& error) {
    std::vector<ImageLoader::Completion> waiting;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        auto it = std::find_if(s->pending.begin(), s->pending.end(), [&](const auto& p) { return p.first == url; });
        if (it == s->pending.end()) return false;
        waiting = std::move(it->second);
        s->pending.erase(it);
        if (image) s->cache.emplace_back(url, image);
    }
    for (auto& completion : waiting)
        if (completion) completion(image, image ? std::string() : error);
    return true;
}

bool finishWithBytes(const std::shared_ptr<State>& s, const std::string& url, const std::string& bytes) {
    auto image = UIImage::imageWithData(bytes);
    return finish(s, url, image, image ? std::string() : "the data is no picture");
}

void later(ImageLoader::Completion completion, std::shared_ptr<UIImage> image, std::string error) {
    RunLoop::main().post([completion = std::move(completion), image = std::move(image), error = std::move(error)] {
        if (completion) completion(image, error);
    });
}

} // namespace

void ImageLoader::loadImageWithURL(const std::string& url, Completion completion) {
    if (!isWebURL(url)) return later(std::move(completion), nullptr, "unsupported URL");
    auto s = state();
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        auto cached = std::find_if(s->cache.begin(), s->cache.end(), [&](const auto& p) { return p.first == url; });
        if (cached != s->cache.end()) return later(std::move(completion), cached->second, {});
        auto it = std::find_if(s->pending.begin(), s->pending.end(), [&](const auto& p) { return p.first == url; });
        if (it == s->pending.end()) {
            s->pending.emplace_back(url, std::vector<Completion>{});
            it = std::prev(s->pending.end());
            start = !s->hold;
        }
        it->second.push_back(std::move(completion));
    }
    if (!start) return;
    if (!s->engine) s->engine = net::HTTPEngine::create();
    std::weak_ptr<State> weak = s;
    s->engine->request(
        "GET", url, {},
        [weak, url](const std::string& body) {
            if (auto s = weak.lock()) finishWithBytes(s, url, body);
        },
        [weak, url](const net::HTTPError& error) {
            auto s = weak.lock();
            if (!s) return;
            finish(s, url, nullptr,
                   error.kind == net::HTTPError::Kind::Status ? "HTTP status " + std::to_string(error.statusCode)
                                                              : error.localizedDescription);
        });
}

void ImageLoader::setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                                  const std::shared_ptr<UIImage>& placeholder, Completion completion) {
    if (!view) return;
    view->setAssociatedValue(kViewURLKey, url);
    if (placeholder) view->setImage(placeholder);
    std::weak_ptr<UIImageView> weakView = view;
    loadImageWithURL(url, [weakView, url, completion = std::move(completion)](const std::shared_ptr<UIImage>& image,
                                                                               const std::string& error) {
        auto view = weakView.lock();
        if (!view) return;
        const std::any* wanted = view->associatedValue(kViewURLKey);
        const auto* wantedURL = wanted ? std::any_cast<std::string>(wanted) : nullptr;
        if (!wantedURL || *wantedURL != url) return; // the view moved on
        if (image) view->setImage(image);
        if (completion) completion(image, error);
    });
}

void ImageLoader::cancelImageLoad(const std::shared_ptr<UIImageView>& view) {
    if (view) view->setAssociatedValue(kViewURLKey, std::string());
}

void ImageLoader::setHoldsLoads(bool hold) {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->hold = hold;
}

std::vector<std::string> ImageLoader::pendingURLs() {
    auto s = state();
    std::lock_guard<std::mutex> lock(s->mutex);
    std::vector<std::string> urls;
    for (const auto& p : s->pending) urls.push_back(p.first);
    return urls;
}

bool ImageLoader::completeLoad(const std::string& url, const std::string& bytes) {
    return finishWithBytes(state(), url, bytes);
}

bool ImageLoader::failLoad(const std::string& url, const std::string& error) {
    return finish(state(), url, nullptr, error);
}

} // namespace platform::ui
