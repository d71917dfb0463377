#pragma once
// A multi-line text input (a scroll view). First-responder changes and user edits run
// as for text fields: shouldChangeTextInRange (a refusal changes nothing), text and
// selection update, textViewDidChange, then UITextViewTextDidChangeNotification with the
// view as object. The return key is a change with "\n". Its content height is the text
// measured at the width − 10 (less the text container inset's sides), plus the inset's
// top and bottom (16).
//
// Its text is its content: it lays the text out once per change of text, font or width,
// and what lies outside its bounds is scrolled away (the renderer draws only the lines
// that show). A person's drag scrolls it within its content; after a user edit it scrolls
// the caret's line into view, as a phone's does while the teacher types past its bottom;
// a content that shrinks below the offset takes the offset back to its end.
//
// While it is first responder it answers the edit menu's standard actions: "cut:" and
// "copy:" with a selection, "paste:" with a text on the general pasteboard, "selectAll:"
// with a text; cut and paste are user edits (the delegate may refuse them).
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIScrollView.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class UITextView;

inline constexpr std::string_view UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr std::string_view UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr std::string_view UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class UITextViewDelegate : public UIScrollViewDelegate {
public:
    virtual std::optional<bool> textViewShouldBeginEditing(UITextView&) { return std::nullopt; }
    virtual void textViewDidBeginEditing(UITextView&) {}
    virtual std::optional<bool> textViewShouldEndEditing(UITextView&) { return std::nullopt; }
    virtual void textViewDidEndEditing(UITextView&) {}
    virtual std::optional<bool> shouldChangeTextInRange(UITextView&, NSRange range, const std::string& text) {
        (void)range, (void)text;
        return std::nullopt;
    }
    virtual void textViewDidChange(UITextView&) {}
    virtual void textViewDidChangeSelection(UITextView&) {}
};

class UITextView : public UIScrollView, public UIMenuResponder {
public:
    static std::shared_ptr<UITextView> create();
    static std::shared_ptr<UITextView> initWithFrame(const CGRect& frame);

    const std::string& text() const { return text_; }
    // Silent: no delegate call or notification.
    void setText(const std::string& text);
    // Shown while the text is empty (the growing input views of the app set one).
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p) { placeholder_ = p; }
    const std::optional<UIColor>& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(std::optional<UIColor> c) { placeholderColor_ = std::move(c); }
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& f);
    const std::optional<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> c) { textColor_ = std::move(c); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType t) { keyboardType_ = t; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType t) { returnKeyType_ = t; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKeyAutomatically_ = on; }
    UIEdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(UIEdgeInsets i) {
        textContainerInset_ = i;
        updateContentSize();
    }
    NSRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(NSRange r);
    std::optional<NSRange> markedRange() const { return markedRange_; }
    bool isEditing() const { return editing_; }

    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& d);

    bool canBecomeFirstResponder() const override { return editable_ || selectable_; }
    CGSize sizeThatFits(CGSize size) const override;
    void describe(Description& d) const override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    // The edit menu: nothing while it is not first responder.
    bool canPerformAction(const std::string& action) override;
    void performMenuAction(const std::string& action) override;

    // ---- Internal to the layer: first-responder hooks and user edits (the driver) ----
    bool isTextInput() const override { return editable_; }
    bool shouldBeginFirstResponder() override;
    bool shouldEndFirstResponder() override;
    void didBeginFirstResponder() override;
    void didEndFirstResponder() override;
    bool userReplaceInternal(NSRange range, const std::string& replacement, bool keepMarked = false);

    // ---- Internal to the layer: the text laid out (the renderer draws from it) ----
    // The lines of the text as the view lays it out, top to bottom, one line height of
    // the font each, from the text container inset's top; a paragraph's line feed
    // belongs to no line.
    const std::vector<std::string>& laidOutLinesInternal() const { return lines_; }
    // The UTF-16 offset in the text where each laid-out line begins.
    const std::vector<size_t>& lineStartsInternal() const { return lineStarts_; }
    // The line a caret before UTF-16 unit `offset` stands on: at a wrap, the line that
    // begins there. 0 for an empty text.
    size_t lineOfOffsetInternal(size_t offset) const;

protected:
    void boundsSizeDidChange(CGSize oldSize) override;

private:
    // The width the text is laid out at.
    double textWidth(double viewWidth) const;
    // Lays the text out again; the content size follows, and the offset stays within it.
    void updateContentSize();
    // The caret's line brought into view, with the inset above the first line or under
    // the last.
    void scrollCaretToVisible();

    std::string text_, placeholder_;
    std::optional<UIColor> placeholderColor_ = UIColor::colorWithWhite(0.7);
    UIFont font_ = UIFont::systemFontOfSize(12);
    std::optional<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    bool editable_ = true, selectable_ = true;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    bool enablesReturnKeyAutomatically_ = false;
    UIEdgeInsets textContainerInset_{8, 0, 8, 0};
    NSRange selectedRange_;
    std::optional<NSRange> markedRange_;
    bool editing_ = false;
    std::weak_ptr<UITextViewDelegate> delegate_;
    std::vector<std::string> lines_;
    std::vector<size_t> lineStarts_;
};

} // namespace platform::ui
