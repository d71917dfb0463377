#pragma once
// A row with a caption and a switch at the right, green when on. The owner writes the
// caption and attaches its own action to the switch ("是否隐藏前缀", "定时发送").
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UILabel;
class UISwitch;
} // namespace platform::ui

class MISSendNotificationTitleSwitchCell : public MISNoticeBaseCell {
public:
    static std::shared_ptr<MISSendNotificationTitleSwitchCell> create();
    void prepare() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UISwitch>& rightSwitch() const { return rightSwitch_; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UISwitch> rightSwitch_;
};
