/*
 * Wraps one shared library item as an asset and derives its properties and pictures on request. An
 * asset and its representation point at the same item, and neither keeps a picture: each call
 * builds the image from the item's bytes and fits it anew.
 */
#include "Platform/media/ALAsset.h"

#include "Platform/Clock.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"

#include <string>

namespace platform::media {

namespace {
std::shared_ptr<ui::UIImage> pictureOf(const LibraryItem& item) {
    return item.bytes.empty() ? nullptr : ui::UIImage::imageWithData(item.bytes);
}
} // namespace

std::shared_ptr<ALAsset> ALAsset::withItemInternal(std::shared_ptr<const LibraryItem> item) {
    // No item gives no asset, so an asset made here has an item for the methods below to
    // dereference.
    if (!item) return nullptr;
    auto asset = std::make_shared<ALAsset>();
    asset->item_ = std::move(item);
    return asset;
}

std::any ALAsset::valueForProperty(std::string_view property) const {
    // Stored as std::string rather than string_view; any_cast must name exactly that type.
    if (property == ALAssetPropertyType) return std::string(item_->isVideo ? ALAssetTypeVideo : ALAssetTypePhoto);
    if (property == ALAssetPropertyDate) return Date{item_->creationDate};
    if (property == ALAssetPropertyDuration) return item_->duration;
    return {};
}

std::shared_ptr<ui::UIImage> ALAsset::aspectRatioThumbnail() const {
    return fittedPicture(pictureOf(*item_), ui::CGSize{kALAssetThumbnailSide, kALAssetThumbnailSide});
}

std::shared_ptr<ALAssetRepresentation> ALAsset::defaultRepresentation() const {
    auto representation = std::make_shared<ALAssetRepresentation>();
    representation->item = item_;
    return representation;
}

std::shared_ptr<ui::UIImage> ALAssetRepresentation::fullScreenImage() const {
    if (!item) return nullptr;
    const auto screen = ui::UIScreen::mainScreen();
    const ui::CGSize points = screen->bounds().size;
    // The box is in pixels: a screen of 320 × 480 points at scale 2 gives 640 × 960.
    return fittedPicture(pictureOf(*item),
                         ui::CGSize{points.width * screen->scale(), points.height * screen->scale()});
}

} // namespace platform::media
