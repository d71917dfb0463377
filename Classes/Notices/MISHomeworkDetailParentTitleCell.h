#pragma once
// The title row of a homework as a parent would see it, 60 high: the subject picture at
// the left, "来自：" and the sender beside it, the receipt state at the right and the time
// under the caption. Nothing fills it: a page sets the texts itself.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISHomeworkDetailParentTitleCell : public MISNoticeBaseCell {
public:
    static constexpr double kRowHeight = 60;

    static std::shared_ptr<MISHomeworkDetailParentTitleCell> create();
    void prepare() override;

    // Each made on first use and kept.
    std::shared_ptr<platform::ui::UIImageView> courseImageView();
    std::shared_ptr<platform::ui::UILabel> titleLabel();
    std::shared_ptr<platform::ui::UILabel> titleContentLabel();
    std::shared_ptr<platform::ui::UILabel> receiptStatusLabel();
    std::shared_ptr<platform::ui::UILabel> timeLabel();
    void setCourseImageView(const std::shared_ptr<platform::ui::UIImageView>& view) { courseImageView_ = view; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& label) { titleLabel_ = label; }
    void setTitleContentLabel(const std::shared_ptr<platform::ui::UILabel>& label) { titleContentLabel_ = label; }
    void setReceiptStatusLabel(const std::shared_ptr<platform::ui::UILabel>& label) { receiptStatusLabel_ = label; }
    void setTimeLabel(const std::shared_ptr<platform::ui::UILabel>& label) { timeLabel_ = label; }

private:
    std::shared_ptr<platform::ui::UIImageView> courseImageView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> titleContentLabel_;
    std::shared_ptr<platform::ui::UILabel> receiptStatusLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
};
