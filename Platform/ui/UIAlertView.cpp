/*
 * Builds an alert's buttons and text inputs and runs its showing and dismissal. show() pushes the
 * alert on the dialog stack, and dismiss() takes it off again, whether a person picked a button or
 * code asked for it. visible_ guards both ends, so repeated calls send no second round of
 * callbacks. The "did" callbacks are posted to the main run loop with a strong reference that
 * keeps the alert alive until they run.
 */
#include "Platform/ui/UIAlertView.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/UIDialogStack.h"
#include "Platform/ui/UIKitState.h"
#include "Platform/ui/UITextField.h"

namespace platform::ui {

std::shared_ptr<UIAlertView> UIAlertView::create() { return ui::create<UIAlertView>(); }

std::shared_ptr<UIAlertView> UIAlertView::initWithTitle(const std::string& title, const std::string& message,
                                                        const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                                        const std::optional<std::string>& cancelButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles) {
    auto a = create();
    a->title_ = title;
    a->message_ = message;
    a->delegate_ = delegate;
    if (cancelButtonTitle) {
        a->buttons_.push_back(*cancelButtonTitle);
        // Cancel is added first, so its index is 0 and the other buttons start at 1; without it
        // they start at 0.
        a->cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) a->buttons_.push_back(t);
    return a;
}

int64_t UIAlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<int64_t>(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(int64_t i) const {
    return i >= 0 && i < numberOfButtons() ? buttons_[static_cast<size_t>(i)] : std::string();
}

// With cancel at 0 and two other buttons this gives 1; −1 when there is no button besides cancel.
int64_t UIAlertView::firstOtherButtonIndex() const {
    for (int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
    style_ = style;
    // Setting a style builds the inputs anew, even for the same style: the old fields leave the
    // view, and what was typed in them is no longer reachable through textFieldAtIndex().
    for (auto& f : fields_) f->removeFromSuperview();
    fields_.clear();
    auto add = [&](bool secure, const std::string& placeholder) {
        auto f = UITextField::create();
        f->setSecureTextEntry(secure);
        f->setPlaceholder(placeholder);
        f->setFrame(CGRect{{16, 0}, {238, 24}});
        addSubview(f);
        fields_.push_back(f);
    };
    switch (style) {
    case UIAlertViewStyle::Default: break;
    case UIAlertViewStyle::SecureTextInput: add(true, ""); break;
    case UIAlertViewStyle::PlainTextInput: add(false, ""); break;
    case UIAlertViewStyle::LoginAndPasswordInput:
        add(false, "Login");
        add(true, "Password");
        break;
    }
    // The final places, 30 points apart: the login field at y 60, the password field at 90. The
    // alert's height grows along, from 120 with no field to 180 with two.
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setFrame(CGRect{{16, 60 + 30 * static_cast<double>(i)}, {238, 24}});
    setFrame(CGRect{{0, 0}, {270, 120 + 30 * static_cast<double>(fields_.size())}});
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(size_t index) const {
    return index < fields_.size() ? fields_[index] : nullptr;
}

void UIAlertView::show() {
    if (visible_) return;
    auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
    // Set before the delegate is called, so a show() from willPresentAlertView returns at once.
    visible_ = true;
    UIDialogStack::push(self);
    if (auto d = delegate()) d->willPresentAlertView(*this);
    // As on the phone, an alert with text inputs comes up with the first one focused
    // and the keyboard shown, so typing goes there at once.
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    RunLoop::main().post([self] {
        // An alert dismissed before this turn comes gets no didPresentAlertView.
        if (!self->visible_) return;
        if (auto d = self->delegate()) d->didPresentAlertView(*self);
    });
}

void UIAlertView::userClickButtonInternal(int64_t index) {
    if (!visible_) return;
    // Keeps the alert alive while the delegate's handler runs, whatever references that handler
    // drops.
    auto self = shared_from_this();
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismiss(index, true);
}

void UIAlertView::dismissWithClickedButtonIndex(int64_t index, bool) {
    if (!visible_) return;
    dismiss(index, false);
}

void UIAlertView::dismiss(int64_t index, bool) {
    if (!visible_) return; // the click handler may have dismissed it already
    auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
    // Sent while the alert is still visible and on the dialog stack, so the delegate can still
    // read its text inputs.
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    visible_ = false;
    // Gives up the focus only if one of the alert's own views holds it; a field elsewhere keeps
    // its focus.
    if (auto fr = UIKitState::shared().firstResponder.lock(); fr && fr->isDescendantOfView(this)) endEditing(true);
    UIDialogStack::remove(this);
    RunLoop::main().post([self, index] {
        if (auto d = self->delegate()) d->didDismissWithButtonIndex(*self, index);
    });
}

void UIAlertView::describe(Description& d) const {
    d.kind = "alert";
    d.text = title_;
    // An empty message is left out of the description, while the title is set even when empty.
    if (!message_.empty()) d.extras.emplace_back("message", message_);
}

} // namespace platform::ui
