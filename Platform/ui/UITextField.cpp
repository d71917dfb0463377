/*
 * Keeps a one-line field's text, selection and marked range in step, and reports changes to its
 * delegate, control targets and notification observers. Focus changes arrive through the
 * should/did responder hooks, and user edits through userReplaceInternal(), which asks the
 * delegate before touching the text. The editing flag set by the did hooks also decides which side
 * views layout shows.
 */
#include "Platform/ui/UITextField.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/TextEditing.h"
#include "Platform/ui/UTF16.h"

namespace platform::ui {

std::shared_ptr<UITextField> UITextField::create() { return ui::create<UITextField>(); }

std::shared_ptr<UITextField> UITextField::initWithFrame(const CGRect& frame) {
    auto f = create();
    f->setFrame(frame);
    return f;
}

// The caret is counted in UTF-16 units, not bytes. The marked range is dropped because it pointed
// into the old text.
void UITextField::setText(const std::string& text) {
    text_ = text;
    selectedRange_ = NSRange{UTF16::length(text_), 0};
    markedRange_.reset();
    invalidateIntrinsicContentSize();
}

void UITextField::setFont(const UIFont& f) {
    font_ = f;
    invalidateIntrinsicContentSize();
}

void UITextField::setSelectedRange(NSRange r) { selectedRange_ = TextEditing::clamped(text_, r); }

void UITextField::setLeftView(const std::shared_ptr<UIView>& v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = v;
    if (v) addSubview(v);
}

void UITextField::setRightView(const std::shared_ptr<UIView>& v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = v;
    if (v) addSubview(v);
}

bool UITextField::canBecomeFirstResponder() const { return isEnabled(); }

CGSize UITextField::intrinsicContentSize() const {
    // An empty field is as wide as its placeholder. The height comes from the font alone, so it
    // stays the same whatever is typed.
    CGSize t = TextMetrics::sizeWithFont(text_.empty() ? placeholder_ : text_, font_);
    return CGSize{t.width, font_.lineHeight()};
}

CGSize UITextField::sizeThatFits(CGSize) const { return intrinsicContentSize(); }

// Side views keep their own size and are only moved, centred vertically: in a 300 by 30 field, a
// 20 by 20 right view lands at x = 280, y = 5. Visibility depends on editing_, which is why both
// did hooks ask for a new layout.
void UITextField::layoutSubviews() {
    auto shown = [&](UITextFieldViewMode m) {
        return m == UITextFieldViewMode::Always || (m == UITextFieldViewMode::WhileEditing && editing_) ||
               (m == UITextFieldViewMode::UnlessEditing && !editing_);
    };
    const CGRect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!shown(leftViewMode_));
        CGSize s = leftView_->frame().size;
        leftView_->setFrame(CGRect{{0, (b.height() - s.height) / 2}, s});
    }
    if (rightView_) {
        rightView_->setHidden(!shown(rightViewMode_));
        CGSize s = rightView_->frame().size;
        rightView_->setFrame(CGRect{{b.width() - s.width, (b.height() - s.height) / 2}, s});
    }
}

void UITextField::describe(Description& d) const {
    d.kind = "field";
    d.leaf = true;
    if (!text_.empty()) {
        if (secure_) {
            std::string dots;
            // One bullet per grapheme cluster, so a letter with a combining accent counts once;
            // the real text is not put in the description.
            for (size_t i = 0, n = UTF16::graphemeClusters(text_).size(); i < n; ++i) dots += "\xE2\x80\xA2";
            d.text = dots;
        } else {
            d.text = text_;
        }
    }
    if (!isEnabled()) d.flags.push_back("disabled");
    if (secure_) d.flags.push_back("secure");
    TextEditing::describeFocusAndPlaceholder(d, isFirstResponder(), text_, placeholder_);
}

bool UITextField::shouldBeginFirstResponder() {
    // A delegate that gives no answer (nullopt) counts as a yes, as does having no delegate.
    if (auto d = delegate()) return d->textFieldShouldBeginEditing(*this).value_or(true);
    return true;
}

bool UITextField::shouldEndFirstResponder() {
    if (auto d = delegate()) return d->textFieldShouldEndEditing(*this).value_or(true);
    return true;
}

// The flag is set first so that callbacks see isEditing() as true, and clearing comes before them
// so that they see the emptied text. The shared pointer keeps the field alive through the
// callbacks and is the notification's object.
void UITextField::didBeginFirstResponder() {
    auto self = std::static_pointer_cast<UITextField>(shared_from_this());
    editing_ = true;
    if (clearsOnBeginEditing_) setText("");
    selectedRange_ = NSRange{UTF16::length(text_), 0};
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    NotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification, self);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    setNeedsLayout();
}

void UITextField::didEndFirstResponder() {
    auto self = std::static_pointer_cast<UITextField>(shared_from_this());
    editing_ = false;
    // Unfinished marked text stays in the field as ordinary text; only its range is forgotten.
    markedRange_.reset();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    NotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, self);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    setNeedsLayout();
}

bool UITextField::userReplaceInternal(NSRange range, const std::string& replacement, bool keepMarked) {
    auto self = std::static_pointer_cast<UITextField>(shared_from_this());
    if (auto d = delegate())
        if (!d->shouldChangeCharactersInRange(*this, range, replacement).value_or(true)) return false;
    // Runs after the delegate's answer, so the range is checked against the text as the delegate
    // left it. A false return sends no event or notification.
    if (!TextEditing::replace(text_, selectedRange_, markedRange_, range, replacement, keepMarked)) return false;
    invalidateIntrinsicContentSize();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, self);
    return true;
}

bool UITextField::userReturnInternal() {
    auto self = shared_from_this();
    bool ok = true;
    if (auto d = delegate()) ok = d->textFieldShouldReturn(*this).value_or(true);
    if (!ok) return false;
    // The field resigns here only if some target listens for this event; otherwise an accepted
    // return leaves the focus alone, unless the delegate moved it.
    if (hasActionsForControlEvents(UIControlEventEditingDidEndOnExit)) {
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        resignFirstResponder();
    }
    return true;
}

void UITextField::didTapInside(const UITouch&) { becomeFirstResponder(); }

} // namespace platform::ui
