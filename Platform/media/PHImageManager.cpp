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
    if (!resultHandler) return id;

    const auto final = fittedPicture(library->pictureOf(item), targetSize, contentMode == PHImageContentModeAspectFill);
    const std::map<std::string, std::any> finalInfo{{std::string(PHImageResultIsDegradedKey), false}};
    if (options.synchronous) {
        resultHandler(final, finalInfo);
        return id;
    }
    auto main = DispatchQueue::main();
    if (final && options.deliveryMode == PHImageRequestOptionsDeliveryModeOpportunistic) {
        const ui::CGSize upright = final->size();
        const ui::CGSize quarter{std::max(1.0, std::floor(upright.width * final->scale() / 4)),
                                 std::max(1.0, std::floor(upright.height * final->scale() / 4))};
        auto degraded = fittedPicture(final, quarter);
        main->async([resultHandler, degraded] {
            resultHandler(degraded, {{std::string(PHImageResultIsDegradedKey), true}});
        });
    }
    main->async([resultHandler, final, finalInfo] { resultHandler(final, finalInfo); });
    return id;
}

} // namespace platform::media
