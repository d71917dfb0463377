/*
 * Turns a stack of navigation items into the bar's subviews. setItemsInternal stores the stack,
 * and rebuildInternal drops the old views and makes new ones from the top item, with the back
 * button's text taken from the item below. layoutSubviews then places them. Appearance values are
 * copied once in initialize, and the title attributes are read during a rebuild, so setting them
 * later shows only after the next rebuild.
 */
#include "Platform/ui/UINavigationBar.h"

#include "Platform/ui/UIAppearance.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"

namespace platform::ui {

namespace {
// The bar's own title label: the bar's snapshot line shows the title.
class NavigationTitleLabel : public UILabel {
public:
    void describe(Description& d) const override {
        UILabel::describe(d);
        d.omitted = true;
    }
};
} // namespace

std::shared_ptr<UINavigationBar> UINavigationBar::create() { return ui::create<UINavigationBar>(); }

void UINavigationBar::initialize() {
    auto& a = UIAppearance::shared().navigationBar;
    backgroundImage_ = a.backgroundImage;
    titleTextAttributes_ = a.titleTextAttributes;
    barTintColor_ = a.barTintColor;
    if (a.tintColor) setTintColor(a.tintColor);
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
    // With items A, B and C the size is 3, and index 1 gives B.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::string UINavigationBar::displayedTitle() const {
    auto top = topItem();
    return top ? top->title() : std::string();
}

void UINavigationBar::setItemsInternal(const std::vector<std::shared_ptr<UINavigationItem>>& items) {
    items_ = items;
    rebuildInternal();
}

void UINavigationBar::rebuildInternal() {
    // Removal comes before the check for a top item, so a bar given an empty stack keeps no views
    // of the former one.
    for (auto& v : leftViews_) v->removeFromSuperview();
    for (auto& v : rightViews_) v->removeFromSuperview();
    if (titleView_) titleView_->removeFromSuperview();
    if (backButton_) backButton_->removeFromSuperview();
    leftViews_.clear();
    rightViews_.clear();
    titleView_.reset();
    backButton_.reset();
    auto top = topItem();
    if (!top) return;

    for (auto& item : top->leftBarButtonItems())
        if (auto v = item->barViewInternal()) leftViews_.push_back(v);
    // Only left items that yield a view count here; if none does, the back button can still
    // appear.
    if (leftViews_.empty() && items_.size() >= 2 && !top->hidesBackButton()) {
        auto back = backItem();
        // The back item's title wins over the screen's title even when it is empty: a screen
        // titled "Home" with an untitled back item gets the fallback text below, not "Home".
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        if (title.empty()) title = "返回";
        backButton_ = UIButton::buttonWithType(UIButtonType::System);
        backButton_->setTitle(title, UIControlStateNormal);
        // The bar owns the button and the button holds this action, so a strong pointer would keep
        // both alive in a cycle.
        std::weak_ptr<UINavigationBar> weak = std::static_pointer_cast<UINavigationBar>(shared_from_this());
        backButton_->addTarget(
            [weak] {
                if (auto self = weak.lock(); self && self->backAction_) {
                    // Called through a copy, so the function stays alive even if backAction_ is
                    // replaced while it runs.
                    auto back = self->backAction_;
                    back();
                }
            },
            UIControlEventTouchUpInside);
        CGSize s = backButton_->intrinsicContentSize();
        backButton_->setFrame(CGRect{{0, 0}, {s.width, 44}});
        addSubview(backButton_);
    }
    for (auto& v : leftViews_) addSubview(v);
    if (top->titleView()) {
        titleView_ = top->titleView();
    } else {
        auto label = ui::create<NavigationTitleLabel>();
        label->setText(top->title());
        if (titleTextAttributes_.font) label->setFont(*titleTextAttributes_.font);
        if (titleTextAttributes_.foregroundColor) label->setTextColor(titleTextAttributes_.foregroundColor);
        label->setTextAlignment(NSTextAlignment::Center);
        titleView_ = label;
    }
    addSubview(titleView_);
    for (auto& item : top->rightBarButtonItems())
        if (auto v = item->barViewInternal()) rightViews_.push_back(v);
    for (auto& v : rightViews_) addSubview(v);
    setNeedsLayout();
}

void UINavigationBar::layoutSubviews() {
    const CGRect b = bounds();
    auto place = [&](const std::shared_ptr<UIView>& v, double x) {
        CGSize s = v->frame().size;
        v->setFrame(CGRect{{x, (b.height() - s.height) / 2}, s});
        return s.width;
    };
    // The left cursor moves by each view's width plus a gap of 8: a back button 50 wide starts at
    // 8 and the next view at 66.
    double left = 8;
    if (backButton_) left += place(backButton_, left) + 8;
    for (auto& v : leftViews_) left += place(v, left) + 8;
    double right = b.width() - 8;
    for (auto& v : rightViews_) {
        // The first right item is the outermost. In a bar 320 wide, one 40 wide sits at 272 and
        // the next must end at 264.
        right -= v->frame().width();
        place(v, right);
        right -= 8;
    }
    if (titleView_) {
        CGSize s = titleView_->frame().size;
        if (auto label = std::dynamic_pointer_cast<NavigationTitleLabel>(titleView_)) {
            // Centred in the bar, as wide as the room between the items allows on both sides.
            s = label->intrinsicContentSize();
            // The smaller gap around the centre limits both sides, so the label stays centred.
            // With width 320, left 66 and right 264, half is min(94, 104) and the label gets at
            // most 188. Items that reach past the centre make half negative, which the clamp turns
            // into width 0. A custom title view skips this and keeps its own size.
            const double half = std::min(b.width() / 2 - left, right - b.width() / 2);
            s.width = std::min(s.width, std::max(0.0, 2 * half));
        }
        titleView_->setFrame(CGRect{{(b.width() - s.width) / 2, (b.height() - s.height) / 2}, s});
    }
}

void UINavigationBar::describe(Description& d) const {
    d.kind = "navbar";
    std::string t = displayedTitle();
    if (!t.empty()) d.text = t;
}

} // namespace platform::ui
