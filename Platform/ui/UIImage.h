#pragma once
// Images: decoded bitmaps (RGBA, 8 bits per channel) with a point size and scale,
// or placeholders. A name the project has no file for gives a placeholder that
// keeps the name and a size (from Resources/image-sizes.txt, else 30×30), so
// screens and snapshots still say which picture they show.
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

enum class UIImageRenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

class UIImage {
public:
    // Bundle resource by name ("name", "name.png", "name@2x.png", "name@3x.png", "name.jpg",
    // under Bundle::resourcePath()), decoded once and cached by name for the app's life.
    // Never nil for a non-empty name: a missing file gives a placeholder. Nil for "".
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // A PNG, JPEG or WebP file ("@2x"/"@3x" in its name sets the scale), named after the
    // file without its folder and extension ("LoginBg-667h@2x"); nil when missing or undecodable.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    // PNG, JPEG or WebP bytes (still pictures, at most 16384 pixels a side); nil for anything else.
    static std::shared_ptr<UIImage> imageWithData(const std::string& bytes, double scale = 1);
    // RGBA rows of width × 4 bytes; nil when the byte count does not match.
    static std::shared_ptr<UIImage> imageWithBitmap(int width, int height, std::vector<uint8_t> rgba,
                                                    double scale = 1);
    static std::shared_ptr<UIImage> placeholder(const std::string& name, CGSize size, double scale = 2);

    // The name it was asked for, or its file's ("" for images made from bytes or bitmaps).
    const std::string& name() const { return name_; }
    CGSize size() const; // points
    double scale() const { return scale_; }
    bool isPlaceholder() const { return pixels_ == nullptr; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // The pixels; a placeholder reads as mid grey, opaque.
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
    UIImageRenderingMode renderingMode_ = UIImageRenderingMode::Automatic;
    UIEdgeInsets capInsets_;
};

// Encoders (bytes as std::string); nullopt for a nil image or a failure.
std::optional<std::string> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
// Quality 0…1 (1 = best).
std::optional<std::string> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality);

} // namespace platform::ui
