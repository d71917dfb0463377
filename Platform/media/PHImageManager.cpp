/*
 * Answers picture requests from the shared fake library: a request is recorded and numbered first,
 * then its picture is fitted and handed to the handler, directly or through deliver(). deliver()
 * queues a block on the main queue or, while results are held, keeps it in a list that
 * deliverHeldResult() takes from one at a time. The mutex guards that list and its switch, and is
 * released before a handler runs.
 */
#include "Platform/media/PHImageManager.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Singletons.h"
#include "Platform/media/PHAsset.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>

namespace platform::media {

std::shared_ptr<PHImageManager> PHImageManager::defaultManager() {
    return Singletons::get<PHImageManager>([] { return std::make_shared<PHImageManager>(); });
}

PHImageRequestID PHImageManager::requestImageForAsset(const std::shared_ptr<PHAsset>& asset, ui::CGSize targetSize,
                                                      int64_t contentMode, const PHImageRequestOptions& options,
                                                      ResultHandler resultHandler) {
    auto library = PhotoLibrary::shared();
    const std::string item = asset ? asset->localIdentifier : std::string();
    library->recordImageRequest(
        {item, targetSize, contentMode, options.deliveryMode, options.synchronous, isMainThread()});
    const PHImageRequestID id = nextRequest_++;
    // The request is recorded and numbered by this point, so one without a handler still shows in
    // the library's record.
    if (!resultHandler) return id;

    const auto final = fittedPicture(library->pictureOf(item), targetSize, contentMode == PHImageContentModeAspectFill);
    const std::map<std::string, std::any> finalInfo{{std::string(PHImageResultIsDegradedKey), false}};
    if (options.synchronous) {
        resultHandler(final, finalInfo);
        return id;
    }
    if (final && options.deliveryMode == PHImageRequestOptionsDeliveryModeOpportunistic) {
        const ui::CGSize upright = final->size();
        // A 640 × 480 final picture gives 160 × 120. A side of 3 pixels would floor to 0, which
        // fittedPicture() reads as "full size", so each side is kept at 1 or more.
        const ui::CGSize quarter{std::max(1.0, std::floor(upright.width * final->scale() / 4)),
                                 std::max(1.0, std::floor(upright.height * final->scale() / 4))};
        auto degraded = fittedPicture(final, quarter);
        deliver([resultHandler, degraded] {
            resultHandler(degraded, {{std::string(PHImageResultIsDegradedKey), true}});
        });
    }
    deliver([resultHandler, final, finalInfo] { resultHandler(final, finalInfo); });
    return id;
}

void PHImageManager::deliver(std::function<void()> delivery) {
    {
        std::lock_guard<std::mutex> lock(heldMutex_);
        if (holds_) {
            held_.push_back(std::move(delivery));
            return;
        }
    }
    DispatchQueue::main()->async(std::move(delivery));
}

void PHImageManager::setHoldsResults(bool holds) {
    std::lock_guard<std::mutex> lock(heldMutex_);
    // Turning the hold off does not release what is already held; those blocks still wait for
    // deliverHeldResult().
    holds_ = holds;
}

size_t PHImageManager::heldResultCount() const {
    std::lock_guard<std::mutex> lock(heldMutex_);
    return held_.size();
}

void PHImageManager::deliverHeldResult(size_t index) {
    std::function<void()> delivery;
    {
        std::lock_guard<std::mutex> lock(heldMutex_);
        if (index >= held_.size()) return;
        delivery = std::move(held_[index]);
        held_.erase(held_.begin() + std::ptrdiff_t(index));
    }
    // Runs with the lock released, since the handler may make another request and deliver() takes
    // the same mutex.
    delivery();
}

} // namespace platform::media
