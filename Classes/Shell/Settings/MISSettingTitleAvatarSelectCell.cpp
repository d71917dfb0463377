#include "Shell/Settings/MISSettingTitleAvatarSelectCell.h"

#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleAvatarSelectCell>
MISSettingTitleAvatarSelectCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleAvatarSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleAvatarSelectCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    titleLabel_ = parts::titleLabel();
    avatarImageView_ = parts::avatarImageView();
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(avatarImageView_);
    parts::addFormats(
        *this,
        {"H:|-padding-[titleLabel]-padding-[avatarImageView(65.0)]|", "V:|[titleLabel]|", "V:[avatarImageView(65.0)]"},
        {{"titleLabel", titleLabel_}, {"avatarImageView", avatarImageView_}});
    contentView()->addConstraint(NSLayoutConstraint::constraintWithItem(avatarImageView_, NSLayoutAttribute::CenterY,
                                                                        NSLayoutRelation::Equal, contentView(),
                                                                        NSLayoutAttribute::CenterY, 1, 0));
}
