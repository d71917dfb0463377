#pragma once
// The picker's bottom bar: "预览" on the left, "完成" on the right with the count badge
// over its free left part, and a one-pixel hairline along the top. Both buttons are off
// while nothing is chosen. Used by the thumbnail grid (with "预览") and the preview
// (without it).
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {
class UIButton;
}
class MISBadgeView;

class MISImagePickerBottomBar : public platform::ui::UIView {
public:
    static std::shared_ptr<MISImagePickerBottomBar> create();
    static std::shared_ptr<MISImagePickerBottomBar> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    const std::shared_ptr<platform::ui::UIButton>& previewButton() const { return previewButton_; }
    const std::shared_ptr<platform::ui::UIButton>& confirmButton() const { return confirmButton_; }
    const std::shared_ptr<MISBadgeView>& countLabel() const { return countLabel_; }
    const std::shared_ptr<platform::ui::UIView>& line() const { return line_; }

    int64_t count() const { return count_; }
    // 1 and more: both buttons on, the badge shows the count with its pop; 0 and below:
    // both off, the badge at 0 (hidden), no pop.
    void setCount(int64_t count);
    // Hides or shows "预览" and the hairline together.
    void setHidenPreview(bool hidden);

    std::function<void()> previewBlock;
    std::function<void()> confirmBlock;

private:
    std::shared_ptr<platform::ui::UIButton> previewButton_, confirmButton_;
    std::shared_ptr<MISBadgeView> countLabel_;
    std::shared_ptr<platform::ui::UIView> line_;
    int64_t count_ = 0;
};
