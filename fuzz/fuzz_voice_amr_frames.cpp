// Received AMR files: the frame readers over arbitrary frames behind the magic, and the
// decoding to WAV.
#include "Media/Audio/QXAudioConvert.h"
#include "Media/Audio/QXAudioFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string amr = "#!AMR\n" + std::string(reinterpret_cast<const char*>(data), size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(amr.data());
    uint8_t frame[QXAmrMaxFrameSize];
    int frameSize = 0;
    uint8_t header = 0;
    size_t position = 6;
    size_t used = ReadAMRFrameFirstData(bytes, position, amr.size(), frame, frameSize, header);
    size_t frames = 0;
    while (used != 0) {
        if (used > amr.size() - position || frameSize < 13 || frameSize > 32 || frame[0] != header) __builtin_trap();
        ++frames;
        position += used;
        used = ReadAMRFrameData(bytes, position, amr.size(), frame, frameSize, header);
    }
    const auto wav = QXAudioConvert::wavDataFromAmrData(amr);
    if (!wav) __builtin_trap(); // the magic is there: WAV or the AMR itself, never nothing
    if (frames == 0 ? *wav != amr : wav->size() != 48 + 320 * frames) __builtin_trap();
    return 0;
}
