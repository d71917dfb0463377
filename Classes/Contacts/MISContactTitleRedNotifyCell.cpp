/*
 * Lays out a contact row whose right side carries a count badge, and resets all three parts before
 * the row is reused. The avatar and name are made by the factories of MISContactTitleSignCell and
 * kept here, the badge by MISBadgeView. The accessors create on demand, so the subviews exist by
 * the time the constraints refer to them.
 */
#include "Contacts/MISContactTitleRedNotifyCell.h"

#include "Contacts/MISContactTitleSignCell.h"
#include "Messaging/MISBadgeView.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

void MISContactTitleRedNotifyCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    auto content = contentView();
    content->addSubview(avatarImageView());
    content->addSubview(nameLabel());
    content->addSubview(badgeView());

    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"avatarImageView", avatarImageView()}, {"nameLabel", nameLabel()}, {"badgeView", badgeView()}};
    // Read once, when the row is built: a 320-point screen gives about 213, so the name runs from
    // 55 to about 268. The format uses it as a fixed width, whatever the text.
    const std::map<std::string, double> metrics{{"maxWidth", 2 * UIScreen::mainScreen()->bounds().width() / 3}};
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-10-[avatarImageView(35)]-10-[nameLabel(maxWidth)]", NSLayoutFormatAlignAllCenterY, metrics, views));
    for (const char* format : {"H:[badgeView]-20-|", "V:|[nameLabel]|", "V:[avatarImageView(35)]"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
    // The badge's own format names no other view to align with, so its vertical place needs this
    // separate constraint.
    content->addConstraint(NSLayoutConstraint::constraintWithItem(badgeView(), NSLayoutAttribute::CenterY,
                                                                  NSLayoutRelation::Equal, nameLabel(),
                                                                  NSLayoutAttribute::CenterY, 1, 0));
}

const std::shared_ptr<UIImageView>& MISContactTitleRedNotifyCell::avatarImageView() {
    if (!avatarImageView_) avatarImageView_ = MISContactTitleSignCell::contactAvatarImageView();
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISContactTitleRedNotifyCell::nameLabel() {
    if (!nameLabel_) nameLabel_ = MISContactTitleSignCell::contactNameLabel();
    return nameLabel_;
}

const std::shared_ptr<MISBadgeView>& MISContactTitleRedNotifyCell::badgeView() {
    if (!badgeView_) badgeView_ = MISBadgeView::autoLayoutBadgeView();
    return badgeView_;
}

void MISContactTitleRedNotifyCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    ImageLoader::cancelImageLoad(avatarImageView());
    nameLabel()->setText("");
    avatarImageView()->setImage(nullptr);
    // Reset with the rest, or the count of the earlier contact would show until the list sets a
    // new one.
    badgeView()->setBadgeValue(0);
}
