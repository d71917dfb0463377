/*
 * Runs the sign-in page: it builds the controls once on first access, hands the sign-in steps to
 * flow_ and takes the input fields from form_. Both helpers are made in initialize, which has to
 * run before the view loads because viewDidLoad and the view getters use them. The flow reads the
 * page's texts through the host methods, and its code notice comes back to
 * didDismissWithButtonIndex, which opens the code row. flow_->isHasVerfyCode is the state shared
 * by text edits, the row and the content height. Keyboard notifications move the scroll view by
 * remaking its edge constraints.
 */
#include "Shell/MISLoginViewController.h"

#include "Campus/MISHandOffWebViewController.h"
#include "Campus/MISWebViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/UIView+MISCommen.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISSegmentControl.h"
#include "Shell/MISSignInForm.h"
#include "Shell/UIView+AutoLayout.h"

using namespace platform::ui;

namespace {

constexpr double kSideMargin = 30;
constexpr double kCodeButtonWidth = 120;
// The small screen's extra content height, and its extra while a code step is pending.
constexpr double kSmallScreenExtra = 80;
// Comes on top of kSmallScreenExtra, so the small screen gets 80 + 40 = 120 extra points while the
// flag is set.
constexpr double kSmallScreenCodeExtra = 40;

const UIColor kPageColor = UIColor::rgb(237, 242, 246);
const UIColor kBlue = UIColor::rgb(76, 167, 250);

UIFont textFont() { return UIFont::systemFontOfSize(16); }

} // namespace

// ---- Creation ------------------------------------------------------------------------------------------

std::shared_ptr<MISLoginViewController> MISLoginViewController::create() {
    auto vc = platform::ui::create<MISLoginViewController>();
    // Loading the view runs viewDidLoad, so the scroll view and its controls exist before the role
    // is set below. The role is first needed when viewDidAppear fills in the phone number.
    vc->view(); // the platform's initialiser loads the view
    vc->view()->setBackgroundColor(kPageColor);
    vc->flow().role = 1;
    // The handler holds only a weak reference, so the notification centre does not keep the page
    // alive; a notification arriving after the page has gone does nothing.
    std::weak_ptr<MISLoginViewController> weak = vc;
    auto handler = [weak](const platform::Notification& note) {
        if (auto self = weak.lock()) self->loginFaildNotifaction(note);
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(vc.get(), MISNotifyLoginFailed, handler);
    center.addObserver(vc.get(), MISUserActiveFaildNotifaction, handler);
    return vc;
}

// The page must already be owned by a shared_ptr here, because shared_from_this is used to pass it
// on as the flow's host. That rules out doing this work in a constructor.
void MISLoginViewController::initialize() {
    MISViewController::initialize();
    auto self = std::static_pointer_cast<MISLoginViewController>(shared_from_this());
    std::shared_ptr<MISSignInFlowHost> host = self;
    flow_ = MISSignInFlow::create(host, MISSignInFlow::Style{"%@秒后重发", kBlue, false});
    form_ = std::make_unique<MISSignInForm>(
        MISSignInForm::Look{.font = textFont(),
                            .codeButtonFont = textFont(),
                            .accent = kBlue,
                            .segmentHeight = 28,
                            .codeRowHidden = true},
        MISSignInForm::Actions{sharedAs<UITextFieldDelegate>(this),
                               weakAction(self, &MISLoginViewController::doFetchVerifyCode),
                               weakAction(self, &MISLoginViewController::segmentSelected)});
}

// The observations have two owner tokens: the page itself for the two failure notifications, and
// the address of screenObservations_ for the keyboard and text ones. Both are removed, so a page
// destroyed while still on screen leaves no observation behind.
MISLoginViewController::~MISLoginViewController() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    center.removeObserver(&screenObservations_);
}

void MISLoginViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    // Has to be set before the first call of scrollView(), since building the content reads it to
    // place the bottom buttons and to choose the content height. Both are built once, so a later
    // change would not move the buttons.
    isScreenHeight480_ = MISSignInForm::screenHeight() == 480;
    view()->addSubview(scrollView());
    makeConstraints(scrollView(), {edges(scrollView()) == edges(view())});
    scrollView()->setContentOffset(CGPoint{0, 0});

    MISSignInForm::addEndEditingTap(*view(), weakAction(this, &MISLoginViewController::viewEndEdit),
                                    sharedAs<UIGestureRecognizerDelegate>(this));

    updateVerifyButton();
}

