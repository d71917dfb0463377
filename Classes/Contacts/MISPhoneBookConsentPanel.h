#pragma once
// The phone-visibility consent panel of the phone books: asked once per phone number,
// it lets the teacher choose whether the parents of the students may reach them by
// mobile number. A dimmed cover over the page holds a white box with the question, the
// two choices ("不同意" chosen at first) and "完成". "完成" sends the three privacy
// switches (0x1235, awaited) and keeps the choice in the user defaults under the phone
// number, after which the panel is never shown for that number again. The account
// (MISSetting) takes the choice only when the server confirms it. "完成" that got no
// answer (no connection, the connection lost, no answer in time, a refusal) says
// kSaveLostText, forgets the kept choice and lays the panel over its page again, the
// choice still made, to be sent again.
// The school phone book and the class phone-book list each own one.
#include "Protocol/MISRequestWait.h"

#include <memory>

class MISUserPrivacyProtocol;

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UIControl;
class UIView;
} // namespace platform::ui

class MISPhoneBookConsentPanel : public std::enable_shared_from_this<MISPhoneBookConsentPanel> {
public:
    static constexpr double kBoxWidth = 280;
    static constexpr double kBoxHeight = 230;
    // Said when "完成" got no answer or was refused.
    static constexpr const char* kSaveLostText = "保存失败，请稍后再试";

    static std::shared_ptr<MISPhoneBookConsentPanel> create();
    ~MISPhoneBookConsentPanel();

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

    // A choice button was tapped: it becomes the chosen one.
    void buttonPressed(platform::ui::UIControl& sender);
    // "完成": the panel goes, the switches are sent (MISSetting's first two, the choice as
    // bTeacherPhoneShow, 1 agreed and 0 not) and the choice is kept.
    void saveSetting();
    // A change is out and its answer awaited.
    bool isSaving() const { return saveWait_.isWaiting(); }
    // Takes the panel off the page.
    void hideModalView();

private:
    // The choice shown: the agreement button is selected for `agreed`, the other one otherwise.
    void choose(bool agreed);
    // The server confirmed a change (MISNotifyPrivacy): this panel's, when it is the one sent.
    void privacyConfirmed(const platform::Notification& notification);

    std::shared_ptr<platform::ui::UIView> modalBgView_, alphaView_, box_;
    std::shared_ptr<platform::ui::UIButton> agreeButton_, disAgreeButton_;
    bool agreed_ = false;
    // The page the panel was laid over.
    std::weak_ptr<platform::ui::UIView> page_;
    // The change sent, which its confirmation carries.
    std::shared_ptr<MISUserPrivacyProtocol> saving_;
    MISRequestWait saveWait_;
};
