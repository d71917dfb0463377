/*
 * Needs only the base row: initializeRow makes the title, then layOut stretches it over the row's
 * full height, with padding left and right.
 */
#include "Shell/Settings/MISSettingTitleOnlyCell.h"

using namespace platform::ui;

std::shared_ptr<MISSettingTitleOnlyCell> MISSettingTitleOnlyCell::initWithStyle(UITableViewCellStyle style,
                                                                                const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleOnlyCell>(style, reuseIdentifier);
}

void MISSettingTitleOnlyCell::initialize() {
    initializeRow(Tap::NotSelectable);
    layOut({"H:|-padding-[titleLabel]-padding-|", "V:|[titleLabel]|"});
}
