/*
 * Builds the sign-in panel that lies over the window: a background picture and a card with phone,
 * password, a code row that comes and goes, and three buttons. The form supplies the fields, the
 * flow runs the sign-in and the countdown, and this view connects the two and sizes the card.
 * Closing the code notice opens the code row and asks for a code; editing the phone or password
 * closes the row again. Typed texts are kept in the shared MISSetting, so another panel can show
 * them. The set-up has to run before any other method, since it creates the form and the flow.
 */
#include "Shell/MISAlertLoginView.h"

#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISSignInForm.h"
#include "Shell/UIView+AutoLayout.h"

using namespace platform::ui;

namespace {

// Serves both as the margin between screen and card and as the margin between card and rows.
constexpr double kInset = 20;
// Status bar, navigation bar and tab bar: the page's height is the screen's less these.
constexpr double kBarsHeight = 20 + 44 + 49;
// A keyboard covers "登录" only above this much of the tab bar's height.
constexpr double kTabBarHeight = 49;

const UIColor kGreen = UIColor::rgb(73, 185, 83);
const UIColor kCardColor = UIColor::rgb(244, 250, 255);
const UIColor kEditingBorderColor = UIColor::rgb(51, 202, 60);

// Types 2 and 5 share a picture, and a value not named here, 0 and negative ones included, gets
// the message picture.
std::string backgroundForType(int64_t type) {
    if (type == 2 || type == 5) return "Login.bundle/CampusBg@2x";
    if (type == 3) return "Login.bundle/SecurityBg@2x";
    return "Login.bundle/MessageBg@2x";
}

// Null when the application has no delegate or the delegate has no window; showWithType then
// leaves the panel unplaced and dismiss does nothing.
std::shared_ptr<UIWindow> applicationWindow() {
    auto d = UIApplication::sharedApplication()->delegate();
    return d ? d->window : nullptr;
}

} // namespace

// ---- Creation --------------------------------------------------------------------------------------

std::shared_ptr<MISAlertLoginView> MISAlertLoginView::initWithType(int64_t type) {
    // Set-up is a step of its own because shared_from_this needs an owning shared_ptr, which does
    // not exist yet while a constructor runs.
    auto panel = platform::ui::create<MISAlertLoginView>();
    panel->setUpWithType(type);
    return panel;
}

// The order matters: flow_ and form_ come first, because the card, the code button and the methods
// registered as observers all go through them.
void MISAlertLoginView::setUpWithType(int64_t backgroundType) {
    auto self = std::static_pointer_cast<MISAlertLoginView>(shared_from_this());
    std::shared_ptr<MISSignInFlowHost> host = self;
    flow_ = MISSignInFlow::create(host, MISSignInFlow::Style{"%@秒后重新获取", kGreen, true});
    form_ = std::make_unique<MISSignInForm>(
        MISSignInForm::Look{.font = UIFont::systemFontOfSize(14),
                            .codeButtonFont = UIFont::boldSystemFontOfSize(14),
                            .accent = kGreen,
                            .segmentHeight = 29,
                            .codeButtonClipped = true},
        MISSignInForm::Actions{sharedAs<UITextFieldDelegate>(this),
                               weakAction(self, &MISAlertLoginView::doFetchVerifyCode),
                               weakAction(self, &MISAlertLoginView::segmentSelected)});

    // Each observer is registered under this, so the single removal in the destructor takes them
    // all away.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::UIKeyboardWillShowNotification,
                       weakAction(self, &MISAlertLoginView::showKeyboardNotify));
    center.addObserver(this, platform::UIKeyboardWillHideNotification,
                       weakAction(self, &MISAlertLoginView::hideKeyboardNotify));
    center.addObserver(this, UITextFieldTextDidChangeNotification, weakAction(self, &MISAlertLoginView::updateTextField));
    // A failed login and a failed activation end in the same method.
    center.addObserver(this, MISNotifyLoginFailed, weakAction(self, &MISAlertLoginView::loginFaildNotifaction));
    center.addObserver(this, MISUserActiveFaildNotifaction, weakAction(self, &MISAlertLoginView::loginFaildNotifaction));

    flow_->role = 1;
    setBackgroundColor(UIColor::clearColor());

    backgroundImageView_ = UIImageView::initWithFrame(bounds());
    backgroundImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    backgroundImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    // When the picture is not found, the image view stays empty and the rest of the panel is built
    // as usual.
    if (auto path = Utils::resourceFilePath(backgroundForType(backgroundType), "png"))
        backgroundImageView_->setImage(UIImage::imageWithContentsOfFile(*path));

    MISSignInForm::addEndEditingTap(*this, weakAction(self, &MISAlertLoginView::viewEndEdit),
                                    sharedAs<UIGestureRecognizerDelegate>(this));

    // The background goes in first so that the card lies on top of it.
    addSubview(backgroundImageView_);
    addSubview(loginBgView());
    updateVerifyButton();
}

