/*
 * Lays out a picker sheet with fixed frames and fades it in and out of the key window. create()
 * gives the sheet the screen's size before prepare() runs, because the positions are computed from
 * its bounds. The toolbar button leads to confirm(), which runs the block and then cancel(); a tap
 * on the clear area goes to cancel() directly, so both ways out share one fade and removal.
 */
#include "Messaging/Widgets/MISComPickerSheet.h"

#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIPickerView.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UIToolbar.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kPickerSheetBarHeight = 44;
constexpr double kPickerSheetFade = 0.2;
// The room left of the screen's right edge after "完成".
constexpr double kPickerSheetDoneMargin = 20;
} // namespace

std::shared_ptr<MISComPickerSheet> MISComPickerSheet::create() {
    auto sheet = platform::ui::create<MISComPickerSheet>();
    sheet->setFrame(UIScreen::mainScreen()->bounds());
    sheet->prepare();
    return sheet;
}

std::shared_ptr<UIPickerView> MISComPickerSheet::picker() {
    if (!picker_) picker_ = UIPickerView::create();
    return picker_;
}

void MISComPickerSheet::prepare() {
    setBackgroundColor(UIColor::clearColor());
    const double W = bounds().width(), H = bounds().height();
    const CGSize p = picker()->frame().size;
    // Measured up from the bottom edge: with a screen 568 high and a picker 216 high, top is 568 -
    // 216 - 44 = 308. The toolbar then spans 308 to 352 and the picker 352 to 568.
    const double top = H - p.height - kPickerSheetBarHeight;

    tapArea_ = UIView::initWithFrame(CGRect{{0, 0}, {W, top}});
    tapArea_->setBackgroundColor(UIColor::clearColor());
    tapArea_->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(weakAction(this, &MISComPickerSheet::cancel)));
    addSubview(tapArea_);

    // Only a white backdrop: the toolbar and picker are its siblings, added later so that they lie
    // over it.
    panel_ = UIView::initWithFrame(CGRect{{0, top}, {W, H - top}});
    panel_->setBackgroundColor(UIColor::whiteColor());
    addSubview(panel_);

    toolbar_ = UIToolbar::initWithFrame(CGRect{{0, top}, {W, kPickerSheetBarHeight}});
    toolbar_->setBarStyle(UIBarStyle::Default);
    auto fixed = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, nullptr);
    fixed->setWidth(kPickerSheetDoneMargin);
    // The flexible space takes up the free width and pushes the button to the right, up to the
    // fixed space.
    toolbar_->setItems({UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr),
                        UIBarButtonItem::initWithTitle("完成", UIBarButtonItemStyle::Plain,
                                                       weakAction(this, &MISComPickerSheet::confirm)),
                        fixed});
    addSubview(toolbar_);

    // The member is set by now, since picker() was called above for the size.
    picker_->setFrame(CGRect{{0, top + kPickerSheetBarHeight}, p});
    addSubview(picker_);

    // One device pixel thick, 0.5 point at scale 2, and added last so that the picker does not
    // cover it.
    hairline_ = UIView::initWithFrame(
        CGRect{{0, top + kPickerSheetBarHeight}, {p.width, 1 / UIScreen::mainScreen()->scale()}});
    hairline_->setBackgroundColor(UIColor::rgb(178, 178, 178));
    addSubview(hairline_);
}

void MISComPickerSheet::setPickerDelegate(const std::shared_ptr<UIPickerViewDelegate>& delegate,
                                          const std::shared_ptr<UIPickerViewDataSource>& dataSource) {
    picker()->setDataSource(dataSource);
    picker()->setDelegate(delegate);
}

void MISComPickerSheet::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    window->addSubview(shared_from_this());
    setAlpha(0);
    std::weak_ptr<UIView> weak = shared_from_this();
    UIView::animateWithDuration(kPickerSheetFade, [weak] {
        if (auto self = weak.lock()) self->setAlpha(1);
    });
}

void MISComPickerSheet::confirm() {
    // The block's owner may let go of the sheet; it is kept for its fade.
    auto self = shared_from_this();
    if (confrimBlock) {
        // Runs a copy, so the block may replace or clear confrimBlock while it is still executing.
        auto block = confrimBlock;
        block(picker());
    }
    cancel();
}

void MISComPickerSheet::cancel() {
    std::weak_ptr<UIView> weak = shared_from_this();
    UIView::animateWithDuration(
        kPickerSheetFade,
        [weak] {
            if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak](bool) {
            // Removal waits for the completion; done earlier, it would hide the sheet before the
            // fade could be seen.
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}
