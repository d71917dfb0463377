#pragma once
// The title row of a homework on the detail page, 80 high: the subject's icon with the
// names line beside it, the time line under that with the source at its right, and the
// status at the right, centred in the row. The icon shows "MISClassMemberListSubject_01"
// until the page sets the subject's own. `namesLabel` exists for the page but has no
// place in the row.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISHomeworkDetailTeacherTitleCell : public MISNoticeBaseCell {
public:
    static constexpr double kRowHeight = 80;
    static constexpr const char* kDefaultSubjectIcon = "MISClassMemberListSubject_01";

    static std::shared_ptr<MISHomeworkDetailTeacherTitleCell> create();
    void prepare() override;

    // Each made on first use and kept.
    std::shared_ptr<platform::ui::UIImageView> subjectIcon();
    std::shared_ptr<platform::ui::UILabel> titleLabel();
    std::shared_ptr<platform::ui::UILabel> statusLabel();
    std::shared_ptr<platform::ui::UILabel> timeLabel();
    std::shared_ptr<platform::ui::UILabel> sourceLabel();
    std::shared_ptr<platform::ui::UILabel> namesLabel();
    void setSubjectIcon(const std::shared_ptr<platform::ui::UIImageView>& view) { subjectIcon_ = view; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& label) { titleLabel_ = label; }
    void setStatusLabel(const std::shared_ptr<platform::ui::UILabel>& label) { statusLabel_ = label; }
    void setTimeLabel(const std::shared_ptr<platform::ui::UILabel>& label) { timeLabel_ = label; }
    void setSourceLabel(const std::shared_ptr<platform::ui::UILabel>& label) { sourceLabel_ = label; }
    void setNamesLabel(const std::shared_ptr<platform::ui::UILabel>& label) { namesLabel_ = label; }

private:
    std::shared_ptr<platform::ui::UIImageView> subjectIcon_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> statusLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UILabel> sourceLabel_;
    std::shared_ptr<platform::ui::UILabel> namesLabel_;
};
