/*
 * Builds the phone, password and code inputs, the code button and the role segments on demand, and
 * hands out the same object on later calls. Look and Actions are read as a control is built, so
 * they must be complete, and the field delegate alive, before the first access. Row accessors pull
 * in their own field; the segment row pulls in its control and selection line. The static helpers
 * at the end keep no state. Placing rows and showing hidden controls is left to the owner.
 */
#include "Shell/MISSignInForm.h"

#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UITextField.h"
#include "Shell/MISSegmentControl.h"
#include "Shell/MISSignInFlow.h"
#include "Shell/UIView+AutoLayout.h"

#include <any>

using namespace platform::ui;

namespace {

const UIColor kUnderlineColor = UIColor::colorWithRed(0.76, 0.78, 0.80);

template <class T>
std::optional<T> userInfoValue(const platform::Notification& note, std::string_view key) {
    auto it = note.userInfo.find(std::string(key));
    if (it == note.userInfo.end()) return std::nullopt;
    // The pointer form of any_cast yields null on a type mismatch instead of throwing, and the
    // match is exact: an int stored under a key read as int64_t counts as absent, so the caller's
    // fallback applies.
    if (auto* v = std::any_cast<T>(&it->second)) return *v;
    return std::nullopt;
}

} // namespace

MISSignInForm::MISSignInForm(Look look, Actions actions) : look_(std::move(look)), actions_(std::move(actions)) {}

MISSignInForm::~MISSignInForm() = default;

// ---- Fields and rows -------------------------------------------------------------------------------

std::shared_ptr<UITextField> MISSignInForm::makeField(const std::string& placeholder) const {
    auto field = AutoLayout::autoLayoutTextField();
    field->setPlaceholder(placeholder);
    field->setTextColor(UIColor::blackColor());
    field->setFont(look_.font);
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    field->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    // The weak delegate is resolved once, here. If its owner has gone, or is not yet held by a
    // shared_ptr, the field gets a null delegate, and no later access sets it again.
    field->setDelegate(actions_.fieldDelegate.lock());
    return field;
}

// The row gets no height of its own here, so whoever places it must supply one. Measured from the
// row's top, the field covers 0 to 29 and the underline 30 to 30.5.
std::shared_ptr<UIView> MISSignInForm::makeFieldRow(const std::shared_ptr<UITextField>& field) {
    auto row = AutoLayout::autoLayoutView();
    auto underline = AutoLayout::autoLayoutView();
    underline->setBackgroundColor(kUnderlineColor);
    row->addSubview(field);
    row->addSubview(underline);
    makeConstraints(field, {field->top() == row->top(), field->left() == row->left(), field->width() == row->width(),
                            field->height() == 29});
    makeConstraints(underline, {underline->top() == field->bottom() + 1, underline->left() == row->left(),
                                underline->width() == row->width(), underline->height() == 0.5});
    return row;
}

std::shared_ptr<UITextField> MISSignInForm::mobileTextField() {
    if (!mobileTextField_) {
        mobileTextField_ = makeField("手机号");
        mobileTextField_->setKeyboardType(UIKeyboardType::NumberPad);
        // isCredentialField recognises the field by this tag alone, even from another form; the
        // code field is given none and so is not matched.
        mobileTextField_->setTag(kPhoneTag);
    }
    return mobileTextField_;
}

std::shared_ptr<UITextField> MISSignInForm::passwordTextField() {
    if (!passwordTextField_) {
        passwordTextField_ = makeField("请输入密码");
        passwordTextField_->setKeyboardType(UIKeyboardType::ASCIICapable);
        passwordTextField_->setSecureTextEntry(true);
        passwordTextField_->setTag(kPasswordTag);
    }
    return passwordTextField_;
}

