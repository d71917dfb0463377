#include "Shell/Settings/MISSettingAvatarTitleSelectCell.h"

#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingAvatarTitleSelectCell>
MISSettingAvatarTitleSelectCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingAvatarTitleSelectCell>(style, reuseIdentifier);
}

void MISSettingAvatarTitleSelectCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    titleLabel_ = parts::titleLabel();
    avatarImageView_ = parts::avatarImageView();
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(avatarImageView_);
    parts::addFormats(*this,
                      {"H:|-padding-[avatarImageView(65.0)]-padding-[titleLabel]-padding-|", "V:|[titleLabel]|",
                       "V:[avatarImageView(65.0)]"},
                      {{"titleLabel", titleLabel_}, {"avatarImageView", avatarImageView_}});
    contentView()->addConstraint(NSLayoutConstraint::constraintWithItem(avatarImageView_, NSLayoutAttribute::CenterY,
                                                                        NSLayoutRelation::Equal, contentView(),
                                                                        NSLayoutAttribute::CenterY, 1, 0));
}
