#pragma once
// The Photos image manager over the one fake library: pictures of assets fitted to a
// target size in pixels, never enlarged, drawn upright. Synchronous requests answer on the
// calling thread before returning; asynchronous ones answer on the main thread. An
// opportunistic asynchronous request first delivers a degraded picture, a quarter of the
// final one each way, then the final one; every other request delivers once. An asset
// without a picture is answered once with nothing. Every request is recorded in the
// library (PhotoLibrary::imageRequests). Tests may hold the asynchronous deliveries and
// hand them over one by one, in any order, as a device's late answers come.
#include "Platform/ui/Geometry.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {
class UIImage;
}

namespace platform::media {

class PHAsset;

enum PHImageContentMode : int64_t {
    PHImageContentModeAspectFit = 0,
    PHImageContentModeAspectFill = 1,
    PHImageContentModeDefault = PHImageContentModeAspectFit,
};

enum PHImageRequestOptionsDeliveryMode : int64_t {
    PHImageRequestOptionsDeliveryModeOpportunistic = 0,
    PHImageRequestOptionsDeliveryModeHighQualityFormat = 1,
    PHImageRequestOptionsDeliveryModeFastFormat = 2,
};

struct PHImageRequestOptions {
    int64_t deliveryMode = PHImageRequestOptionsDeliveryModeOpportunistic;
    bool synchronous = false;
};

// info: true for the quick low-quality picture that a better one follows.
inline constexpr std::string_view PHImageResultIsDegradedKey = "PHImageResultIsDegradedKey";

using PHImageRequestID = int32_t;

class PHImageManager {
public:
    using ResultHandler =
        std::function<void(const std::shared_ptr<ui::UIImage>& result, const std::map<std::string, std::any>& info)>;

    static std::shared_ptr<PHImageManager> defaultManager();

    PHImageRequestID requestImageForAsset(const std::shared_ptr<PHAsset>& asset, ui::CGSize targetSize,
                                          int64_t contentMode, const PHImageRequestOptions& options,
                                          ResultHandler resultHandler);

    // While held, asynchronous deliveries wait instead of going to the main queue.
    void setHoldsResults(bool holds);
    size_t heldResultCount() const;
    // Runs the held delivery at `index` (in the order they were made) on the calling
    // thread and drops it; nothing for an index out of range.
    void deliverHeldResult(size_t index);

private:
    void deliver(std::function<void()> delivery);

    std::atomic<PHImageRequestID> nextRequest_{1};
    mutable std::mutex heldMutex_;
    bool holds_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace platform::media
