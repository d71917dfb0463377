/*
 * Prepares pictures for the app: it encodes them as WebP, draws plain, rotated and round ones,
 * picks the right address out of an avatar text and loads a background that fits the screen. WebP
 * encoding takes a picture through JPEG to a bitmap and then to the encoder, and the asynchronous
 * form runs that chain on a background queue. The drawing methods each create a canvas of their
 * own and return a new image, leaving the source as it was. Missing input or a failed step yields
 * nullopt or a null pointer.
 */
#include "Core/Utils.h"

#include "Platform/DispatchQueue.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"

#include <webp/encode.h>

#include <cmath>
#include <numbers>

using platform::ui::CGRect;
using platform::ui::CGSize;
using platform::ui::UIColor;
using platform::ui::UIGraphicsImageContext;
using platform::ui::UIImage;

namespace {
constexpr float kWebPQuality = 75;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A text the platform accepts as a URL: not empty, and only the characters a URL may
// hold (RFC 3986: unreserved, reserved, "%" with two hex digits), one "#" at most.
bool isValidURLText(std::string_view text) {
    if (text.empty()) return false;
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
    int fragments = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#' && ++fragments > 1) return false;
        if (c == '%') {
            // Both digits must be present, so "%4" at the end is refused, while "%20" is accepted
            // and passed over as one unit.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
            i += 2;
            continue;
        }
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Spaces and non-ASCII characters end up here and are refused; they have to be
        // percent-encoded beforehand.
        if (!alnum && kAllowed.find(c) == std::string_view::npos) return false;
    }
    return true;
}

// The parts of an avatar text split at "#" (as many as there are "#" plus one).
std::vector<std::string_view> avatarParts(std::string_view avatar) {
    // The parts are views into the avatar text and must not outlive it. Empty parts are kept, so
    // "a#" gives "a" and "", and the list always has at least one entry.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t hash; (hash = avatar.find('#', start)) != std::string_view::npos; start = hash + 1)
        parts.push_back(avatar.substr(start, hash - start));
    parts.push_back(avatar.substr(start));
    return parts;
}

std::optional<std::string> urlOf(std::string_view text) {
    if (!isValidURLText(text)) return std::nullopt;
    return std::string(text);
}
} // namespace

std::optional<std::string> Utils::dataInWebPWithImage(const std::shared_ptr<UIImage>& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return std::nullopt;
    // The JPEG pass turns any picture into one plain opaque bitmap.
    const auto jpeg = platform::ui::UIImageJPEGRepresentation(image, 1.0);
    if (!jpeg) return std::nullopt;
    return dataInWebPWithJPEG(*jpeg);
}

std::optional<std::string> Utils::dataInWebPWithJPEG(const std::string& jpeg) {
    // The JPEG bytes are dropped by the caller only after this returns, so the pipeline
    // holds the bytes and one bitmap at a time.
    const auto flat = UIImage::imageWithData(jpeg);
    if (!flat || flat->pixelWidth() <= 0 || flat->pixelHeight() <= 0) return std::nullopt;
    const int width = flat->pixelWidth(), height = flat->pixelHeight();
    const auto rgba = flat->bitmap(); // a decoded picture always has its pixels
    if (!rgba) return std::nullopt;
    uint8_t* output = nullptr;
    // The stride is width * 4 because a pixel takes four bytes and rows follow one another without
    // gaps.
    const size_t size = WebPEncodeRGBA(rgba->data(), width, height, width * 4, kWebPQuality, &output);
    // An encoder that gives nothing (a side over WebP's 16383 pixels) is a failure, not
    // an empty picture to upload.
    std::optional<std::string> bytes;
    if (size > 0 && output) bytes.emplace(reinterpret_cast<const char*>(output), size);
    // The encoder allocated this buffer, so its own function must release it, after the bytes have
    // been copied. A null pointer is accepted.
    WebPFree(output);
    return bytes;
}

// Encodes on a global queue and hands the result to completion on the main queue, where nullopt
// reports a failure. The image is held by the queued block, so the caller may drop its own
// reference, and an empty completion is allowed.
void Utils::dataInWebPWithImageAsync(std::shared_ptr<UIImage> image,
                                     std::function<void(std::optional<std::string>)> completion) {
    platform::DispatchQueue::global()->async([image = std::move(image), completion = std::move(completion)] {
        auto bytes = dataInWebPWithImage(image);
        platform::DispatchQueue::main()->async([completion, bytes = std::move(bytes)] {
            if (completion) completion(bytes);
        });
    });
}

