// WAV bytes (the microphone's input file, the voice handed to the player) through the
// stand-in's WAV reader.
#include "Platform/media/WAVFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto wav = platform::media::WAVFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (wav && (wav->channels < 1 || wav->sampleRate <= 0 || wav->samples.size() * 2 * size_t(wav->channels) > size))
        __builtin_trap();
    return 0;
}
