#pragma once
// The composer's body row, 150 high: the text view, a hint over its top left while it is
// empty ("还可以输入200字") and a counter at the bottom right ("%lu/200"). The composer is
// the text view's delegate and keeps the hint and the counter up to date as the teacher
// types; the row sets them only as it is made.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UILabel;
class UITextView;
} // namespace platform::ui

class MISSendNotificationContentCell : public MISNoticeBaseCell {
public:
    static std::shared_ptr<MISSendNotificationContentCell> create();
    void prepare() override;

    const std::shared_ptr<platform::ui::UITextView>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<platform::ui::UILabel>& remarkLabel() const { return remarkLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& coutLabel() const { return coutLabel_; }

private:
    std::shared_ptr<platform::ui::UITextView> contentTextView_;
    std::shared_ptr<platform::ui::UILabel> remarkLabel_;
    std::shared_ptr<platform::ui::UILabel> coutLabel_;
};
