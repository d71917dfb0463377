/*
 * Draws a section header and reports its two kinds of tap, on the background and on the check
 * button, through separate blocks. `initialize` makes the background button and adds it with the
 * title, and `layoutSubviews` places both at each layout pass. The check button is only made here:
 * the owner adds it to a view and gives it a frame. Setting the state from outside changes the
 * picture silently, while a tap changes it and then runs the block.
 */
#include "Contacts/MISNoticeSelectReceiverSectionView.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;
using ReceiverHeader = MISNoticeSelectReceiverSectionView;

namespace {
constexpr double kReceiverHeaderTitleX = 10;
constexpr double kReceiverHeaderTitleWidth = 100;
} // namespace

std::shared_ptr<ReceiverHeader> ReceiverHeader::initWithReuseIdentifier(const std::string& identifier) {
    return platform::ui::create<ReceiverHeader>(identifier);
}

// The background button is made here and not on first use because its getter returns the field as
// it stands. It is added before the title, so it lies beneath it.
void ReceiverHeader::initialize() {
    UITableViewHeaderFooterView::initialize();
    backgroundButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    auto background = UIImage::imageNamed("TableViewSectionTitleBg");
    backgroundButton_->setBackgroundImage(background, UIControlStateNormal);
    // The same picture for both states keeps the header from changing its look while pressed.
    backgroundButton_->setBackgroundImage(background, UIControlStateHighlighted);
    std::weak_ptr<ReceiverHeader> weak = std::static_pointer_cast<ReceiverHeader>(shared_from_this());
    backgroundButton_->addTarget(
        [weak] {
            // The block is looked up at the moment of the tap, so the owner may set or replace it
            // after the header is made.
            auto self = weak.lock();
            if (self && self->tapBlock) self->tapBlock();
        },
        UIControlEventTouchUpInside);
    addSubview(backgroundButton_);
    addSubview(titleLabel());
}

// The content keeps its 40 points whatever height the table gives: in a header 60 points high both
// views start at y = (60 − 40) / 2 = 10.
void ReceiverHeader::layoutSubviews() {
    UITableViewHeaderFooterView::layoutSubviews();
    const CGRect b = bounds();
    const double height = heightForHeaderView();
    backgroundButton_->setFrame(CGRectMake(0, (b.height() - height) / 2, b.width(), height));
    titleLabel()->setFrame(CGRectMake(kReceiverHeaderTitleX, (b.height() - height) / 2, kReceiverHeaderTitleWidth, height));
}

const std::shared_ptr<UILabel>& ReceiverHeader::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UILabel::create();
        titleLabel_->setTextColor(UIColor::blackColor());
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        titleLabel_->setTextAlignment(NSTextAlignment::Left);
        titleLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return titleLabel_;
}

const std::shared_ptr<UIButton>& ReceiverHeader::checkedButton() {
    if (!checkedButton_) {
        checkedButton_ = UIButton::buttonWithType(UIButtonType::Custom);
        checkedButton_->setBackgroundImage(UIImage::imageNamed("ContactUnselected"), UIControlStateNormal);
        std::weak_ptr<ReceiverHeader> weak = std::static_pointer_cast<ReceiverHeader>(shared_from_this());
        checkedButton_->addTarget(
            [weak] {
                if (auto self = weak.lock()) self->checkedButtonPressed();
            },
            UIControlEventTouchUpInside);
    }
    return checkedButton_;
}

// The text is kept in the field as well as in the label, so `title()` returns what was set here
// even if the label's text is changed directly.
void ReceiverHeader::setTitle(const std::string& title) {
    title_ = title;
    titleLabel()->setText(title);
}

// Makes the check button if it does not exist yet, so the state can be set before the owner places
// the button.
void ReceiverHeader::setHeaderViewState(uint64_t state) {
    headerViewState_ = state;
    checkedButton()->setBackgroundImage(
        UIImage::imageNamed(state == kStateChosen ? "ContactSelected" : "ContactUnselected"), UIControlStateNormal);
}

// The state changes before the block runs, so the block receives the new value; without a block
// the picture still changes.
void ReceiverHeader::checkedButtonPressed() {
    setHeaderViewState(headerViewState_ == kStateChosen ? kStateNoneChosen : kStateChosen);
    if (checkedButtonCompletion) checkedButtonCompletion(headerViewState_);
}

// Only the title is reset. The check state, its picture and both blocks stay from the earlier
// section, so the owner sets them again for each section.
void ReceiverHeader::prepareForReuse() {
    UITableViewHeaderFooterView::prepareForReuse();
    setTitle("");
}
