#pragma once
// The picture grid of the detail page: square thumbnails four to a line, 10 points
// apart and from the edges, on a light grey ground. A tap on a tile opens the photo
// browser on all the grid's full-size pictures at that tile's.
//
// The full-size list is set first; setting the thumbnails lays the grid out: one tile per
// picture that has both a thumbnail and a full-size address (the shorter list decides,
// so neither is read past its end). Without thumbnails or full-size pictures the row is
// left empty and keeps the height it had.
#include "Notices/MISNoticeBaseCell.h"

#include <string>
#include <vector>

namespace platform::ui {
class UIGestureRecognizer;
}
class MISPhoto;

class MISNoticeDetailGirdImageCell : public MISNoticeBaseCell {
public:
    // Tile i carries the tag kTileTagBase + i.
    static constexpr int64_t kTileTagBase = 20000;
    static constexpr const char* kThumbPlaceholder = "Thumb_Placeholder";

    static std::shared_ptr<MISNoticeDetailGirdImageCell> create();
    void prepare() override;

    // Four tiles and five gaps of 10 points fill the main screen's width.
    static double tileSide();

    const std::vector<std::string>& imageURLs() const { return imageURLs_; }
    // Keeps the list only.
    void setImageURLs(const std::vector<std::string>& urls) { imageURLs_ = urls; }
    const std::vector<std::string>& thumbImageURLs() const { return thumbImageURLs_; }
    // Keeps the list and lays the grid out.
    void setThumbImageURLs(const std::vector<std::string>& urls);
    // One browser item per tile, in tile order.
    const std::vector<std::shared_ptr<MISPhoto>>& photos() const { return photos_; }

    // The height of the grid laid out last: s × r + 10 × (r + 1) for r lines.
    double heightForGirdImageView() const;
    // Opens the browser at the tapped tile's picture.
    void tapImageViewWithRecognizer(platform::ui::UIGestureRecognizer& recognizer);

private:
    std::vector<std::string> thumbImageURLs_;
    std::vector<std::string> imageURLs_;
    std::vector<std::shared_ptr<MISPhoto>> photos_;
    size_t tileCount_ = 0;
    std::shared_ptr<platform::ui::UIView> bottomLine_;
};
