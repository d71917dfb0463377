/*
 * Lays out picture tiles from two parallel address lists and opens the photo browser from them.
 * setThumbImageURLs() clears the old grid, makes a tile and a browser item for each index both
 * lists share, then sets the height and the hairline. The tag of a tile leads
 * tapImageViewWithRecognizer() to the matching entry in photos_. setImageURLs() has to be called
 * before it, as it starts no layout of its own.
 */
#include "Notices/MISNoticeDetailGirdImageCell.h"

#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr double kDetailGridGap = 10;
constexpr size_t kDetailGridPerLine = 4;
} // namespace

std::shared_ptr<MISNoticeDetailGirdImageCell> MISNoticeDetailGirdImageCell::create() {
    return platform::ui::create<MISNoticeDetailGirdImageCell>();
}

double MISNoticeDetailGirdImageCell::tileSide() {
    // The 5 is the tiles per line plus one, so both numbers must change along with
    // kDetailGridPerLine. At a width of 375 the side is (375 - 50) / 4 = 81.25.
    return (UIScreen::mainScreen()->bounds().width() - 5 * kDetailGridGap) / 4;
}

void MISNoticeDetailGirdImageCell::prepare() {
    thumbImageURLs_.clear();
    imageURLs_.clear();
}

void MISNoticeDetailGirdImageCell::setThumbImageURLs(const std::vector<std::string>& urls) {
    thumbImageURLs_ = urls;
    // A copy of the list, so that removing the views does not disturb the loop.
    const auto old = contentView()->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    // The line sits on the row, not in the content view, so the loop above does not reach it;
    // without this step each new layout would add another line.
    if (bottomLine_) {
        bottomLine_->removeFromSuperview();
        bottomLine_.reset();
    }
    const size_t n = std::min(thumbImageURLs_.size(), imageURLs_.size());
    if (n == 0) return;

    const double side = tileSide();
    auto tap = weakAction(this, &MISNoticeDetailGirdImageCell::tapImageViewWithRecognizer);
    std::vector<std::shared_ptr<MISPhoto>> photos;
    double x = kDetailGridGap, y = kDetailGridGap;
    for (size_t i = 0; i < n; ++i) {
        auto tile = UIImageView::initWithFrame(CGRect{{x, y}, {side, side}});
        tile->setContentMode(UIViewContentMode::ScaleAspectFill);
        tile->setClipsToBounds(true);
        tile->setTag(kTileTagBase + static_cast<int64_t>(i));
        tile->setUserInteractionEnabled(true);
        tile->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(tap));
        ImageLoader::setImageWithURL(tile, thumbImageURLs_[i], UIImage::imageNamed(kThumbPlaceholder), nullptr);
        contentView()->addSubview(tile);

        auto photo = MISPhoto::create();
        photo->imageURL = imageURLs_[i];
        photo->fromImageView = tile;
        photos.push_back(std::move(photo));

        if ((i + 1) % kDetailGridPerLine != 0) {
            x += side + kDetailGridGap;
        } else {
            y += side + kDetailGridGap;
            x = kDetailGridGap;
        }
    }
    // The height is worked out from tileCount_, and the line is placed from the new height, so
    // this order matters.
    tileCount_ = n;
    setHeight(heightForGirdImageView());
    photos_ = std::move(photos);
    contentView()->setBackgroundColor(lineColor());
    bottomLine_ = addBottomLine();
}

double MISNoticeDetailGirdImageCell::heightForGirdImageView() const {
    // Rounds up: 5 tiles give (5 + 3) / 4 = 2 lines, and with a side of 81.25 the height is 162.5
    // + 30 = 192.5.
    const size_t lines = (tileCount_ + kDetailGridPerLine - 1) / kDetailGridPerLine;
    return tileSide() * double(lines) + kDetailGridGap * double(lines + 1);
}

void MISNoticeDetailGirdImageCell::tapImageViewWithRecognizer(UIGestureRecognizer& recognizer) {
    auto view = recognizer.view();
    if (!view) return;
    const int64_t index = view->tag() - kTileTagBase;
    if (index < 0 || static_cast<size_t>(index) >= photos_.size()) return;
    auto browser = MISPhotoBrowserController::create();
    browser->setPhotos(photos_);
    browser->setCurrentIndex(index);
    browser->show();
}
