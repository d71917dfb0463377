#pragma once
// Pixels of test pictures: one RGBA pixel as four ints (so expectations print as
// numbers), read from an image, and bitmaps painted by a function of the position.
#include "Platform/ui/UIImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace testsupport {

using Pixel = std::array<int, 4>;

// Reads the bitmap in place: tests scan whole pictures a pixel at a time, and a copy of
// the picture per pixel takes minutes under the sanitizers.
inline Pixel pixelAt(const platform::ui::UIImage& image, int x, int y) {
    const size_t i = (size_t(y) * size_t(image.pixelWidth()) + size_t(x)) * 4;
    if (const auto& bitmap = image.bitmap()) {
        const auto& px = *bitmap;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
    const auto px = image.rgba(); // a picture without a bitmap reads as its stand-in grey
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// A bitmap whose pixel (x, y) has the colour `colorAt(x, y)`.
template <class F>
std::shared_ptr<platform::ui::UIImage> paintedBitmap(int w, int h, F colorAt, double scale = 1) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel c = colorAt(x, y);
            for (size_t k = 0; k < 4; ++k) px[(size_t(y) * size_t(w) + size_t(x)) * 4 + k] = uint8_t(c[k]);
        }
    return platform::ui::UIImage::imageWithBitmap(w, h, std::move(px), scale);
}

} // namespace testsupport