// The centre knows the panel by its address, so its entries have to go before that address can
// belong to another object.
MISAlertLoginView::~MISAlertLoginView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Delegate and block are set before the panel enters the window, so they are in place when the
// first button can be pressed. Without a window the panel is still returned, and the caller may
// place it.
std::shared_ptr<MISAlertLoginView> MISAlertLoginView::showWithType(
    int64_t type, const std::shared_ptr<MISAlertLoginViewDelegate>& delegate, std::function<void()> completeBlock) {
    auto panel = initWithType(type);
    panel->setDelegate(delegate);
    if (completeBlock) panel->block = std::move(completeBlock);
    if (auto window = applicationWindow(); window && !panel->superview()) window->addSubview(panel);
    return panel;
}

// Takes away every sign-in panel directly under the window, not just one; a panel inside some
// other view stays.
void MISAlertLoginView::dismiss() {
    auto window = applicationWindow();
    if (!window) return;
    // Held as a list of its own, because removing a panel changes the window's children while the
    // loop runs.
    const auto subviews = window->subviews();
    for (const auto& v : subviews)
        if (std::dynamic_pointer_cast<MISAlertLoginView>(v)) v->removeFromSuperview();
}

// ---- The card ----------------------------------------------------------------------------------------

double MISAlertLoginView::cardHeight() const {
    // The gaps are one more than the rows: five rows give 5 * kRowHeight + 60, six give 6 *
    // kRowHeight + 70.
    return MISSignInForm::kRowHeight * static_cast<double>(itemCount_) + 10 * static_cast<double>(itemCount_ + 1);
}

// Centres the card in the height the bars leave. With a screen height of 568, 455 remain, and a
// card 255 high rests at 100. The result follows itemCount_, so the count has to be right before
// this is called.
double MISAlertLoginView::restingCardY() const {
    return (MISSignInForm::screenHeight() - kBarsHeight - cardHeight()) / 2;
}

void MISAlertLoginView::setItemCount(int64_t count) {
    // Stored before the frame is computed, since both the card's height and its resting place
    // derive from it.
    itemCount_ = count;
    // The set-up has already built the card; building it here for the first time would put
    // itemCount_ back to 5.
    auto card = loginBgView();
    const CGRect f = card->frame();
    card->setFrame(CGRect{{f.minX(), restingCardY()}, {f.width(), cardHeight()}});
}

std::shared_ptr<UIView> MISAlertLoginView::loginBgView() {
    if (loginBgView_) return loginBgView_;
    flow_->role = 1;
    // Phone, password and the three buttons. The frame below is computed from this count.
    itemCount_ = 5;
    auto card = UIView::initWithFrame(
        CGRect{{kInset, restingCardY()}, {MISSignInForm::screenWidth() - 2 * kInset, cardHeight()}});
    // Stored before the rows are laid out: layoutButtonsBelow calls loginBgView() again, and
    // without the stored card that call would build another one and never come to an end.
    loginBgView_ = card;
    card->setBackgroundColor(kCardColor);
    card->layer().cornerRadius = 5;
    card->setClipsToBounds(true);

    auto phoneRow = mobileTextFieldView();
    auto passwordRow = passwordTextFieldView();
    card->addSubview(phoneRow);
    card->addSubview(passwordRow);
    card->addSubview(loginButton());
    card->addSubview(registerButton());
    card->addSubview(resetPwdButton());
    makeConstraints(phoneRow,
                    {phoneRow->top() == card->top() + 10, phoneRow->left() == card->left() + kInset,
                     phoneRow->right() == card->right() - kInset, phoneRow->height() == MISSignInForm::kRowHeight});
    makeConstraints(passwordRow,
                    {passwordRow->top() == phoneRow->bottom() + 10, passwordRow->left() == card->left() + kInset,
                     passwordRow->right() == card->right() - kInset,
                     passwordRow->height() == MISSignInForm::kRowHeight});
    layoutButtonsBelow(passwordRow);
    return card;
}

