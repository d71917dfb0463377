#pragma once
// Photos collections (albums and smart albums) over the one fake library (PhotoLibrary).
#include "Platform/media/PHFetchOptions.h"

#include <cstdint>
#include <string>

namespace platform::media {

enum PHAssetCollectionType : int64_t {
    PHAssetCollectionTypeAlbum = 1,
    PHAssetCollectionTypeSmartAlbum = 2,
    PHAssetCollectionTypeMoment = 3,
};

enum PHAssetCollectionSubtype : int64_t {
    PHAssetCollectionSubtypeAlbumRegular = 2,
    PHAssetCollectionSubtypeAlbumSyncedEvent = 3,
    PHAssetCollectionSubtypeAlbumSyncedFaces = 4,
    PHAssetCollectionSubtypeAlbumSyncedAlbum = 5,
    PHAssetCollectionSubtypeAlbumImported = 6,
    PHAssetCollectionSubtypeAlbumMyPhotoStream = 100,
    PHAssetCollectionSubtypeAlbumCloudShared = 101,
    PHAssetCollectionSubtypeSmartAlbumGeneric = 200,
    PHAssetCollectionSubtypeSmartAlbumPanoramas = 201,
    PHAssetCollectionSubtypeSmartAlbumVideos = 202,
    PHAssetCollectionSubtypeSmartAlbumFavorites = 203,
    PHAssetCollectionSubtypeSmartAlbumTimelapses = 204,
    PHAssetCollectionSubtypeSmartAlbumAllHidden = 205,
    PHAssetCollectionSubtypeSmartAlbumRecentlyAdded = 206,
    PHAssetCollectionSubtypeSmartAlbumBursts = 207,
    PHAssetCollectionSubtypeSmartAlbumSlomoVideos = 208,
    PHAssetCollectionSubtypeSmartAlbumUserLibrary = 209,
    PHAssetCollectionSubtypeSmartAlbumSelfPortraits = 210,
    PHAssetCollectionSubtypeSmartAlbumScreenshots = 211,
    PHAssetCollectionSubtypeSmartAlbumDepthEffect = 212,
    PHAssetCollectionSubtypeAny = INT64_MAX,
};

class PHAssetCollection {
public:
    // The collections of a type, in the library's order. The subtype narrows them, except
    // for the regular-album subtype (2), which answers every collection of the type, as
    // the platform does, and Any.
    static PHFetchResult<PHAssetCollection> fetchAssetCollectionsWithType(int64_t type, int64_t subtype,
                                                                          const PHFetchOptions* options = nullptr);

    std::string localIdentifier;
    std::string localizedTitle;
    int64_t assetCollectionType = PHAssetCollectionTypeAlbum;
    int64_t assetCollectionSubtype = PHAssetCollectionSubtypeAlbumRegular;
};

} // namespace platform::media