void MISLoginViewController::viewDidAppear(bool animated) {
    MISViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Removing first keeps one set of observations even if this method runs twice without
    // viewWillDisappear in between; otherwise each keyboard change would be handled twice.
    center.removeObserver(&screenObservations_);
    center.addObserver(&screenObservations_, platform::UIKeyboardWillShowNotification,
                       weakAction(this, &MISLoginViewController::showKeyboardNotify));
    center.addObserver(&screenObservations_, platform::UIKeyboardWillHideNotification,
                       weakAction(this, &MISLoginViewController::hideKeyboardNotify));
    center.addObserver(&screenObservations_, UITextFieldTextDidChangeNotification,
                       weakAction(this, &MISLoginViewController::updateTextField));

    flow_->isHasVerfyCode = false;
    // Overwrites whatever the field held, also with an empty text. Only when the result is empty
    // does updateMobileTextField, called last, look for a stored number, so this has to come
    // before it.
    mobileTextField()->setText(MISSetting::sharedSetting()->phoneNumber);
    viewEndEdit();
    updateMobileTextField();
}

void MISLoginViewController::viewWillDisappear(bool animated) {
    MISViewController::viewWillDisappear(animated);
    // The failure observations stay: a session that fails after a page was presented
    // over this one still has its alert shown.
    platform::NotificationCenter::defaultCenter().removeObserver(&screenObservations_);
}

// ---- The sign-in flow ----------------------------------------------------------------------------------

void MISLoginViewController::loginFaildNotifaction(const platform::Notification& note) {
    flow_->loginFaildNotifaction(note);
}

// Reached because codeNoticeDelegate gives this page as the notice's delegate. The button index is
// ignored, so whichever button closes the notice leads to the same two steps.
void MISLoginViewController::didDismissWithButtonIndex(UIAlertView&, int64_t) {
    // The first code is asked for when the user closes the notice.
    updateUI();
    doFetchVerifyCode();
}

// The row is both unhidden and given its height: a hidden view still takes part in layout, so the
// height alone decides where the controls below it sit. The content height is renewed last because
// it is measured from the constraints changed just before.
void MISLoginViewController::updateUI() {
    MISHUD::hideWait(*this);
    verifyCodeTextFieldView()->setHidden(false);
    verifyButton()->setHidden(false);
    updateConstraints(verifyCodeTextFieldView(), {verifyCodeTextFieldView()->height() == MISSignInForm::kRowHeight});
    updateConstraints(verifyButton(), {verifyButton()->height() == MISSignInForm::kRowHeight});
    updateContentViewConstraint();
}

// The reverse of updateUI, plus emptying the code. It leaves isHasVerfyCode alone, so a caller
// ending a code step clears the flag first; updateContentViewConstraint reads it at the end of
// this method.
void MISLoginViewController::hideVerifyButton() {
    verifyCodeTextField()->setText("");
    verifyCodeTextFieldView()->setHidden(true);
    verifyButton()->setHidden(true);
    updateConstraints(verifyCodeTextFieldView(), {verifyCodeTextFieldView()->height() == 0});
    updateConstraints(verifyButton(), {verifyButton()->height() == 0});
    updateContentViewConstraint();
}

void MISLoginViewController::updateVerifyButton() { flow_->bindCountdown(verifyButton()); }

void MISLoginViewController::resetVerifyButton() {
    // The flag clears before the row closes, so that the content loses the extra
    // height a pending step gave it on the small screen.
    flow_->isHasVerfyCode = false;
    hideVerifyButton();
    flow_->resetCountdown(*verifyButton());
}