// Hangs the three buttons under the given row, each on the one before it. Opening or closing the
// code row therefore needs only another anchor: the code row when it shows, the password row when
// it does not.
void MISAlertLoginView::layoutButtonsBelow(const std::shared_ptr<UIView>& above) {
    auto card = loginBgView();
    auto login = loginButton();
    auto reg = registerButton();
    auto reset = resetPwdButton();
    // With five rows, this 20 and the four gaps of 10 use up the 60 that cardHeight allows, so the
    // last button ends at the card's lower edge.
    remakeConstraints(login, {login->top() == above->bottom() + 20, login->left() == card->left() + kInset,
                              login->right() == card->right() - kInset, login->height() == MISSignInForm::kRowHeight});
    remakeConstraints(reg, {reg->top() == login->bottom() + 10, reg->left() == card->left() + kInset,
                            reg->right() == card->right() - kInset, reg->height() == MISSignInForm::kRowHeight});
    remakeConstraints(reset, {reset->top() == reg->bottom() + 10, reset->left() == card->left() + kInset,
                              reset->right() == card->right() - kInset, reset->height() == MISSignInForm::kRowHeight});
}

// Places the code row under the password row and moves the buttons below it. updateUI adds the row
// and its button to the card before calling this, as the constraints tie them to the card and to
// each other.
void MISAlertLoginView::reLayoutSubViews() {
    auto card = loginBgView();
    auto codeRow = verifyCodeTextFieldView();
    auto code = verifyButton();
    remakeConstraints(codeRow, {codeRow->top() == passwordTextFieldView()->bottom() + 10,
                                codeRow->left() == card->left() + kInset, codeRow->right() == code->left() - 5,
                                codeRow->height() == MISSignInForm::kRowHeight});
    // The button may take up to 120 in width; the code field gets what is left, less a gap of 5.
    remakeConstraints(code, {code->top() == codeRow->top(), code->right() == card->right() - kInset,
                             code->width() <= 120, code->height() == MISSignInForm::kRowHeight});
    layoutButtonsBelow(codeRow);
}

// ---- Code row ------------------------------------------------------------------------------------------

void MISAlertLoginView::updateUI() {
    Utils::hideWait();
    // The shared switch alone decides here: off takes the row away, on opens it.
    if (!MISSetting::sharedSetting()->isShowVerifyButton) {
        doHideVerifyButton();
        return;
    }
    flow_->isHasVerfyCode = true;
    updateVerifyButton();
    // The sixth row makes the card higher by kRowHeight + 10 and moves its resting place up by
    // half of that.
    setItemCount(6);
    loginBgView()->addSubview(verifyCodeTextFieldView());
    loginBgView()->addSubview(verifyButton());
    reLayoutSubViews();
}

void MISAlertLoginView::doHideVerifyButton() {
    // Without the row no code can be typed: a step left pending would make every later
    // press check an empty code instead of sending the password.
    flow_->isHasVerfyCode = false;
    // The kept code goes together with the typed one, or updateTextFieldWithSelectedIndex(0) would
    // bring it back.
    MISSetting::sharedSetting()->visitorVerifycode.clear();
    verifyCodeTextField()->setText("");
    setItemCount(5);
    verifyCodeTextFieldView()->removeFromSuperview();
    verifyButton()->removeFromSuperview();
    // The buttons hung on the code row; with that gone they have to be tied to the password row
    // again.
    layoutButtonsBelow(passwordTextFieldView());
}

// Goes further than hiding the row: the shared switch is turned off too, so the next updateUI does
// not open the row again, and the countdown is reset.
void MISAlertLoginView::doResetVerifyButton() {
    doHideVerifyButton();
    flow_->isHasVerfyCode = false;
    MISSetting::sharedSetting()->isShowVerifyButton = false;
    flow_->resetCountdown(*verifyButton());
}

// Called at set-up and again when the row opens, so the flow has the button in both cases.
void MISAlertLoginView::updateVerifyButton() { flow_->bindCountdown(verifyButton()); }

// ---- The sign-in flow ------------------------------------------------------------------------------------

