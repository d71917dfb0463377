#pragma once
// A row of the receipts page, drawn from its two flags when it is laid out: a spacer
// (the row filled with the lists' grey), or a receiver's avatar and name with the state
// at the right: "已回执" in green with the confirmation time under it, or "未回执" in red,
// centred.
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSendNotificationReceiptCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // Without a reuse identifier and without a selection highlight.
    static std::shared_ptr<MISSendNotificationReceiptCell> create();

    bool isBlank() const { return isBlank_; }
    void setIsBlank(bool blank) { isBlank_ = blank; }
    bool isReceipt() const { return isReceipt_; }
    void setIsReceipt(bool confirmed) { isReceipt_ = confirmed; }

    // Each made on first use and kept; the avatar shows the default head from the start.
    std::shared_ptr<platform::ui::UIImageView> headImageView();
    std::shared_ptr<platform::ui::UILabel> nameLabel();
    std::shared_ptr<platform::ui::UILabel> stateLabel();
    std::shared_ptr<platform::ui::UILabel> timeLabel();
    std::shared_ptr<platform::ui::UIView> hLineView();

    void layoutSubviews() override;

private:
    bool isBlank_ = false;
    bool isReceipt_ = false;
    std::shared_ptr<platform::ui::UIImageView> headImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UILabel> stateLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UIView> hLineView_;
};
