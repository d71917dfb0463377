#pragma once
// Media times as the platform counts them: a value in units of 1/timescale of a second.
// A timescale of 0 or below marks an invalid time (what a movie that cannot be read
// reports as its duration).
#include <cstdint>
#include <limits>

namespace platform::media {

struct CMTime {
    int64_t value = 0;
    int32_t timescale = 0;

    bool isValid() const { return timescale > 0; }
    bool operator==(const CMTime&) const = default;
};

inline constexpr CMTime kCMTimeInvalid{0, 0};
inline constexpr CMTime kCMTimeZero{0, 1};
// Longer than any movie: a time range that reaches it takes a movie to its end.
inline constexpr CMTime kCMTimePositiveInfinity{std::numeric_limits<int64_t>::max(), 1};

inline CMTime CMTimeMake(int64_t value, int32_t timescale) { return CMTime{value, timescale}; }
// Seconds as a double; 0 for an invalid time.
inline double CMTimeGetSeconds(CMTime time) {
    return time.isValid() ? double(time.value) / double(time.timescale) : 0;
}

struct CMTimeRange {
    CMTime start;
    CMTime duration;

    bool operator==(const CMTimeRange&) const = default;
};

inline CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) { return CMTimeRange{start, duration}; }
// From the start of a movie to its end.
inline constexpr CMTimeRange kCMTimeRangeAll{kCMTimeZero, kCMTimePositiveInfinity};

} // namespace platform::media