void MISAlertLoginView::loginFaildNotifaction(const platform::Notification& note) {
    // Both visitor pages keep a panel, and each hears the failure: only the one on
    // screen shows it, so the user gets one alert.
    if (!window()) {
        // The wait display is taken down by an off-screen panel as well, so it goes even when no
        // panel is showing.
        Utils::hideWait();
        return;
    }
    flow_->loginFaildNotifaction(note);
}

// The switch has to be on before updateUI, which would otherwise hide the row, and the row is in
// place before the code is fetched. The button index is not looked at, so every way of closing the
// notice asks for a code.
void MISAlertLoginView::didDismissWithButtonIndex(UIAlertView&, int64_t) {
    MISSetting::sharedSetting()->isShowVerifyButton = true;
    updateUI();
    doFetchVerifyCode();
}

// The flow knows this panel only as its host and gets the typed texts through these methods. Each
// reads its field anew, so the answer is what stands there at that moment.
std::string MISAlertLoginView::signInPhoneText() { return mobileTextField()->text(); }
std::string MISAlertLoginView::signInPasswordText() { return passwordTextField()->text(); }
std::string MISAlertLoginView::signInCodeText() { return verifyCodeTextField()->text(); }
void MISAlertLoginView::resignCodeField() { verifyCodeTextField()->resignFirstResponder(); }
// The sign-out of the press emptied the kept values: what is typed is kept again.
void MISAlertLoginView::didStoreCredentials() { saveTextFieldValue(); }
std::shared_ptr<UIView> MISAlertLoginView::identitySheetView() { return shared_from_this(); }
std::shared_ptr<UIAlertViewDelegate> MISAlertLoginView::codeNoticeDelegate() {
    return sharedAs<UIAlertViewDelegate>(this);
}

// ---- Typing ------------------------------------------------------------------------------------------------

void MISAlertLoginView::saveTextFieldValue() {
    auto setting = MISSetting::sharedSetting();
    // Two sets of texts are kept so that student and visitor entries do not overwrite each other.
    // Any role other than kStudentRole uses the visitor set.
    if (flow_->role == MISSignInFlow::kStudentRole) {
        setting->tempStudentPhoneNumber = mobileTextField()->text();
        setting->tempStudentPassword = passwordTextField()->text();
        setting->tempStudentVerifycode = verifyCodeTextField()->text();
    } else {
        setting->visitorPhone = mobileTextField()->text();
        setting->visitorPassword = passwordTextField()->text();
        setting->visitorVerifycode = verifyCodeTextField()->text();
    }
}

void MISAlertLoginView::updateTextField(const platform::Notification& note) {
    const auto sender = MISSignInForm::changedField(note);
    // Only this panel's own change is kept: the other visitor page's panel would write
    // its older texts over what was just typed there.
    if (form_->ownsField(sender.get())) saveTextFieldValue();
    // A changed phone or password no longer fits the pending code step, so the step is dropped.
    // Unlike the line above, this does not ask whose field it is. The reset clears isHasVerfyCode,
    // so the keystrokes that follow do not repeat it.
    if (MISSignInForm::isCredentialField(sender.get()) && flow_->isHasVerfyCode) doResetVerifyButton();
}

// The counterpart of saveTextFieldValue, chosen by segment instead of role: index 0 shows the
// visitor texts, any other index the student's.
void MISAlertLoginView::updateTextFieldWithSelectedIndex(int64_t index) {
    auto setting = MISSetting::sharedSetting();
    if (index == 0) {
        mobileTextField()->setText(setting->visitorPhone);
        passwordTextField()->setText(setting->visitorPassword);
        verifyCodeTextField()->setText(setting->visitorVerifycode);
    } else {
        mobileTextField()->setText(setting->tempStudentPhoneNumber);
        passwordTextField()->setText(setting->tempStudentPassword);
        verifyCodeTextField()->setText(setting->tempStudentVerifycode);
    }
}

void MISAlertLoginView::textFieldDidBeginEditing(UITextField& textField) {
    textField.layer().borderColor = kEditingBorderColor;
}

void MISAlertLoginView::textFieldDidEndEditing(UITextField& textField) {
    // A typed code makes the next press check it. Leaving the field empty does not clear the flag;
    // that is left to doHideVerifyButton.
    if (&textField == verifyCodeTextField().get() && !textField.text().empty()) flow_->isHasVerfyCode = true;
    saveTextFieldValue();
}

