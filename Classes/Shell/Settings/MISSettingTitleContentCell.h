#pragma once
// A settings row with a title (a third of the row) and a one-line content text on the
// right, cut with "…" at its end; not selectable.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingTitleContentCell : public MISSettingTitleContentRow {
public:
    using MISSettingTitleContentRow::MISSettingTitleContentRow;
    static std::shared_ptr<MISSettingTitleContentCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                     const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;
};
