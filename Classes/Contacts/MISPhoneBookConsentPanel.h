#pragma once
// The phone-visibility consent panel of the phone books: asked once per phone number,
// it lets the teacher choose whether the parents of the students may reach them by
// mobile number. A dimmed cover over the page holds a white box with the question, the
// two choices ("不同意" chosen at first) and "完成". "完成" sends the three privacy
// switches (0x1235, the reply is not awaited) and keeps the choice in the user defaults
// under the phone number, after which the panel is never shown for that number again.
// The school phone book and the class phone-book list each own one.
#include <memory>

namespace platform::ui {
class UIButton;
class UIControl;
class UIView;
} // namespace platform::ui

class MISPhoneBookConsentPanel : public std::enable_shared_from_this<MISPhoneBookConsentPanel> {
public:
    static constexpr double kBoxWidth = 280;
    static constexpr double kBoxHeight = 230;

    static std::shared_ptr<MISPhoneBookConsentPanel> create();

    // Whether the user defaults hold no choice under the signed-in user's phone number.
    static bool isConsentMissing();
    // With no choice kept, lays the panel over `page` (built on first use, "不同意"
    // chosen); nothing otherwise.
    void showRemindAlertView(const std::shared_ptr<platform::ui::UIView>& page);

    // The cover: (0, 0, screen width, screen height − 49), clear and clipping, holding
    // the dimming view and the box.
    const std::shared_ptr<platform::ui::UIView>& modalBgView();
    const std::shared_ptr<platform::ui::UIView>& alphaView();
    // The white box, 280 wide, centred on the page and as high as its content.
    const std::shared_ptr<platform::ui::UIView>& remindShowPhoneView();
    const std::shared_ptr<platform::ui::UIButton>& agreeButton();
    const std::shared_ptr<platform::ui::UIButton>& disAgreeButton();

    // A choice button was tapped: it becomes the chosen one and MISSetting's
    // bTeacherPhoneShow follows it (1 agreed, 0 not).
    void buttonPressed(platform::ui::UIControl& sender);
    // "完成": the panel goes, the switches are sent and the choice is kept.
    void saveSetting();
    // Takes the panel off the page.
    void hideModalView();

private:
    // The choice shown: the agreement button is selected for `agreed`, the other one otherwise.
    void choose(bool agreed);

    std::shared_ptr<platform::ui::UIView> modalBgView_, alphaView_, box_;
    std::shared_ptr<platform::ui::UIButton> agreeButton_, disAgreeButton_;
};
