#include "Platform/ui/GrowingTextView.h"

#include "Platform/ui/TextMetrics.h"

#include <algorithm>

namespace platform::ui {

namespace {
// The text view's inset above its first line and under its last: 9 together. The top is
// a text view's usual 8, where the bars that hold the view place its first line; the
// height is these and the lines, so the text view's content is as tall as its frame and a
// text of up to the maximum lines has nothing to scroll.
constexpr UIEdgeInsets kGrowingTextViewTextInset{8, 0, 1, 0};
constexpr double kGrowingTextViewSidePadding = 10; // the text view's own, left and right together
} // namespace

std::shared_ptr<GrowingTextView> GrowingTextView::create() { return ui::create<GrowingTextView>(); }

std::shared_ptr<GrowingTextView> GrowingTextView::initWithFrame(const CGRect& frame) {
    auto v = create();
    v->setFrame(frame);
    v->textView_->setFrame(UIEdgeInsetsInsetRect(v->bounds(), v->inset_));
    return v;
}

void GrowingTextView::initialize() {
    UIView::initialize();
    textView_ = UITextView::create();
    textView_->setFont(UIFont::systemFontOfSize(14));
    textView_->setTextContainerInset(kGrowingTextViewTextInset);
    textView_->setScrollEnabled(false);
    textView_->setBackgroundColor(UIColor::clearColor());
    textView_->setDelegate(sharedAs<UITextViewDelegate>(this));
    addSubview(textView_);
}

void GrowingTextView::setMinNumberOfLines(int n) {
    minLines_ = std::max(1, n);
    if (maxLines_ < minLines_) maxLines_ = minLines_;
    refreshHeight();
}

void GrowingTextView::setMaxNumberOfLines(int n) {
    maxLines_ = std::max(1, n);
    if (minLines_ > maxLines_) minLines_ = maxLines_;
    refreshHeight();
}

void GrowingTextView::setContentInset(UIEdgeInsets inset) {
    inset_ = inset;
    setNeedsLayout();
    refreshHeight();
}

void GrowingTextView::setText(const std::string& text) {
    textView_->setText(text);
    refreshHeight();
}

void GrowingTextView::setFont(const UIFont& font) {
    textView_->setFont(font);
    refreshHeight();
}

int GrowingTextView::numberOfTextLines() const {
    const std::string& text = textView_->text();
    if (text.empty()) return 1;
    const UIEdgeInsets inner = textView_->textContainerInset();
    const double width =
        bounds().width() - inset_.left - inset_.right - inner.left - inner.right - kGrowingTextViewSidePadding;
    // A text that ends in a line break has an empty line after it.
    std::string measured = text;
    if (measured.back() == '\n') measured += ' ';
    auto layout = TextMetrics::layout(measured, textView_->font(), CGSize{std::max(width, 1.0), 0});
    return std::max<int>(1, static_cast<int>(layout.lines.size()));
}

double GrowingTextView::heightForLines(int lines) const {
    const UIEdgeInsets text = textView_->textContainerInset();
    return static_cast<double>(lines) * TextMetrics::lineHeight(textView_->font().pointSize()) + text.top + text.bottom +
           inset_.top + inset_.bottom;
}

void GrowingTextView::refreshHeight() {
    const int lines = numberOfTextLines();
    const int shown = std::clamp(lines, minLines_, maxLines_);
    textView_->setScrollEnabled(lines > maxLines_);
    const double height = heightForLines(shown);
    if (height == frame().height()) return;
    if (auto d = delegate()) d->willChangeHeight(*this, height);
    CGRect f = frame();
    f.size.height = height;
    setFrame(f);
    textView_->setFrame(UIEdgeInsetsInsetRect(bounds(), inset_));
    if (auto d = delegate()) d->didChangeHeight(*this, height);
}

void GrowingTextView::layoutSubviews() {
    UIView::layoutSubviews();
    textView_->setFrame(UIEdgeInsetsInsetRect(bounds(), inset_));
}

void GrowingTextView::describe(Description& d) const {
    UIView::describe(d);
    d.omitted = true; // the text view inside says all
}

std::optional<bool> GrowingTextView::shouldChangeTextInRange(UITextView&, NSRange, const std::string& text) {
    if (text == "\n")
        if (auto d = delegate()) return d->shouldReturn(*this);
    return std::nullopt;
}

void GrowingTextView::textViewDidChange(UITextView&) {
    auto keep = shared_from_this();
    refreshHeight();
    if (auto d = delegate()) d->growingTextViewDidChange(*this);
}

} // namespace platform::ui
