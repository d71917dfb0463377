#pragma once
// A settings row whose title and content wrap by word over as many lines as they need,
// the content taking 0.6 of the row; not selectable.
#include "Shell/Settings/MISSettingRow.h"

class MISSettingTitleContentMultiCell : public MISSettingTitleContentRow {
public:
    using MISSettingTitleContentRow::MISSettingTitleContentRow;
    static std::shared_ptr<MISSettingTitleContentMultiCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                          const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    // The height a row of this class needs for the two texts at the screen's width
    // (one line more for each further line the texts wrap to), plus 1.
    static double heightForCellWithTitle(const std::string& title, const std::string& content);
    // The platform's, then both texts empty.
    void prepareForReuse() override;
};
