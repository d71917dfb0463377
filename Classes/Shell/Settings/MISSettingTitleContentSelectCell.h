#pragma once
// A settings row with a title (a third of the row), a one-line content text cut with "…"
// at its end, and the disclosure indicator.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingTitleContentSelectCell : public MISSettingTitleContentRow {
public:
    using MISSettingTitleContentRow::MISSettingTitleContentRow;
    static std::shared_ptr<MISSettingTitleContentSelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                           const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;
};
