/*
 * Puts the picture left of the title with one horizontal format; the subviews, vertical layout and
 * disclosure indicator come from initializeAvatarRow, which reads the format's names through
 * views().
 */
#include "Shell/Settings/MISSettingAvatarTitleSelectCell.h"

using namespace platform::ui;

std::shared_ptr<MISSettingAvatarTitleSelectCell> MISSettingAvatarTitleSelectCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingAvatarTitleSelectCell>(style, reuseIdentifier);
}

void MISSettingAvatarTitleSelectCell::initialize() {
    initializeAvatarRow("H:|-padding-[avatarImageView(65.0)]-padding-[titleLabel]-padding-|");
}
