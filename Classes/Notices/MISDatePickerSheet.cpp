/*
 * Fades a date picker in over the key window and hands the chosen date to dateBlock_. build lays
 * everything out once from the screen size and the picker's fitting size, so the date and limit
 * accessors can work on picker_ directly. A tap above the panel goes to cancel, which only fades
 * and removes the sheet; the done button goes to confirm, which runs the block first and then
 * closes through the same cancel.
 */
#include "Notices/MISDatePickerSheet.h"

#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UIToolbar.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kDateSheetBarHeight = 44;
constexpr double kDateSheetFade = 0.2;
// The room left of the screen's right edge after "完成".
constexpr double kDateSheetDoneMargin = 20;
} // namespace

std::shared_ptr<MISDatePickerSheet> MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode mode) {
    auto sheet = platform::ui::create<MISDatePickerSheet>();
    sheet->build(mode);
    return sheet;
}

void MISDatePickerSheet::build(UIDatePickerMode mode) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    setFrame(CGRect{{0, 0}, screen});
    setBackgroundColor(UIColor::clearColor());

    picker_ = UIDatePicker::create();
    picker_->setDatePickerMode(mode);
    const CGSize p = picker_->sizeThatFits(screen);
    const double W = screen.width, H = screen.height, h = p.height;
    // On a 320 by 568 screen with a picker 216 high, the bar starts at 308 and the picker at 352.
    const double barTop = H - h - kDateSheetBarHeight;

    // Ends where the bar starts, so taps on the toolbar or the picker do not dismiss the sheet.
    tapArea_ = UIView::initWithFrame(CGRect{{0, 0}, {W, barTop}});
    tapArea_->setBackgroundColor(UIColor::clearColor());
    tapArea_->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(weakAction(this, &MISDatePickerSheet::cancel)));
    addSubview(tapArea_);

    // Added before the toolbar and picker so that it lies behind them; it keeps the sides white
    // when the picker is narrower than the screen.
    auto panel = UIView::initWithFrame(CGRect{{0, barTop}, {W, H - barTop}});
    panel->setBackgroundColor(UIColor::whiteColor());
    addSubview(panel);

    toolbar_ = UIToolbar::initWithFrame(CGRect{{0, barTop}, {W, kDateSheetBarHeight}});
    toolbar_->setBarStyle(UIBarStyle::Default);
    auto fixed = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, nullptr);
    fixed->setWidth(kDateSheetDoneMargin);
    toolbar_->setItems({UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr),
                        UIBarButtonItem::initWithTitle("完成", UIBarButtonItemStyle::Plain,
                                                       weakAction(this, &MISDatePickerSheet::confirm)),
                        fixed});
    addSubview(toolbar_);

    picker_->setFrame(CGRect{{(W - p.width) / 2, H - h}, p});
    addSubview(picker_);

    // One device pixel high: 0.5 points at scale 2. Added last so that the picker does not cover
    // it.
    hairline_ = UIView::initWithFrame(CGRect{{0, H - h}, {W, 1 / UIScreen::mainScreen()->scale()}});
    hairline_->setBackgroundColor(UIColor::rgb(178, 178, 178));
    addSubview(hairline_);
}

platform::Date MISDatePickerSheet::date() const { return picker_->date(); }

void MISDatePickerSheet::setDate(std::optional<platform::Date> date) {
    if (date) picker_->setDate(*date);
}

std::optional<platform::Date> MISDatePickerSheet::minDate() const { return picker_->minimumDate(); }

// An empty value leaves the present limit in place, so a limit once set cannot be removed through
// this setter.
void MISDatePickerSheet::setMinDate(std::optional<platform::Date> date) {
    if (date) picker_->setMinimumDate(date);
}

std::optional<platform::Date> MISDatePickerSheet::maxDate() const { return picker_->maximumDate(); }

void MISDatePickerSheet::setMaxDate(std::optional<platform::Date> date) {
    if (date) picker_->setMaximumDate(date);
}

void MISDatePickerSheet::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    window->addSubview(shared_from_this());
    // The fade needs a clear starting point; without it there would be no change to animate.
    setAlpha(0);
    std::weak_ptr<UIView> weak = shared_from_this();
    UIView::animateWithDuration(kDateSheetFade, [weak] {
        if (auto self = weak.lock()) self->setAlpha(1);
    });
}

void MISDatePickerSheet::cancel() {
    std::weak_ptr<UIView> weak = shared_from_this();
    UIView::animateWithDuration(
        kDateSheetFade,
        [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak](bool) {
            // Removal waits for the fade and ignores the completion flag, so an interrupted fade
            // still takes the sheet off its superview.
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}

void MISDatePickerSheet::confirm() {
    // The block's screen may let go of the sheet; it is kept for its fade.
    auto self = shared_from_this();
    if (dateBlock_) {
        // A copy is run, so the block may replace dateBlock_ while it is running. With no block
        // set, the sheet just closes.
        auto block = dateBlock_;
        block(picker_->date());
    }
    cancel();
}
