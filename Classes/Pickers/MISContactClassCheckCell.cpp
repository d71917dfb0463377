/*
 * Builds a row of check image, title, member count and expand arrow, and moves the title's right
 * edge according to whether the shown node has members. initCell puts the views into the content
 * view, layoutCell then ties them together and keeps two alternative constraint sets in fields,
 * and updateCellWithObj switches between those sets at each showing. The getters make their views
 * on first use, so it does not matter which method asks for a view first.
 */
#include "Pickers/MISContactClassCheckCell.h"

#include "Data/Notices/MISContactTreeItem.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

const std::shared_ptr<UILabel>& MISContactClassCheckCell::selectedCountLabel() {
    if (!selectedCountLabel_) {
        selectedCountLabel_ = AutoLayout::autoLayoutLabel();
        selectedCountLabel_->setFont(UIFont::systemFontOfSize(12));
        selectedCountLabel_->setTextAlignment(NSTextAlignment::Right);
        // The count keeps its own width (at least room for "(99/99)" as the screen's font
        // sets it); the title takes the room left, and a long title gives way.
        selectedCountLabel_->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                                     UILayoutConstraintAxis::Horizontal);
        selectedCountLabel_->setContentHuggingPriority(UILayoutPriorityDefaultHigh + 1,
                                                       UILayoutConstraintAxis::Horizontal);
    }
    return selectedCountLabel_;
}

const std::shared_ptr<UIImageView>& MISContactClassCheckCell::expandImageView() {
    if (!expandImageView_) {
        expandImageView_ = AutoLayout::autoLayoutImageView();
        expandImageView_->setContentMode(UIViewContentMode::Center);
    }
    return expandImageView_;
}

// The constraints made in layoutCell relate these views to the content view, so they must already
// be inside it when that method runs.
void MISContactClassCheckCell::initCell() {
    auto content = contentView();
    content->addSubview(checkImageView());
    content->addSubview(titleLabel());
    content->addSubview(selectedCountLabel());
    content->addSubview(expandImageView());
    // Added last, so the line is drawn over the other views, which fill the height of the row.
    content->addSubview(separatorLine());
}

void MISContactClassCheckCell::layoutCell() {
    const std::map<std::string, std::shared_ptr<UIView>> views{{"check", checkImageView()},
                                                               {"title", titleLabel()},
                                                               {"count", selectedCountLabel()},
                                                               {"arrow", expandImageView()}};
    // In a row 320 points wide the check takes 20 to 60, the arrow 290 to 310, and the count ends
    // at 285. The title's right edge is left open here, because it depends on the node.
    for (const char* format : {"H:|-20-[check(40)][title]", "H:[count(>=44)]-5-[arrow(20)]-10-|", "V:|[check]|",
                               "V:|[title]|", "V:|[count]|", "V:|[arrow]|"})
        contentView()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    // Both sets are only built here and kept for switching; the first is activated so that the
    // title has a right edge before any node is shown.
    titleBeforeCount_ = NSLayoutConstraint::constraintsWithVisualFormat("H:[title]-5-[count]", 0, {}, views);
    titleToEdge_ = NSLayoutConstraint::constraintsWithVisualFormat("H:[title]-10-|", 0, {}, views);
    NSLayoutConstraint::activateConstraints(titleBeforeCount_);
    layoutSeparatorFrom(20);
}

void MISContactClassCheckCell::updateCellWithObj(const std::shared_ptr<MISContactTreeItem>& item) {
    if (!item) return;
    showTitleAndCheck(*item);
    expandImageView()->setImage(UIImage::imageNamed(item->isExpand ? kExpandedImage : kCollapsedImage));
    const bool hasMembers = !item->subItems.empty();
    expandImageView()->setHidden(!hasMembers);
    selectedCountLabel()->setHidden(!hasMembers);
    // With 3 of 12 members chosen this gives "(3/12)". The chosen number is read from the node and
    // not worked out again here.
    selectedCountLabel()->setText(hasMembers ? "(" + std::to_string(item->selectedSubItems.size()) + "/" +
                                                   std::to_string(item->subItems.size()) + ")"
                                             : std::string());
    // Hiding the count does not free its room, since a hidden view still takes part in the layout,
    // so the title's edge has to be switched as well. The old set goes off before the new one
    // comes on: in a 320-point row with a 44-point count they would ask the title to end at 236
    // and at 310 at once.
    if (hasMembers) {
        NSLayoutConstraint::deactivateConstraints(titleToEdge_);
        NSLayoutConstraint::activateConstraints(titleBeforeCount_);
    } else {
        NSLayoutConstraint::deactivateConstraints(titleBeforeCount_);
        NSLayoutConstraint::activateConstraints(titleToEdge_);
    }
}
