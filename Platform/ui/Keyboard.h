#pragma once
// The on-screen keyboard. It shows when a text input becomes first responder and
// hides when the last one resigns with no successor. Will-show/will-hide are posted
// inside that change (will-show again on every new input, even when already up),
// did-show/did-hide on the next turn. userInfo: UIKeyboardFrameBeginUserInfoKey and
// UIKeyboardFrameEndUserInfoKey (CGRect, window coordinates),
// UIKeyboardAnimationDurationUserInfoKey (double 0.25), UIKeyboardAnimationCurveUserInfoKey (int64_t 7).
#include "Platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace platform::ui {

enum class UIKeyboardType {
    Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress,
    DecimalPad, Twitter, WebSearch,
};

enum class UIReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// "default", "go", …, "done": the snapshot's names of the return keys.
std::string returnKeyName(UIReturnKeyType type);

class UIView;

class Keyboard {
public:
    static std::shared_ptr<Keyboard> shared();

    bool isVisible() const { return visible_; }
    // (0, H − height, W, height) in window coordinates.
    CGRect frame() const;
    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }
    UIKeyboardType keyboardType() const { return type_; }
    UIReturnKeyType returnKeyType() const { return returnKey_; }

    // Internal to the layer: first-responder changes.
    void textInputDidBecomeFirstResponder(const UIView& input);
    void textInputsDidResign();

private:
    bool visible_ = false;
    double height_ = 216;
    UIKeyboardType type_ = UIKeyboardType::Default;
    UIReturnKeyType returnKey_ = UIReturnKeyType::Default;
};

// The current text input language ("zh-Hans" unless a test sets another).
class UITextInputMode {
public:
    static std::string primaryLanguage();
    static void setPrimaryLanguage(const std::string& language);
};

} // namespace platform::ui
