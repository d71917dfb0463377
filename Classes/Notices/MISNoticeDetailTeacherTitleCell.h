#pragma once
// The title row of a notice or evaluation on the detail page, 80 high: the names line
// ("发送给:…" or "来自:…") with the status at its right, then the time line with the
// source at its right. The page writes the texts, colours and visibility; the row only
// lays them out. `titleLabel` exists for the page but has no place in the row.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UILabel;
}

class MISNoticeDetailTeacherTitleCell : public MISNoticeBaseCell {
public:
    static constexpr double kRowHeight = 80;

    static std::shared_ptr<MISNoticeDetailTeacherTitleCell> create();
    void prepare() override;

    // Each made on first use and kept.
    std::shared_ptr<platform::ui::UILabel> namesLabel();
    std::shared_ptr<platform::ui::UILabel> statusLabel();
    std::shared_ptr<platform::ui::UILabel> timeLabel();
    std::shared_ptr<platform::ui::UILabel> sourceLabel();
    std::shared_ptr<platform::ui::UILabel> titleLabel();
    void setNamesLabel(const std::shared_ptr<platform::ui::UILabel>& label) { namesLabel_ = label; }
    void setStatusLabel(const std::shared_ptr<platform::ui::UILabel>& label) { statusLabel_ = label; }
    void setTimeLabel(const std::shared_ptr<platform::ui::UILabel>& label) { timeLabel_ = label; }
    void setSourceLabel(const std::shared_ptr<platform::ui::UILabel>& label) { sourceLabel_ = label; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& label) { titleLabel_ = label; }

private:
    std::shared_ptr<platform::ui::UILabel> namesLabel_;
    std::shared_ptr<platform::ui::UILabel> statusLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UILabel> sourceLabel_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
};
