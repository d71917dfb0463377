/*
 * Builds a title-only row on MISSettingRow's disclosure set-up; the title runs to the content
 * view's right edge, with no padding there.
 */
#include "Shell/Settings/MISSettingTitleSelectCell.h"

using namespace platform::ui;

std::shared_ptr<MISSettingTitleSelectCell> MISSettingTitleSelectCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleSelectCell::initialize() {
    initializeRow(Tap::Disclosure);
    layOut({"H:|-padding-[titleLabel]|", "V:|[titleLabel]|"});
}
