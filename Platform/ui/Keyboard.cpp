/*
 * Keeps the state of a simulated keyboard and tells observers when it comes and goes. A change of
 * first responder enters through textInputDidBecomeFirstResponder or textInputsDidResign, which
 * work out the start and end frames, switch visible_ and post the will notification at once. The
 * matching did notification is queued on the main run loop with the same frames. The input
 * language at the end is separate shared state.
 */
#include "Platform/ui/Keyboard.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"

namespace platform::ui {

std::string returnKeyName(UIReturnKeyType t) {
    switch (t) {
    case UIReturnKeyType::Default: return "default";
    case UIReturnKeyType::Go: return "go";
    case UIReturnKeyType::Google: return "google";
    case UIReturnKeyType::Join: return "join";
    case UIReturnKeyType::Next: return "next";
    case UIReturnKeyType::Route: return "route";
    case UIReturnKeyType::Search: return "search";
    case UIReturnKeyType::Send: return "send";
    case UIReturnKeyType::Yahoo: return "yahoo";
    case UIReturnKeyType::Done: return "done";
    case UIReturnKeyType::EmergencyCall: return "emergencyCall";
    }
    // Reached only by a value outside the enumeration, since each named case returns above.
    return "default";
}

std::shared_ptr<Keyboard> Keyboard::shared() {
    return Singletons::get<Keyboard>([] { return std::make_shared<Keyboard>(); });
}

// Where the keyboard stands when up, computed whether or not it is showing. On a 320 x 480 screen
// with height 216 it begins at y = 264.
CGRect Keyboard::frame() const {
    CGRect s = UIScreen::mainScreen()->bounds();
    return CGRect{{0, s.height() - height_}, {s.width(), height_}};
}

namespace {
constexpr double kDuration = 0.25;
constexpr int64_t kCurve = 7;

// Values in std::any must be read back with their exact type: CGRect for the frames, double for
// the duration and int64_t for the curve. A cast to int would fail.
void post(std::string_view name, CGRect begin, CGRect end) {
    std::map<std::string, std::any> info{
        {std::string(UIKeyboardFrameBeginUserInfoKey), begin},
        {std::string(UIKeyboardFrameEndUserInfoKey), end},
        {std::string(UIKeyboardAnimationDurationUserInfoKey), kDuration},
        {std::string(UIKeyboardAnimationCurveUserInfoKey), kCurve},
    };
    NotificationCenter::defaultCenter().postNotificationName(name, std::any{}, info);
}

// The same size as the shown frame but just below the screen, so showing and hiding change only y.
CGRect offscreen(double height) {
    CGRect s = UIScreen::mainScreen()->bounds();
    return CGRect{{0, s.height()}, {s.width(), height}};
}
} // namespace

// An input that is neither a text field nor a text view leaves the previous keyboard and return
// key types in place. If the keyboard is already up, begin equals end, which tells observers that
// nothing moves.
void Keyboard::textInputDidBecomeFirstResponder(const UIView& input) {
    if (auto* f = dynamic_cast<const UITextField*>(&input)) {
        type_ = f->keyboardType();
        returnKey_ = f->returnKeyType();
    } else if (auto* t = dynamic_cast<const UITextView*>(&input)) {
        type_ = t->keyboardType();
        returnKey_ = t->returnKeyType();
    }
    CGRect begin = visible_ ? frame() : offscreen(height_);
    CGRect end = frame();
    // Set before posting, so an observer that asks isVisible during will-show already gets true;
    // hiding follows the same order.
    visible_ = true;
    post(UIKeyboardWillShowNotification, begin, end);
    // The frames are captured by value, so a height set in the meantime does not change what
    // did-show reports.
    RunLoop::main().post([begin, end] { post(UIKeyboardDidShowNotification, begin, end); });
}

void Keyboard::textInputsDidResign() {
    // A resign while hidden posts nothing, so hide notifications come only after a show.
    if (!visible_) return;
    CGRect begin = frame();
    CGRect end = offscreen(height_);
    visible_ = false;
    post(UIKeyboardWillHideNotification, begin, end);
    RunLoop::main().post([begin, end] { post(UIKeyboardDidHideNotification, begin, end); });
}

namespace {
struct InputLanguage {
    std::string language = "zh-Hans";
};
// The getter and the setter below share this one object, so a language set through one is what the
// other returns.
std::shared_ptr<InputLanguage> inputLanguage() {
    return Singletons::get<InputLanguage>([] { return std::make_shared<InputLanguage>(); });
}
} // namespace

std::string UITextInputMode::primaryLanguage() { return inputLanguage()->language; }
void UITextInputMode::setPrimaryLanguage(const std::string& language) { inputLanguage()->language = language; }

} // namespace platform::ui
