/*
 * Builds fresh asset objects from one album of the shared photo library, then sorts them if the
 * options ask. The collection serves only for its identifier, so the album's items are those it
 * holds at the time of the call.
 */
#include "Platform/media/PHAsset.h"

#include "Platform/media/PHAssetCollection.h"
#include "Platform/media/PhotoLibrary.h"

#include <algorithm>

namespace platform::media {

PHFetchResult<PHAsset> PHAsset::fetchAssetsInAssetCollection(const std::shared_ptr<PHAssetCollection>& collection,
                                                             const PHFetchOptions* options) {
    PHFetchResult<PHAsset> out;
    if (!collection) return out;
    const auto album = PhotoLibrary::shared()->album(collection->localIdentifier);
    // An identifier the library does not know gives an empty result, as a null collection does.
    if (!album) return out;
    for (const auto& item : album->items) {
        auto asset = std::make_shared<PHAsset>();
        asset->localIdentifier = item->identifier;
        asset->mediaType = item->isVideo ? PHAssetMediaTypeVideo : PHAssetMediaTypeImage;
        asset->creationDate = Date{item->creationDate};
        asset->duration = item->duration;
        out.push_back(std::move(asset));
    }
    if (!options) return out;
    // The first descriptor the fake knows decides; a stable sort keeps ties in album order.
    for (const auto& sort : options->sortDescriptors) {
        if (sort.key != "creationDate") continue;
        std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
            // Descending swaps the operands instead of negating the test, so equal dates still
            // compare as ties: A=5, B=9, C=5 comes out as B, A, C.
            return sort.ascending ? a->creationDate < b->creationDate : b->creationDate < a->creationDate;
        });
        break;
    }
    return out;
}

} // namespace platform::media
