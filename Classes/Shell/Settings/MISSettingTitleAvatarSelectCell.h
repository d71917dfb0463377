#pragma once
// A settings row with a title and a 65 × 65 picture on the right (rounded, aspect-fill),
// and the disclosure indicator.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingTitleAvatarSelectCell : public MISSettingAvatarRow {
public:
    using MISSettingAvatarRow::MISSettingAvatarRow;
    static std::shared_ptr<MISSettingTitleAvatarSelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                          const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;
};
