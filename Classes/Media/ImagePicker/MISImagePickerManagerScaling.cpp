// MISImagePickerManager: pictures scaled for sending, and file sizes.
#include "Media/ImagePicker/MISImagePickerManager.h"

#include "Platform/DispatchQueue.h"
#include "Platform/OwnFile.h"
#include "Platform/media/ALAsset.h"
#include "Platform/media/PHAsset.h"
#include "Platform/media/PHImageManager.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

using platform::DispatchQueue;
using platform::ui::CGSize;
namespace media = platform::media;

namespace {

// The picture an asset yields for sending: an assets-library asset's full-screen image,
// or a Photos asset's best picture at the screen's size; nil for anything else.
MISImagePickerManager::Image pictureForSending(const std::any& asset) {
    // The std::any may hold a null pointer of the right type, so type and pointer are both tested;
    // a null one ends at the nil return below.
    if (const auto* al = std::any_cast<std::shared_ptr<media::ALAsset>>(&asset); al && *al)
        return (*al)->defaultRepresentation()->fullScreenImage();
    const auto* ph = std::any_cast<std::shared_ptr<media::PHAsset>>(&asset);
    if (!ph || !*ph) return nullptr;
    media::PHImageRequestOptions options;
    options.deliveryMode = media::PHImageRequestOptionsDeliveryModeHighQualityFormat;
    // The handler writes to a local by reference, which works only because a synchronous request
    // calls it before returning. The wait blocks the thread, so scaleImagesForAssets calls this on
    // the global queue.
    options.synchronous = true;
    MISImagePickerManager::Image picture;
    media::PHImageManager::defaultManager()->requestImageForAsset(
        *ph, platform::ui::UIScreen::mainScreen()->bounds().size, media::PHImageContentModeAspectFit, options,
        [&picture](const MISImagePickerManager::Image& image, const auto&) { picture = image; });
    return picture;
}

} // namespace

void MISImagePickerManager::scaleImagesForAssets(const std::vector<std::any>& assets, CGSize maxSize, double scale,
                                                 std::function<void(std::vector<Image>)> completion) {
    if (!completion) return;
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, assets, maxSize, scale, completion = std::move(completion)] {
        std::vector<Image> pictures;
        for (const auto& asset : assets) {
            const Image picture = pictureForSending(asset);
            // Scale 0 is a switch, compared exactly: it selects fitting into maxSize, and with
            // another value maxSize is unused. Both helpers turn a nil picture into nil, so the
            // answer can be shorter than assets and its positions need not match theirs.
            const Image scaled = scale == 0 ? self->imageScaleWithImage(picture, maxSize)
                                            : self->imageWithImage(picture, scale);
            if (scaled) pictures.push_back(scaled);
        }
        DispatchQueue::main()->async([completion, pictures = std::move(pictures)] { completion(pictures); });
    });
}

void MISImagePickerManager::scaleImage(const Image& image, CGSize maxSize, double scale,
                                       const std::function<void(Image)>& completion) {
    if (!completion) return;
    completion(scale == 0 ? imageScaleWithImage(image, maxSize) : imageWithImage(image, scale));
}

MISImagePickerManager::Image MISImagePickerManager::imageScaleWithImage(const Image& image, CGSize maxSize) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    // A picture without width or height has no factor that fits it anywhere.
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    // The smaller ratio wins, so neither side leaves the box: 4096 by 3072 into 1024 by 1024 takes
    // min(0.25, 0.333) = 0.25 and gives 1024 by 768. A box with a zero side gives factor 0, which
    // imageWithImage answers with nil.
    return imageWithImage(image, std::min(maxSize.width / size.width, maxSize.height / size.height));
}

MISImagePickerManager::Image MISImagePickerManager::imageWithImage(const Image& image, double scale) {
    if (!image || !std::isfinite(scale) || scale <= 0) return nullptr;
    const CGSize size = image->size();
    // Negated, so that a NaN side is refused as well.
    if (!(size.width > 0 && size.height > 0)) return nullptr;
    const double scaledWidth = size.width * scale;
    // Tested before the cast, because converting a double outside the int32_t range is undefined.
    if (!(scaledWidth < double(std::numeric_limits<int32_t>::max()))) return nullptr;
    int32_t width = static_cast<int32_t>(scaledWidth);
    width -= width % 8; // toward zero, to a multiple of 8
    // At scale 1 this holds only when the width is already a multiple of 8; a width of 1001
    // becomes 1000 and is redrawn.
    if (double(width) / size.width == 1) return image;
    // The height follows the rounded width, not scale, to keep the proportions: 1000 by 700 at 0.5
    // gives 500, lowered to 496, so the factor is 0.496 and 347.2 is cut to 347.
    const double height = std::trunc(double(width) / size.width * size.height);
    // A scaled width under 8 has become 0 by now, for example 100 at 0.05.
    if (width <= 0 || !(height >= 1)) return nullptr;
    platform::ui::UIGraphicsImageContext context(CGSize{double(width), height}, 1);
    context.drawImage(*image, platform::ui::CGRect{{0, 0}, {double(width), height}});
    return context.image();
}

int64_t MISImagePickerManager::fileSizeAtPath(const std::string& path) {
    // The size of the file at the name itself: a link there is no file of the export's.
    const auto entry = platform::ownfile::examine(path);
    if (entry.kind != platform::ownfile::Entry::Kind::File) return -1;
    // Rounded down: 1536 bytes give 1 and 1023 give 0, so 0 means a small file, not a missing one.
    return static_cast<int64_t>(entry.size / 1024);
}
