/*
 * Supplies the one-line row with its format and the disclosure indicator; the content runs to the
 * content view's edge without padding.
 */
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"

using namespace platform::ui;

std::shared_ptr<MISSettingTitleContentSelectCell> MISSettingTitleContentSelectCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleContentSelectCell::initialize() {
    initializeOneLine(Tap::Disclosure, "H:|-padding-[titleLabel]-10-[contentLabel]|");
}
