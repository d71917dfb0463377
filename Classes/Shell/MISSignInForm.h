#pragma once
// The controls that the sign-in page (MISLoginViewController) and the sign-in panel of
// the visitor pages (MISAlertLoginView) build alike: the phone, password and code
// fields with their underlined rows, the code button, and the role segments with their
// row (built, never placed). Each view keeps one form, answers its own accessors from
// it and places the controls itself; the Look holds what tells the two apart, the
// Actions what the controls call back. Every control is built on its first access.
//
// Beside them, the small pieces both views use in the same way: their filled buttons,
// the tap that ends editing, and what a text-change or keyboard notification tells.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIFont.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UIGestureRecognizerDelegate;
class UITextField;
class UITextFieldDelegate;
class UIView;
} // namespace platform::ui

class MISSegmentControl;

class MISSignInForm {
public:
    struct Look {
        // The fields' texts and the segment titles.
        platform::ui::UIFont font;
        // The code button's title.
        platform::ui::UIFont codeButtonFont;
        // The code button's background, the segment lines and the selected segment title.
        platform::ui::UIColor accent;
        // The segment control's height in its row.
        double segmentHeight = 29;
        // The code row and the code button start hidden: the view opens them in place.
        bool codeRowHidden = false;
        // The code button clips its content.
        bool codeButtonClipped = false;
    };
    struct Actions {
        // The delegate of the three fields.
        std::weak_ptr<platform::ui::UITextFieldDelegate> fieldDelegate;
        // The code button's touch-up inside.
        std::function<void()> fetchCode;
        // The segment control's block, with the index the user chose.
        std::function<void(int64_t)> segmentSelected;
    };

    static constexpr int64_t kPhoneTag = 1000;
    static constexpr int64_t kPasswordTag = 1001;
    // The height the views give each row of the form and each button beside it.
    static constexpr double kRowHeight = 30;

    MISSignInForm(Look look, Actions actions);
    ~MISSignInForm();
    MISSignInForm(const MISSignInForm&) = delete;
    MISSignInForm& operator=(const MISSignInForm&) = delete;

    // ---- The controls ---------------------------------------------------------------------
    // The fields: black text in the Look's font, a clear button while editing, content
    // centred vertically. Phone: "手机号", number pad, tag 1000. Password: "请输入密码",
    // ASCII-capable keyboard, secure entry, tag 1001. Code: "请输入验证码", number pad,
    // return key "Next", no tag.
    std::shared_ptr<platform::ui::UITextField> mobileTextField();
    std::shared_ptr<platform::ui::UITextField> passwordTextField();
    std::shared_ptr<platform::ui::UITextField> verifyCodeTextField();
    // A row: its field (top, left and width of the row, 29 high) and an underline of
    // the row's width, 0.5 high, 1 below the field.
    std::shared_ptr<platform::ui::UIView> mobileTextFieldView();
    std::shared_ptr<platform::ui::UIView> passwordTextFieldView();
    std::shared_ptr<platform::ui::UIView> verifyCodeTextFieldView();
    // "免费获取验证码" in white on the accent, corner radius 4.
    std::shared_ptr<platform::ui::UIButton> verifyButton();
    // Clear tint; titles in the Look's font, grey, and in the accent when selected.
    std::shared_ptr<MISSegmentControl> segmentControl();
    // The segment control (top, left, full width, segmentHeight high), an accent line
    // 0.5 high along the row whose bottom is 0.5 above the row's, and the selection line
    // under the left half.
    std::shared_ptr<platform::ui::UIView> segmentControlView();
    // Accent, 1.5 high, half the row's width, its bottom 0.5 above the row's.
    std::shared_ptr<platform::ui::UIView> segmentSelectedLine();
    // The selection line under the right half of the segment row, or under the left.
    void placeSelectedLine(bool rightHalf);

    // The view is one of the three fields (nothing is built to answer).
    bool ownsField(const platform::ui::UIView* view) const;
    // One of the three fields is first responder.
    bool isEditing();

    // ---- Shared pieces ----------------------------------------------------------------------
    // The main screen's width and height, which the views are laid out by.
    static double screenWidth();
    static double screenHeight();
    // A button for constraint layout: the title in the font, a one-point picture of the
    // colour as background for the normal state, corner radius 4, clipped.
    static std::shared_ptr<platform::ui::UIButton> filledButton(const std::string& title,
                                                                const platform::ui::UIFont& font,
                                                                const platform::ui::UIColor& colour);
    // One tap of one finger on the view runs the action; the recogniser's delegate is given.
    static void addEndEditingTap(platform::ui::UIView& view, std::function<void()> action,
                                 const std::shared_ptr<platform::ui::UIGestureRecognizerDelegate>& delegate);
    // The text field a text-change notification is about; nullptr for any other object.
    static std::shared_ptr<platform::ui::UITextField> changedField(const platform::Notification& note);
    // A phone or password field (tag 1000 or 1001) of any screen: editing it ends a code step.
    static bool isCredentialField(const platform::ui::UIView* view);

    struct KeyboardChange {
        // The keyboard's end frame in window coordinates; nullopt when the note has none.
        std::optional<platform::ui::CGRect> endFrame;
        // Its animation, 0.25 s and curve 7 when the note lacks them.
        double duration = 0.25;
        int64_t curve = 7;
    };
    static KeyboardChange keyboardChange(const platform::Notification& note);

private:
    std::shared_ptr<platform::ui::UITextField> makeField(const std::string& placeholder) const;
    static std::shared_ptr<platform::ui::UIView> makeFieldRow(const std::shared_ptr<platform::ui::UITextField>& field);

    Look look_;
    Actions actions_;
    std::shared_ptr<platform::ui::UITextField> mobileTextField_;
    std::shared_ptr<platform::ui::UITextField> passwordTextField_;
    std::shared_ptr<platform::ui::UITextField> verifyCodeTextField_;
    std::shared_ptr<platform::ui::UIView> mobileTextFieldView_;
    std::shared_ptr<platform::ui::UIView> passwordTextFieldView_;
    std::shared_ptr<platform::ui::UIView> verifyCodeTextFieldView_;
    std::shared_ptr<platform::ui::UIButton> verifyButton_;
    std::shared_ptr<MISSegmentControl> segmentControl_;
    std::shared_ptr<platform::ui::UIView> segmentControlView_;
    std::shared_ptr<platform::ui::UIView> segmentSelectedLine_;
};