// ---- Keyboard and card ---------------------------------------------------------------------------------------

void MISAlertLoginView::moveCardBy(double dy, const platform::Notification& note) {
    // The keyboard's own duration and curve are used, so card and keyboard move together.
    const auto keyboard = MISSignInForm::keyboardChange(note);
    auto card = loginBgView();
    // The block holds its own pointer to the card and reads the frame when it runs, so the shift
    // counts from where the card is then.
    UIView::animateWithDuration(keyboard.duration, 0, static_cast<unsigned>(keyboard.curve), [card, dy] {
        CGRect f = card->frame();
        card->setFrame(CGRect{{f.minX(), f.minY() + dy}, f.size});
    });
}

void MISAlertLoginView::showKeyboardNotify(const platform::Notification& note) {
    // The notification reaches each panel, and only one with a field being edited has a reason to
    // move.
    if (!form_->isEditing()) return;
    const auto end = MISSignInForm::keyboardChange(note).endFrame;
    if (!end) return;
    // The button's frame is relative to the card, so it is converted to this view's coordinates,
    // in which the limit is computed too.
    const double b = loginBgView()->convertRectToView(loginButton()->frame(), this).minY();
    const CGRect k = convertRectToView(*end, nullptr);
    // With a view height of 455 and a keyboard of 216 the limit is 288. A button top at 300 raises
    // the card by 12; one at 280 leaves it where it is.
    const double limit = bounds().height() - k.height() + kTabBarHeight;
    if (b <= limit) return;
    // Kept so that hideKeyboardNotify can lower the card by the same amount.
    moveHeight = b - limit;
    moveCardBy(-moveHeight, note);
}

void MISAlertLoginView::hideKeyboardNotify(const platform::Notification& note) {
    // The keyboard hides after its field has resigned; a raised card was raised by one
    // of this panel's fields.
    if (moveHeight <= 0) return;
    moveCardBy(moveHeight, note);
    // Marks the card as lowered, so a second hide notification does nothing.
    moveHeight = 0;
}

// Sends the card to its computed resting place instead of moving it by a difference, so the result
// does not depend on how far it was raised.
void MISAlertLoginView::viewEndEdit() {
    auto card = loginBgView();
    const double y = restingCardY();
    UIView::animateWithDuration(0.5, [card, y] {
        CGRect f = card->frame();
        card->setFrame(CGRect{{f.minX(), y}, f.size});
    });
    // The card is at rest: the keyboard's hiding has nothing left to lower.
    moveHeight = 0;
    // Comes last because it makes the keyboard hide: hideKeyboardNotify must already find
    // moveHeight at 0. After a raise of 12 the card would otherwise end 12 below its resting
    // place.
    endEditing(true);
}

// ---- Side entries ---------------------------------------------------------------------------------------------

void MISAlertLoginView::leaveForSideEntry() {
    // The password does not stay on the panel while a web page takes over; the phone number does.
    passwordTextField()->setText("");
    // The kept copy is cleared too, or updateTextFieldWithSelectedIndex(0) would put the password
    // back.
    MISSetting::sharedSetting()->visitorPassword.clear();
    doResetVerifyButton();
}

void MISAlertLoginView::doRegister() {
    leaveForSideEntry();
    // Without a delegate the fields are still cleared, but no page opens.
    if (auto d = delegate()) d->popWebViewWithURL(MISConfig::registerPageURL());
}

void MISAlertLoginView::doResetPwd() {
    leaveForSideEntry();
    if (auto d = delegate()) d->popWebViewWithURL(MISConfig::resetPasswordPageURL());
}

// Unlike the other two side entries this one keeps the typed password and only closes the code
// step.
void MISAlertLoginView::doAdminiLogin() {
    doResetVerifyButton();
    if (auto d = delegate()) d->popWebViewWithURL(MISConfig::adminLoginPageURL());
}

// ---- Views --------------------------------------------------------------------------------------------------------

