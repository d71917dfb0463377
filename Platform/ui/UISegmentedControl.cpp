/*
 * Keeps a row of titled segments, at most one of them selected, and turns taps into selection
 * changes. Titles and enabled flags live in two parallel vectors that must stay the same length,
 * so inserting and removing edit both and then shift the selected index to stay on the same
 * segment. A tap is mapped to a segment by position, checked against the flags, stored and then
 * announced.
 */
#include "Platform/ui/UISegmentedControl.h"

#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UITouch.h"

#include <cmath>

namespace platform::ui {

std::shared_ptr<UISegmentedControl> UISegmentedControl::create() { return ui::create<UISegmentedControl>(); }

std::shared_ptr<UISegmentedControl> UISegmentedControl::initWithItems(const std::vector<std::string>& titles) {
    auto s = create();
    s->titles_ = titles;
    // Gives each title its flag; without this the segments would count as disabled, since
    // isEnabledForSegmentAtIndex answers false past the end.
    s->enabled_.assign(titles.size(), true);
    CGSize size = s->intrinsicContentSize();
    s->setFrame(CGRect{CGPointZero, size});
    return s;
}

std::string UISegmentedControl::titleForSegmentAtIndex(size_t i) const { return i < titles_.size() ? titles_[i] : ""; }

void UISegmentedControl::setTitle(const std::string& title, size_t i) {
    if (i >= titles_.size()) return;
    titles_[i] = title;
    invalidateIntrinsicContentSize();
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, size_t i, bool) {
    // An index past the end appends instead of failing.
    i = std::min(i, titles_.size());
    titles_.insert(titles_.begin() + static_cast<long>(i), title);
    enabled_.insert(enabled_.begin() + static_cast<long>(i), true);
    // With segment 1 selected, inserting at 1 moves the selection to 2, while inserting at 2
    // leaves it at 1.
    if (selected_ >= 0 && static_cast<size_t>(selected_) >= i) ++selected_;
    invalidateIntrinsicContentSize();
}

void UISegmentedControl::removeSegmentAtIndex(size_t i, bool) {
    if (i >= titles_.size()) return;
    titles_.erase(titles_.begin() + static_cast<long>(i));
    enabled_.erase(enabled_.begin() + static_cast<long>(i));
    // With segment 2 selected, removing 0 moves the selection to 1, and removing 2 itself leaves
    // none selected.
    if (selected_ == static_cast<int64_t>(i)) selected_ = -1;
    else if (selected_ > static_cast<int64_t>(i)) --selected_;
    invalidateIntrinsicContentSize();
}

void UISegmentedControl::removeAllSegments() {
    titles_.clear();
    enabled_.clear();
    selected_ = -1;
    invalidateIntrinsicContentSize();
}

void UISegmentedControl::setSelectedSegmentIndex(int64_t index) {
    selected_ = index >= 0 && static_cast<size_t>(index) < titles_.size() ? index : -1;
}

void UISegmentedControl::setEnabled(bool enabled, size_t i) {
    if (i < enabled_.size()) enabled_[i] = enabled;
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(size_t i) const { return i < enabled_.size() && enabled_[i]; }

std::optional<size_t> UISegmentedControl::segmentAtPoint(CGPoint p) const {
    const CGRect b = bounds();
    if (titles_.empty() || !b.contains(p) || b.width() <= 0) return std::nullopt;
    // In a control 300 wide with three segments, x 250 gives floor(2.5), segment 2. The min below
    // keeps a point at the right edge, or a rounding error, from yielding an index past the last
    // segment.
    size_t i = static_cast<size_t>(std::floor(p.x / (b.width() / static_cast<double>(titles_.size()))));
    return std::min(i, titles_.size() - 1);
}

CGSize UISegmentedControl::intrinsicContentSize() const {
    double w = 0;
    // Each title gets 20 points beyond its text, so texts 40 and 60 wide ask for 140.
    for (auto& t : titles_) w += TextMetrics::sizeWithFont(t, UIFont::systemFontOfSize(13)).width + 20;
    return CGSize{w, 29};
}

void UISegmentedControl::didTapInside(const UITouch& touch) {
    auto seg = segmentAtPoint(touch.locationInView(this));
    if (!seg || !isEnabledForSegmentAtIndex(*seg)) return;
    // Tapping the segment already selected sends nothing, unless the control is momentary.
    if (!momentary_ && static_cast<int64_t>(*seg) == selected_) return;
    selected_ = momentary_ ? -1 : static_cast<int64_t>(*seg);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISegmentedControl::describe(Description& d) const {
    d.kind = "segments";
    d.leaf = true;
    std::string text;
    // Three titles with the second selected read "A|[B]|C".
    for (size_t i = 0; i < titles_.size(); ++i) {
        if (i) text += "|";
        text += static_cast<int64_t>(i) == selected_ ? "[" + titles_[i] + "]" : titles_[i];
    }
    d.text = text;
    if (!isEnabled()) d.flags.push_back("disabled");
}

} // namespace platform::ui
