#pragma once
// A text input that grows with its text: a view holding one UITextView
// (`internalTextView`) whose height follows the number of lines, between
// `minNumberOfLines` and `maxNumberOfLines`; past the maximum it keeps the maximum's
// height and its text scrolls. The height of n lines is n line heights of the font
// plus the text view's inset above and below them (8 and 1: 9) plus the content
// inset's top and bottom (one line at font 14: 26, each further line 17 more), so the
// text view's content is as tall as the text view up to the maximum; the text wraps at
// the width less the insets' sides and the text view's 10 points of padding. The
// delegate hears of each height change before it is made, and may refuse line breaks
// typed with the return key.
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIView.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class GrowingTextView;

class GrowingTextViewDelegate {
public:
    virtual ~GrowingTextViewDelegate() = default;
    // Before the view takes the new height.
    virtual void willChangeHeight(GrowingTextView& view, double height) { (void)view, (void)height; }
    virtual void didChangeHeight(GrowingTextView& view, double height) { (void)view, (void)height; }
    // The return key: false keeps the line break out of the text.
    virtual std::optional<bool> shouldReturn(GrowingTextView& view) {
        (void)view;
        return std::nullopt;
    }
    // After every change of the text by the user.
    virtual void growingTextViewDidChange(GrowingTextView& view) { (void)view; }
};

class GrowingTextView : public UIView, public UITextViewDelegate {
public:
    static std::shared_ptr<GrowingTextView> create();
    static std::shared_ptr<GrowingTextView> initWithFrame(const CGRect& frame);
    void initialize() override;

    std::shared_ptr<UITextView> internalTextView() const { return textView_; }

    int minNumberOfLines() const { return minLines_; }
    void setMinNumberOfLines(int n);
    int maxNumberOfLines() const { return maxLines_; }
    void setMaxNumberOfLines(int n);
    UIEdgeInsets contentInset() const { return inset_; }
    void setContentInset(UIEdgeInsets inset);

    const std::string& text() const { return textView_->text(); }
    // Silent as on the text view, but the height follows.
    void setText(const std::string& text);
    const UIFont& font() const { return textView_->font(); }
    void setFont(const UIFont& font);
    const std::string& placeholder() const { return textView_->placeholder(); }
    void setPlaceholder(const std::string& p) { textView_->setPlaceholder(p); }
    const std::optional<UIColor>& placeholderColor() const { return textView_->placeholderColor(); }
    void setPlaceholderColor(std::optional<UIColor> c) { textView_->setPlaceholderColor(std::move(c)); }
    UIReturnKeyType returnKeyType() const { return textView_->returnKeyType(); }
    void setReturnKeyType(UIReturnKeyType t) { textView_->setReturnKeyType(t); }

    std::shared_ptr<GrowingTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GrowingTextViewDelegate>& d) { delegate_ = d; }

    // The text view takes or gives up the focus (these name the text view's focus, not
    // this container's, which never takes it).
    bool becomeTextFirstResponder() { return textView_->becomeFirstResponder(); }
    bool resignTextFirstResponder() { return textView_->resignFirstResponder(); }
    bool isTextFirstResponder() const { return textView_->isFirstResponder(); }

    // Lines of the current text (at least 1), and the height they ask for.
    int numberOfTextLines() const;
    double heightForLines(int lines) const;

    void layoutSubviews() override;
    void describe(Description& d) const override;

    // ---- UITextViewDelegate of the inner text view ----
    std::optional<bool> shouldChangeTextInRange(UITextView&, NSRange range, const std::string& text) override;
    void textViewDidChange(UITextView&) override;

private:
    void refreshHeight();

    std::shared_ptr<UITextView> textView_;
    int minLines_ = 1, maxLines_ = 3;
    UIEdgeInsets inset_;
    std::weak_ptr<GrowingTextViewDelegate> delegate_;
};

} // namespace platform::ui
