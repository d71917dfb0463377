#pragma once
// The composer's send-time row: "发送时间:", the chosen time at the right in grey as
// "yyyy/MM/dd HH:mm:ss", and a disclosure arrow. A tap on the row opens the date sheet.
#include "Notices/MISNoticeBaseCell.h"

#include "Platform/Clock.h"

#include <optional>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSendNotificationSendToTimeDescCell : public MISNoticeBaseCell {
public:
    static std::shared_ptr<MISSendNotificationSendToTimeDescCell> create();
    void prepare() override;

    const std::optional<platform::Date>& date() const { return date_; }
    // A date equal to the one held changes nothing; another is kept and shown.
    void setDate(std::optional<platform::Date> date);

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::ui::UIImageView>& nextImageView() const { return nextImageView_; }

private:
    std::optional<platform::Date> date_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UIImageView> nextImageView_;
};
