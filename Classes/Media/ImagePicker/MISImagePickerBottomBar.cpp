/*
 * Builds the bar's buttons, count badge and hairline and keeps them in step with the number of
 * chosen pictures. Everything is made and constrained once in initialize; afterwards the owner
 * drives the bar through setCount and setHidenPreview. Taps come back through previewBlock and
 * confirmBlock, which are looked up at the moment of the tap, so they can be set or replaced after
 * the bar is made.
 */
#include "Media/ImagePicker/MISImagePickerBottomBar.h"

#include "Media/ImagePicker/MISImagePickerStyle.h"
#include "Messaging/MISBadgeView.h"
#include "Platform/ui/LayoutAnchor.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {

std::shared_ptr<UIButton> bottomBarButton(const std::string& title, UIColor color,
                                          UIControlContentHorizontalAlignment alignment) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    button->setTitleColor(color, UIControlStateNormal);
    button->setTitleColor(color.colorWithAlphaComponent(0.5), UIControlStateDisabled);
    button->setContentHorizontalAlignment(alignment);
    // Starts disabled to match count_, which starts at 0; setCount enables it.
    button->setEnabled(false);
    return button;
}

} // namespace

std::shared_ptr<MISImagePickerBottomBar> MISImagePickerBottomBar::create() {
    return platform::ui::create<MISImagePickerBottomBar>();
}

std::shared_ptr<MISImagePickerBottomBar> MISImagePickerBottomBar::initWithFrame(const CGRect& frame) {
    auto bar = create();
    // The constraints are relative to the bar's edges and width, so the frame can be given after
    // the subviews are made.
    bar->setFrame(frame);
    return bar;
}

void MISImagePickerBottomBar::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::rgb(0, 138, 224));
    auto self = std::static_pointer_cast<MISImagePickerBottomBar>(shared_from_this());
    // The bar owns the buttons and the buttons hold these actions, so a strong pointer in an
    // action would form a cycle and the bar would never be freed.
    std::weak_ptr<MISImagePickerBottomBar> weak = self;

    previewButton_ = bottomBarButton("预览", MISImagePickerStyle::previewBtnColor(),
                                     UIControlContentHorizontalAlignment::Left);
    previewButton_->addTarget(
        [weak] {
            auto bar = weak.lock();
            if (bar && bar->previewBlock) bar->previewBlock();
        },
        UIControlEventTouchUpInside);
    confirmButton_ = bottomBarButton("完成", MISImagePickerStyle::finishBtnColor(),
                                     UIControlContentHorizontalAlignment::Right);
    confirmButton_->setTitleColor(UIColor::lightGrayColor(), UIControlStateHighlighted);
    confirmButton_->addTarget(
        [weak] {
            auto bar = weak.lock();
            if (bar && bar->confirmBlock) bar->confirmBlock();
        },
        UIControlEventTouchUpInside);
    countLabel_ = MISBadgeView::autoLayoutBadgeView();
    countLabel_->setBackgroundColor(MISImagePickerStyle::badgeLabelColor());
    line_ = UIView::create();
    line_->setBackgroundColor(UIColor::rgb(211, 211, 211));

    // The badge goes above the confirm button, whose free left part it covers.
    addSubview(previewButton_);
    addSubview(confirmButton_);
    addSubview(countLabel_);
    addSubview(line_);
    makeConstraints(previewButton_, {previewButton_->left() == self->left() + 15, previewButton_->top() == self->top(),
                                     previewButton_->bottom() == self->bottom(),
                                     previewButton_->width() == self->width() * 0.3});
    makeConstraints(confirmButton_, {confirmButton_->right() == self->right() - 15, confirmButton_->top() == self->top(),
                                     confirmButton_->bottom() == self->bottom(),
                                     confirmButton_->width() == self->width() * 0.15});
    // On a bar 320 wide the confirm button is 48 wide and runs from 257 to 305, so the badge ends
    // at 267, 10 points inside it. No width or height is set here; the size is left to the badge.
    makeConstraints(countLabel_,
                    {countLabel_->right() == confirmButton_->left() + 10, countLabel_->centerY() == self->centerY()});
    makeConstraints(line_, {line_->left() == self->left(), line_->right() == self->right(), line_->top() == self->top(),
                            line_->height() == 1 / UIScreen::mainScreen()->scale()});
}

// Needs initialize to have run, as the buttons and the badge are made there. count_ keeps the
// number as given, even below 0, while the display treats 0 and below alike.
void MISImagePickerBottomBar::setCount(int64_t count) {
    count_ = count;
    const bool any = count >= 1;
    previewButton_->setEnabled(any);
    confirmButton_->setEnabled(any);
    if (any)
        countLabel_->setBadgeValue(count, true);
    else
        countLabel_->setBadgeValue(0, false);
}

// Leaves the enabled state alone, so a preview button shown again already matches the last count.
void MISImagePickerBottomBar::setHidenPreview(bool hidden) {
    previewButton_->setHidden(hidden);
    line_->setHidden(hidden);
}
