#pragma once
// The composer's title row: "标题:" and a field for an optional title. The composer is
// the field's delegate and enforces its length; for evaluations it changes the caption
// and the placeholder.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UILabel;
class UITextField;
} // namespace platform::ui

class MISSendNotificationTitleCell : public MISNoticeBaseCell {
public:
    static std::shared_ptr<MISSendNotificationTitleCell> create();
    void prepare() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UITextField>& titleTextField() const { return titleTextField_; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UITextField> titleTextField_;
};
