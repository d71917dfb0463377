/*
 * Lists the library's albums that match a type and subtype as new collection objects, in the
 * library's order. Each carries the identifier by which PHAsset later finds the album again.
 */
#include "Platform/media/PHAssetCollection.h"

#include "Platform/media/PhotoLibrary.h"

namespace platform::media {

PHFetchResult<PHAssetCollection> PHAssetCollection::fetchAssetCollectionsWithType(int64_t type, int64_t subtype,
                                                                                  const PHFetchOptions*) {
    PHFetchResult<PHAssetCollection> out;
    // AlbumRegular acts as a wildcard here, just like Any: asking for it also returns albums of
    // other subtypes, though the type must still match.
    const bool everySubtype = subtype == PHAssetCollectionSubtypeAlbumRegular || subtype == PHAssetCollectionSubtypeAny;
    for (const auto& album : PhotoLibrary::shared()->albums()) {
        if (album.type != type || (!everySubtype && album.subtype != subtype)) continue;
        auto collection = std::make_shared<PHAssetCollection>();
        collection->localIdentifier = album.identifier;
        collection->localizedTitle = album.title;
        collection->assetCollectionType = album.type;
        collection->assetCollectionSubtype = album.subtype;
        out.push_back(std::move(collection));
    }
    return out;
}

} // namespace platform::media
