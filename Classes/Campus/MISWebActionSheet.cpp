/*
 * Builds a modal sheet from two layers, a dimmed cover and a panel laid out by hand from the
 * style, and reports the chosen item's type to a block. The initialiser stores the style before it
 * asks for the panel, because the panel is built once, on first use, and then kept. show() puts
 * the sheet in the key window and slides the panel up; a tap on the cover, the cancel button or an
 * item ends in hideWithCompletion(), which reverses the animation and takes the sheet out of its
 * window. An item's type travels in its button's tag, offset by kItemTagBase.
 */
#include "Campus/MISWebActionSheet.h"

#include "Core/Utils.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {

// The fixed data of one item: the caption, which also serves as the accessibility label, the
// picture's name and the type handed to the action block.
struct SheetItem {
    const char* title;
    const char* imageName;
    int64_t type;
};

constexpr SheetItem kWXSessionItem{"微信好友", "Web.bundle/MISShare2WXSession", MISWebActionSheetItemTypeWXSession};
constexpr SheetItem kWXTimeLineItem{"朋友圈", "Web.bundle/MISShare2WXTimeLine", MISWebActionSheetItemTypeWXTimeLine};
constexpr SheetItem kClassCircleItem{"班级圈", "Web.bundle/MISShareToForum", MISWebActionSheetItemTypeClassCircle};
constexpr SheetItem kRefreshItem{"刷新", "Web.bundle/MISActionRefresh", MISWebActionSheetItemTypeRefresh};
constexpr SheetItem kBackItem{"返回主页", "Web.bundle/MISActionBack", MISWebActionSheetItemTypeBack};

CGRect sheetScreenBounds() { return UIScreen::mainScreen()->bounds(); }

} // namespace

std::shared_ptr<MISWebActionSheet> MISWebActionSheet::initWithStyle(int64_t style) {
    auto sheet = platform::ui::create<MISWebActionSheet>();
    // Must come before contentView() below: makeContentView() reads the style and its result is
    // cached, so a style set later would not change the rows.
    sheet->style_ = style;
    sheet->setFrame(sheetScreenBounds());
    // Added first, so the panel lies above the cover and takes the touches that fall on it.
    sheet->addSubview(sheet->bgView());
    sheet->addSubview(sheet->contentView());
    return sheet;
}

std::shared_ptr<MISWebActionSheet> MISWebActionSheet::create() { return initWithStyle(MISWebActionSheetStylePlain); }

std::shared_ptr<UIView> MISWebActionSheet::bgView() {
    if (!bgView_) {
        bgView_ = UIView::initWithFrame(sheetScreenBounds());
        bgView_->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.65));
        bgView_->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(weakAction(this, &MISWebActionSheet::cancel)));
    }
    return bgView_;
}

std::shared_ptr<UIView> MISWebActionSheet::contentView() {
    if (!contentView_) contentView_ = makeContentView();
    return contentView_;
}

std::shared_ptr<UIView> MISWebActionSheet::makeContentView() {
    const CGRect screen = sheetScreenBounds();
    const double width = screen.width();
    // Starts just below the screen's bottom edge with no height; the height is filled in at the
    // end, when the cancel button's lower edge is known.
    auto content = UIView::initWithFrame(CGRect{{0, screen.height()}, {width, 0}});
    content->setBackgroundColor(UIColor::rgb(230, 230, 231));

    auto place = [&](const SheetItem& item, double x, double y) {
        auto view = itemWithTitle(item.title, item.imageName, item.type);
        view->setFrame(CGRect{{x, y}, {60, 80}});
        content->addSubview(view);
    };
    // Top of the action row: 10 without a share row, 140 under one. The cancel button's place and
    // the panel's height both follow from it.
    double actionsY = 10;
    if (style_ == MISWebActionSheetStyleShare || style_ == MISWebActionSheetStyleClassCircle) {
        auto label = UILabel::initWithFrame(CGRect{{10, 10}, {width - 20, 20}});
        label->setText("分享到:");
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextColor(UIColor::grayColor());
        content->addSubview(label);
        if (style_ == MISWebActionSheetStyleShare) {
            place(kWXSessionItem, 5, 40);
            place(kWXTimeLineItem, 65, 40);
        } else {
            place(kClassCircleItem, 5, 40);
        }
        // The share row's items reach from y 40 to 120, which leaves 10 points to this line and 10
        // more to the actions. Dividing by the scale makes the line one device pixel thick, 0.5
        // points at scale 2.
        auto separator = UIView::initWithFrame(CGRect{{10, 130}, {width - 20, 1 / UIScreen::mainScreen()->scale()}});
        separator->setBackgroundColor(UIColor::rgb(213, 213, 213));
        content->addSubview(separator);
        actionsY = 140;
        place(kRefreshItem, 5, actionsY);
        place(kBackItem, 65, actionsY);
    } else {
        place(kRefreshItem, 10, actionsY);
        place(kBackItem, 70, actionsY);
    }

    auto cancelButton = UIButton::buttonWithType(UIButtonType::Custom);
    // Items are 80 high, so 10 points stay free above the button. Its lower edge is actionsY +
    // 130: 140 + 130 = 270 with a share row, 10 + 130 = 140 without.
    cancelButton->setFrame(CGRect{{0, actionsY + 90}, {width, 40}});
    cancelButton->setTitle("取消", UIControlStateNormal);
    cancelButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    cancelButton->setTitleColor(UIColor::rgb(36, 36, 36), UIControlStateNormal);
    cancelButton->setBackgroundImage(Utils::imageWithColor(UIColor::whiteColor()), UIControlStateNormal);
    cancelButton->setClipsToBounds(true);
    cancelButton->addTarget(weakAction(this, &MISWebActionSheet::cancel), UIControlEventTouchUpInside);
    content->addSubview(cancelButton);

    CGRect frame = content->frame();
    frame.size.height = cancelButton->frame().maxY();
    content->setFrame(frame);
    return content;
}

