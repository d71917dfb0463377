#pragma once
// One picture handed to the photo browser: where its full form is, the full picture when
// the caller has it already (or once it has loaded), and the thumbnail on the screen
// that it grows out of and shrinks back into.
#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class UIImage;
class UIImageView;
} // namespace platform::ui

class MISPhoto {
public:
    static std::shared_ptr<MISPhoto> create() { return std::make_shared<MISPhoto>(); }

    // Set by the browser on the picture opened first, which grows out of its thumbnail;
    // cleared once it has.
    bool isFirstShow = false;
    // The caller's own numbering; the browser does not read it.
    int64_t index = 0;
    std::string imageURL;
    std::shared_ptr<platform::ui::UIImage> image;
    // May be absent: the picture then opens in place and closes towards nothing.
    std::shared_ptr<platform::ui::UIImageView> fromImageView;
};
