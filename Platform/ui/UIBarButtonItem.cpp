/*
 * Wraps a title, an image or a ready-made view as a bar item and builds its view only when asked.
 * The factories just store fields; barViewInternal later returns the custom view, nothing for a
 * space, or a button it makes once and keeps. From then on the title, image and enabled setters
 * push their values into that button through refreshButton, which does nothing while no button
 * exists.
 */
#include "Platform/ui/UIBarButtonItem.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"

namespace platform::ui {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                                 Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithImage(const std::shared_ptr<UIImage>& image,
                                                                 UIBarButtonItemStyle style, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->image_ = image;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(const std::shared_ptr<UIView>& view) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView_ = view;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem sys,
                                                                              Action action) {
    std::string title;
    switch (sys) {
    case UIBarButtonSystemItem::Done: title = "完成"; break;
    case UIBarButtonSystemItem::Cancel: title = "取消"; break;
    case UIBarButtonSystemItem::Edit: title = "编辑"; break;
    case UIBarButtonSystemItem::Save: title = "存储"; break;
    case UIBarButtonSystemItem::Undo: title = "撤销"; break;
    case UIBarButtonSystemItem::Redo: title = "重做"; break;
    case UIBarButtonSystemItem::Add: title = "+"; break;
    default: break;
    }
    // Done alone gets the Done style. Kinds without a case above, the two spaces among them, go in
    // with an empty title.
    auto item = initWithTitle(title, sys == UIBarButtonSystemItem::Done ? UIBarButtonItemStyle::Done
                                                                        : UIBarButtonItemStyle::Plain,
                              std::move(action));
    item->systemItem_ = sys;
    return item;
}

bool UIBarButtonItem::isSpace() const {
    // An item not made as a system item has an empty optional, which equals neither value, so it
    // is not a space.
    return systemItem_ == UIBarButtonSystemItem::FlexibleSpace || systemItem_ == UIBarButtonSystemItem::FixedSpace;
}

void UIBarButtonItem::setTitle(const std::string& title) {
    title_ = title;
    refreshButton();
}

void UIBarButtonItem::setImage(const std::shared_ptr<UIImage>& image) {
    image_ = image;
    refreshButton();
}

void UIBarButtonItem::setCustomView(const std::shared_ptr<UIView>& view) {
    customView_ = view;
    // A label given before the view is carried over here; an empty one leaves the view's own label
    // alone.
    if (customView_ && !accessibilityLabel_.empty()) customView_->setAccessibilityLabel(accessibilityLabel_);
}

void UIBarButtonItem::setAccessibilityLabel(const std::string& label) {
    accessibilityLabel_ = label;
    if (customView_) customView_->setAccessibilityLabel(label);
    if (button_) button_->setAccessibilityLabel(label);
}

void UIBarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Only a custom view that is itself a control can be disabled; for a plain or null view the
    // cast gives null.
    if (auto c = std::dynamic_pointer_cast<UIControl>(customView_)) c->setEnabled(enabled);
    refreshButton();
}

void UIBarButtonItem::refreshButton() {
    // The static cast holds because barViewInternal, the only place that sets button_, stores a
    // UIButton there.
    auto b = std::static_pointer_cast<UIButton>(button_);
    if (!b) return;
    b->setTitle(title_.empty() ? std::nullopt : std::optional<std::string>(title_), UIControlStateNormal);
    b->setImage(image_, UIControlStateNormal);
    b->setEnabled(enabled_);
    CGSize s = b->intrinsicContentSize();
    // The origin is kept, so a refresh does not undo the bar's placement. The item's width acts as
    // a minimum: a natural width of 30 with width_ 60 gives 60, with width_ 0 it stays 30.
    b->setFrame(CGRect{b->frame().origin, CGSize{std::max(s.width, width_ > 0 ? width_ : 0.0), 44}});
}

std::shared_ptr<UIView> UIBarButtonItem::barViewInternal() {
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!button_) {
        auto b = UIButton::buttonWithType(UIButtonType::System);
        // The item owns the button and the button owns this closure, so a strong pointer here
        // would be a cycle that keeps both alive. Locking it also holds the item for the length of
        // the action.
        std::weak_ptr<UIBarButtonItem> weak = weak_from_this();
        b->addTarget(
            [weak] {
                auto self = weak.lock();
                if (self && self->enabled_ && self->action_) {
                    auto action = self->action_; // the action may replace itself
                    action();
                }
            },
            UIControlEventTouchUpInside);
        button_ = b;
        if (!accessibilityLabel_.empty()) b->setAccessibilityLabel(accessibilityLabel_);
        refreshButton();
    }
    return button_;
}

} // namespace platform::ui
