/*
 * Walks the chunks of a WAV file held in memory and copies out its first channel.
 */
#include "Platform/media/WAVFile.h"

#include <algorithm>

namespace platform::media {

namespace {
uint32_t le(std::string_view s, size_t at, int bytes) {
    uint32_t v = 0;
    // Goes from the last byte down, so bytes 44 AC (hex) give 0xAC44 = 44100; the uint8_t cast
    // stops sign extension.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
} // namespace

std::optional<WAVFile> WAVFile::parse(std::string_view file) {
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE") return std::nullopt;
    WAVFile wav;
    int format = 0, bits = 0;
    size_t at = 12;
    // at never passes the end of the file, so this subtraction cannot wrap.
    while (file.size() - at >= 8) {
        const std::string_view type = file.substr(at, 4);
        const size_t size = le(file, at + 4, 4);
        const size_t body = at + 8;
        const size_t available = std::min(size, file.size() - body);
        if (type == "fmt " && available >= 16) {
            format = int(le(file, body, 2));
            wav.channels = int(le(file, body + 2, 2));
            wav.sampleRate = le(file, body + 4, 4);
            bits = int(le(file, body + 14, 2));
        } else if (type == "data") {
            // Without an earlier "fmt " chunk, format is still 0 and the file is refused.
            if (format != 1 || bits != 16 || wav.channels < 1 || wav.sampleRate <= 0) return std::nullopt;
            const size_t stride = size_t(wav.channels) * 2;
            wav.samples.reserve(available / stride);
            // In stereo the stride is 4, so 10 bytes give two samples and the last 2 are dropped.
            for (size_t p = body; available - (p - body) >= stride; p += stride)
                wav.samples.push_back(int16_t(le(file, p, 2)));
            return wav;
        }
        if (size > file.size() - body) break;
        // Chunks are padded to even lengths: a size of 5 takes up 6 bytes.
        at = body + size + (size & 1);
        if (at > file.size()) break;
    }
    return std::nullopt;
}

} // namespace platform::media
