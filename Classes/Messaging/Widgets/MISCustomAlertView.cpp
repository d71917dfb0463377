/*
 * Builds an alert from plain strings and supplies the text fields that go with it. Titles and
 * message pass through the Utils dialog helpers before they reach the base alert, and the buttons
 * are added in index order. Fields come by two separate routes: textFieldAtIndex builds a new one
 * per call, while userField and vertifyField keep theirs in members after the first call.
 */
#include "Messaging/Widgets/MISCustomAlertView.h"

#include "Core/Utils.h"
#include "Platform/ui/UITextField.h"

using namespace platform::ui;

namespace {
std::shared_ptr<UITextField> customAlertInputField(const std::string& placeholder, UIKeyboardType keyboard,
                                                   const CGRect& frame) {
    auto field = UITextField::initWithFrame(frame);
    field->setPlaceholder(placeholder);
    field->setBackgroundColor(UIColor::clearColor());
    field->setFont(UIFont::systemFontOfSize(14));
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    field->setKeyboardType(keyboard);
    field->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    return field;
}
} // namespace

std::shared_ptr<MISCustomAlertView> MISCustomAlertView::initWithTitle(
    const std::string& title, const std::string& message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
    const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles) {
    auto alert = platform::ui::create<MISCustomAlertView>();
    alert->setTitle(Utils::dialogLine(title));
    alert->setMessage(Utils::dialogMessage(message));
    alert->setDelegate(delegate);
    // The cancel button goes in first, so on this new alert it holds index 0, the index recorded
    // for it below. Without a cancel title no cancel index is set here and the other button comes
    // first.
    if (cancelButtonTitle) {
        alert->addButtonWithTitle(Utils::dialogLine(*cancelButtonTitle));
        alert->setCancelButtonIndex(0);
    }
    if (!otherButtonTitles.empty()) alert->addButtonWithTitle(Utils::dialogLine(otherButtonTitles.front()));
    return alert;
}

// A caller has to keep the pointer it gets: asking again for the same index returns another, empty
// field.
std::shared_ptr<UITextField> MISCustomAlertView::textFieldAtIndex(size_t index) const {
    const CGRect frame{{22, 45}, {240, 36}};
    if (index == 0) return createTextField("用户名", frame);
    if (index == 1) return createTextField("密码", frame);
    return nullptr;
}

std::shared_ptr<UITextField> MISCustomAlertView::createTextField(const std::string& placeholder, const CGRect& frame) {
    auto field = UITextField::initWithFrame(frame);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(false);
    field->setBackgroundColor(UIColor::whiteColor());
    field->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    return field;
}

// This field spans y 10 to 40 and the one from vertifyField y 50 to 80, so they stack with a gap
// of 10.
const std::shared_ptr<UITextField>& MISCustomAlertView::userField() {
    if (!userField_) userField_ = customAlertInputField("请输入用户名", UIKeyboardType::NumberPad, CGRect{{8, 10}, {142, 30}});
    return userField_;
}

const std::shared_ptr<UITextField>& MISCustomAlertView::vertifyField() {
    if (!vertifyField_) vertifyField_ = customAlertInputField("请输入验证码", UIKeyboardType::Default, CGRect{{8, 50}, {142, 30}});
    return vertifyField_;
}
