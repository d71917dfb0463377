#pragma once
// A group of the assets library: one album of the fake library as it was when the group
// was enumerated.
#include "Platform/media/ALAssetsLibrary.h"
#include "Platform/media/PhotoLibrary.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {
class UIImage;
}

namespace platform::media {

class ALAsset;

inline constexpr std::string_view ALAssetsGroupPropertyName = "ALAssetsGroupPropertyName";
inline constexpr std::string_view ALAssetsGroupPropertyType = "ALAssetsGroupPropertyType";
inline constexpr std::string_view ALAssetsGroupPropertyPersistentID = "ALAssetsGroupPropertyPersistentID";
// The index of the last call of an asset enumeration (NSNotFound).
inline constexpr int64_t ALAssetsGroupEnumerationEnd = INT64_MAX;

class ALAssetsGroup {
public:
    using AssetBlock = std::function<void(const std::shared_ptr<ALAsset>& asset, int64_t index, bool& stop)>;

    // Name: the title (std::string); type: the group type (int64_t); persistent id (std::string).
    // Empty for any other property.
    std::any valueForProperty(std::string_view property) const;
    // The newest asset's thumbnail; nil for an empty group.
    std::shared_ptr<ui::UIImage> posterImage() const;
    int64_t numberOfAssets() const { return int64_t(album_.items.size()); }
    // Synchronous: each asset in the group's order, then one call without an asset at
    // index ALAssetsGroupEnumerationEnd (none when stopped).
    void enumerateAssetsUsingBlock(const AssetBlock& block) const;

    static std::shared_ptr<ALAssetsGroup> withAlbumInternal(LibraryAlbum album, ALAssetsGroupType type);

private:
    LibraryAlbum album_;
    ALAssetsGroupType type_ = ALAssetsGroupAlbum;
};

} // namespace platform::media
