#pragma once
// The movies of the stand-in device, as files. A movie here has no pictures to play,
// only what the platform's movie services read of one: its length and its first frame.
// It is stored the way MPEG-4 and QuickTime files are, as boxes (a 32-bit big-endian
// size that counts its own 8 header bytes, then a four-letter type):
//   "ftyp"  major brand (4 letters), minor version (u32), compatible brands
//   "moov"  holding "mvhd" (timescale u32, duration u64, both big-endian) and, when the
//           movie has one, "pstr" (its first frame as PNG or JPEG bytes)
//   "mdat"  the media data, zeros here, which make a file as long as its movie needs.
// Reading checks every size against the bytes there are: anything else is no movie.
#include "Platform/media/CMTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::media {

inline constexpr std::string_view kMovieBrandQuickTime = "qt  ";
inline constexpr std::string_view kMovieBrandMPEG4 = "mp42";

struct MovieFile {
    std::string brand = std::string(kMovieBrandQuickTime);
    CMTime duration = kCMTimeZero;
    std::string firstFrame; // PNG or JPEG bytes; empty: none

    // The file's bytes, made at least `minimumBytes` long by the media data.
    std::string encode(uint64_t minimumBytes = 0) const;
    // The movie in `bytes`; nullopt for anything that is not one.
    static std::optional<MovieFile> decode(std::string_view bytes);

    // Writes the file, made new (platform::ownfile::makeNew: a file of its own there is
    // replaced, anything else set aside); false when it cannot be written.
    bool write(const std::string& path, uint64_t minimumBytes = 0) const;
    // The movie in the file at `path`; nullopt when it is missing or not a movie. Read as
    // the app's own file (no link at the name followed, no pipe waited on, no folder),
    // and only its boxes before the media data are loaded, at most 64 MiB of them.
    static std::optional<MovieFile> read(const std::string& path);
};

} // namespace platform::media
