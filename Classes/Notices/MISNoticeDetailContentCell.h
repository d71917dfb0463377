#pragma once
// The body row of the detail page: 150 high whatever the text, which scrolls inside a
// text view that cannot be edited.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UITextView;
}

class MISNoticeDetailContentCell : public MISNoticeBaseCell {
public:
    static constexpr double kRowHeight = 150;

    static std::shared_ptr<MISNoticeDetailContentCell> create();
    void prepare() override;

    // Made on first use and kept.
    std::shared_ptr<platform::ui::UITextView> contentTextView();
    void setContentTextView(const std::shared_ptr<platform::ui::UITextView>& view) { contentTextView_ = view; }

private:
    std::shared_ptr<platform::ui::UITextView> contentTextView_;
};
