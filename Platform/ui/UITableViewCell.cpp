/*
 * Keeps the state of one table row and places its parts. The labels and the image live in a
 * content view and are made on first request, while the accessory view, delete button and
 * background are direct subviews of the cell. Changes that affect geometry only store a value and
 * ask for layout; layoutSubviews then takes strips off the right and left edges and gives what
 * remains to the content view. A finished touch goes to the table with the cell's index path, and
 * the cell does not select itself.
 */
#include "Platform/ui/UITableViewCell.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"

#include <algorithm>

namespace platform::ui {

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

std::shared_ptr<UITableViewCell> UITableViewCell::initWithStyle(UITableViewCellStyle style,
                                                                const std::string& reuseIdentifier) {
    return ui::create<UITableViewCell>(style, reuseIdentifier);
}

// Must run before the label and image getters, which use the content view without checking it.
void UITableViewCell::initialize() {
    UIView::initialize();
    setFrame(CGRect{{0, 0}, {320, 44}});
    contentView_ = UIView::create();
    addSubview(contentView_);
}

// Reading creates the label, so even a query adds a subview. Layout tests the member instead,
// which keeps unused labels from being made.
std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = UILabel::create();
        textLabel_->setFont(UIFont::systemFontOfSize(style_ == UITableViewCellStyle::Value2 ? 12 : 17));
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Null for the Default style, so callers must check. The font size is 12 for Subtitle, 15 for
// Value2 and 17 for Value1.
std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    if (style_ == UITableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = UILabel::create();
        double size = style_ == UITableViewCellStyle::Subtitle ? 12 : (style_ == UITableViewCellStyle::Value2 ? 15 : 17);
        detailTextLabel_->setFont(UIFont::systemFontOfSize(size));
        detailTextLabel_->setTextColor(UIColor::grayColor());
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = UIImageView::create();
        // Index 0 keeps the image behind the labels even when they were made first.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType t) {
    accessoryType_ = t;
    setNeedsLayout();
}

void UITableViewCell::setAccessoryView(const std::shared_ptr<UIView>& v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = v;
    if (v) addSubview(v);
    setNeedsLayout();
}

void UITableViewCell::setBackgroundView(const std::shared_ptr<UIView>& v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    // The content view is already a subview, so the background has to go in at the bottom or it
    // would cover the row.
    if (v) insertSubview(v, 0);
    setNeedsLayout();
}

void UITableViewCell::setSelected(bool selected, bool) { selected_ = selected; }
void UITableViewCell::setHighlighted(bool highlighted, bool) { highlighted_ = highlighted; }
void UITableViewCell::setEditing(bool editing, bool) {
    editing_ = editing;
    setNeedsLayout();
}

// Clears only these two flags. Text, image and accessory stay from the previous row, so whoever
// fills the cell must set them each time, even to nothing.
void UITableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
}

void UITableViewCell::setShowsSelectionMarkInternal(bool on) {
    selectionMark_ = on;
    setNeedsLayout();
}

void UITableViewCell::showDeleteButtonInternal(const std::string& title, std::function<void()> confirm) {
    // Drops an earlier button first, so a second call replaces the title and action instead of
    // stacking buttons.
    hideDeleteButtonInternal();
    deleteButton_ = UIButton::create();
    deleteButton_->setTitle(title, UIControlStateNormal);
    deleteButton_->setBackgroundColor(UIColor::redColor());
    deleteButton_->addTarget(std::move(confirm), UIControlEventTouchUpInside);
    addSubview(deleteButton_);
    setNeedsLayout();
}

void UITableViewCell::hideDeleteButtonInternal() {
    if (deleteButton_) deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    setNeedsLayout();
}

