#pragma once
// A grid of square picture tiles, three to a row (four pictures make two rows of two),
// 5 points apart, for the forum's topic rows and a user's homepage. Given thumbnails and
// full-size URLs it shows one tile per full-size picture, each opening the photo browser
// on all of the grid's pictures at its own; given images it shows them without taps.
// Every fill replaces the grid's tiles and photos (the forum reuses its rows), and sets
// the height for its rows; the width and origin stay.
#include "Platform/ui/UIView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIButton;
class UIImage;
class UIImageView;
} // namespace platform::ui
class MISPhoto;

// The side of a tile: (screen width − 85 − 10) ÷ 3 points.
double kGirdImageViewSize();

class MISGirdImageView : public platform::ui::UIView {
public:
    // 3 × side + 10 wide, 0 high, clear, with no photos.
    static std::shared_ptr<MISGirdImageView> create();
    static std::shared_ptr<MISGirdImageView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    const std::vector<std::string>& imageURLs() const { return imageURLs_; }
    // One photo per tapable tile, by tile index.
    const std::vector<std::shared_ptr<MISPhoto>>& photos() const { return photos_; }

    // One tapable tile per full-size URL, showing the thumbnail of the same index (the
    // full-size picture when the thumbnails run short). No URL: the grid is emptied and
    // keeps its frame.
    void setThumbImageURLs(const std::vector<std::string>& thumbImageURLs, const std::vector<std::string>& imageURLs);
    // One tile per image, not tapable.
    void setImages(const std::vector<std::shared_ptr<platform::ui::UIImage>>& images);
    // Opens the photo browser at the button's tile.
    void buttonClicked(platform::ui::UIButton& button);

private:
    // Removes the tiles of the last fill and empties `photos`.
    void clearTiles();
    // A picture tile at the frame, filled and clipped, added to the grid.
    std::shared_ptr<platform::ui::UIImageView> addTile(const platform::ui::CGRect& frame);
    // The tile frames for n pictures, in order, and the height of their rows.
    static std::vector<platform::ui::CGRect> tileFrames(size_t n);
    void setHeightForTiles(size_t n);

    std::vector<std::string> imageURLs_;
    std::vector<std::shared_ptr<MISPhoto>> photos_;
    std::vector<std::shared_ptr<platform::ui::UIView>> tiles_;
};
