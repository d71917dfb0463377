#pragma once
// The sign-in panel of the visitor pages ("互动" and "校园"): a card over a background
// picture with the phone and password fields, "登录", "注册" and "找回密码", and, when
// the server asks for one, a row for an SMS code with its button. The card is 210 high
// with five rows and 250 with the code row; it sits centred between the navigation bar
// and the tab bar, and rises while the keyboard would cover "登录".
//
// Signing in runs the panel's MISSignInFlow (every overlay on the key window, the code
// asked for the number in the phone field). What is typed, and whether the code row is
// open, live in MISSetting's visitor values, so both visitor pages and every later
// visit show the same; the register and password pages go to the delegate, which opens
// them in its own navigation stack. It always signs in as a teacher (role 1): its role
// segments are built but never placed.
//
// It observes the keyboard, the text changes of every field, MISNotifyLoginFailed and
// MISUserActiveFaildNotifaction from its creation to its end.
#include "Shell/MISSignInFlow.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISSegmentControl;
class MISSignInForm;

class MISAlertLoginViewDelegate {
public:
    virtual ~MISAlertLoginViewDelegate() = default;
    // Opens a web page of the service (registration, password, administrators).
    virtual void popWebViewWithURL(const std::string& urlString) = 0;
};

class MISAlertLoginView : public platform::ui::UIView,
                          public MISSignInFlowHost,
                          public platform::ui::UITextFieldDelegate,
                          public platform::ui::UIGestureRecognizerDelegate,
                          public platform::ui::UIAlertViewDelegate {
public:
    // The panel (zero frame; the presenter sets it): the observations, role 1, a clear
    // background, the background picture of the type ("Login.bundle/CampusBg@2x" for 2
    // and 5, "Login.bundle/SecurityBg@2x" for 3, "Login.bundle/MessageBg@2x" for any
    // other), the tap that ends editing, the card, and the code countdown bound to it.
    static std::shared_ptr<MISAlertLoginView> initWithType(int64_t type);
    // A panel of the type with its delegate (and block, when given), added to the
    // application delegate's window unless it is in a view already.
    static std::shared_ptr<MISAlertLoginView> showWithType(int64_t type,
                                                           const std::shared_ptr<MISAlertLoginViewDelegate>& delegate,
                                                           std::function<void()> completeBlock);
    // Removes every panel that is a direct subview of the application delegate's window.
    static void dismiss();
    ~MISAlertLoginView() override;

    // Applies the code-row state kept in MISSetting.isShowVerifyButton (hiding the key
    // window's wait overlay first).
    void updateUI();
    // Lays out the (never shown) segment row and fills the three fields from the values
    // remembered for the index.
    void updateSegmentControlWithIndex(int64_t index);

    // ---- The sign-in flow (flow() and its steps, doLogin to doFetchVerifyCode, are the
    // host's: MISSignInFlowHost) -------------------------------------------------------
    // A refused activation or login: the key window's wait overlay goes, and the panel
    // on screen shows the server's text.
    void loginFaildNotifaction(const platform::Notification& note);
    // The code notice closed: the row is to be open, opens, and a code is asked for.
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;

    // ---- Code row and countdown ------------------------------------------------------------
    // Binds countdown task 1000 to the code button (held weakly).
    void updateVerifyButton();
    // The code row and its button leave the card, which shrinks to five rows; the kept
    // and typed code are emptied and the code step ends.
    void doHideVerifyButton();
    // doHideVerifyButton, the code step and the kept row state cleared, the count
    // stopped, the button idle.
    void doResetVerifyButton();
    // The constraints of the code row, its button, "登录", "注册" and "找回密码" for six rows.
    void reLayoutSubViews();

    // ---- Typing --------------------------------------------------------------------------
    // The three fields into MISSetting (the student values for role 3, else the visitor ones).
    void saveTextFieldValue();
    // A field of this panel changed: its three fields are kept. Editing a phone or
    // password field (tags 1000, 1001) during a code step ends it.
    void updateTextField(const platform::Notification& note);
    // Index 0 fills the fields from the visitor values, any other from the student values.
    void updateTextFieldWithSelectedIndex(int64_t index);
    void textFieldDidBeginEditing(platform::ui::UITextField& textField) override;
    void textFieldDidEndEditing(platform::ui::UITextField& textField) override;

    // ---- Keyboard and card ----------------------------------------------------------------
    // Raises the card while the keyboard would cover "登录".
    void showKeyboardNotify(const platform::Notification& note);
    void hideKeyboardNotify(const platform::Notification& note);
    // The card back to rest (0.5 s) and the keyboard closed.
    void viewEndEdit() override;

    // ---- Side entries ----------------------------------------------------------------------
    // Each empties the password (field and kept value), ends a code step and hands the
    // page's address to the delegate.
    void doRegister();
    void doResetPwd();
    // The administrators' page; nothing calls it.
    void doAdminiLogin();

    // ---- The flow's view of the panel ----------------------------------------------------------
    std::string signInPhoneText() override;
    std::string signInPasswordText() override;
    std::string signInCodeText() override;
    void resignCodeField() override;
    void didStoreCredentials() override;
    std::shared_ptr<platform::ui::UIView> identitySheetView() override;
    std::shared_ptr<platform::ui::UIAlertViewDelegate> codeNoticeDelegate() override;

    // ---- Views (built on first access; the fields, their rows, the code button and the
    // role segments are those of the panel's MISSignInForm) ---------------------------------
    std::shared_ptr<MISSegmentControl> segmentControl();
    std::shared_ptr<platform::ui::UIView> segmentControlView();
    std::shared_ptr<platform::ui::UIView> segmentSelectedLine();
    std::shared_ptr<platform::ui::UIView> loginBgView();
    std::shared_ptr<platform::ui::UIImageView> backgroundImageView() const { return backgroundImageView_; }
    std::shared_ptr<platform::ui::UITextField> mobileTextField();
    std::shared_ptr<platform::ui::UITextField> passwordTextField();
    std::shared_ptr<platform::ui::UITextField> verifyCodeTextField();
    std::shared_ptr<platform::ui::UIView> mobileTextFieldView();
    std::shared_ptr<platform::ui::UIView> passwordTextFieldView();
    std::shared_ptr<platform::ui::UIView> verifyCodeTextFieldView();
    std::shared_ptr<platform::ui::UIButton> verifyButton();
    std::shared_ptr<platform::ui::UIButton> loginButton();
    std::shared_ptr<platform::ui::UIButton> registerButton();
    std::shared_ptr<platform::ui::UIButton> resetPwdButton();

    std::shared_ptr<MISAlertLoginViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISAlertLoginViewDelegate>& delegate) { delegate_ = delegate; }

    // Kept only: nothing reads or writes them (the type given at creation only picks
    // the background; the block of showWithType is never called).
    int64_t type = 0;
    std::function<void()> block;
    std::string loginPhoneNumber;
    std::string loginPassword;
    // How far the card is raised for the keyboard.
    double moveHeight = 0;
    // The number of rows the card is sized for: 5, or 6 with the code row.
    int64_t itemCount() const { return itemCount_; }
    // The card's height for the current rows: 30 per row and 10 around each.
    double cardHeight() const;
    // The card's y at rest: centred between the navigation bar and the tab bar.
    double restingCardY() const;

private:
    void setUpWithType(int64_t type);
    void setItemCount(int64_t count);
    // "登录", "注册" and "找回密码" below the row `above` (the password or the code row).
    void layoutButtonsBelow(const std::shared_ptr<platform::ui::UIView>& above);
    std::shared_ptr<platform::ui::UIButton> makeGreenButton(const std::string& title);
    // Empties the password (field and kept value) and ends a code step: the first steps
    // of the register and password entries.
    void leaveForSideEntry();
    void moveCardBy(double dy, const platform::Notification& note);
    // The role segments' block, which nothing reaches as the segments are never placed:
    // the index's role and remembered number, the selection line moved, the password and
    // the code row cleared.
    void segmentSelected(int64_t index);

    std::unique_ptr<MISSignInForm> form_;
    std::weak_ptr<MISAlertLoginViewDelegate> delegate_;
    int64_t itemCount_ = 5;
    std::shared_ptr<platform::ui::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::ui::UIView> loginBgView_;
    std::shared_ptr<platform::ui::UIButton> loginButton_;
    std::shared_ptr<platform::ui::UIButton> registerButton_;
    std::shared_ptr<platform::ui::UIButton> resetPwdButton_;
};
