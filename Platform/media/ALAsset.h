#pragma once
// An asset of the assets library (one item of the fake library) and its default
// representation. Pictures come synchronously on the calling thread, upright, fitted and
// never enlarged: the aspect-ratio thumbnail into 150 × 150 pixels, the full-screen
// image into the main screen's size in pixels; nil for an item without a picture.
#include "Platform/media/PhotoLibrary.h"

#include <any>
#include <memory>
#include <string_view>

namespace platform::ui {
class UIImage;
}

namespace platform::media {

inline constexpr std::string_view ALAssetPropertyType = "ALAssetPropertyType";
inline constexpr std::string_view ALAssetPropertyDate = "ALAssetPropertyDate";
inline constexpr std::string_view ALAssetPropertyDuration = "ALAssetPropertyDuration";
inline constexpr std::string_view ALAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr std::string_view ALAssetTypeVideo = "ALAssetTypeVideo";

// The side of the box an aspect-ratio thumbnail fits into, in pixels.
inline constexpr double kALAssetThumbnailSide = 150;

class ALAssetRepresentation {
public:
    std::shared_ptr<ui::UIImage> fullScreenImage() const;

    std::shared_ptr<const LibraryItem> item;
};

class ALAsset {
public:
    // Type: ALAssetTypePhoto or ALAssetTypeVideo (std::string); date: platform::Date;
    // duration: seconds (double). Empty for any other property.
    std::any valueForProperty(std::string_view property) const;
    std::shared_ptr<ui::UIImage> aspectRatioThumbnail() const;
    std::shared_ptr<ALAssetRepresentation> defaultRepresentation() const;
    const std::string& identifierInternal() const { return item_->identifier; }

    static std::shared_ptr<ALAsset> withItemInternal(std::shared_ptr<const LibraryItem> item);

private:
    std::shared_ptr<const LibraryItem> item_;
};

} // namespace platform::media
