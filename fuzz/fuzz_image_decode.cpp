// Outside picture bytes (downloaded avatars and chat pictures, photos of the library)
// through the PNG and JPEG decoders of the image class, then back through the encoders
// when they decode. The same bytes also go straight to the EXIF orientation reader, as
// an APP1 payload would, so its offsets are fuzzed without a valid JPEG around them.
#include "Platform/ui/ExifOrientation.h"
#include "Platform/ui/UIImage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)platform::ui::exifOrientation(data, size);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto image = platform::ui::UIImage::imageWithData(bytes);
    if (image && image->pixelWidth() * image->pixelHeight() <= 1 << 16) {
        (void)platform::ui::UIImagePNGRepresentation(image);
        (void)platform::ui::UIImageJPEGRepresentation(image, 0.5);
    }
    return 0;
}
