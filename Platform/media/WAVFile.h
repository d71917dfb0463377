#pragma once
// The samples of a 16-bit PCM WAV file (RIFF/WAVE: a "fmt " chunk of format 1, then
// "data"), read within the bytes given; other chunks are skipped.
#include <optional>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::media {

struct WAVFile {
    double sampleRate = 0;
    int channels = 0;
    // The first channel.
    std::vector<int16_t> samples;

    // Nothing for bytes that are not such a file. A data chunk that claims more than
    // there is gives the whole sample frames present.
    static std::optional<WAVFile> parse(std::string_view bytes);
};

} // namespace platform::media