// Makes a picture of a single pixel, since the scale is 1; a plain colour can be stretched to any
// size without loss.
std::shared_ptr<UIImage> Utils::imageWithColor(const UIColor& color) {
    UIGraphicsImageContext context(CGSize{1, 1}, 1);
    context.fillRect(CGRect{{0, 0}, {1, 1}}, color);
    return context.image();
}

std::shared_ptr<UIImage> Utils::buttonColorImage() { return imageWithColor(UIColor::rgb(56, 208, 77)); }

std::shared_ptr<UIImage> Utils::buttonRedColorImage() { return imageWithColor(UIColor::rgb(234, 65, 61)); }

// An avatar text can hold two addresses as "big#small". This takes the second part and
// bigAvatarURLFromURLString the first; without a "#" both return the whole text. The chosen part
// must pass isValidURLText, so "big#" gives nullopt here.
std::optional<std::string> Utils::smallAvatarURLFromURLString(std::string_view avatar) {
    const auto parts = avatarParts(avatar);
    return urlOf(parts.size() >= 2 ? parts[1] : avatar);
}

std::optional<std::string> Utils::bigAvatarURLFromURLString(std::string_view avatar) {
    const auto parts = avatarParts(avatar);
    return urlOf(parts.size() >= 2 ? parts[0] : avatar);
}

// Matches the portrait screen size exactly. A size outside the table gives nullopt, and
// loadImageWithImageName then loads nothing, so supporting another screen needs an entry here as
// well as the picture.
std::optional<std::string> Utils::screenSizeImageSuffix() {
    const CGSize screen = platform::ui::UIScreen::mainScreen()->bounds().size;
    if (screen == CGSize{320, 480}) return "@2x";
    if (screen == CGSize{320, 568}) return "-568h@2x";
    if (screen == CGSize{375, 667}) return "-667h@2x";
    if (screen == CGSize{414, 736}) return "-736h@3x";
    return std::nullopt;
}

std::shared_ptr<UIImage> Utils::loadImageWithImageName(const std::string& name) {
    const auto suffix = screenSizeImageSuffix();
    if (!suffix) return nullptr;
    // On a 375 by 667 screen the name "bg" leads to "LoginViewBg.bundle/bg-667h@2x" with type png.
    const auto path = resourceFilePath("LoginViewBg.bundle/" + name + *suffix, "png");
    return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

std::shared_ptr<UIImage> Utils::rotatedImageWith(const std::shared_ptr<UIImage>& image, double degrees) {
    if (!image || !std::isfinite(degrees)) return nullptr;
    const CGSize size = image->size();
    const auto rotation = platform::ui::CGAffineTransformMakeRotation(degrees * std::numbers::pi / 180);
    // The canvas is the upright box around the rotated picture, so no corner is cut off: 100 by 50
    // turned by 90 degrees needs 50 by 100.
    const CGSize box = rotation.apply(CGRect{{0, 0}, size}).size;
    UIGraphicsImageContext context(box, image->scale());
    // Drawn about the image's centre, which lands on the canvas's centre.
    context.drawImage(*image, CGRect{{-size.width / 2, -size.height / 2}, size},
                      rotation.concat(platform::ui::CGAffineTransformMakeTranslation(box.width / 2, box.height / 2)));
    return context.image();
}

std::shared_ptr<UIImage> Utils::circleImage(const std::shared_ptr<UIImage>& image, double margin) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    UIGraphicsImageContext context(size, image->scale());
    // A positive margin shrinks the rectangle on all four sides, and the picture is scaled into
    // it, not cropped. When the sides differ in length the outline is an ellipse, not a circle.
    const CGRect rect = CGRect{{0, 0}, size}.insetBy(margin, margin);
    // The clip must be set before drawing, as it affects only what is drawn afterwards. The red
    // outline comes last so that the picture does not cover it.
    context.clipToEllipse(rect);
    context.drawImage(*image, rect);
    context.strokeEllipse(rect, UIColor::redColor(), 2);
    return context.image();
}