std::shared_ptr<UITextField> MISSignInForm::verifyCodeTextField() {
    if (!verifyCodeTextField_) {
        verifyCodeTextField_ = makeField("请输入验证码");
        verifyCodeTextField_->setKeyboardType(UIKeyboardType::NumberPad);
        verifyCodeTextField_->setReturnKeyType(UIReturnKeyType::Next);
    }
    return verifyCodeTextField_;
}

std::shared_ptr<UIView> MISSignInForm::mobileTextFieldView() {
    if (!mobileTextFieldView_) mobileTextFieldView_ = makeFieldRow(mobileTextField());
    return mobileTextFieldView_;
}

std::shared_ptr<UIView> MISSignInForm::passwordTextFieldView() {
    if (!passwordTextFieldView_) passwordTextFieldView_ = makeFieldRow(passwordTextField());
    return passwordTextFieldView_;
}

std::shared_ptr<UIView> MISSignInForm::verifyCodeTextFieldView() {
    if (!verifyCodeTextFieldView_) {
        verifyCodeTextFieldView_ = makeFieldRow(verifyCodeTextField());
        // Hidden only as the row is built, so a view that has opened the row does not see it close
        // again on a later access.
        if (look_.codeRowHidden) verifyCodeTextFieldView_->setHidden(true);
    }
    return verifyCodeTextFieldView_;
}

bool MISSignInForm::ownsField(const UIView* view) const {
    // The null check comes first because an unbuilt field is a null pointer too: without it, a
    // null view would match any field not yet accessed. The members are compared directly because
    // the accessors would create the fields.
    return view && (view == mobileTextField_.get() || view == passwordTextField_.get() ||
                    view == verifyCodeTextField_.get());
}

bool MISSignInForm::isEditing() {
    // Asking through the accessors builds the fields it reaches, unlike ownsField; the checks stop
    // at the first one that is editing.
    return mobileTextField()->isFirstResponder() || passwordTextField()->isFirstResponder() ||
           verifyCodeTextField()->isFirstResponder();
}

// ---- Code button -------------------------------------------------------------------------------------

std::shared_ptr<UIButton> MISSignInForm::verifyButton() {
    if (!verifyButton_) {
        verifyButton_ = AutoLayout::autoLayoutButton();
        verifyButton_->setTitle(std::string(MISSignInFlow::kIdleCodeTitle), UIControlStateNormal);
        verifyButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        verifyButton_->titleLabel()->setFont(look_.codeButtonFont);
        verifyButton_->setBackgroundColor(look_.accent);
        verifyButton_->layer().cornerRadius = 4;
        if (look_.codeButtonClipped) verifyButton_->setClipsToBounds(true);
        if (look_.codeRowHidden) verifyButton_->setHidden(true);
        verifyButton_->addTarget(actions_.fetchCode, UIControlEventTouchUpInside);
    }
    return verifyButton_;
}

// ---- Role segments ---------------------------------------------------------------------------------------

std::shared_ptr<MISSegmentControl> MISSignInForm::segmentControl() {
    if (!segmentControl_) {
        segmentControl_ = MISSegmentControl::create();
        segmentControl_->setTintColor(UIColor::clearColor());
        TextAttributes normal, selected;
        normal.font = look_.font;
        normal.foregroundColor = UIColor::grayColor();
        selected.font = look_.font;
        selected.foregroundColor = look_.accent;
        segmentControl_->setTitleTextAttributes(normal, UIControlStateNormal);
        segmentControl_->setTitleTextAttributes(selected, UIControlStateSelected);
        segmentControl_->setSegmentBlock(actions_.segmentSelected);
    }
    return segmentControl_;
}

std::shared_ptr<UIView> MISSignInForm::segmentSelectedLine() {
    if (!segmentSelectedLine_) {
        segmentSelectedLine_ = AutoLayout::autoLayoutView();
        segmentSelectedLine_->setBackgroundColor(look_.accent);
    }
    return segmentSelectedLine_;
}

