/*
 * Lays out a table's section header or footer: a content view fills the bounds, an optional
 * background lies behind it, and the labels are made on first request. Layout keeps the text label
 * near the bottom edge and sizes a multi-line one with the same wrapping measure that callers can
 * use through the static functions.
 */
#include "Platform/ui/UITableViewHeaderFooterView.h"

#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UILabel.h"

#include <algorithm>

namespace platform::ui {

UITableViewHeaderFooterView::UITableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

std::shared_ptr<UITableViewHeaderFooterView> UITableViewHeaderFooterView::initWithReuseIdentifier(
    const std::string& id) {
    return ui::create<UITableViewHeaderFooterView>(id);
}

// The content view has to exist before a label is requested or layout runs, as both dereference
// it.
void UITableViewHeaderFooterView::initialize() {
    UIView::initialize();
    contentView_ = UIView::create();
    addSubview(contentView_);
}

UIFont UITableViewHeaderFooterView::noteFont() { return UIFont::systemFontOfSize(13); }

double UITableViewHeaderFooterView::wrappedTextHeight(const std::string& text, double width) {
    return wrappedTextHeight(text, width, noteFont());
}

double UITableViewHeaderFooterView::wrappedTextHeight(const std::string& text, double width, const UIFont& font) {
    // The 30 is the 15-point margin layoutSubviews() leaves on each side, so the two must change
    // together: a width of 320 leaves 290.
    const CGSize room{std::max(0.0, width - 30), 1e6};
    return TextMetrics::layout(text, font, room).size.height;
}

std::shared_ptr<UILabel> UITableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        textLabel_ = UILabel::create();
        textLabel_->setFont(UIFont::systemFontOfSize(14));
        textLabel_->setTextColor(UIColor::grayColor());
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<UILabel> UITableViewHeaderFooterView::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = UILabel::create();
        detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

void UITableViewHeaderFooterView::setBackgroundView(const std::shared_ptr<UIView>& v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    // Index 0 puts the background behind the content view.
    if (v) insertSubview(v, 0);
}

void UITableViewHeaderFooterView::layoutSubviews() {
    const CGRect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (textLabel_) {
        // Only the frame uses w; wrappedTextHeight() gets the full width because it takes off the
        // margins itself.
        const double w = std::max(0.0, b.width() - 30);
        // A label of any number of lines (a grouped table's footer note) takes the lines its
        // text wraps to; any other keeps one.
        const double h = textLabel_->numberOfLines() == 0 ? std::max(textLabel_->font().lineHeight(),
                                                                     wrappedTextHeight(textLabel_->text(), b.width(), textLabel_->font()))
                                                          : textLabel_->font().lineHeight();
        // Bottom-aligned with a 4-point gap: in a height of 44, a 17-point label gets y = 23.
        textLabel_->setFrame(CGRect{{15, b.height() - h - 4}, {w, h}});
    }
}

void UITableViewHeaderFooterView::describe(Description& d) const {
    d.kind = "view";
    d.omitted = false;
}

} // namespace platform::ui