std::shared_ptr<UIView> MISWebActionSheet::itemWithTitle(const std::string& title, const std::string& imageName,
                                                         int64_t type) {
    auto item = UIView::initWithFrame(CGRect{{0, 0}, {60, 80}});
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect{{5, 5}, {50, 50}});
    button->setImage(UIImage::imageNamed(imageName), UIControlStateNormal);
    button->setAccessibilityLabel(title);
    // The refresh type 3 gives tag 1003, for example; tapIcon() takes the same base off again, so
    // the two must change together.
    button->setTag(kItemTagBase + type);
    // The button ends up inside the sheet, so a strong capture would make the sheet keep itself
    // alive. shared_from_this() also needs a sheet that a shared_ptr already owns, so items cannot
    // be made in a constructor.
    button->addTargetWithSender(
        [weak = std::weak_ptr<MISWebActionSheet>(std::static_pointer_cast<MISWebActionSheet>(shared_from_this()))](
            UIControl& sender) {
            auto self = weak.lock();
            auto* tapped = dynamic_cast<UIButton*>(&sender);
            if (self && tapped) self->tapIcon(*tapped);
        },
        UIControlEventTouchUpInside);
    item->addSubview(button);

    auto label = UILabel::initWithFrame(CGRect{{0, 60}, {60, 15}});
    label->setFont(UIFont::boldSystemFontOfSize(10));
    label->setTextColor(UIColor::grayColor());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(title);
    item->addSubview(label);
    return item;
}

void MISWebActionSheet::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Without a key window there is nowhere to show the sheet: nothing appears and the action
    // block is not called.
    if (!window) return;
    window->addSubview(shared_from_this());
    // Set outside the animation, so that the block below has a change from 0 to 1 to animate.
    setAlpha(0);
    const CGRect screen = sheetScreenBounds();
    auto content = contentView();
    UIView::animateWithDuration(kAnimationDuration, [this, content, screen] {
        setAlpha(1);
        CGRect frame = content->frame();
        // The panel comes to rest on the bottom edge: on a screen 667 points high, a 270-point
        // panel stops at y = 397.
        frame.origin.y = screen.height() - frame.height();
        content->setFrame(frame);
    });
}

// With no completion the sheet just goes away; the action block hears nothing of a cancel.
void MISWebActionSheet::cancel() { hideWithCompletion(nullptr); }

void MISWebActionSheet::hideWithCompletion(std::function<void()> completion) {
    const CGRect screen = sheetScreenBounds();
    auto content = contentView();
    // The completion holds the sheet until it has left its window.
    auto self = shared_from_this();
    UIView::animateWithDuration(
        kAnimationDuration,
        [this, content, screen] {
            setAlpha(0);
            CGRect frame = content->frame();
            frame.origin.y = screen.height();
            content->setFrame(frame);
        },
        [self, completion = std::move(completion)](bool) {
            // Runs while the sheet is still in its window and self still holds it, so a weak
            // reference to the sheet inside the completion can be locked.
            if (completion) completion();
            self->removeFromSuperview();
        });
}

void MISWebActionSheet::tapIcon(UIButton& button) {
    // Taken out by value at once, because the completion runs after the animation and keeps no
    // hold on the button. Tag 1004 gives type 4.
    const int64_t type = button.tag() - kItemTagBase;
    auto weak = std::weak_ptr<MISWebActionSheet>(std::static_pointer_cast<MISWebActionSheet>(shared_from_this()));
    hideWithCompletion([weak, type] {
        auto self = weak.lock();
        // Without an action block the tap simply closes the sheet.
        if (self && self->actionBlock_) self->actionBlock_(type);
    });
}
