#pragma once
// A settings row with a title and the disclosure indicator, which takes the right margin.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingTitleSelectCell : public MISSettingRow {
public:
    using MISSettingRow::MISSettingRow;
    static std::shared_ptr<MISSettingTitleSelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                    const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;
};
