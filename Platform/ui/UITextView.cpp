#include "Platform/ui/UITextView.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/TextEditing.h"
#include "Platform/ui/UTF16.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UITextView> UITextView::create() { return ui::create<UITextView>(); }

std::shared_ptr<UITextView> UITextView::initWithFrame(const CGRect& frame) {
    auto t = create();
    t->setFrame(frame);
    return t;
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& d) {
    delegate_ = d;
    UIScrollView::setDelegate(d);
}

void UITextView::setText(const std::string& text) {
    text_ = text;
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

void UITextView::updateContentSize() {
    const double w = std::max(0.0, bounds().width() - 10);
    CGSize t = TextMetrics::layout(text_, font_, CGSize{w > 0 ? w : 0.001, 0}).size;
    setContentSize(CGSize{bounds().width(), t.height + 16});
}

void UITextView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    updateContentSize();
}

CGSize UITextView::sizeThatFits(CGSize size) const {
    const double w = size.width > 0 ? size.width : bounds().width();
    CGSize t = TextMetrics::layout(text_, font_, CGSize{std::max(0.001, w - 10), 0}).size;
    return CGSize{w, t.height + 16};
}

void UITextView::describe(Description& d) const {
    d.kind = "textview";
    d.leaf = true;
    if (!text_.empty()) d.text = text_;
    if (!editable_) d.flags.push_back("disabled");
    TextEditing::describeFocusAndPlaceholder(d, isFirstResponder(), text_, placeholder_);
}

void UITextView::touchesEnded(const std::vector<UITouch>& touches) {
    if (editable_ && !isFirstResponder()) {
        becomeFirstResponder();
        return;
    }
    UIScrollView::touchesEnded(touches);
}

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
    updateContentSize();
    if (auto d = delegate()) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, self);
    return true;
}

} // namespace platform::ui
