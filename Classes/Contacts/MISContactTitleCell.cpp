/*
 * Lays out a row of avatar and name by constraints and empties it again before reuse. Both parts
 * come from the factories of MISContactTitleSignCell, so their look is changed there, while this
 * cell keeps the instances and places them.
 */
#include "Contacts/MISContactTitleCell.h"

#include "Contacts/MISContactTitleSignCell.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

void MISContactTitleCell::initialize() {
    UITableViewCell::initialize();
    auto content = contentView();
    content->addSubview(avatarImageView());
    content->addSubview(nameLabel());
    const std::map<std::string, std::shared_ptr<UIView>> views{{"avatarImageView", avatarImageView()},
                                                               {"nameLabel", nameLabel()}};
    // The name starts at 10 + 35 + 10 = 55; in a 320-point content view it is 320 - 55 - 10 = 255
    // wide. The name fills the height, so aligning centres also centres the avatar in the row.
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-10-[avatarImageView(35)]-10-[nameLabel]-10-|", NSLayoutFormatAlignAllCenterY, {}, views));
    for (const char* format : {"V:|[nameLabel]|", "V:[avatarImageView(35)]"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

const std::shared_ptr<UIImageView>& MISContactTitleCell::avatarImageView() {
    if (!avatarImageView_) avatarImageView_ = MISContactTitleSignCell::contactAvatarImageView();
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISContactTitleCell::nameLabel() {
    if (!nameLabel_) nameLabel_ = MISContactTitleSignCell::contactNameLabel();
    return nameLabel_;
}

void MISContactTitleCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // Cancelled before the picture is cleared, so that a late load cannot fill the emptied view.
    ImageLoader::cancelImageLoad(avatarImageView());
    nameLabel()->setText("");
    avatarImageView()->setImage(nullptr);
}