void MISLoginViewController::updateTextField(const platform::Notification& note) {
    // The observation is registered for the notification's name, not for one field, so the sender
    // has to be looked up. Typing in the code field must not end the code step; only a change of
    // the number or password does, as the code belongs to those entries.
    const auto sender = MISSignInForm::changedField(note);
    if (MISSignInForm::isCredentialField(sender.get()) && flow_->isHasVerfyCode) resetVerifyButton();
    auto remembered = MISUserLoginSetting::sharedSetting();
    // Both texts are stored on every change, whichever field sent it. A role other than the
    // student one goes to the parent pair of values.
    if (flow_->role == MISSignInFlow::kStudentRole) {
        remembered->studentPhoneNumber = mobileTextField()->text();
        remembered->studentPassword = passwordTextField()->text();
    } else {
        remembered->normalParentPhoneNumber = mobileTextField()->text();
        remembered->normalParentPassword = passwordTextField()->text();
    }
}

// The field is recognised by its address, as the page is the delegate of the form's fields.
// Leaving the code field empty does not clear a flag set earlier; that is left to
// resetVerifyButton and the other places that end a step.
void MISLoginViewController::textFieldDidEndEditing(UITextField& textField) {
    if (&textField == verifyCodeTextField().get() && !textField.text().empty()) flow_->isHasVerfyCode = true;
}

// ---- The flow's view of the page -------------------------------------------------------------------------

std::string MISLoginViewController::signInPhoneText() { return mobileTextField()->text(); }
std::string MISLoginViewController::signInPasswordText() { return passwordTextField()->text(); }
std::string MISLoginViewController::signInCodeText() { return verifyCodeTextField()->text(); }
void MISLoginViewController::resignCodeField() { verifyCodeTextField()->resignFirstResponder(); }
std::shared_ptr<UIView> MISLoginViewController::identitySheetView() { return view(); }
std::shared_ptr<UIAlertViewDelegate> MISLoginViewController::codeNoticeDelegate() {
    return sharedAs<UIAlertViewDelegate>(this);
}

// ---- Keyboard and position --------------------------------------------------------------------------------

void MISLoginViewController::scrollViewWillBeginDragging(UIScrollView&) { viewEndEdit(); }

// Called from the background tap, from the start of a drag and from viewDidAppear. Only a page
// whose top lies above 0 is animated: at y = -86 it goes back to 0 with its x and size kept.
// Ending the edit then hides the keyboard, and hideKeyboardNotify restores the constraints and
// moveHeight.
void MISLoginViewController::viewEndEdit() {
    auto scroll = scrollView();
    CGRect frame = scroll->frame();
    if (frame.minY() < 0) {
        // The scroll view is captured as a shared_ptr and the frame as a copy, so the block does
        // not depend on the locals of this call.
        UIView::animateWithDuration(0.5, [scroll, frame] {
            scroll->setFrame(CGRect{{frame.minX(), 0}, frame.size});
        });
    }
    view()->endEditing(true);
}

void MISLoginViewController::showKeyboardNotify(const platform::Notification& note) {
    // Keyboard notifications reach the whole app; one that comes while none of this form's fields
    // is being edited must not move the page.
    if (!form_->isEditing()) return;
    const auto end = MISSignInForm::keyboardChange(note).endFrame;
    if (!end) return;
    // The button's frame is in the content view's coordinates and is converted to the page's, so
    // the current scroll position counts. A button scrolled further up needs less of a raise, or
    // none.
    const double b =
        scrollviewContentView()->convertRectToView(loginButton()->frame(), view().get()).minY();
    // The highest y the keyboard leaves free. With a page 667 high and a keyboard of 253 the limit
    // is 414; a login button whose top is at 500 gives moveHeight = 86, while one at 414 or above
    // returns without a move.
    const double limit = view()->bounds().height() - end->height();
    if (b <= limit) return;
    moveHeight = b - limit;
    // The negative top inset pushes the top edge above the page and the bottom edge stays in
    // place, so in the example the scroll view becomes 86 points taller and its content rises by
    // 86.
    placeScrollView(UIEdgeInsets{-moveHeight, 0, 0, 0}, note);
}

void MISLoginViewController::hideKeyboardNotify(const platform::Notification& note) {
    // The keyboard hides after its field has resigned; a raised page was raised by one
    // of this page's fields (the observation lasts only while the page is on screen).
    if (moveHeight <= 0) return;
    moveHeight = 0;
    placeScrollView(UIEdgeInsets{}, note);
}

