#pragma once
// Exporting a movie asset to a new file (the platform's AVAssetExportSession). The export
// runs on the platform's export queue (one serial queue, not the main one) and calls its
// handler there. The new file holds the part of the movie the time range chooses (from
// its start to the range's end or the movie's, whichever comes first) and is as long as a
// file of the preset's quality would be: the preset's bytes per 1/600 s of movie
// (bytesPerTickForPreset). It fails, with an error, for an asset that is no movie, a range
// that starts at or after the movie's end, a missing output address or file type, a file
// already at the address, and a file that cannot be written.
#include "Platform/NSError.h"
#include "Platform/media/CMTime.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::media {

class AVURLAsset;

inline constexpr std::string_view AVAssetExportPresetLowQuality = "AVAssetExportPresetLowQuality";
inline constexpr std::string_view AVAssetExportPresetMediumQuality = "AVAssetExportPresetMediumQuality";
inline constexpr std::string_view AVAssetExportPresetHighestQuality = "AVAssetExportPresetHighestQuality";

inline constexpr std::string_view AVFileTypeMPEG4 = "public.mpeg-4";
inline constexpr std::string_view AVFileTypeQuickTimeMovie = "com.apple.quicktime-movie";

enum AVAssetExportSessionStatus : int64_t {
    AVAssetExportSessionStatusUnknown = 0,
    AVAssetExportSessionStatusWaiting = 1,
    AVAssetExportSessionStatusExporting = 2,
    AVAssetExportSessionStatusCompleted = 3,
    AVAssetExportSessionStatusFailed = 4,
    AVAssetExportSessionStatusCancelled = 5,
};

class AVAssetExportSession : public std::enable_shared_from_this<AVAssetExportSession> {
public:
    // Nil for a missing asset or a preset that is not one of the three.
    static std::shared_ptr<AVAssetExportSession> exportSessionWithAsset(std::shared_ptr<AVURLAsset> asset,
                                                                        std::string_view presetName);
    // Bytes written per 1/600 s of movie: low 16, medium 64, highest 256; 0 for others.
    static int64_t bytesPerTickForPreset(std::string_view presetName);

    const std::string& presetName() const { return preset_; }
    const std::shared_ptr<AVURLAsset>& asset() const { return asset_; }

    // Set before exporting. The output address is a file path ("file://" allowed).
    std::string outputURL;
    std::string outputFileType;
    bool shouldOptimizeForNetworkUse = false;
    CMTimeRange timeRange = kCMTimeRangeAll;

    AVAssetExportSessionStatus status() const { return status_.load(); }
    std::optional<NSError> error() const;

    // Exports on the export queue, then calls `handler` (if any) there. A session exports
    // once: a second call only calls its handler.
    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
    // A session still waiting ends as cancelled, writing nothing.
    void cancelExport();

    // For tests: while held, exports asked for wait before they start, so that a person
    // can act during one. Letting go hands them to the export queue and returns once
    // they and their handlers have run there.
    static void setHoldsExports(bool hold);

private:
    void run();
    void finish(AVAssetExportSessionStatus status, std::optional<NSError> error);

    std::shared_ptr<AVURLAsset> asset_;
    std::string preset_;
    std::atomic<AVAssetExportSessionStatus> status_{AVAssetExportSessionStatusUnknown};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex errorMutex_;
    std::optional<NSError> error_;
};

} // namespace platform::media
