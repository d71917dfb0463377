/*
 * Keeps a scrolling text view's text together with a cached line layout: the wrapped lines and the
 * UTF-16 offset at which each starts. Changes to the text, font or bounds size go through
 * updateContentSize(), which rebuilds that cache and the scrollable height. Caret scrolling then
 * looks up the caret's line in the cache, so the layout must be refreshed before
 * scrollCaretToVisible() runs. Typing, cut and paste share userReplaceInternal(), where the
 * delegate can refuse the change.
 */
#include "Platform/ui/UITextView.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/TextEditing.h"
#include "Platform/ui/UTF16.h"

#include <algorithm>

namespace platform::ui {

namespace {
// The two vectors run in parallel: starts[i] belongs to lines[i], and the starts only rise, which
// the binary search in lineOfOffsetInternal() relies on.
struct LaidOutText {
    std::vector<std::string> lines;
    std::vector<size_t> starts; // UTF-16 offset of each line in the text
};

// The text's lines `width` wide, laid out paragraph by paragraph (split at "\n", a "\r"
// right before it dropped, as TextMetrics splits them) so that each line's place in the
// text is known; an empty paragraph is one empty line.
LaidOutText layOut(std::string_view text, const UIFont& font, double width) {
    // For "ab\r\n\ncd" the lines are "ab", "" and "cd", starting at 0, 4 and 5: the first
    // separator counts two units, the second one. A trailing "\n" adds an empty last line for the
    // caret to stand on, while an empty text gives no lines at all.
    LaidOutText out;
    if (text.empty()) return out;
    size_t start = 0, units = 0;
    while (true) {
        const size_t feed = text.find('\n', start);
        std::string_view paragraph = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        size_t separator = 1;
        if (feed != std::string_view::npos && !paragraph.empty() && paragraph.back() == '\r') {
            paragraph.remove_suffix(1);
            separator = 2;
        }
        if (paragraph.empty()) {
            out.lines.emplace_back();
            out.starts.push_back(units);
        } else {
            size_t at = units;
            for (auto& line : TextMetrics::layout(paragraph, font, CGSize{width, 0}).lines) {
                out.starts.push_back(at);
                // Offsets add up the lengths of the lines before, so they hold only while layout()
                // keeps all of a paragraph's characters in its lines.
                at += UTF16::length(line);
                out.lines.push_back(std::move(line));
            }
        }
        if (feed == std::string_view::npos) break;
        // The dropped "\r" is no longer in the paragraph, so the separator has to count it, or
        // later starts would be one too low.
        units += UTF16::length(paragraph) + separator;
        start = feed + 1;
    }
    return out;
}
} // namespace

std::shared_ptr<UITextView> UITextView::create() { return ui::create<UITextView>(); }

std::shared_ptr<UITextView> UITextView::initWithFrame(const CGRect& frame) {
    auto t = create();
    t->setFrame(frame);
    return t;
}

// Stored here for the text callbacks and handed to the base for the scrolling ones; both need the
// same object.
void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& d) {
    delegate_ = d;
    UIScrollView::setDelegate(d);
}

void UITextView::setText(const std::string& text) {
    text_ = text;
    // Assigned directly, because setSelectedRange() would call the delegate.
    selectedRange_ = NSRange{UTF16::length(text_), 0};
    markedRange_.reset();
    updateContentSize();
}

void UITextView::setFont(const UIFont& f) {
    font_ = f;
    updateContentSize();
}

void UITextView::setEditable(bool on) {
    editable_ = on;
    if (!on && isFirstResponder()) resignFirstResponder();
}

void UITextView::setSelectedRange(NSRange r) {
    selectedRange_ = TextEditing::clamped(text_, r);
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

double UITextView::textWidth(double viewWidth) const {
    // Besides the side insets, 10 points go to padding: with no side insets, a 320-point view
    // wraps at 310. The tiny floor keeps the width positive while the view has no size yet.
    const double w = viewWidth - textContainerInset_.left - textContainerInset_.right - 10;
    return w > 0 ? w : 0.001;
}

// Must run after any change to the text, font or width, or the cached lines go stale. Three lines
// of 20 points with insets of 8 above and below give a height of 76.
void UITextView::updateContentSize() {
    LaidOutText laid = layOut(text_, font_, textWidth(bounds().width()));
    lines_ = std::move(laid.lines);
    lineStarts_ = std::move(laid.starts);
    const double height = static_cast<double>(lines_.size()) * font_.lineHeight();
    setContentSize(CGSize{bounds().width(), height + textContainerInset_.top + textContainerInset_.bottom});
    // A shorter text (or a taller view) leaves no empty room below the text's end.
    const CGPoint offset = contentOffset(), last = maximumContentOffset();
    // A drag in progress keeps its offset; otherwise the view is only ever pulled back up to the
    // last valid position.
    if (!isDragging() && offset.y > last.y) setContentOffset(CGPoint{offset.x, last.y});
}

size_t UITextView::lineOfOffsetInternal(size_t offset) const {
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    return after == lineStarts_.begin() ? 0 : static_cast<size_t>(after - lineStarts_.begin()) - 1;
}

void UITextView::scrollCaretToVisible() {
    const double lineHeight = font_.lineHeight();
    const size_t line = lineOfOffsetInternal(selectedRange_.end());
    const double top = textContainerInset_.top + static_cast<double>(line) * lineHeight;
    // The first and the last line bring the inset above or under them along.
    const double bottom = line + 1 >= lines_.size() ? contentSize().height : top + lineHeight;
    const double shownFrom = line == 0 ? 0 : top;
    CGPoint offset = contentOffset();
    const double height = bounds().height();
    if (bottom > offset.y + height) offset.y = bottom - height;
    // Tested after the bottom, so when the line is taller than the view its top wins.
    if (shownFrom < offset.y) offset.y = shownFrom;
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    if (offset != contentOffset()) setContentOffset(offset);
}

void UITextView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    // A new width wraps the text differently, so the lines are laid out again.
    updateContentSize();
}

