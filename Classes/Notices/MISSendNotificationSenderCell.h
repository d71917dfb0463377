#pragma once
// The composer's receiver row: "发送给:", the chosen receivers' names in green on one
// line, their count in small grey type at the right and a disclosure arrow. The composer
// writes the names and the count; a tap on the row reopens the recipient picker.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSendNotificationSenderCell : public MISNoticeBaseCell {
public:
    static std::shared_ptr<MISSendNotificationSenderCell> create();
    void prepare() override;

    const std::shared_ptr<platform::ui::UILabel>& senderMarkLabel() const { return senderMarkLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& senderLabel() const { return senderLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& senderCountLabel() const { return senderCountLabel_; }
    const std::shared_ptr<platform::ui::UIImageView>& nextImageView() const { return nextImageView_; }

private:
    std::shared_ptr<platform::ui::UILabel> senderMarkLabel_;
    std::shared_ptr<platform::ui::UILabel> senderLabel_;
    std::shared_ptr<platform::ui::UILabel> senderCountLabel_;
    std::shared_ptr<platform::ui::UIImageView> nextImageView_;
};
