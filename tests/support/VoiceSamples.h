#pragma once
// Fixture sounds made on the fly: tones as 16-bit samples, their bytes, the CAF file the
// recorder writes, AMR files, and readings of decoded WAV data.
#include "Media/Audio/QXAudioFormats.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `count` samples of a sine at `frequency` Hz (8 kHz rate), `amplitude` of full scale.
inline std::vector<int16_t> tone(size_t count, double frequency, double amplitude) {
    std::vector<int16_t> out(count);
    for (size_t n = 0; n < count; ++n)
        out[n] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * frequency * double(n) / 8000.0)));
    return out;
}

// Little-endian bytes of the samples.
inline std::string pcmBytes(const std::vector<int16_t>& samples) {
    std::string out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        out.push_back(char(uint16_t(s) & 0xFF));
        out.push_back(char(uint16_t(s) >> 8));
    }
    return out;
}

inline std::string bigEndian(uint64_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// A CAF file as the recorder writes it: 'desc' (8 kHz mono 16-bit little-endian PCM),
// 'free', then 'data' with a zero edit count before the samples.
inline std::string cafFile(const std::vector<int16_t>& samples) {
    std::string desc = bigEndian(0x40BF400000000000ull, 8) /* 8000.0 */ + "lpcm" + bigEndian(2, 4) +
                       bigEndian(2, 4) + bigEndian(1, 4) + bigEndian(1, 4) + bigEndian(16, 4);
    std::string out = "caff" + bigEndian(0x00010000, 4);
    out += "desc" + bigEndian(desc.size(), 8) + desc;
    out += "free" + bigEndian(16, 8) + std::string(16, '\0');
    const std::string data = pcmBytes(samples);
    out += "data" + bigEndian(4 + data.size(), 8) + bigEndian(0, 4) + data;
    return out;
}

// An AMR file (mode 7) of the samples.
inline std::string amrFile(const std::vector<int16_t>& samples) {
    const std::string pcm = pcmBytes(samples);
    return EncodePCMToAMR(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size(), 1, 16);
}

// The samples of WAV data written for playback (behind its 48-byte header).
inline std::vector<int16_t> samplesOfWav(const std::string& wav) {
    std::vector<int16_t> out;
    for (size_t at = 48; at + 1 < wav.size(); at += 2)
        out.push_back(int16_t(uint16_t(uint8_t(wav[at])) | uint16_t(uint8_t(wav[at + 1])) << 8));
    return out;
}

// Sign changes per second of 8 kHz samples (a sine of f Hz has 2f); the first 0.1 s,
// where the codec settles, is left out.
inline double zeroCrossingsPerSecond(const std::vector<int16_t>& samples, double rate) {
    const size_t skip = size_t(rate / 10);
    if (samples.size() <= skip + 1) return 0;
    int crossings = 0;
    for (size_t n = skip + 1; n < samples.size(); ++n)
        if ((samples[n - 1] < 0) != (samples[n] < 0)) ++crossings;
    return crossings * rate / double(samples.size() - skip - 1);
}

} // namespace testsupport
