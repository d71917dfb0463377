#pragma once
// The title row of a notice as a parent would see it, 100 high, three lines: "标题:" with
// the title and the receipt state at the right, "来自:" with the sender, then the time.
// Nothing fills it: a page sets the texts itself.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UILabel;
}

class MISNoticeDetailParentTitleCell : public MISNoticeBaseCell {
public:
    static constexpr double kRowHeight = 100;

    static std::shared_ptr<MISNoticeDetailParentTitleCell> create();
    void prepare() override;

    // Each made on first use and kept.
    std::shared_ptr<platform::ui::UILabel> titleLabel();
    std::shared_ptr<platform::ui::UILabel> titleContentLabel();
    std::shared_ptr<platform::ui::UILabel> receiptStatusLabel();
    std::shared_ptr<platform::ui::UILabel> fromLabel();
    std::shared_ptr<platform::ui::UILabel> fromContentLabel();
    std::shared_ptr<platform::ui::UILabel> timeLabel();
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& label) { titleLabel_ = label; }
    void setTitleContentLabel(const std::shared_ptr<platform::ui::UILabel>& label) { titleContentLabel_ = label; }
    void setReceiptStatusLabel(const std::shared_ptr<platform::ui::UILabel>& label) { receiptStatusLabel_ = label; }
    void setFromLabel(const std::shared_ptr<platform::ui::UILabel>& label) { fromLabel_ = label; }
    void setFromContentLabel(const std::shared_ptr<platform::ui::UILabel>& label) { fromContentLabel_ = label; }
    void setTimeLabel(const std::shared_ptr<platform::ui::UILabel>& label) { timeLabel_ = label; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> titleContentLabel_;
    std::shared_ptr<platform::ui::UILabel> receiptStatusLabel_;
    std::shared_ptr<platform::ui::UILabel> fromLabel_;
    std::shared_ptr<platform::ui::UILabel> fromContentLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
};