// The order matters, as each part on the right lowers the edge for the next. At width 320 with a
// disclosure type and no index, right is 287; a selection mark then leaves the content 287 - 38 =
// 249 points.
void UITableViewCell::layoutSubviews() {
    const CGRect b = bounds();
    double right = b.width();
    // Only a cell placed directly in its table gives up the index strip.
    if (auto table = tableInternal(); table && superview() == table) right -= table->sectionIndexWidthInternal();
    if (deleteButton_) {
        // A title 30 points wide gets the minimum of 74, one of 50 gets 80.
        double w = std::max(74.0, deleteButton_->intrinsicContentSize().width + 30);
        deleteButton_->setFrame(CGRect{{b.width() - w, 0}, {w, b.height()}});
        right -= w;
    }
    // A custom view wins over the accessory type and keeps its own size.
    if (accessoryView_) {
        CGSize s = accessoryView_->frame().size;
        accessoryView_->setFrame(CGRect{{right - 15 - s.width, (b.height() - s.height) / 2}, s});
        right -= s.width + 15;
    } else if (accessoryType_ != UITableViewCellAccessoryType::None) {
        right -= 33;
    }
    double left = selectionMark_ ? 38 : 0;
    if (backgroundView_) backgroundView_->setFrame(b);
    contentView_->setFrame(CGRect{{left, 0}, {std::max(0.0, right - left), b.height()}});

    const CGRect c = contentView_->bounds();
    double x = 15;
    // An image view without an image takes no room. An image 29 wide moves the text from 15 to 59.
    if (imageView_ && imageView_->image()) {
        CGSize s = imageView_->image()->size();
        imageView_->setFrame(CGRect{{x, (c.height() - s.height) / 2}, s});
        x += s.width + 15;
    }
    const double end = c.width() - 15;
    auto lineH = [](const std::shared_ptr<UILabel>& l) { return l->font().lineHeight(); };
    switch (style_) {
    case UITableViewCellStyle::Default:
        if (textLabel_) textLabel_->setFrame(CGRect{{x, 0}, {std::max(0.0, end - x), c.height()}});
        break;
    case UITableViewCellStyle::Subtitle: {
        double h1 = textLabel_ ? lineH(textLabel_) : 0, h2 = detailTextLabel_ ? lineH(detailTextLabel_) : 0;
        // Both lines are centred as one block, and a missing label counts as zero height. In 44
        // points, lines of 20 and 14 start at 5 and 25.
        double y = (c.height() - h1 - h2) / 2;
        if (textLabel_) textLabel_->setFrame(CGRect{{x, y}, {std::max(0.0, end - x), h1}});
        if (detailTextLabel_) detailTextLabel_->setFrame(CGRect{{x, y + h1}, {std::max(0.0, end - x), h2}});
        break;
    }
    case UITableViewCellStyle::Value1: {
        // The detail text takes its natural width first and the title gets the rest less a gap of
        // 8. With x 15, end 305 and a detail of 60, the title is 222 wide.
        double dw = detailTextLabel_ ? std::min(detailTextLabel_->intrinsicContentSize().width, end - x) : 0;
        if (detailTextLabel_)
            detailTextLabel_->setFrame(CGRect{{end - dw, (c.height() - lineH(detailTextLabel_)) / 2},
                                              {dw, lineH(detailTextLabel_)}});
        if (textLabel_)
            textLabel_->setFrame(CGRect{{x, (c.height() - lineH(textLabel_)) / 2},
                                        {std::max(0.0, end - dw - x - 8), lineH(textLabel_)}});
        break;
    }
    case UITableViewCellStyle::Value2:
        if (textLabel_)
            textLabel_->setFrame(CGRect{{x, (c.height() - lineH(textLabel_)) / 2}, {67, lineH(textLabel_)}});
        if (detailTextLabel_)
            detailTextLabel_->setFrame(CGRect{{x + 73, (c.height() - lineH(detailTextLabel_)) / 2},
                                              {std::max(0.0, end - x - 73), lineH(detailTextLabel_)}});
        break;
    }
}

void UITableViewCell::describe(Description& d) const {
    d.kind = "cell";
    if (indexPath_)
        d.kind = "cell " + std::to_string(indexPath_->section) + "." + std::to_string(indexPath_->row);
    if (selected_) d.flags.push_back("selected");
    if (accessoryType_ == UITableViewCellAccessoryType::Checkmark) d.flags.push_back("checked");
    if (accessoryType_ == UITableViewCellAccessoryType::DisclosureIndicator ||
        accessoryType_ == UITableViewCellAccessoryType::DetailDisclosureButton)
        d.flags.push_back("disclosure");
    // A swiped row reports editing even when the editing flag is off.
    if (editing_ || deleteButton_) d.flags.push_back("editing");
}

void UITableViewCell::touchesBegan(const std::vector<UITouch>&) {
    // The None style only stops the highlight; the tap still reaches the table.
    if (selectionStyle_ != UITableViewCellSelectionStyle::None) highlighted_ = true;
}

void UITableViewCell::touchesEnded(const std::vector<UITouch>&) {
    highlighted_ = false;
    // The table is held weakly, so a cell that outlives it ignores the tap. The local pointer
    // keeps the table alive during the call.
    auto table = table_.lock();
    if (table && indexPath_) table->userTapRowInternal(*indexPath_);
}

// Unlike an ended touch, this tells the table nothing, so no row is selected.
void UITableViewCell::touchesCancelled(const std::vector<UITouch>&) { highlighted_ = false; }

} // namespace platform::ui
