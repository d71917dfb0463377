#pragma once
// A one-line text input. Becoming first responder (a tap, or code): the field's
// textFieldShouldBeginEditing, the old first responder's shouldEnd (a refusal stops),
// the old one ends, then this one begins (didBeginEditing, the begin notification,
// editing-did-begin), then the keyboard. A user edit (the driver's type, paste, clear)
// is one change: shouldChangeCharactersInRange (a refusal changes nothing), text and
// selection update, editing-changed, then UITextFieldTextDidChangeNotification with the
// field as object. Setting the text in code sends nothing. Return: textFieldShouldReturn,
// and on true the ended-on-exit actions (the field then resigns, as the platform's does).
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIFont.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

class UITextField;

inline constexpr std::string_view UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr std::string_view UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr std::string_view UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual std::optional<bool> textFieldShouldBeginEditing(UITextField&) { return std::nullopt; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual std::optional<bool> textFieldShouldEndEditing(UITextField&) { return std::nullopt; }
    virtual void textFieldDidEndEditing(UITextField&) {}
    virtual std::optional<bool> shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& string) {
        (void)range, (void)string;
        return std::nullopt;
    }
    virtual std::optional<bool> textFieldShouldClear(UITextField&) { return std::nullopt; }
    virtual std::optional<bool> textFieldShouldReturn(UITextField&) { return std::nullopt; }
};

enum class UITextBorderStyle { None, Line, Bezel, RoundedRect };
enum class UITextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class UITextField : public UIControl {
public:
    static std::shared_ptr<UITextField> create();
    static std::shared_ptr<UITextField> initWithFrame(const CGRect& frame);

    const std::string& text() const { return text_; }
    // Silent: no delegate call, event or notification; the caret goes to the end.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p) { placeholder_ = p; }
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& f);
    const std::optional<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> c) { textColor_ = std::move(c); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a) { alignment_ = a; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on) { secure_ = on; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType t) { keyboardType_ = t; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType t) { returnKeyType_ = t; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKeyAutomatically_ = on; }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode m) { clearButtonMode_ = m; }
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle s) { borderStyle_ = s; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }
    std::shared_ptr<UIView> leftView() const { return leftView_; }
    void setLeftView(const std::shared_ptr<UIView>& v);
    UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(UITextFieldViewMode m) { leftViewMode_ = m; setNeedsLayout(); }
    std::shared_ptr<UIView> rightView() const { return rightView_; }
    void setRightView(const std::shared_ptr<UIView>& v);
    UITextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(UITextFieldViewMode m) { rightViewMode_ = m; setNeedsLayout(); }
    bool isEditing() const { return editing_; }
    // UTF-16 units.
    NSRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(NSRange r);
    std::optional<NSRange> markedRange() const { return markedRange_; }

    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& d) { delegate_ = d; }

    bool canBecomeFirstResponder() const override;
    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void describe(Description& d) const override;

    // ---- Internal to the layer: first-responder hooks and user edits (the driver) ----
    bool isTextInput() const override { return true; }
    bool shouldBeginFirstResponder() override;
    bool shouldEndFirstResponder() override;
    void didBeginFirstResponder() override;
    void didEndFirstResponder() override;
    // One user change; false when the delegate refused it or the range is outside the text.
    bool userReplaceInternal(NSRange range, const std::string& replacement, bool keepMarked = false);
    // The return key; true when the field accepted it.
    bool userReturnInternal();

protected:
    void didTapInside(const UITouch& touch) override;

private:
    std::string text_, placeholder_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    std::optional<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    bool secure_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    bool enablesReturnKeyAutomatically_ = false;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    bool clearsOnBeginEditing_ = false;
    std::shared_ptr<UIView> leftView_, rightView_;
    UITextFieldViewMode leftViewMode_ = UITextFieldViewMode::Never, rightViewMode_ = UITextFieldViewMode::Never;
    bool editing_ = false;
    NSRange selectedRange_;
    std::optional<NSRange> markedRange_;
    std::weak_ptr<UITextFieldDelegate> delegate_;
};

} // namespace platform::ui
