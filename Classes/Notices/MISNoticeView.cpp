#include "Notices/MISNoticeView.h"

#include "Core/MISCommen.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <algorithm>
#include <limits>

using namespace platform::ui;

std::shared_ptr<MISNoticeView> MISNoticeView::initWithFrame(const CGRect& frame) {
    auto pill = platform::ui::create<MISNoticeView>();
    pill->setFrame(frame);
    return pill;
}

void MISNoticeView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.7));
    layer().cornerRadius = 6;
    setClipsToBounds(true);
    setUserInteractionEnabled(true);

    avatar_ = UIImageView::initWithFrame(CGRect{{5, 5}, {25, 25}});
    avatar_->setClipsToBounds(true);
    avatar_->layer().cornerRadius = 3;
    label_ = UILabel::initWithFrame(CGRect{{35, 7.5}, {0, 20}});
    label_->setFont(UIFont::boldSystemFontOfSize(12));
    label_->setTextColor(UIColor::whiteColor());
    label_->setBackgroundColor(UIColor::clearColor());
    rightArrow_ = UIImageView::initWithFrame(CGRect{{0, 7.5}, {20, 20}});
    rightArrow_->setImage(UIImage::imageNamed("AlbumTimeLineTipArrow.png"));
    rightArrow_->setContentMode(UIViewContentMode::ScaleToFill);
    touch_ = UIControl::create();
    touch_->setFrame(label_->frame());
    addSubview(avatar_);
    addSubview(label_);
    addSubview(rightArrow_);
    addSubview(touch_);
    setHidden(true);
}

void MISNoticeView::setUnReadCount(int64_t count) {
    unReadCount_ = count;
    if (count == 0) {
        setHidden(true);
        return;
    }
    setHidden(false);
    label_->setText(std::to_string(count) + "条新消息");
    const double screenW = UIScreen::mainScreen()->bounds().width();
    const double w = MISCommen::mis_sizeWithFont(label_->text(), label_->font(), CGSize{std::numeric_limits<float>::max(), 20}).width;
    CGRect l = label_->frame();
    l.size.width = w;
    label_->setFrame(l);
    CGRect a = rightArrow_->frame();
    a.origin.x = l.maxX() + 5;
    rightArrow_->setFrame(a);
    CGRect f = frame();
    f.size.width = std::min(screenW - 20, w + 45 + 20);
    setFrame(f);
    touch_->setFrame(bounds());
    setCenter(CGPoint{screenW / 2, center().y});
}

void MISNoticeView::setAvatarURL(const std::string& url) {
    ImageLoader::setImageWithURL(avatar_, url, UIImage::imageNamed("Avatar_default_small.png"), nullptr);
}

void MISNoticeView::addTarget(std::function<void()> action) {
    touch_->addTarget(std::move(action), UIControlEventTouchUpInside);
}