void MISLoginViewController::placeScrollView(const UIEdgeInsets& insets, const platform::Notification& note) {
    const auto keyboard = MISSignInForm::keyboardChange(note);
    // The earlier edge constraints are replaced, not added to: keeping the old set would leave two
    // different values required for the top edge. This serves both directions, as zero insets
    // restore the constraints made in viewDidLoad.
    remakeConstraints(scrollView(), {edges(scrollView()) == edges(view()).inset(insets)});
    auto page = view();
    // The new constraints take effect at the next layout pass. Forcing that pass inside the block
    // makes the move run with the keyboard's own duration and curve; outside it the page would
    // jump.
    UIView::animateWithDuration(keyboard.duration, 0, MISCommen::animationOptionsForCurve(keyboard.curve),
                                [page] { page->layoutIfNeeded(); });
}

// ---- The phone number shown ------------------------------------------------------------------------------

void MISLoginViewController::updateMobileTextField() {
    // A number already in the field wins, then the one under the plain key, then the one under the
    // key that includes the role. For role 1 that last key is kLastUserRoleKey, "1" and
    // kLastUserPhoneNumberKey joined in this order. When nothing is stored the field stays empty,
    // and the selection line is still placed.
    if (mobileTextField()->text().empty()) {
        auto defaults = platform::UserDefaults::standardUserDefaults();
        std::string number = defaults->stringForKey(kLastUserPhoneNumberKey).value_or("");
        // The sign-out keeps the number under the key made with the role.
        if (number.empty())
            number = defaults->stringForKey(kLastUserRoleKey + std::to_string(flow_->role) + kLastUserPhoneNumberKey)
                         .value_or("");
        if (!number.empty()) mobileTextField()->setText(number);
    }
    updateSegmentControlStateConstraint();
}

void MISLoginViewController::optimizeMobileTextFieldWithRole(int64_t role) {
    // Unlike updateMobileTextField, this looks only under the key made with the role, so a number
    // stored without a role is not shown for the wrong one.
    if (!mobileTextField()->text().empty()) return;
    const std::string number = platform::UserDefaults::standardUserDefaults()
                                   ->stringForKey(kLastUserRoleKey + std::to_string(role) + kLastUserPhoneNumberKey)
                                   .value_or("");
    if (!number.empty()) mobileTextField()->setText(number);
}

// ---- Side entries --------------------------------------------------------------------------------------------

void MISLoginViewController::leaveForSideEntry() {
    // The phone number is kept, so the user finds it again after closing a presented page. Setting
    // the password from code is followed by an explicit reset, so ending the code step does not
    // depend on a text-change notification.
    passwordTextField()->setText("");
    resetVerifyButton();
}

void MISLoginViewController::presentStack(const std::shared_ptr<UIViewController>& stack) {
    presentViewController(stack, true);
}

void MISLoginViewController::doRegister() {
    platform::sdk::Analytics::event(std::string(MISUMEventRegister));
    leaveForSideEntry();
    auto page = MISHandOffWebViewController::initWithURLString(MISConfig::registerPageURL());
    page->setTitle("注册");
    page->setHidesBottomBarWhenPushed(true);
    presentStack(UINavigationController::initWithRootViewController(page));
}

void MISLoginViewController::doResetPassword() {
    platform::sdk::Analytics::event(std::string(MISUMEventForgetPwd));
    leaveForSideEntry();
    auto page = MISWebViewController::initWithURLString(MISConfig::resetPasswordPageURL());
    presentStack(MISNavigationViewController::initWithRootViewController(page));
}

void MISLoginViewController::doVisitorLogin() {
    platform::sdk::Analytics::event(std::string(MISUMEventGuestLogin));
    leaveForSideEntry();
    auto keep = shared_from_this(); // the page loader replaces this page
    // Set before the visitor page is loaded, so code that runs during the loading already sees
    // visitor mode.
    MISSetting::sharedSetting()->isVisitorLogin = true;
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadVisitorMainPage();
}

void MISLoginViewController::doAdminiLogin() {
    leaveForSideEntry();
    auto page = MISWebViewController::initWithURLString(MISConfig::adminLoginPageURL());
    page->setTitle("管理员登录");
    page->setHidesBottomBarWhenPushed(true);
    presentStack(UINavigationController::initWithRootViewController(page));
}

// ---- Content height --------------------------------------------------------------------------------------------

