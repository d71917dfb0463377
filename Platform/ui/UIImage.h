#pragma once
// Images: decoded bitmaps (RGBA, 8 bits per channel) with a point size and scale,
// or placeholders. Named pictures come from the bundle: files of Resources/ and the
// artwork the build draws from the kinds of Resources/image-sizes.txt. A name the
// bundle has no file for gives a placeholder that keeps the name and a size (from
// the table, else 30×30), so screens and snapshots still say which picture they show.
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

enum class UIImageRenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

// How the stored pixels are turned to be seen upright (a photo's EXIF orientation):
// Down a half turn, Left a quarter turn counter-clockwise, Right a quarter turn clockwise;
// the mirrored ones are flipped left to right first.
enum class UIImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

class UIImage {
public:
    // Bundle resource by name ("name", "name.png", "name@2x.png", "name@3x.png", "name.jpg",
    // under Bundle::resourcePath()), decoded once and cached by name for the app's life.
    // A rounded button of the table comes with cap insets of its corner radius.
    // Never nil for a non-empty name: a missing file gives a placeholder. Nil for "".
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // A PNG, JPEG or WebP file ("@2x"/"@3x" in its name sets the scale), named after the
    // file without its folder and extension ("LoginBg-667h@2x"); nil when missing or undecodable.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    // PNG, JPEG or WebP bytes (still pictures, at most 16384 pixels a side); nil for anything else.
    // A JPEG's EXIF orientation becomes the image's orientation.
    static std::shared_ptr<UIImage> imageWithData(const std::string& bytes, double scale = 1);
    // RGBA rows of width × 4 bytes, as stored; nil when the byte count does not match.
    static std::shared_ptr<UIImage> imageWithBitmap(int width, int height, std::vector<uint8_t> rgba,
                                                    double scale = 1,
                                                    UIImageOrientation orientation = UIImageOrientation::Up);
    static std::shared_ptr<UIImage> placeholder(const std::string& name, CGSize size, double scale = 2);
    // The same stored pixels (shared, not copied) seen at another scale and orientation;
    // a placeholder stays one. Nil for a nil image.
    static std::shared_ptr<UIImage> imageWithCGImage(const std::shared_ptr<UIImage>& image, double scale,
                                                     UIImageOrientation orientation);
    // The stored pixels inside `rect` (pixels of the bitmap as stored, not turned), its
    // edges rounded outwards and kept within the bitmap, copied row by row into an image
    // of the same scale and orientation; nil when nothing of the bitmap is inside.
    std::shared_ptr<UIImage> imageByCroppingToPixelRect(const CGRect& rect) const;

    // The name it was asked for, or its file's ("" for images made from bytes or bitmaps).
    const std::string& name() const { return name_; }
    // Points, upright: width and height change places for the orientations of a quarter turn.
    CGSize size() const;
    double scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    bool isPlaceholder() const { return pixels_ == nullptr; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // The pixels as stored (pixelWidth × pixelHeight, not turned by the orientation);
    // a placeholder reads as mid grey, opaque.
    std::vector<uint8_t> rgba() const;
    // The decoded pixels without a copy (RGBA rows, shared and never changed); nil for a placeholder.
    const std::shared_ptr<const std::vector<uint8_t>>& bitmap() const { return pixels_; }

    UIImageRenderingMode renderingMode() const { return renderingMode_; }
    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
    UIEdgeInsets capInsets() const { return capInsets_; }
    std::shared_ptr<UIImage> resizableImageWithCapInsets(UIEdgeInsets insets) const;
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(int left, int top) const;

    // Snapshot name: the name, else "bitmap WxH".
    std::string displayName() const;

private:
    std::string name_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    double scale_ = 1;
    std::shared_ptr<const std::vector<uint8_t>> pixels_;
    UIImageOrientation orientation_ = UIImageOrientation::Up;
    UIImageRenderingMode renderingMode_ = UIImageRenderingMode::Automatic;
    UIEdgeInsets capInsets_;
};

// Encoders (bytes as std::string); nullopt for a nil image or a failure.
std::optional<std::string> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
// Quality 0…1 (1 = best); an orientation other than up goes into an EXIF block.
std::optional<std::string> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality);

} // namespace platform::ui
