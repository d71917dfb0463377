/*
 * Lays out a member row as check image, avatar and name, and fills it from a tree node. initCell
 * puts the views into the content view, and layoutCell ties them with constraints, so initCell has
 * to run first.
 */
#include "Pickers/MISContactUserCheckCell.h"

#include "Data/Notices/MISContactTreeItem.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

const std::shared_ptr<UIImageView>& MISContactUserCheckCell::avatarImageView() {
    if (!avatarImageView_) {
        avatarImageView_ = AutoLayout::autoLayoutImageView();
        avatarImageView_->setBackgroundColor(UIColor::rgb(235, 235, 235));
        avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        // Half of the 30-point side that layoutCell gives the avatar, which makes a circle; the
        // two numbers change together. The clipping below makes the picture follow the corners.
        avatarImageView_->layer().cornerRadius = 15;
        avatarImageView_->setClipsToBounds(true);
    }
    return avatarImageView_;
}

void MISContactUserCheckCell::initCell() {
    auto content = contentView();
    content->addSubview(checkImageView());
    content->addSubview(avatarImageView());
    content->addSubview(titleLabel());
    content->addSubview(separatorLine());
}

void MISContactUserCheckCell::layoutCell() {
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"check", checkImageView()}, {"avatar", avatarImageView()}, {"title", titleLabel()}};
    // From the left, the check image takes 50 to 90, the avatar 90 to 120, and the title starts at
    // 130. The avatar gets only its height here; its vertical place comes from the centre
    // constraint below.
    for (const char* format : {"H:|-50-[check(40)][avatar(30)]-10-[title]-10-|", "V:|[check]|", "V:[avatar(30)]",
                               "V:|[title]|"})
        contentView()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    contentView()->addConstraint(NSLayoutConstraint::constraintWithItem(
        avatarImageView(), NSLayoutAttribute::CenterY, NSLayoutRelation::Equal, contentView(),
        NSLayoutAttribute::CenterY, 1, 0));
    layoutSeparatorFrom(50);
}

void MISContactUserCheckCell::updateCellWithObj(const std::shared_ptr<MISContactTreeItem>& item) {
    if (!item) return;
    showTitleAndCheck(*item);
    // Also for no URL: the view forgets the URL of an earlier node, whose picture
    // would otherwise still land here.
    ImageLoader::setImageWithURL(avatarImageView(), item->avatarURLString, UIImage::imageNamed(kAvatarPlaceholder),
                                 nullptr);
}
