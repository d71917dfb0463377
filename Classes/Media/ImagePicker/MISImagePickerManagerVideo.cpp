// MISImagePickerManager: a picked movie exported for sending.
#include "Media/ImagePicker/MISImagePickerManager.h"

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/media/AVAssetExportSession.h"
#include "Platform/media/AVAssetImageGenerator.h"
#include "Platform/media/AVURLAsset.h"
#include "Platform/ui/UIImage.h"

#include <cstdio>

namespace media = platform::media;
using platform::DispatchQueue;

namespace {
// Times of the cut are made at this timescale.
constexpr int32_t kVideoCutTimescale = 30;
} // namespace

MISImagePickerManager::Image MISImagePickerManager::thumbImageForVedioWithAsset(
    const std::shared_ptr<media::AVURLAsset>& asset) {
    auto generator = media::AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
    // Turns the frame the way the track is meant to be shown; without it a movie shot upright can
    // come out on its side.
    generator->appliesPreferredTrackTransform = true;
    generator->apertureMode = std::string(media::AVAssetImageGeneratorApertureModeEncodedPixels);
    platform::NSError error;
    media::CMTime actual;
    // Works on the calling thread. The actual time and the error are filled in but not read; a
    // failure shows only as a nil picture.
    return generator->copyCGImageAtTime(media::CMTimeMake(1, 60), &actual, &error);
}

void MISImagePickerManager::encodeVideoWithURL(const std::string& url, VideoCompletion completion) {
    if (!completion) return;
    auto failed = [completion] {
        DispatchQueue::main()->async([completion] { completion("", -1, nullptr, 0); });
    };
    auto asset = media::AVURLAsset::URLAssetWithURL(
        url, {{std::string(media::AVURLAssetPreferPreciseDurationAndTimingKey), false}});
    const media::CMTime length = asset->duration();
    // A timescale of 0 must not reach the division, so such a length counts as 0. Fractions are
    // dropped: 7700 at timescale 600 is 12 seconds.
    int64_t seconds = length.timescale != 0 ? length.value / length.timescale : 0;
    const Image thumbnail = thumbImageForVedioWithAsset(asset);

    auto session = media::AVAssetExportSession::exportSessionWithAsset(asset, media::AVAssetExportPresetMediumQuality);
    if (!session) return failed();
    // Has to be set before the call: at its initial 0, a movie of one second or more gets a range
    // of no length.
    const int64_t maximum = videoMaximumDuration;
    if (maximum < seconds) {
        seconds = maximum;
        // Keeps the beginning: a maximum of 60 gives a range from 0 to 1800/30, that is 60
        // seconds. The reported seconds are lowered along with it.
        session->timeRange = media::CMTimeRangeMake(media::CMTimeMake(0, kVideoCutTimescale),
                                                    media::CMTimeMake(maximum * kVideoCutTimescale, kVideoCutTimescale));
    }
    char name[64];
    // "%f" writes six decimals, so exports started at different microseconds get different names.
    std::snprintf(name, sizeof name, "%f.mp4", platform::Clock::now());
    const std::string path = defaultCachePath() + "/" + name;
    session->outputURL = path;
    session->outputFileType = std::string(media::AVFileTypeMPEG4);
    session->shouldOptimizeForNetworkUse = true;
    // The handler holds the session until the export has ended.
    session->exportAsynchronouslyWithCompletionHandler([session, path, thumbnail, seconds, completion, failed] {
        if (session->status() != media::AVAssetExportSessionStatusCompleted) return failed();
        // Measured once the file is complete, on the handler's thread. fileSizeAtPath is static,
        // so the handler needs no manager and still answers after it has gone.
        const int64_t size = fileSizeAtPath(path);
        DispatchQueue::main()->async(
            [completion, path, size, thumbnail, seconds] { completion(path, size, thumbnail, seconds); });
    });
}
