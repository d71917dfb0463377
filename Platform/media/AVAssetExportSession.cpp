/*
 * Carries out movie exports one at a time on a serial queue shared by all sessions. The first call
 * to export moves a session from unknown to waiting and hands a job to startExport, which queues
 * it or, while exports are held, keeps it aside. The job calls run(), which checks the request,
 * works out the part of the movie to keep and writes it; each way out of run() goes through
 * finish(). The caller's handler comes after that in the same job, so it finds the final status
 * and error.
 */
#include "Platform/media/AVAssetExportSession.h"

#include "Platform/DispatchQueue.h"
#include "Platform/OwnFile.h"
#include "Platform/Singletons.h"
#include "Platform/media/AVURLAsset.h"
#include "Platform/media/MovieFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace platform::media {

namespace {

// The platform's one export queue, and the exports a test holds back from it.
struct ExportQueue {
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::createSerial("com.apple.avfoundation.export");
    std::mutex mutex;
    bool holds = false;
    std::vector<std::function<void()>> held;
};

std::shared_ptr<ExportQueue> exportQueueState() {
    return Singletons::get<ExportQueue>([] { return std::make_shared<ExportQueue>(); });
}

// Runs the export on the queue, or keeps it while exports are held.
void startExport(std::function<void()> job) {
    auto state = exportQueueState();
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->holds) {
            state->held.push_back(std::move(job));
            return;
        }
    }
    state->queue->async(std::move(job));
}

// Exported movies count time in 1/600 s, as the platform's movie files do.
constexpr int32_t kExportTimescale = 600;

NSError exportError(int64_t code, const std::string& why) {
    return NSError{std::string(AVFoundationErrorDomain), code, why};
}

std::string exportPath(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    return url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
}

} // namespace

std::shared_ptr<AVAssetExportSession> AVAssetExportSession::exportSessionWithAsset(std::shared_ptr<AVURLAsset> asset,
                                                                                   std::string_view presetName) {
    if (!asset || bytesPerTickForPreset(presetName) == 0) return nullptr;
    auto session = std::make_shared<AVAssetExportSession>();
    session->asset_ = std::move(asset);
    session->preset_ = std::string(presetName);
    return session;
}

int64_t AVAssetExportSession::bytesPerTickForPreset(std::string_view presetName) {
    if (presetName == AVAssetExportPresetLowQuality) return 16;
    if (presetName == AVAssetExportPresetMediumQuality) return 64;
    if (presetName == AVAssetExportPresetHighestQuality) return 256;
    return 0;
}

std::optional<NSError> AVAssetExportSession::error() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return error_;
}

void AVAssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
    // The job owns the session, so the caller may let go of it before the export ends.
    auto self = shared_from_this();
    AVAssetExportSessionStatus expected = AVAssetExportSessionStatusUnknown;
    // Only one call can swap unknown for waiting, even when two threads race; the loser's job
    // skips run().
    const bool first = status_.compare_exchange_strong(expected, AVAssetExportSessionStatusWaiting);
    startExport([self, first, handler = std::move(handler)] {
        if (first) self->run();
        if (handler) handler();
    });
}

void AVAssetExportSession::setHoldsExports(bool hold) {
    auto state = exportQueueState();
    std::vector<std::function<void()>> released;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->holds = hold;
        if (!hold) released.swap(state->held);
    }
    if (hold) return;
    for (auto& job : released) state->queue->async(std::move(job));
    // The queue is serial, so this empty job runs only after the released ones and their handlers;
    // waiting for it waits for them.
    state->queue->sync([] {});
}

void AVAssetExportSession::cancelExport() { cancelled_ = true; }

void AVAssetExportSession::finish(AVAssetExportSessionStatus status, std::optional<NSError> error) {
    {
        // The error is stored before the status changes, so a thread that polls and sees a final
        // status also finds its error.
        std::lock_guard<std::mutex> lock(errorMutex_);
        error_ = std::move(error);
    }
    status_ = status;
}

void AVAssetExportSession::run() {
    // The flag is read just here, as the job starts; a cancel that comes later leaves the export
    // to run on.
    if (cancelled_) return finish(AVAssetExportSessionStatusCancelled, exportError(-11822, "The export was cancelled"));
    status_ = AVAssetExportSessionStatusExporting;
    const auto& source = asset_->movieInternal();
    if (!source) return finish(AVAssetExportSessionStatusFailed, exportError(-11800, "The movie cannot be read"));
    const bool mp4 = outputFileType == AVFileTypeMPEG4;
    if (!mp4 && outputFileType != AVFileTypeQuickTimeMovie)
        return finish(AVAssetExportSessionStatusFailed, exportError(-11838, "The file type is not supported"));
    const std::string path = exportPath(outputURL);
    std::error_code ec;
    if (path.empty()) return finish(AVAssetExportSessionStatusFailed, exportError(-11823, "There is no output file"));
    // Anything at the address, a link to nowhere too, is something the export would
    // replace or write through.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return finish(AVAssetExportSessionStatusFailed, exportError(-11823, "A file is already at the output address"));

    const double movieEnd = CMTimeGetSeconds(source->duration);
    const double start = std::max(0.0, CMTimeGetSeconds(timeRange.start));
    const double rangeEnd = timeRange.duration == kCMTimePositiveInfinity
                                ? movieEnd
                                : start + std::max(0.0, CMTimeGetSeconds(timeRange.duration));
    const double end = std::min(movieEnd, rangeEnd);
    // In this negated form a movie length of NaN fails too, instead of reaching llround below.
    if (!(start < movieEnd) || !(end > start))
        return finish(AVAssetExportSessionStatusFailed, exportError(-11800, "The time range holds none of the movie"));

    MovieFile out;
    out.brand = std::string(mp4 ? kMovieBrandMPEG4 : kMovieBrandQuickTime);
    // Seconds 1 to 3.5 of a movie give 2.5 * 600 = 1500 ticks, and at medium quality 1500 * 64 =
    // 96000 bytes.
    out.duration = CMTimeMake(std::llround((end - start) * kExportTimescale), kExportTimescale);
    // The picture is the source's first frame even when the range starts later.
    out.firstFrame = source->firstFrame;
    const uint64_t bytes = uint64_t(out.duration.value) * uint64_t(bytesPerTickForPreset(preset_));
    if (!out.write(path, bytes)) {
        // A partial file left behind would make the next export to this address fail as already
        // taken. The check above found nothing at the path, so what is removed comes from the
        // failed write.
        ownfile::removeFile(path);
        return finish(AVAssetExportSessionStatusFailed, exportError(-11800, "The file cannot be written"));
    }
    finish(AVAssetExportSessionStatusCompleted, std::nullopt);
}

} // namespace platform::media
