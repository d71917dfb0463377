#pragma once
// Photos assets (pictures and movies) over the one fake library (PhotoLibrary).
#include "Platform/Clock.h"
#include "Platform/media/PHFetchOptions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {

class PHAssetCollection;

enum PHAssetMediaType : int64_t {
    PHAssetMediaTypeUnknown = 0,
    PHAssetMediaTypeImage = 1,
    PHAssetMediaTypeVideo = 2,
    PHAssetMediaTypeAudio = 3,
};

class PHAsset {
public:
    // Every asset of the collection, pictures and movies, in the album's order or sorted
    // as the options ask.
    static PHFetchResult<PHAsset> fetchAssetsInAssetCollection(const std::shared_ptr<PHAssetCollection>& collection,
                                                               const PHFetchOptions* options = nullptr);

    std::string localIdentifier;
    int64_t mediaType = PHAssetMediaTypeImage;
    Date creationDate;
    double duration = 0;
};

} // namespace platform::media
