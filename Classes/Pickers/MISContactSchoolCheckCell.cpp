/*
 * Builds a row of check image, title and expand arrow whose layout stays the same for every node.
 * initCell adds the views, layoutCell ties them to the content view and so needs them added first,
 * and updateCellWithObj changes only contents and the arrow's visibility.
 */
#include "Pickers/MISContactSchoolCheckCell.h"

#include "Data/Notices/MISContactTreeItem.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

const std::shared_ptr<UIImageView>& MISContactSchoolCheckCell::expandImageView() {
    if (!expandImageView_) {
        expandImageView_ = AutoLayout::autoLayoutImageView();
        expandImageView_->setContentMode(UIViewContentMode::Center);
    }
    return expandImageView_;
}

void MISContactSchoolCheckCell::initCell() {
    auto content = contentView();
    content->addSubview(checkImageView());
    content->addSubview(titleLabel());
    content->addSubview(expandImageView());
    content->addSubview(separatorLine());
}

void MISContactSchoolCheckCell::layoutCell() {
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"check", checkImageView()}, {"title", titleLabel()}, {"arrow", expandImageView()}};
    // In a 320-point row the check takes 10 to 50, the title 50 to 285 and the arrow 290 to 310.
    for (const char* format : {"H:|-10-[check(40)][title]-5-[arrow(20)]-10-|", "V:|[check]|", "V:|[title]|",
                               "V:|[arrow]|"})
        contentView()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    layoutSeparatorFrom(10);
}

void MISContactSchoolCheckCell::updateCellWithObj(const std::shared_ptr<MISContactTreeItem>& item) {
    if (!item) return;
    showTitleAndCheck(*item);
    // A hidden arrow keeps its 20 points, so the title ends at the same place with or without
    // children.
    expandImageView()->setHidden(item->subItems.empty());
    expandImageView()->setImage(UIImage::imageNamed(item->isExpand ? kExpandedImage : kCollapsedImage));
}