double MISLoginViewController::fittingContentHeight() {
    auto content = scrollviewContentView();
    const bool active = contentHeightConstraint_ && contentHeightConstraint_->isActive();
    // While the fixed height is active, the measurement would give back that same height and the
    // content could never grow or shrink. It is switched off for the measurement and back on only
    // if it was active, so the first call, made before the constraint exists, works too.
    if (active) contentHeightConstraint_->setActive(false);
    const double height = content->systemLayoutSizeFittingSize(CGSize{0, 0}).height;
    if (active) contentHeightConstraint_->setActive(true);
    return height;
}

void MISLoginViewController::makeContentViewConstraint() {
    auto content = scrollviewContentView();
    double height = fittingContentHeight();
    if (isScreenHeight480_) height += kSmallScreenExtra;
    // Edges tied to a scroll view define its scrollable area, not the content's size. The explicit
    // width of one screen gives the content a width and rules out sideways scrolling.
    makeConstraints(content, {edges(content) == edges(scrollView()), content->width() == MISSignInForm::screenWidth()});
    // Made alone and kept, so that updateContentViewConstraint can later change its constant
    // instead of building a new constraint.
    contentHeightConstraint_ = makeConstraints(content, {content->height() == height}).front();
}

void MISLoginViewController::updateContentViewConstraint() {
    // Null until makeContentViewConstraint has run; there is no height to adjust before that.
    if (!contentHeightConstraint_) return;
    // For a fitting height of 500, the small screen gets 580, or 620 while isHasVerfyCode is set;
    // other screens get 500. Each call starts from a fresh measurement, so the extras do not pile
    // up.
    double height = fittingContentHeight();
    if (isScreenHeight480_) {
        height += kSmallScreenExtra;
        if (flow_->isHasVerfyCode) height += kSmallScreenCodeExtra;
    }
    contentHeightConstraint_->setConstant(height);
}

// ---- Views ---------------------------------------------------------------------------------------------------

std::shared_ptr<UIScrollView> MISLoginViewController::scrollView() {
    if (!scrollView_) {
        // The member is assigned before makeContentViewConstraint runs, because that method calls
        // scrollView() again; with the member still null, the call would start building a second
        // view without end.
        scrollView_ = AutoLayout::autoLayoutScrollView();
        scrollView_->setBackgroundColor(kPageColor);
        scrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
        // Lets the page be dragged even when its content fits the screen, so a drag can always
        // reach scrollViewWillBeginDragging and close the keyboard. It has an effect only with
        // bouncing on.
        scrollView_->setAlwaysBounceVertical(true);
        scrollView_->setBounces(true);
        scrollView_->setClipsToBounds(true);
        // The content has to be inside the scroll view before makeContentViewConstraint, since
        // constraints between two views need them in one hierarchy.
        scrollView_->addSubview(scrollviewContentView());
        makeContentViewConstraint();
    }
    return scrollView_;
}

