#pragma once
// The composer's picture grid: square tiles four to a row, 5 points apart, each with a
// delete button over its top-right corner, then an add tile while fewer than nine
// pictures are held ("添加照片" beside it while the grid is empty). In forward mode the
// pictures show without delete buttons and there is no add tile. The grid reports taps
// by picture index and never changes its pictures itself: the owner changes its lists
// and sets the thumbnails again, which rebuilds the grid.
#include "Notices/MISNoticeBaseCell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {
class UILabel;
}

class MISSendNotificationGirdImageCell : public MISNoticeBaseCell {
public:
    static std::shared_ptr<MISSendNotificationGirdImageCell> create();
    void prepare() override;

    // The side of a tile: four tiles and five gaps of 5 points fill the screen's width.
    static double tileSide();

    bool isForword() const { return isForword_; }
    // Takes effect at the next setThumbImageURLs.
    void setIsForword(bool forward) { isForword_ = forward; }
    const std::vector<std::string>& thumbImageURLs() const { return thumbImageURLs_; }
    // Rebuilds the grid for these pictures (also for the same list) and sets the height.
    void setThumbImageURLs(const std::vector<std::string>& urls);
    // The full-size pictures, kept for the owner; the grid does not show them.
    const std::vector<std::string>& imageURLs() const { return imageURLs_; }
    void setImageURLs(const std::vector<std::string>& urls) { imageURLs_ = urls; }

    std::function<void(int64_t index)> deleteImageBlock;
    std::function<void()> addImageBlock;
    std::function<void(int64_t index)> viewImageBlock;

    // The height for the pictures held: the add tile's slot is counted while fewer than
    // nine are held (also in forward mode).
    double heightForGirdImageView() const;

    std::shared_ptr<platform::ui::UILabel> promptLabel();

private:
    bool isForword_ = false;
    std::vector<std::string> thumbImageURLs_;
    std::vector<std::string> imageURLs_;
    std::shared_ptr<platform::ui::UILabel> promptLabel_;
};
