/*
 * Supplies the one-line row with its format and tap style; having no indicator, it keeps a padding
 * right of the content.
 */
#include "Shell/Settings/MISSettingTitleContentCell.h"

using namespace platform::ui;

std::shared_ptr<MISSettingTitleContentCell> MISSettingTitleContentCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentCell>(style, reuseIdentifier);
}

void MISSettingTitleContentCell::initialize() {
    initializeOneLine(Tap::NotSelectable, "H:|-padding-[titleLabel]-10-[contentLabel]-padding-|");
}
