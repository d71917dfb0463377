#pragma once
// A settings row with a title only; not selectable.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingTitleOnlyCell : public MISSettingRow {
public:
    using MISSettingRow::MISSettingRow;
    static std::shared_ptr<MISSettingTitleOnlyCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;
};
