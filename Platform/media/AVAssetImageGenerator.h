#pragma once
// Pictures of a movie asset at given times (the platform's AVAssetImageGenerator). The
// stand-in's movies hold one picture, their first frame, which stands for every time
// within the movie. Applying the preferred track transform gives the frame upright;
// without it, a frame stored turned (a JPEG's EXIF orientation) comes as stored.
#include "Platform/NSError.h"
#include "Platform/media/CMTime.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {
class UIImage;
}

namespace platform::media {

class AVURLAsset;

inline constexpr std::string_view AVAssetImageGeneratorApertureModeCleanAperture = "CleanAperture";
inline constexpr std::string_view AVAssetImageGeneratorApertureModeProductionAperture = "ProductionAperture";
inline constexpr std::string_view AVAssetImageGeneratorApertureModeEncodedPixels = "EncodedPixels";

class AVAssetImageGenerator {
public:
    static std::shared_ptr<AVAssetImageGenerator> assetImageGeneratorWithAsset(std::shared_ptr<AVURLAsset> asset);

    bool appliesPreferredTrackTransform = false;
    std::string apertureMode = std::string(AVAssetImageGeneratorApertureModeCleanAperture);

    // The picture at `time`; nil, with `error` filled when given, for an asset that is no
    // movie or has no frame, and for a time that is invalid, negative or past the end.
    // `actualTime`, when given, receives the time of the picture: the movie's start.
    std::shared_ptr<ui::UIImage> copyCGImageAtTime(CMTime time, CMTime* actualTime, NSError* error) const;

private:
    std::shared_ptr<AVURLAsset> asset_;
};

} // namespace platform::media