CGSize UITextView::sizeThatFits(CGSize size) const {
    // Without a proposed width the current one is used. The proposed height is ignored, and the
    // width comes back unchanged rather than shrunk to the text.
    const double w = size.width > 0 ? size.width : bounds().width();
    CGSize t = TextMetrics::layout(text_, font_, CGSize{textWidth(w), 0}).size;
    return CGSize{w, t.height + textContainerInset_.top + textContainerInset_.bottom};
}

void UITextView::describe(Description& d) const {
    d.kind = "textview";
    d.leaf = true;
    if (!text_.empty()) d.text = text_;
    if (!editable_) d.flags.push_back("disabled");
    TextEditing::describeFocusAndPlaceholder(d, isFirstResponder(), text_, placeholder_);
}

void UITextView::touchesEnded(const std::vector<UITouch>& touches) {
    // The touch that starts editing stops here; the scroll view gets the end of a touch only when
    // the view is read-only or already has focus.
    if (editable_ && !isFirstResponder()) {
        becomeFirstResponder();
        return;
    }
    UIScrollView::touchesEnded(touches);
}

// Copy and select all also work in a read-only view, as long as it is first responder. Select all
// is turned down once everything is selected.
bool UITextView::canPerformAction(const std::string& action) {
    if (!isFirstResponder()) return false;
    if (action == "cut:") return editable_ && selectedRange_.length > 0;
    if (action == "copy:") return selectedRange_.length > 0;
    if (action == "paste:") return editable_ && !UIPasteboard::generalPasteboard()->string().empty();
    if (action == "selectAll:") return !text_.empty() && selectedRange_.length < UTF16::length(text_);
    return false;
}

void UITextView::performMenuAction(const std::string& action) {
    if (!canPerformAction(action)) return;
    if (action == "cut:" || action == "copy:") {
        const NSRange chosen = selectedRange_;
        UIPasteboard::generalPasteboard()->setString(UTF16::substring(text_, chosen));
        // A cut is an ordinary user edit the delegate may refuse; the copied text is on the
        // pasteboard by then either way.
        if (action == "cut:") userReplaceInternal(chosen, "");
    } else if (action == "paste:") {
        userReplaceInternal(selectedRange_, UIPasteboard::generalPasteboard()->string());
    } else if (action == "selectAll:") {
        setSelectedRange(NSRange{0, UTF16::length(text_)});
    }
}

bool UITextView::shouldBeginFirstResponder() {
    if (auto d = delegate()) return d->textViewShouldBeginEditing(*this).value_or(true);
    return true;
}

bool UITextView::shouldEndFirstResponder() {
    if (auto d = delegate()) return d->textViewShouldEndEditing(*this).value_or(true);
    return true;
}

void UITextView::didBeginFirstResponder() {
    auto self = std::static_pointer_cast<UITextView>(shared_from_this());
    editing_ = true;
    // Comes before the delegate call, so the delegate sees the view already scrolled to the caret.
    scrollCaretToVisible();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    NotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidBeginEditingNotification, self);
}

void UITextView::didEndFirstResponder() {
    auto self = std::static_pointer_cast<UITextView>(shared_from_this());
    editing_ = false;
    markedRange_.reset();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidEndEditingNotification, self);
}

bool UITextView::userReplaceInternal(NSRange range, const std::string& replacement, bool keepMarked) {
    auto self = std::static_pointer_cast<UITextView>(shared_from_this());
    if (auto d = delegate())
        if (!d->shouldChangeTextInRange(*this, range, replacement).value_or(true)) return false;
    if (!TextEditing::replace(text_, selectedRange_, markedRange_, range, replacement, keepMarked)) return false;
    // Laid out before the delegate hears of the change, so that it can read the new content size,
    // for instance to grow the view.
    updateContentSize();
    // The delegate is fetched again because it is held weakly and the first call may have replaced
    // or released it.
    if (auto d = delegate()) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, self);
    // After the screen had its say: it may have cut the text, or grown the view.
    scrollCaretToVisible();
    return true;
}

} // namespace platform::ui