std::shared_ptr<UIView> MISSignInForm::segmentControlView() {
    if (!segmentControlView_) {
        auto row = AutoLayout::autoLayoutView();
        // Stored before the row is complete because placeSelectedLine below calls
        // segmentControlView again. With the member still null, that call would start building
        // another row and recurse without end.
        segmentControlView_ = row;
        auto control = segmentControl();
        auto line = AutoLayout::autoLayoutView();
        line->setBackgroundColor(look_.accent);
        row->addSubview(control);
        row->addSubview(line);
        row->addSubview(segmentSelectedLine());
        makeConstraints(control, {control->top() == row->top(), control->left() == row->left(),
                                  control->width() == row->width(), control->height() == look_.segmentHeight});
        makeConstraints(line, {line->bottom() == row->bottom() - 0.5, line->left() == row->left(),
                               line->width() == row->width(), line->height() == 0.5});
        placeSelectedLine(false);
    }
    return segmentControlView_;
}

void MISSignInForm::placeSelectedLine(bool rightHalf) {
    auto row = segmentControlView();
    auto selected = segmentSelectedLine();
    // Remaking drops the line's earlier constraints; adding to them would pin its left edge to
    // both the row's left and its centre. On a row 320 wide the line is 160 wide and starts at 0
    // or, for the right half, at 160.
    remakeConstraints(selected, {selected->bottom() == row->bottom() - 0.5,
                                 rightHalf ? selected->left() == row->centerX() : selected->left() == row->left(),
                                 selected->width() == row->width() * 0.5, selected->height() == 1.5});
}

// ---- Shared pieces --------------------------------------------------------------------------------------------

double MISSignInForm::screenWidth() { return UIScreen::mainScreen()->bounds().width(); }
double MISSignInForm::screenHeight() { return UIScreen::mainScreen()->bounds().height(); }

std::shared_ptr<UIButton> MISSignInForm::filledButton(const std::string& title, const UIFont& font,
                                                      const UIColor& colour) {
    auto button = AutoLayout::autoLayoutButton();
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel()->setFont(font);
    // A background picture is not cut by the layer's corner radius alone, so the clipping below is
    // what rounds the button.
    button->setBackgroundImage(Utils::imageWithColor(colour), UIControlStateNormal);
    button->layer().cornerRadius = 4;
    button->setClipsToBounds(true);
    return button;
}

void MISSignInForm::addEndEditingTap(UIView& view, std::function<void()> action,
                                     const std::shared_ptr<UIGestureRecognizerDelegate>& delegate) {
    auto tap = UITapGestureRecognizer::initWithTarget([action = std::move(action)](UIGestureRecognizer&) {
        // Calling an empty std::function throws, so a tap without an action is simply ignored.
        if (action) action();
    });
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->setDelegate(delegate);
    view.addGestureRecognizer(tap);
}

std::shared_ptr<UITextField> MISSignInForm::changedField(const platform::Notification& note) {
    // The object must be stored as exactly a shared_ptr to UITextField; the same field stored as a
    // shared_ptr to a base class is not found and gives nullptr.
    if (auto* field = std::any_cast<std::shared_ptr<UITextField>>(&note.object)) return *field;
    return nullptr;
}

bool MISSignInForm::isCredentialField(const UIView* view) {
    return view && (view->tag() == kPhoneTag || view->tag() == kPasswordTag);
}

MISSignInForm::KeyboardChange MISSignInForm::keyboardChange(const platform::Notification& note) {
    KeyboardChange change;
    // The frame has no fallback, so callers must check it. Duration and curve fall back
    // separately: a note with only a duration of 0.4 gives 0.4 and curve 7.
    change.endFrame = userInfoValue<CGRect>(note, platform::UIKeyboardFrameEndUserInfoKey);
    change.duration = userInfoValue<double>(note, platform::UIKeyboardAnimationDurationUserInfoKey).value_or(0.25);
    change.curve = userInfoValue<int64_t>(note, platform::UIKeyboardAnimationCurveUserInfoKey).value_or(7);
    return change;
}
