#include "Shell/Settings/MISSettingTitleContentMultiSelectCell.h"

#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSettingTitleContentMultiSelectCell> MISSettingTitleContentMultiSelectCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentMultiSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleContentMultiSelectCell::initialize() {
    // The content is 0.6 of the content view, which the disclosure indicator narrows by
    // 33 points: it wraps (and the row's height is measured) at that width, so no line
    // falls outside the row.
    initializeWrapping(Tap::Disclosure, "|-padding-[titleLabel]-10-[contentLabel]|", 1,
                       (UIScreen::mainScreen()->bounds().width() - 33) * 0.6);
}

double MISSettingTitleContentMultiSelectCell::heightForCellWithTitle(const std::string& title,
                                                                     const std::string& content) {
    return fittedHeight(*initWithStyle(UITableViewCellStyle::Default, ""), title, content);
}
