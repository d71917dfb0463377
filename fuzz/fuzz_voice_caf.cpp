// Outside bytes as a recorded take: the CAF chunk walk, then the whole encoding to AMR.
#include "Media/Audio/QXAudioConvert.h"
#include "Media/Audio/QXAudioFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t offset = SkipCaffHead(data, size);
    if (offset > size) __builtin_trap();
    if (offset != 0 && (size < 8 || std::memcmp(data, "caff", 4) != 0)) __builtin_trap();
    // Encoding costs a codec call per 320 bytes; a few seconds of audio say all there is.
    if (size > 64 * 1024) return 0;
    const auto amr = QXAudioConvert::amrDataFromWaveData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (amr && (amr->size() < 6 || (amr->size() - 6) % 32 != 0 || amr->size() - 6 > (size - offset) / 320 * 32))
        __builtin_trap();
    return 0;
}
