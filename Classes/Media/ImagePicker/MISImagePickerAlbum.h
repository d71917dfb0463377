#pragma once
// One album as the image picker shows it: its title, a small cover picture and its
// assets, each the platform's own object (a Photos asset or an assets-library asset,
// held as std::any).
#include <any>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIImage;
}

class MISImagePickerAlbum {
public:
    static std::shared_ptr<MISImagePickerAlbum> create();

    std::string title;
    std::shared_ptr<platform::ui::UIImage> posterImage;
    std::vector<std::any> assets;

    // "<MISImagePickerAlbum, 0x…, title:…, assets:(…), posterImage:…>"
    std::string description() const;
};
