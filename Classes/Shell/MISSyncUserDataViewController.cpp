/*
 * Shows a picture a little above the middle of the screen with a percentage line under it. Both
 * views are made on first access, and the label takes its position from the picture's frame, so
 * asking for the label builds the picture too. updateProgress can run before viewDidLoad: the text
 * goes into the same label that viewDidLoad later adds to the view.
 */
#include "Shell/MISSyncUserDataViewController.h"

#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace platform::ui;

std::shared_ptr<MISSyncUserDataViewController> MISSyncUserDataViewController::create() {
    return platform::ui::create<MISSyncUserDataViewController>();
}

std::shared_ptr<UIImageView> MISSyncUserDataViewController::fullScreenImageView() {
    if (!fullScreenImageView_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        auto path = Utils::resourceFilePath("Sync@2x", "png");
        auto image = path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
        if (!image) image = UIImage::imageNamed("Sync@2x"); // the picture as a named placeholder
        fullScreenImageView_ = UIImageView::initWithImage(image);
        // Centred, then raised by 20. On a 320 × 568 screen the origin is (78, 200.5), so the
        // picture ends at 327.5 and the label starts at 337.5.
        fullScreenImageView_->setFrame(
            CGRect{{(screen.width() - 164) / 2, (screen.height() - 127) / 2 - 20}, {164, 127}});
        fullScreenImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    }
    return fullScreenImageView_;
}

std::shared_ptr<UILabel> MISSyncUserDataViewController::progressLable() {
    if (!progressLable_) {
        const CGRect screen = UIScreen::mainScreen()->bounds();
        progressLable_ = UILabel::create();
        progressLable_->setBackgroundColor(UIColor::clearColor());
        progressLable_->setFont(UIFont::italicSystemFontOfSize(30));
        progressLable_->setTextColor(UIColor::darkGrayColor());
        progressLable_->setTextAlignment(NSTextAlignment::Center);
        progressLable_->setFrame(CGRect{{0, fullScreenImageView()->frame().maxY() + 10}, {screen.width(), 50}});
    }
    return progressLable_;
}

void MISSyncUserDataViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto v = view();
    const UIColor grey = UIColor::rgb(247, 247, 247);
    v->setBackgroundColor(grey);
    // atof reads only the leading number: "7.1.2" counts as 7.1, and "10.3" is above 7, which
    // comparing strings would get wrong.
    if (std::atof(platform::Device::systemVersion().c_str()) >= 7.0) {
        auto strip = UIView::initWithFrame(CGRect{{0, 0}, {UIScreen::mainScreen()->bounds().width(), 20}});
        strip->setBackgroundColor(grey);
        v->insertSubview(strip, 0);
    }
    v->addSubview(fullScreenImageView());
    v->addSubview(progressLable());
}

void MISSyncUserDataViewController::updateProgress(float progress) {
    // A fraction outside 0…1 (a count that ran past its total, or a division by no
    // sessions) shows as 0 or 100, never as a wrapped or saturated integer.
    const float percent = progress * 100.0f;
    int shown = 0;
    // NaN has no int value, so its cast would be undefined. The clamp comes before the cast
    // because a float beyond int's range is undefined there too: 1.2 gives 120, then 100.
    if (!std::isnan(percent)) shown = static_cast<int>(std::clamp(std::trunc(percent), 0.0f, 100.0f));
    char text[8];
    std::snprintf(text, sizeof text, "%d%%", shown);
    progressLable()->setText(text);
}
