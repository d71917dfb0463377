/*
 * Puts the title first and the picture against the content view's right edge, with no padding
 * there; initializeAvatarRow does the rest.
 */
#include "Shell/Settings/MISSettingTitleAvatarSelectCell.h"

using namespace platform::ui;

std::shared_ptr<MISSettingTitleAvatarSelectCell> MISSettingTitleAvatarSelectCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleAvatarSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleAvatarSelectCell::initialize() {
    initializeAvatarRow("H:|-padding-[titleLabel]-padding-[avatarImageView(65.0)]|");
}
