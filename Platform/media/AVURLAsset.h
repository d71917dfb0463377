#pragma once
// A movie file opened as an asset (the platform's AVURLAsset) over the stand-in's movie
// files (MovieFile.h). An asset is made for any address; one whose file is missing or is
// no movie has an invalid duration (timescale 0) and cannot be exported.
#include "Platform/media/CMTime.h"
#include "Platform/media/MovieFile.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::media {

inline constexpr std::string_view AVURLAssetPreferPreciseDurationAndTimingKey =
    "AVURLAssetPreferPreciseDurationAndTimingKey";

// The domain of the errors of the platform's movie services.
inline constexpr std::string_view AVFoundationErrorDomain = "AVFoundationErrorDomain";

class AVURLAsset {
public:
    // `url` is a file path, with or without "file://" before it. The options are kept.
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url,
                                                       std::map<std::string, bool> options = {});

    const std::string& URL() const { return url_; }
    const std::map<std::string, bool>& options() const { return options_; }
    CMTime duration() const { return movie_ ? movie_->duration : kCMTimeInvalid; }
    bool isExportable() const { return movie_.has_value(); }

    // The movie read from the file (internal to the platform's movie services).
    const std::optional<MovieFile>& movieInternal() const { return movie_; }

private:
    std::string url_;
    std::map<std::string, bool> options_;
    std::optional<MovieFile> movie_;
};

} // namespace platform::media
