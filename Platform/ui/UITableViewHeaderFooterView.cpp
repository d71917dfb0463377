#include "Platform/ui/UITableViewHeaderFooterView.h"

#include "Platform/ui/UILabel.h"

namespace platform::ui {

UITableViewHeaderFooterView::UITableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

std::shared_ptr<UITableViewHeaderFooterView> UITableViewHeaderFooterView::initWithReuseIdentifier(
    const std::string& id) {
    return ui::create<UITableViewHeaderFooterView>(id);
}

void UITableViewHeaderFooterView::initialize() {
    UIView::initialize();
    contentView_ = UIView::create();
    addSubview(contentView_);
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
    if (v) insertSubview(v, 0);
}

void UITableViewHeaderFooterView::layoutSubviews() {
    const CGRect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (textLabel_) {
        double h = textLabel_->font().lineHeight();
        textLabel_->setFrame(CGRect{{15, b.height() - h - 4}, {std::max(0.0, b.width() - 30), h}});
    }
}

void UITableViewHeaderFooterView::describe(Description& d) const {
    d.kind = "view";
    d.omitted = false;
}

} // namespace platform::ui