std::shared_ptr<UIView> MISLoginViewController::scrollviewContentView() {
    if (scrollviewContentView_) return scrollviewContentView_;
    auto content = AutoLayout::autoLayoutView();
    scrollviewContentView_ = content;
    auto bg = contentBgView();
    auto icon = iconImageView();
    auto phoneRow = mobileTextFieldView();
    auto passwordRow = passwordTextFieldView();
    auto codeRow = verifyCodeTextFieldView();
    auto code = verifyButton();
    auto login = loginButton();
    auto reg = registerButton();
    auto visitor = visitorButton();
    auto reset = resetButton();
    // The background comes first, so the other views are drawn above it. All are added before the
    // constraints below, which relate them to the content and to one another.
    for (const auto& v : std::initializer_list<std::shared_ptr<UIView>>{bg, icon, phoneRow, passwordRow, codeRow, code,
                                                                         login, reg, visitor, reset})
        content->addSubview(v);

    // A third of the screen's width less 10: 115 points on a screen 375 wide. The buttons are 45
    // high on screens over 568 points and 40 on those of 568 or less.
    const double iconSide = MISSignInForm::screenWidth() / 3 - 10;
    const double buttonHeight = MISSignInForm::screenHeight() > 568 ? 45 : 40;
    makeConstraints(bg, {bg->top() == content->top(), bg->left() == content->left(), bg->width() == content->width(),
                         bg->height() == content->height()});
    makeConstraints(icon, {icon->top() == content->top() + 80, icon->centerX() == content->centerX(),
                           icon->width() == iconSide, icon->height() == iconSide});
    makeConstraints(phoneRow,
                    {phoneRow->top() == icon->bottom() + 40, phoneRow->left() == content->left() + kSideMargin,
                     phoneRow->right() == content->right() - kSideMargin,
                     phoneRow->height() == MISSignInForm::kRowHeight});
    makeConstraints(passwordRow,
                    {passwordRow->top() == phoneRow->bottom() + 10, passwordRow->left() == content->left() + kSideMargin,
                     passwordRow->right() == content->right() - kSideMargin,
                     passwordRow->height() == phoneRow->height()});
    // The code row and its button share one line: at a width of 375 the button spans 225 to 345
    // and the row 30 to 220. Both start 0 high; updateUI and hideVerifyButton change these two
    // heights and nothing else in this layout.
    makeConstraints(codeRow, {codeRow->top() == passwordRow->bottom() + 10, codeRow->left() == content->left() + kSideMargin,
                              codeRow->right() == code->left() - 5, codeRow->height() == 0});
    makeConstraints(code, {code->top() == codeRow->top(), code->right() == content->right() - kSideMargin,
                           code->width() == kCodeButtonWidth, code->height() == 0});
    // Hangs from the code row, not the password row. With the row closed the button lies 10 + 0 +
    // 40 = 50 points below the password field, and opening the row pushes it and the register
    // button down by kRowHeight.
    makeConstraints(login, {login->top() == codeRow->bottom() + 40, login->left() == content->left() + kSideMargin,
                            login->right() == content->right() - kSideMargin, login->height() == buttonHeight});
    makeConstraints(reg, {reg->top() == login->bottom() + 20, reg->left() == content->left() + kSideMargin,
                          reg->right() == content->right() - kSideMargin, reg->height() == login->height()});
    // On the small screen the visitor button keeps at least 40 points below the register button.
    // Elsewhere it is tied to the content's bottom, so it moves with the content height. The reset
    // button takes its top from it and needs no case of its own.
    if (isScreenHeight480_)
        makeConstraints(visitor, {visitor->left() == content->left() + kSideMargin, visitor->width() == 100,
                                  visitor->height() == 30, visitor->top() >= reg->bottom() + 40});
    else
        makeConstraints(visitor, {visitor->left() == content->left() + kSideMargin, visitor->width() == 100,
                                  visitor->height() == 30, visitor->bottom() == content->bottom() - 20});
    makeConstraints(reset, {reset->top() == visitor->top(), reset->right() == content->right() - kSideMargin,
                            reset->width() == 100, reset->height() == 30});
    return content;
}

std::shared_ptr<UIImageView> MISLoginViewController::contentBgView() {
    if (!contentBgView_) {
        contentBgView_ = AutoLayout::autoLayoutImageView();
        contentBgView_->setImage(Utils::loadImageWithImageName("LoginBg"));
    }
    return contentBgView_;
}

std::shared_ptr<UIImageView> MISLoginViewController::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = AutoLayout::autoLayoutImageView();
        // Without the file the view simply shows no picture; its size comes from the constraints,
        // so the rows below keep their places.
        if (auto path = Utils::resourceFilePath("TeacherAppIcon60x60@2x", "png"))
            iconImageView_->setImage(UIImage::imageWithContentsOfFile(*path));
        iconImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
        iconImageView_->layer().cornerRadius = 10;
        // The corner radius alone does not cut the picture; clipping is what makes the rounded
        // corners visible.
        iconImageView_->setClipsToBounds(true);
    }
    return iconImageView_;
}

