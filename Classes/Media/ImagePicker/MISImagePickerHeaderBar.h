#pragma once
// The preview's top bar: the back button on the left and the check button on the right,
// both below the 20 points of the status bar. A tap on the check button turns it, pops
// it and reports its new state.
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>

namespace platform::ui {
class UIButton;
}

class MISImagePickerHeaderBar : public platform::ui::UIView {
public:
    static std::shared_ptr<MISImagePickerHeaderBar> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;
    void layoutSubviews() override;

    const std::shared_ptr<platform::ui::UIButton>& backButton() const { return backButton_; }
    const std::shared_ptr<platform::ui::UIButton>& checkButton() const { return checkButton_; }

    // The check button's state, without the pop and without checkBlock.
    void setChecked(bool checked);

    std::function<void()> backBlock;
    // The check button's new selected state.
    std::function<void(bool checked)> checkBlock;

private:
    void tapCheckButton();

    std::shared_ptr<platform::ui::UIButton> backButton_, checkButton_;
};
