#pragma once
// The image download-and-cache loader for image views: a picture by URL (http or https)
// fetched by the platform's HTTP request engine, decoded (PNG or JPEG), kept in memory by URL
// and handed back on the main loop. Tests hold the loads and complete them by hand, so
// no screen test waits for a network.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class UIImage;
class UIImageView;

class ImageLoader {
public:
    // The picture, or nil with the reason when the load failed.
    using Completion = std::function<void(const std::shared_ptr<UIImage>& image, const std::string& error)>;

    // Hands the picture to the completion on the main loop, never inside the call; a
    // picture loaded before comes from the memory cache. Loads of one URL are shared.
    static void loadImageWithURL(const std::string& url, Completion completion);
    // Into an image view: the placeholder (when given) at once; when the picture arrives
    // it is shown and the completion runs, unless the view was given another URL first.
    static void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                                const std::shared_ptr<UIImage>& placeholder, Completion completion);
    // The view stops waiting: a picture arriving later is neither shown in it nor handed to
    // its completion (a reused row must not show its previous contact's face). The load
    // itself goes on for anyone else waiting and fills the cache.
    static void cancelImageLoad(const std::shared_ptr<UIImageView>& view);

    // ---- Tests ----
    // Held loads wait for completeLoad or failLoad instead of going to the network
    // (off again after a reset of the app state).
    static void setHoldsLoads(bool hold);
    // URLs with a load waiting, oldest first.
    static std::vector<std::string> pendingURLs();
    // Ends every waiting load of the URL, at once, with the picture decoded from the
    // bytes (bytes that decode to nothing fail the loads). False when none waits.
    static bool completeLoad(const std::string& url, const std::string& bytes);
    static bool failLoad(const std::string& url, const std::string& error);
};

} // namespace platform::ui