std::shared_ptr<UITextField> MISAlertLoginView::mobileTextField() { return form_->mobileTextField(); }
std::shared_ptr<UITextField> MISAlertLoginView::passwordTextField() { return form_->passwordTextField(); }
std::shared_ptr<UITextField> MISAlertLoginView::verifyCodeTextField() { return form_->verifyCodeTextField(); }
std::shared_ptr<UIView> MISAlertLoginView::mobileTextFieldView() { return form_->mobileTextFieldView(); }
std::shared_ptr<UIView> MISAlertLoginView::passwordTextFieldView() { return form_->passwordTextFieldView(); }
std::shared_ptr<UIView> MISAlertLoginView::verifyCodeTextFieldView() { return form_->verifyCodeTextFieldView(); }
std::shared_ptr<UIButton> MISAlertLoginView::verifyButton() { return form_->verifyButton(); }

std::shared_ptr<UIButton> MISAlertLoginView::makeGreenButton(const std::string& title) {
    auto button = MISSignInForm::filledButton(title, UIFont::systemFontOfSize(15), kGreen);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    return button;
}

// Built on the first call and kept, so the press action is added once and the layout and keyboard
// code get the same button that sits in the card.
std::shared_ptr<UIButton> MISAlertLoginView::loginButton() {
    if (!loginButton_) {
        loginButton_ = makeGreenButton("登录");
        loginButton_->addTarget(weakAction(this, &MISAlertLoginView::doLogin), UIControlEventTouchUpInside);
    }
    return loginButton_;
}

std::shared_ptr<UIButton> MISAlertLoginView::registerButton() {
    if (!registerButton_) {
        registerButton_ = makeGreenButton("注册");
        registerButton_->addTarget(weakAction(this, &MISAlertLoginView::doRegister), UIControlEventTouchUpInside);
    }
    return registerButton_;
}

std::shared_ptr<UIButton> MISAlertLoginView::resetPwdButton() {
    if (!resetPwdButton_) {
        resetPwdButton_ = AutoLayout::autoLayoutButton();
        resetPwdButton_->setTitle(std::string("找回密码"), UIControlStateNormal);
        resetPwdButton_->setTitleColor(UIColor::rgb(156, 160, 164), UIControlStateNormal);
        resetPwdButton_->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        resetPwdButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Right);
        resetPwdButton_->addTarget(weakAction(this, &MISAlertLoginView::doResetPwd), UIControlEventTouchUpInside);
    }
    return resetPwdButton_;
}

// ---- Role segments (built, never placed) -----------------------------------------------------------------------

std::shared_ptr<MISSegmentControl> MISAlertLoginView::segmentControl() { return form_->segmentControl(); }
std::shared_ptr<UIView> MISAlertLoginView::segmentSelectedLine() { return form_->segmentSelectedLine(); }
std::shared_ptr<UIView> MISAlertLoginView::segmentControlView() { return form_->segmentControlView(); }

void MISAlertLoginView::segmentSelected(int64_t index) {
    // Ending the edit first matters: textFieldDidEndEditing saves the texts by the current role,
    // so they have to go to the old role's set before the role changes.
    endEditing(true);
    auto setting = MISSetting::sharedSetting();
    auto remembered = MISUserLoginSetting::sharedSetting();
    if (index == 0) {
        flow_->role = MISSignInFlow::kParentRole;
        mobileTextField()->setText(setting->visitorPhone);
        remembered->isStudentLogin = false;
    } else {
        flow_->role = MISSignInFlow::kStudentRole;
        mobileTextField()->setText(setting->tempStudentPhoneNumber);
        remembered->isStudentLogin = true;
    }
    // Any index but 0 counts as the student side, as in the branch above.
    form_->placeSelectedLine(index != 0);
    setting->tempSegmentSelectIndex = index;
    // Only the phone number comes along to the chosen side. The password is cleared on screen and
    // in both kept sets, so it has to be typed again after each change of segment.
    passwordTextField()->setText("");
    setting->visitorPassword.clear();
    setting->tempStudentPassword.clear();
    flow_->isHasVerfyCode = false;
    // Turned off along with hiding the row, so a later updateUI does not open it again for the new
    // role.
    setting->isShowVerifyButton = false;
    doHideVerifyButton();
}

// Shows a segment with its kept texts and nothing more: flow_->role stays as it is and no password
// is cleared, in contrast to segmentSelected.
void MISAlertLoginView::updateSegmentControlWithIndex(int64_t index) {
    form_->placeSelectedLine(index != 0);
    updateTextFieldWithSelectedIndex(index);
}
