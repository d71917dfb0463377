#include "Notices/MISDatePickerSheet.h"

#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kBarHeight = 44;
constexpr double kPickerHeight = 216;
} // namespace

std::shared_ptr<MISDatePickerSheet> MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode mode) {
    auto sheet = platform::ui::create<MISDatePickerSheet>();
    sheet->datePicker_->setDatePickerMode(mode);
    return sheet;
}

void MISDatePickerSheet::initialize() {
    UIView::initialize();
    // Laid out for the screen; show() fits it to the key window, the parts following.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double panelHeight = kBarHeight + kPickerHeight;
    setFrame(CGRect{{0, 0}, screen.size});
    setBackgroundColor(UIColor::clearColor());

    // Behind the panel, so that only a touch outside the picker and its bar reaches it.
    dimView_ = UIView::initWithFrame(CGRect{{0, 0}, screen.size});
    dimView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    dimView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    dimView_->addGestureRecognizer(
        UITapGestureRecognizer::initWithTarget(weakAction(this, &MISDatePickerSheet::dismiss)));
    addSubview(dimView_);

    panel_ = UIView::initWithFrame(CGRect{{0, screen.height() - panelHeight}, {screen.width(), panelHeight}});
    panel_->setBackgroundColor(UIColor::whiteColor());
    panel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    addSubview(panel_);

    auto bar = UIView::initWithFrame(CGRect{{0, 0}, {screen.width(), kBarHeight}});
    bar->setBackgroundColor(UIColor::colorWithWhite(0.96));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto doneButton = UIButton::buttonWithType(UIButtonType::System);
    doneButton->setTitle("完成", UIControlStateNormal);
    doneButton->setFrame(CGRect{{screen.width() - 70, 0}, {70, kBarHeight}});
    doneButton->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    doneButton->addTarget(weakAction(this, &MISDatePickerSheet::done), UIControlEventTouchUpInside);
    bar->addSubview(doneButton);
    panel_->addSubview(bar);

    datePicker_ = UIDatePicker::initWithFrame(CGRect{{0, kBarHeight}, {screen.width(), kPickerHeight}});
    datePicker_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    panel_->addSubview(datePicker_);
}

void MISDatePickerSheet::setDate(std::optional<platform::Date> date) {
    if (date) datePicker_->setDate(*date);
}

void MISDatePickerSheet::setMinDate(std::optional<platform::Date> date) {
    if (date) datePicker_->setMinimumDate(date);
}

void MISDatePickerSheet::setMaxDate(std::optional<platform::Date> date) {
    if (date) datePicker_->setMaximumDate(date);
}

void MISDatePickerSheet::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    setFrame(window->bounds());
    window->addSubview(shared_from_this());
    setAlpha(0);
    std::weak_ptr<UIView> weak = shared_from_this();
    UIView::animateWithDuration(0.25, [weak] {
        if (auto self = weak.lock()) self->setAlpha(1);
    });
}

void MISDatePickerSheet::dismiss() {
    std::weak_ptr<UIView> weak = shared_from_this();
    UIView::animateWithDuration(
        0.25,
        [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}

void MISDatePickerSheet::done() {
    // The sheet may be released by the block's screen; keep it for the fade.
    auto self = shared_from_this();
    if (dateBlock_) dateBlock_(datePicker_->date());
    dismiss();
}
