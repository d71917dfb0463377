// Outside WebP bytes (downloaded chat pictures and avatars, cached uploads) through the
// image class's WebP decoder. The input is wrapped in a RIFF/WEBP container so that
// every run reaches the decoder itself; the first byte chooses between that and the
// raw bytes.
#include "Platform/ui/UIImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string bytes;
    if (data[0] & 1) {
        const uint32_t riffSize = static_cast<uint32_t>(size - 1 + 4);
        bytes = "RIFF";
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((riffSize >> (8 * i)) & 0xFF);
        bytes += "WEBP";
    }
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    // Pictures that claim to be huge are refused by the decoder itself (its pixel
    // budget), so every claim goes through.
    auto image = platform::ui::UIImage::imageWithData(bytes);
    if (image && (image->pixelWidth() <= 0 || image->pixelHeight() <= 0 ||
                  image->rgba().size() != size_t(image->pixelWidth()) * size_t(image->pixelHeight()) * 4))
        __builtin_trap();
    return 0;
}
