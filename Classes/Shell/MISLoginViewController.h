#pragma once
// The sign-in page, the window's root whenever nobody is signed in. Over a full-screen
// background: the app icon, the phone and password fields, an SMS-code row that opens
// only when the server asks for a code, "登录" and "注册", and the text buttons
// "游客浏览" and "找回密码". The page scrolls; the keyboard raises it so that the login
// button stays above it. The sign-in itself runs in its MISSignInFlow (overlays on the
// page's own view, the code asked for the number the last press stored).
//
// On a 480-point-high screen the content is 80 points taller than its fitting height,
// 40 more while a code step is pending, and "游客浏览" and "找回密码" follow the register
// button instead of sitting at the bottom.
//
// It observes MISNotifyLoginFailed and MISUserActiveFaildNotifaction for its whole life
// (an alert of the server's text, also after a page was presented over it), and the
// keyboard and text changes while it is on screen.
#include "Shell/MISSignInFlow.h"
#include "Shell/MISViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UITextField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UIImageView;
class NSLayoutConstraint;
} // namespace platform::ui

class MISSegmentControl;
class MISSignInForm;

class MISLoginViewController : public MISViewController,
                               public MISSignInFlowHost,
                               public platform::ui::UIAlertViewDelegate,
                               public platform::ui::UITextFieldDelegate,
                               public platform::ui::UIGestureRecognizerDelegate,
                               public platform::ui::UIScrollViewDelegate {
public:
    // The page (its view loads at once), background RGB 237, 242, 246, role 1, and the
    // two failure observations.
    static std::shared_ptr<MISLoginViewController> create();
    ~MISLoginViewController() override;
    void initialize() override;

    // The base's set-up, the scroll view with every control, the tap that ends editing,
    // and the code countdown bound to the code button.
    void viewDidLoad() override;
    // Observes the keyboard and the text changes; clears a pending code step (the row
    // stays as it is); shows MISSetting's number, ends editing, pre-fills the number.
    void viewDidAppear(bool animated) override;
    // Ends the keyboard and text observations.
    void viewWillDisappear(bool animated) override;

    // ---- The sign-in flow (flow() and its steps, doLogin to doFetchVerifyCode, are the
    // host's: MISSignInFlowHost) -------------------------------------------------------
    // The code notice closed: the code row opens, then a code is asked for.
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;
    void loginFaildNotifaction(const platform::Notification& note);
    // Hides the page's wait overlay and opens the code row.
    void updateUI();
    // Binds countdown task 1000 to the code button.
    void updateVerifyButton();
    // Ends a code step: the row closes, the flag clears, the count stops, the button is idle.
    void resetVerifyButton();
    // Any text field changed: editing the number or password during a code step ends
    // it; the two texts are kept in MISUserLoginSetting for the role.
    void updateTextField(const platform::Notification& note);
    // Text left in the code field makes the next press check the code.
    void textFieldDidEndEditing(platform::ui::UITextField& textField) override;

    // ---- The page ---------------------------------------------------------------------------
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;
    // The page back to rest (0.5 s) and the keyboard closed.
    void viewEndEdit() override;
    // Raises the page so that the login button's top meets the keyboard's.
    void showKeyboardNotify(const platform::Notification& note);
    // Lowers a raised page.
    void hideKeyboardNotify(const platform::Notification& note);
    // An empty phone field takes the remembered number of the last user.
    void updateMobileTextField();
    // The role segments' block only (never shown): pre-fills the number of that role.
    void optimizeMobileTextFieldWithRole(int64_t role);
    // Code field emptied, code row and button hidden and 0 high.
    void hideVerifyButton();
    void makeContentViewConstraint();
    void updateContentViewConstraint();
    // The selection line under the chosen half of the (never shown) segment row.
    void updateSegmentControlStateConstraint();

    // ---- Side entries -----------------------------------------------------------------------
    // Each empties the password field and ends a code step first.
    // The registration site in a presented plain navigation stack titled "注册".
    void doRegister();
    // The password page in a presented MISNavigationViewController.
    void doResetPassword();
    // Visitor mode: the visitor tab page becomes the window's root.
    void doVisitorLogin();
    // The administrators' sign-in page ("管理员登录"); nothing calls it.
    void doAdminiLogin();

    // ---- The flow's view of the page ----------------------------------------------------------
    std::string signInPhoneText() override;
    std::string signInPasswordText() override;
    std::string signInCodeText() override;
    void resignCodeField() override;
    std::shared_ptr<platform::ui::UIView> identitySheetView() override;
    std::shared_ptr<platform::ui::UIAlertViewDelegate> codeNoticeDelegate() override;
    platform::ui::UIViewController* overlayScreen() override { return this; }

    // ---- Views (built on first access; the fields, their rows, the code button and the
    // role segments are those of the page's MISSignInForm) ----------------------------------
    std::shared_ptr<platform::ui::UIScrollView> scrollView();
    std::shared_ptr<platform::ui::UIView> scrollviewContentView();
    std::shared_ptr<platform::ui::UIImageView> iconImageView();
    std::shared_ptr<platform::ui::UITextField> mobileTextField();
    std::shared_ptr<platform::ui::UITextField> passwordTextField();
    std::shared_ptr<platform::ui::UIView> mobileTextFieldView();
    std::shared_ptr<platform::ui::UIView> passwordTextFieldView();
    std::shared_ptr<platform::ui::UIView> verifyCodeTextFieldView();
    std::shared_ptr<platform::ui::UITextField> verifyCodeTextField();
    std::shared_ptr<platform::ui::UIButton> verifyButton();
    std::shared_ptr<platform::ui::UIButton> loginButton();
    std::shared_ptr<platform::ui::UIButton> registerButton();
    std::shared_ptr<platform::ui::UIButton> visitorButton();
    std::shared_ptr<platform::ui::UIButton> resetButton();
    std::shared_ptr<platform::ui::UIView> segmentControlView();
    std::shared_ptr<MISSegmentControl> segmentControl();
    std::shared_ptr<platform::ui::UIView> segmentSelectedLine();
    std::shared_ptr<platform::ui::UIImageView> contentBgView();
    bool isScreenHeight480() const { return isScreenHeight480_; }

    // Keyboard shift of the page.
    double moveHeight = 0;

private:
    std::shared_ptr<platform::ui::UIButton> makeBlueButton(const std::string& title);
    std::shared_ptr<platform::ui::UIButton> makeTextButton(const std::string& title);
    // The content's compressed fitting height without its own height constraint.
    double fittingContentHeight();
    // Empties the password field and ends a code step (the side entries' first steps).
    void leaveForSideEntry();
    void presentStack(const std::shared_ptr<platform::ui::UIViewController>& stack);
    // The scroll view's edges remade on the page's view with the insets, the page laid
    // out again in the keyboard's animation.
    void placeScrollView(const platform::ui::UIEdgeInsets& insets, const platform::Notification& note);
    // The role segments' block, which nothing reaches as the segments are never shown:
    // the index's role and remembered number, the selection line moved, the password and
    // the code row cleared.
    void segmentSelected(int64_t index);

    std::unique_ptr<MISSignInForm> form_;
    bool isScreenHeight480_ = false;
    std::shared_ptr<platform::ui::UIScrollView> scrollView_;
    std::shared_ptr<platform::ui::UIView> scrollviewContentView_;
    std::shared_ptr<platform::ui::UIImageView> iconImageView_;
    std::shared_ptr<platform::ui::UIButton> loginButton_;
    std::shared_ptr<platform::ui::UIButton> registerButton_;
    std::shared_ptr<platform::ui::UIButton> visitorButton_;
    std::shared_ptr<platform::ui::UIButton> resetButton_;
    std::shared_ptr<platform::ui::UIImageView> contentBgView_;
    std::shared_ptr<platform::ui::NSLayoutConstraint> contentHeightConstraint_;
    // Owner token of the observations that last only while the page is on screen.
    char screenObservations_ = 0;
};
