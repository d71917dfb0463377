/*
 * Answers for one album out of the copy that withAlbumInternal stores in the group, wrapping an
 * item as an ALAsset when a caller needs one.
 */
#include "Platform/media/ALAssetsGroup.h"

#include "Platform/media/ALAsset.h"
#include "Platform/ui/UIImage.h"

namespace platform::media {

std::shared_ptr<ALAssetsGroup> ALAssetsGroup::withAlbumInternal(LibraryAlbum album, ALAssetsGroupType type) {
    auto group = std::make_shared<ALAssetsGroup>();
    group->album_ = std::move(album);
    group->type_ = type;
    return group;
}

std::any ALAssetsGroup::valueForProperty(std::string_view property) const {
    if (property == ALAssetsGroupPropertyName) return album_.title;
    // Widened because std::any_cast must name the exact type stored, here int64_t.
    if (property == ALAssetsGroupPropertyType) return int64_t(type_);
    if (property == ALAssetsGroupPropertyPersistentID) return album_.identifier;
    return {};
}

std::shared_ptr<ui::UIImage> ALAssetsGroup::posterImage() const {
    if (album_.items.empty()) return nullptr;
    return ALAsset::withItemInternal(album_.items.back())->aspectRatioThumbnail();
}

void ALAssetsGroup::enumerateAssetsUsingBlock(const AssetBlock& block) const {
    if (!block) return;
    bool stop = false;
    for (size_t i = 0; i < album_.items.size(); ++i) {
        block(ALAsset::withItemInternal(album_.items[i]), int64_t(i), stop);
        if (stop) return;
    }
    // Three assets give indexes 0, 1, 2 and then this call; an empty album gives this call alone.
    block(nullptr, ALAssetsGroupEnumerationEnd, stop);
}

} // namespace platform::media
