#include "Platform/ui/GrowingTextView.h"

#include "Platform/ui/TextMetrics.h"

#include <algorithm>

namespace platform::ui {

namespace {
constexpr double kGrowingTextViewPadding = 9;      // above and below the lines, together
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
    const double width = bounds().width() - inset_.left - inset_.right - kGrowingTextViewSidePadding;
    // A text that ends in a line break has an empty line after it.
    std::string measured = text;
    if (measured.back() == '\n') measured += ' ';
    auto layout = TextMetrics::layout(measured, textView_->font(), CGSize{std::max(width, 1.0), 0});
    return std::max<int>(1, static_cast<int>(layout.lines.size()));
}

double GrowingTextView::heightForLines(int lines) const {
    return static_cast<double>(lines) * TextMetrics::lineHeight(textView_->font().pointSize()) + kGrowingTextViewPadding +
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