// The fields, their rows and the code button belong to form_, and these getters only pass them on.
// They cannot be called before initialize has made the form.
std::shared_ptr<UITextField> MISLoginViewController::mobileTextField() { return form_->mobileTextField(); }
std::shared_ptr<UITextField> MISLoginViewController::passwordTextField() { return form_->passwordTextField(); }
std::shared_ptr<UITextField> MISLoginViewController::verifyCodeTextField() { return form_->verifyCodeTextField(); }
std::shared_ptr<UIView> MISLoginViewController::mobileTextFieldView() { return form_->mobileTextFieldView(); }
std::shared_ptr<UIView> MISLoginViewController::passwordTextFieldView() { return form_->passwordTextFieldView(); }
std::shared_ptr<UIView> MISLoginViewController::verifyCodeTextFieldView() { return form_->verifyCodeTextFieldView(); }
std::shared_ptr<UIButton> MISLoginViewController::verifyButton() { return form_->verifyButton(); }

std::shared_ptr<UIButton> MISLoginViewController::makeBlueButton(const std::string& title) {
    return MISSignInForm::filledButton(title, textFont(), kBlue);
}

std::shared_ptr<UIButton> MISLoginViewController::makeTextButton(const std::string& title) {
    auto button = AutoLayout::autoLayoutButton();
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::grayColor(), UIControlStateNormal);
    button->titleLabel()->setFont(textFont());
    return button;
}

std::shared_ptr<UIButton> MISLoginViewController::loginButton() {
    // The target is added only when the button is made, so repeated calls of the getter do not
    // make one tap run doLogin several times. The other button getters follow the same pattern.
    if (!loginButton_) {
        loginButton_ = makeBlueButton("登录");
        loginButton_->addTarget(weakAction(this, &MISLoginViewController::doLogin), UIControlEventTouchUpInside);
    }
    return loginButton_;
}

std::shared_ptr<UIButton> MISLoginViewController::registerButton() {
    if (!registerButton_) {
        registerButton_ = makeBlueButton("注册");
        registerButton_->addTarget(weakAction(this, &MISLoginViewController::doRegister), UIControlEventTouchUpInside);
    }
    return registerButton_;
}

std::shared_ptr<UIButton> MISLoginViewController::visitorButton() {
    if (!visitorButton_) {
        visitorButton_ = makeTextButton("游客浏览");
        // The button is 100 wide and its title shorter, so the title is set flush with the left
        // margin; the reset button does the same on the right, which lines both up with the rows
        // above.
        visitorButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
        visitorButton_->addTarget(weakAction(this, &MISLoginViewController::doVisitorLogin),
                                  UIControlEventTouchUpInside);
    }
    return visitorButton_;
}

std::shared_ptr<UIButton> MISLoginViewController::resetButton() {
    if (!resetButton_) {
        resetButton_ = makeTextButton("找回密码");
        resetButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Right);
        resetButton_->addTarget(weakAction(this, &MISLoginViewController::doResetPassword),
                                UIControlEventTouchUpInside);
    }
    return resetButton_;
}

// ---- Role segments (built, never placed on the page) ---------------------------------------------------------------

std::shared_ptr<MISSegmentControl> MISLoginViewController::segmentControl() { return form_->segmentControl(); }
std::shared_ptr<UIView> MISLoginViewController::segmentSelectedLine() { return form_->segmentSelectedLine(); }
std::shared_ptr<UIView> MISLoginViewController::segmentControlView() { return form_->segmentControlView(); }

void MISLoginViewController::segmentSelected(int64_t index) {
    mobileTextField()->resignFirstResponder();
    auto remembered = MISUserLoginSetting::sharedSetting();
    if (index == 0) {
        flow_->role = MISSignInFlow::kParentRole;
        mobileTextField()->setText(remembered->normalParentPhoneNumber);
        remembered->isStudentLogin = false;
    } else {
        flow_->role = MISSignInFlow::kStudentRole;
        mobileTextField()->setText(remembered->studentPhoneNumber);
        remembered->isStudentLogin = true;
    }
    // Comes after the role and the remembered number are set: it reads the stored number of the
    // new role and leaves a field that already has text alone.
    optimizeMobileTextFieldWithRole(flow_->role);
    updateSegmentControlStateConstraint();
    passwordTextField()->setText("");
    flow_->isHasVerfyCode = false;
    hideVerifyButton();
}

// Index 0 passes false and any other index true. It also runs on every appearance of the page,
// through updateMobileTextField.
void MISLoginViewController::updateSegmentControlStateConstraint() {
    form_->placeSelectedLine(segmentControl()->selectedSegmentIndex() != 0);
}
