#pragma once
// A row of the sent records of a notice home page: one sent notice, homework or
// evaluation with its state icon, receivers, text, time, a coloured state word and an
// arrow. Rows are reused, so every fill sets all of the row's content, the time
// column's visibility included; the row keeps no reference to the item.
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISNoticeSendedMessage;

class MISSendNotificationRecordCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;

    static constexpr const char* kSentIcon = "MISNotification.bundle/MISNoticeListIconSent";
    static constexpr const char* kWaitIcon = "MISNotification.bundle/MISNoticeListIconWait";
    static constexpr const char* kArrowImage = "MISNotification.bundle/MISSendNotifiSelectNext";
    static constexpr const char* kSentWord = "已发送";
    static constexpr const char* kScheduledWord = "待发送";

    // The platform's creation, then the parts (addViews).
    void initialize() override;
    static double heightForCell() { return 60; }
    // 8 points on screens at most 480 points high, else 16.
    static double margin();

    // Receivers, text, time ("MM-dd HH:mm:ss", "" when the item's time does not read as
    // "yyyy-MM-dd HH:mm:ss") and the state: scheduled items wait in orange without a
    // time, the others are sent in green.
    void updateCellWithMasterMessage(const MISNoticeSendedMessage& message);

    const std::shared_ptr<platform::ui::UIImageView>& stateImageView() const { return stateImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& subTitleLabel() const { return subTitleLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& receiptLabel() const { return receiptLabel_; }
    const std::shared_ptr<platform::ui::UIImageView>& detailImageView() const { return detailImageView_; }
    const std::shared_ptr<platform::ui::UIView>& lineView() const { return lineView_; }

    void layoutSubviews() override;

private:
    void addViews();
    // Places the parts on the row's current bounds.
    void layoutViews();

    std::shared_ptr<platform::ui::UIImageView> stateImageView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> subTitleLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UILabel> receiptLabel_;
    std::shared_ptr<platform::ui::UIImageView> detailImageView_;
    std::shared_ptr<platform::ui::UIView> lineView_;
};
