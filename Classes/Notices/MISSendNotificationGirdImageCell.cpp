/*
 * Lays out the composer's pictures four to a row, each with a delete button, followed by an add
 * tile while there is room. Every call of setThumbImageURLs discards the old views, builds new
 * ones and sets the cell's height to match. Taps leave through viewImageBlock, deleteImageBlock
 * and addImageBlock; the cell does not change its own list, so the owner has to pass in the new
 * one after a change.
 */
#include "Notices/MISSendNotificationGirdImageCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"

using namespace platform::ui;

namespace {
constexpr double kGridGap = 5;
constexpr size_t kGridPerRow = 4;
constexpr size_t kGridMaxPictures = 9;

// The address a tile loads. A picture the composer has just picked is held by the path
// of the file it was written to: read as a URL, a bare path names no place the loader
// can reach, and the tile would keep its placeholder. It is that file's URL.
std::string sendGridPictureAddress(const std::string& entry) {
    return !entry.empty() && entry.front() == '/' ? "file://" + entry : entry;
}
} // namespace

std::shared_ptr<MISSendNotificationGirdImageCell> MISSendNotificationGirdImageCell::create() {
    return platform::ui::create<MISSendNotificationGirdImageCell>();
}

double MISSendNotificationGirdImageCell::tileSide() {
    // The 25 is five gaps of kGridGap, one before each of the four tiles and one after the last: a
    // width of 320 gives tiles of 73.75. Changing the gap or the number per row means changing
    // this line too.
    return (UIScreen::mainScreen()->bounds().width() - 25) / 4;
}

void MISSendNotificationGirdImageCell::prepare() {
    imageURLs_.clear();
    isForword_ = false;
    // Comes last because it builds the views from isForword_: the reset cell shows just the add
    // tile and its prompt.
    setThumbImageURLs({});
}

// Created once and held by the cell, so it survives the removal of all subviews on each rebuild
// and is simply added again.
std::shared_ptr<UILabel> MISSendNotificationGirdImageCell::promptLabel() {
    if (!promptLabel_) {
        promptLabel_ = UILabel::initWithFrame(CGRect{{0, 0}, {tileSide(), tileSide()}});
        promptLabel_->setText("添加照片");
        promptLabel_->setFont(UIFont::systemFontOfSize(13));
        promptLabel_->setTextColor(UIColor::rgb(200, 200, 200));
    }
    return promptLabel_;
}

void MISSendNotificationGirdImageCell::setThumbImageURLs(const std::vector<std::string>& urls) {
    thumbImageURLs_ = urls;
    auto content = contentView();
    // Iterates over a copy, since removing a view changes the content view's own list.
    const auto old = content->subviews();
    for (auto& v : old) v->removeFromSuperview();

    const double side = tileSide();
    std::weak_ptr<MISSendNotificationGirdImageCell> weak =
        std::static_pointer_cast<MISSendNotificationGirdImageCell>(shared_from_this());
    double x = kGridGap, y = kGridGap;
    for (size_t i = 0; i < thumbImageURLs_.size(); ++i) {
        // Each closure keeps the position its tile had when built. After a deletion the later
        // positions shift by one, so the grid must be rebuilt before the next tap; the composer
        // does this in updateUIAfterProcessImages.
        const auto index = static_cast<int64_t>(i);
        auto tile = UIImageView::initWithFrame(CGRect{{x, y}, {side, side}});
        tile->setContentMode(UIViewContentMode::ScaleAspectFill);
        tile->setClipsToBounds(true);
        tile->setUserInteractionEnabled(true);
        ImageLoader::setImageWithURL(tile, sendGridPictureAddress(thumbImageURLs_[i]),
                                     UIImage::imageNamed("MISNotification.bundle/Thumb_Placeholder"), nullptr);
        tile->addGestureRecognizer(UITapGestureRecognizer::initWithTarget([weak, index](UIGestureRecognizer&) {
            auto self = weak.lock();
            if (self && self->viewImageBlock) self->viewImageBlock(index);
        }));
        content->addSubview(tile);

        // The 30-point button reaches 10 points past the tile's top and right edges, centred near
        // the corner.
        auto remove = UIButton::initWithFrame(CGRect{{x + side - 20, y - 10}, {30, 30}});
        remove->setBackgroundColor(UIColor::clearColor());
        remove->setImage(UIImage::imageNamed("MISNotification.bundle/MISNoticeImageDelBtn"), UIControlStateNormal);
        remove->setAccessibilityLabel("删除照片");
        remove->addTarget(
            [weak, index] {
                auto self = weak.lock();
                if (self && self->deleteImageBlock) self->deleteImageBlock(index);
            },
            UIControlEventTouchUpInside);
        remove->setHidden(isForword_);
        content->addSubview(remove);

        // After the fourth tile of a row, x returns to the left and y moves down. When the loop
        // ends, x and y are the next free place, which the add tile uses: with four pictures it
        // opens the second row.
        if ((i + 1) % kGridPerRow != 0) {
            x += side + kGridGap;
        } else {
            y += side + kGridGap;
            x = kGridGap;
        }
    }
    if (!isForword_ && thumbImageURLs_.size() < kGridMaxPictures) {
        auto add = UIButton::initWithFrame(CGRect{{x, y}, {side, side}});
        add->setBackgroundImage(UIImage::imageNamed("MISNotification.bundle/MISNoticeImageAddBtn"), UIControlStateNormal);
        add->setAccessibilityLabel("添加照片");
        add->addTarget(
            [weak] {
                auto self = weak.lock();
                if (self && self->addImageBlock) self->addImageBlock();
            },
            UIControlEventTouchUpInside);
        content->addSubview(add);
        auto prompt = promptLabel();
        prompt->setFrame(CGRect{{add->frame().maxX() + kGridGap, add->frame().minY()}, {side, side}});
        // The prompt stands in the place to the right of the add tile and shows only while there
        // are no pictures.
        prompt->setHidden(!thumbImageURLs_.empty());
        content->addSubview(prompt);
    }
    setHeight(heightForGirdImageView());
}

// Counts the add tile as a slot below nine pictures and rounds up to full rows: 0 pictures give
// one row, 4 give two, 9 give three. Two rows of 73.75 with three gaps come to 162.5.
double MISSendNotificationGirdImageCell::heightForGirdImageView() const {
    const size_t slots = thumbImageURLs_.size() + (thumbImageURLs_.size() < kGridMaxPictures ? 1 : 0);
    const size_t rows = (slots + kGridPerRow - 1) / kGridPerRow;
    return double(rows) * tileSide() + double(rows + 1) * kGridGap;
}
