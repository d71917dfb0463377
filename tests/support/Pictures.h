#pragma once
// Fixture pictures made on the fly.
#include "Platform/ui/UIImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The PNG bytes of an opaque red picture of w × h pixels.
inline std::string redPNG(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 255;
        px[i + 3] = 255;
    }
    return *platform::ui::UIImagePNGRepresentation(platform::ui::UIImage::imageWithBitmap(w, h, px));
}

} // namespace testsupport
