/*
 * Hands out a movie's one stored frame once the movie proves readable and the time lies within it,
 * with a single helper turning each refusal into nil and an error.
 */
#include "Platform/media/AVAssetImageGenerator.h"

#include "Platform/media/AVURLAsset.h"
#include "Platform/ui/UIImage.h"

namespace platform::media {

std::shared_ptr<AVAssetImageGenerator> AVAssetImageGenerator::assetImageGeneratorWithAsset(
    std::shared_ptr<AVURLAsset> asset) {
    auto generator = std::make_shared<AVAssetImageGenerator>();
    generator->asset_ = std::move(asset);
    return generator;
}

std::shared_ptr<ui::UIImage> AVAssetImageGenerator::copyCGImageAtTime(CMTime time, CMTime* actualTime,
                                                                      NSError* error) const {
    auto fail = [error](const std::string& why) -> std::shared_ptr<ui::UIImage> {
        // The platform's "cannot decode" (-11833) for every way a frame cannot be had.
        if (error) *error = NSError{std::string(AVFoundationErrorDomain), -11833, why};
        return nullptr;
    };
    if (!asset_ || !asset_->movieInternal()) return fail("The movie cannot be read");
    const MovieFile& movie = *asset_->movieInternal();
    // Validity is tested before the time is converted to seconds. A time equal to the duration
    // passes, so 5 s is accepted in a 5 s movie.
    if (!time.isValid() || time.value < 0 || CMTimeGetSeconds(time) > CMTimeGetSeconds(movie.duration))
        return fail("The time lies outside the movie");
    auto frame = ui::UIImage::imageWithData(movie.firstFrame);
    if (!frame) return fail("The movie has no picture");
    // Written on success only, as error is on failure only, so callers must test the returned
    // image first.
    if (actualTime) *actualTime = kCMTimeZero;
    if (appliesPreferredTrackTransform || frame->imageOrientation() == ui::UIImageOrientation::Up) return frame;
    // The new image is given the pixels, size and scale but not the frame's orientation.
    return ui::UIImage::imageWithBitmap(frame->pixelWidth(), frame->pixelHeight(), frame->rgba(), frame->scale());
}

} // namespace platform::media
