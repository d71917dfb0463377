#pragma once
// A settings row with a 65 × 65 picture on the left (rounded, aspect-fill), a title and
// the disclosure indicator.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingAvatarTitleSelectCell : public MISSettingAvatarRow {
public:
    using MISSettingAvatarRow::MISSettingAvatarRow;
    static std::shared_ptr<MISSettingAvatarTitleSelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                          const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;
};
