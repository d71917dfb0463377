#pragma once
// An alert: title, message, buttons (cancel first, then the others, then those added),
// optional text inputs. show() puts it on top of every other dialog, alone taking taps:
// willPresentAlertView now, then its first text input (if any) takes the focus,
// didPresentAlertView next turn. A person's pick:
// clickedButtonAtIndex, willDismissWithButtonIndex, off the screen, then
// didDismissWithButtonIndex next turn; dismissWithClickedButtonIndex skips the click.
// The alert is kept alive while it is shown.
#include "Platform/ui/UIView.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class UIAlertView;
class UITextField;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(UIAlertView&, int64_t buttonIndex) { (void)buttonIndex; }
    virtual void willPresentAlertView(UIAlertView&) {}
    virtual void didPresentAlertView(UIAlertView&) {}
    virtual void willDismissWithButtonIndex(UIAlertView&, int64_t buttonIndex) { (void)buttonIndex; }
    virtual void didDismissWithButtonIndex(UIAlertView&, int64_t buttonIndex) { (void)buttonIndex; }
    virtual void alertViewCancel(UIAlertView&) {}
};

enum class UIAlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class UIAlertView : public UIView {
public:
    static std::shared_ptr<UIAlertView> initWithTitle(const std::string& title, const std::string& message,
                                                      const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                                      const std::optional<std::string>& cancelButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles = {});
    static std::shared_ptr<UIAlertView> create();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    const std::string& message() const { return message_; }
    void setMessage(const std::string& m) { message_ = m; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& d) { delegate_ = d; }

    int64_t addButtonWithTitle(const std::string& title);
    int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
    std::string buttonTitleAtIndex(int64_t index) const;
    // −1 when there is none.
    int64_t cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int64_t i) { cancelIndex_ = i; }
    int64_t firstOtherButtonIndex() const;

    UIAlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(UIAlertViewStyle style);
    // The text inputs of the style (nullptr out of range).
    virtual std::shared_ptr<UITextField> textFieldAtIndex(size_t index) const;

    bool isVisible() const { return visible_; }
    void show();
    void dismissWithClickedButtonIndex(int64_t index, bool animated);

    void describe(Description& d) const override;

    // A person picks a button (the driver).
    void userClickButtonInternal(int64_t index);

private:
    void dismiss(int64_t index, bool clicked);

    std::string title_, message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    int64_t cancelIndex_ = -1;
    UIAlertViewStyle style_ = UIAlertViewStyle::Default;
    std::vector<std::shared_ptr<UITextField>> fields_;
    bool visible_ = false;
};

} // namespace platform::ui
