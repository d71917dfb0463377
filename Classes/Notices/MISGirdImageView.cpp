/*
 * Fills a grid of tiles in one of two ways, from URLs or from ready images. Both clear the last
 * fill, compute the frames for the new count, add a picture tile per frame and then set the
 * height. The URL fill also lays a clear button over each tile and records a photo for it; the
 * button's tag carries the picture's index to buttonClicked, which opens the browser on the
 * recorded photos. That index must therefore stay in step with the order of the photos.
 */
#include "Notices/MISGirdImageView.h"

#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kGirdGap = 5;
constexpr int64_t kGirdTagBase = 1000;
} // namespace

// The 10 is the two gaps between three tiles. On a screen 320 wide a side is (320 − 95) / 3 = 75.
double kGirdImageViewSize() { return (UIScreen::mainScreen()->bounds().width() - 85 - 10) / 3; }

std::shared_ptr<MISGirdImageView> MISGirdImageView::create() { return initWithFrame(CGRect{}); }

std::shared_ptr<MISGirdImageView> MISGirdImageView::initWithFrame(const CGRect& frame) {
    auto grid = platform::ui::create<MISGirdImageView>();
    grid->setFrame(frame);
    // The width comes from the screen, not from the caller's frame: 3 × 75 + 10 = 235 on a screen
    // 320 wide.
    grid->setBounds(CGRect{{0, 0}, {3 * kGirdImageViewSize() + 10, 0}});
    return grid;
}

void MISGirdImageView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::clearColor());
}

std::vector<CGRect> MISGirdImageView::tileFrames(size_t n) {
    const double side = kGirdImageViewSize();
    std::vector<CGRect> frames;
    double x = 0, y = 0;
    for (size_t i = 0; i < n; ++i) {
        frames.push_back(CGRect{{x, y}, {side, side}});
        // With side 75, five pictures go to x = 0, 80, 160 and then 0, 80 one row down. Four skip
        // this rule and break after the second: (0, 0), (80, 0), (0, 80), (80, 80).
        if (n != 4 && (i + 1) % 3 == 0) {
            y += side + kGirdGap;
            x = 0;
        } else {
            x += side + kGirdGap;
            if (n == 4 && i == 1) {
                y += side + kGirdGap;
                x = 0;
            }
        }
    }
    return frames;
}

void MISGirdImageView::setHeightForTiles(size_t n) {
    // Rounds up to whole rows, and the two rows of four pictures come out right too: (4 + 2) / 3 =
    // 2, so 2 × 75 + 5 = 155 high. Zero pictures would give a height of −5, which is why both
    // fills return before this when they have none.
    const double rows = double((n + 2) / 3);
    CGRect f = frame();
    f.size.height = rows * kGirdImageViewSize() + (rows - 1) * kGirdGap;
    setFrame(f);
}

std::shared_ptr<UIImageView> MISGirdImageView::addTile(const CGRect& frame) {
    auto tile = UIImageView::initWithFrame(frame);
    tile->setContentMode(UIViewContentMode::ScaleAspectFill);
    tile->setClipsToBounds(true);
    addSubview(tile);
    tiles_.push_back(tile);
    return tile;
}

void MISGirdImageView::clearTiles() {
    // After a URL fill this list holds the buttons as well as the pictures, two views per index,
    // so its positions are not picture indexes.
    for (auto& v : tiles_) v->removeFromSuperview();
    tiles_.clear();
    photos_.clear();
}

void MISGirdImageView::setThumbImageURLs(const std::vector<std::string>& thumbImageURLs,
                                         const std::vector<std::string>& imageURLs) {
    clearTiles();
    imageURLs_ = imageURLs;
    const size_t n = imageURLs_.size();
    if (n == 0) return;
    const auto frames = tileFrames(n);
    for (size_t i = 0; i < n; ++i) {
        auto tile = addTile(frames[i]);
        const std::string& shown = i < thumbImageURLs.size() ? thumbImageURLs[i] : imageURLs_[i];
        ImageLoader::setImageWithURL(tile, shown, UIImage::imageNamed("Thumb_Placeholder"), nullptr);

        auto button = UIButton::initWithFrame(frames[i]);
        button->setBackgroundColor(UIColor::clearColor());
        button->setTag(kGirdTagBase + static_cast<int64_t>(i));
        // The grid owns the button, so the action holds the grid weakly to avoid a cycle.
        button->addTargetWithSender(
            [weak = std::weak_ptr<MISGirdImageView>(std::static_pointer_cast<MISGirdImageView>(shared_from_this()))](
                UIControl& sender) {
                auto self = weak.lock();
                if (auto* b = dynamic_cast<UIButton*>(&sender); self && b) self->buttonClicked(*b);
            },
            UIControlEventTouchUpInside);
        // Added after its tile, so it lies on top and receives the tap.
        addSubview(button);
        tiles_.push_back(button);

        auto photo = MISPhoto::create();
        photo->imageURL = imageURLs_[i];
        photo->fromImageView = tile;
        photos_.push_back(photo);
    }
    setHeightForTiles(n);
}

void MISGirdImageView::setImages(const std::vector<std::shared_ptr<UIImage>>& images) {
    clearTiles();
    const size_t n = images.size();
    if (n == 0) return;
    const auto frames = tileFrames(n);
    for (size_t i = 0; i < n; ++i) {
        addTile(frames[i])->setImage(images[i]);
    }
    setHeightForTiles(n);
}

void MISGirdImageView::buttonClicked(UIButton& button) {
    const int64_t index = button.tag() - kGirdTagBase;
    // Rejects a tag that matches no recorded photo, as when the photos were emptied by a later
    // fill.
    if (index < 0 || index >= static_cast<int64_t>(photos_.size())) return;
    auto browser = MISPhotoBrowserController::create();
    browser->setPhotos(photos_);
    browser->setCurrentIndex(index);
    browser->show();
}
