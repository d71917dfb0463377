/*
 * Lets the title and content wrap freely, and measures a row's height by filling a throwaway row
 * of the same class, so the measure follows the real layout.
 */
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSettingTitleContentMultiCell> MISSettingTitleContentMultiCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentMultiCell>(style, reuseIdentifier);
}

void MISSettingTitleContentMultiCell::initialize() {
    initializeWrapping(Tap::NotSelectable, "|-padding-[titleLabel]-10-[contentLabel]-padding-|", 0,
                       UIScreen::mainScreen()->bounds().width() * 0.6);
}

double MISSettingTitleContentMultiCell::heightForCellWithTitle(const std::string& title, const std::string& content) {
    return fittedHeight(*initWithStyle(UITableViewCellStyle::Default, ""), title, content);
}

void MISSettingTitleContentMultiCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // Clears the old texts, so a reused row cannot show them.
    titleLabel_->setText("");
    contentLabel_->setText("");
}
