#pragma once
// A settings row with a title and a switch on the right; not selectable. Always made in
// the default style, whatever style the caller asks for.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
class UISwitch;
} // namespace platform::ui

class MISSettingTitleSwitchCell : public platform::ui::UITableViewCell {
public:
    MISSettingTitleSwitchCell(platform::ui::UITableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<MISSettingTitleSwitchCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                    const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UISwitch>& aSwitch() const { return aSwitch_; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UISwitch> aSwitch_;
};
