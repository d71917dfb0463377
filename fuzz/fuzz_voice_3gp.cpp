// Received voice in a 3GP container: the box reader, then decoding of what it unwraps.
#include "Media/Audio/QXAudioConvert.h"
#include "Media/Audio/QXAudioFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Most inputs should reach the box reader: the first byte chooses whether bytes 4 to 7 become 'ftyp'.
    if (size < 1) return 0;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) && input.size() >= 8) input.replace(4, 4, "ftyp");
    const std::string out = ExtractAMRFrom3GP(input);
    const bool unchanged = out == input;
    const bool unwrapped = out.size() >= 6 && out.compare(0, 6, "#!AMR\n") == 0 && out.size() - 6 <= input.size();
    if (!out.empty() && !unchanged && !unwrapped) __builtin_trap();
    const auto wav = QXAudioConvert::wavDataFromAmrData(input);
    if (wav && wav->compare(0, 4, "RIFF") == 0 && (wav->size() - 48) % 320 != 0) __builtin_trap();
    return 0;
}
