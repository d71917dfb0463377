/*
 * Keeps a row of bar items and the views they supply: setting items swaps the subviews, and a
 * layout pass then places them from left to right. The pass reads each view's width from its
 * current frame, so a view needs its size before the pass runs.
 */
#include "Platform/ui/UIToolbar.h"

#include "Platform/ui/UIBarButtonItem.h"

namespace platform::ui {

namespace {
const UIColor kToolbarLight = UIColor::rgb(247, 247, 247);
const UIColor kToolbarDark = UIColor::rgb(34, 34, 34);
} // namespace

std::shared_ptr<UIToolbar> UIToolbar::create() { return ui::create<UIToolbar>(); }

std::shared_ptr<UIToolbar> UIToolbar::initWithFrame(const CGRect& frame) {
    auto bar = create();
    bar->setFrame(frame);
    return bar;
}

void UIToolbar::initialize() {
    UIView::initialize();
    setBackgroundColor(kToolbarLight);
}

void UIToolbar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    setBackgroundColor(style == UIBarStyle::Black ? kToolbarDark : kToolbarLight);
}

// Null entries are dropped. An item that supplies no view stays in items_, since a space still
// takes part in layoutSubviews.
void UIToolbar::setItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items) {
    for (auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    items_.clear();
    for (auto& item : items)
        if (item) items_.push_back(item);
    for (auto& item : items_)
        if (auto v = item->barViewInternal()) {
            itemViews_.push_back(v);
            addSubview(v);
        }
    setNeedsLayout();
}

void UIToolbar::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    double used = 0;
    size_t flexible = 0;
    for (auto& item : items_) {
        if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) ++flexible;
        else if (item->isSpace()) used += item->width();
        else if (auto v = item->barViewInternal()) used += v->frame().width();
    }
    // With views 60 and 40 wide and two flexible spaces in a bar of 320, each space gets (320 -
    // 100) / 2 = 110.
    const double share = flexible ? std::max(0.0, b.width() - used) / double(flexible) : 0;
    double x = 0;
    for (auto& item : items_) {
        if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
            x += share;
        } else if (item->isSpace()) {
            x += item->width();
        } else if (auto v = item->barViewInternal()) {
            const CGSize s = v->frame().size;
            // Only the origin changes: a view 30 high in a bar of 44 lands at y = 7.
            v->setFrame(CGRect{{x, (b.height() - s.height) / 2}, s});
            x += s.width;
        }
    }
}

void UIToolbar::describe(Description& d) const { d.kind = "toolbar"; }

} // namespace platform::ui
