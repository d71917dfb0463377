#pragma once
// A settings row like the multi-line row, with a one-line title and the disclosure
// indicator.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingTitleContentMultiSelectCell : public MISSettingTitleContentRow {
public:
    using MISSettingTitleContentRow::MISSettingTitleContentRow;
    static std::shared_ptr<MISSettingTitleContentMultiSelectCell> initWithStyle(
        platform::ui::UITableViewCellStyle style, const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    // The height a row of this class needs for the two texts at the screen's width
    // (one line more for each further line the texts wrap to), plus 1.
    static double heightForCellWithTitle(const std::string& title, const std::string& content);
};
