#pragma once
// The consent alert about mobile-data charges, over the launch image: a box with the
// terms, a do-not-remind check box and "取消" / "确认". The check box's state lives in the
// user defaults under "UseMobilePhoneDataMarked" and is saved on every tap; "确认" runs
// the block and removes the alert, "取消" ends the app. Showing it does not look at the
// check box: a caller that honours it reads the key first.
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>

namespace platform::ui {
class UIButton;
class UIControl;
} // namespace platform::ui

// User default (boolean): the do-not-remind check box is ticked.
inline constexpr const char* kUseMobilePhoneDataMarked = "UseMobilePhoneDataMarked";

class MISPopAlertView : public platform::ui::UIView {
public:
    // A new alert, the block kept when given, added to the application delegate's window.
    static std::shared_ptr<MISPopAlertView> showCompleteBlock(std::function<void()> block);
    // As large as the main screen, its subviews built.
    static std::shared_ptr<MISPopAlertView> create();

    // Made on first use: the alert box, 280 wide, centred.
    std::shared_ptr<platform::ui::UIView> contentView();
    std::function<void()> block;

    // The check box: flips the stored state, saves it and shows it.
    void selectButtonPressed(platform::ui::UIControl& sender);
    // "确认": the block, then the alert leaves.
    void doConfirm();
    // "取消": the app ends with status 0.
    void doCancel();

    const std::shared_ptr<platform::ui::UIButton>& checkButton() const { return checkButton_; }

private:
    void prepare();
    // The check box's picture for the stored state.
    static const char* checkImageName();

    std::shared_ptr<platform::ui::UIView> contentView_;
    std::shared_ptr<platform::ui::UIButton> checkButton_;
};
