#pragma once
// One album as the image picker shows it: its title, a small cover picture and its
// assets, each the platform's own object (a Photos asset or an assets-library asset,
// held as std::any).
#include <any>
#include <cstdint>
#include <functional>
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

// Lists of assets as the picker's pages share them. Two entries are the same asset when
// they hold the same platform object.
namespace MISImagePickerAssets {
bool same(const std::any& a, const std::any& b);
bool contains(const std::vector<std::any>& list, const std::any& asset);
// Removes every entry of the asset.
void remove(std::vector<std::any>& list, const std::any& asset);

// The check rule of the grid and the preview. Checking adds the asset unless as many as
// `max` are chosen already, or more (a caller may even set a maximum below 0): then the
// check is refused, `refused` runs, and `limitBlock`, when set, is asked whether the
// maximum alert is still to be shown, which `showAlert` then does. Unchecking removes it.
void check(std::vector<std::any>& list, const std::any& asset, bool checked, int64_t max,
           const std::function<void(int64_t maxCount, bool* showAlert)>& limitBlock,
           const std::function<void()>& refused, const std::function<void()>& showAlert);
} // namespace MISImagePickerAssets
