/*
 * Wraps a text field and a cancel button and reports what happens in them as events of the bar.
 * FieldDelegate relays the start and end of editing and the return key, while the two targets
 * added in initialize relay text changes and cancel taps. The delegate and the search display are
 * both held weakly and locked for each call. initialize must run before the text, cancel and
 * layout methods, which use field_ and cancel_ without checking them.
 */
#include "Platform/ui/UISearchBar.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UITextField.h"

namespace platform::ui {

// Passes the field's editing calls on as the bar's own.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
public:
    explicit FieldDelegate(UISearchBar* bar) : bar_(bar) {}
    std::optional<bool> textFieldShouldBeginEditing(UITextField&) override {
        // A delegate that gives no answer allows editing, as does having no delegate; only an
        // explicit false refuses.
        if (auto d = bar_->delegate()) return d->searchBarShouldBeginEditing(*bar_).value_or(true);
        return true;
    }
    void textFieldDidBeginEditing(UITextField&) override {
        if (auto d = bar_->delegate()) d->searchBarTextDidBeginEditing(*bar_);
        if (auto display = bar_->display_.lock()) display->searchBarTextDidBeginEditing(*bar_);
    }
    void textFieldDidEndEditing(UITextField&) override {
        if (auto d = bar_->delegate()) d->searchBarTextDidEndEditing(*bar_);
    }
    std::optional<bool> textFieldShouldReturn(UITextField&) override {
        if (auto d = bar_->delegate()) d->searchBarSearchButtonClicked(*bar_);
        // The bar does not end editing itself here; a delegate that wants the keyboard gone has to
        // do so.
        return false;
    }

private:
    UISearchBar* bar_; // the bar owns this object
};

std::shared_ptr<UISearchBar> UISearchBar::create() { return ui::create<UISearchBar>(); }

std::shared_ptr<UISearchBar> UISearchBar::initWithFrame(const CGRect& frame) {
    auto bar = create();
    bar->setFrame(frame);
    return bar;
}

void UISearchBar::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::rgb(201, 201, 206));
    field_ = UITextField::create();
    field_->setBackgroundColor(UIColor::whiteColor());
    field_->layer().cornerRadius = 5;
    field_->setFont(UIFont::systemFontOfSize(14));
    field_->setReturnKeyType(UIReturnKeyType::Search);
    // Held in a member so that it lives as long as the bar it points back to.
    fieldDelegate_ = std::make_shared<FieldDelegate>(this);
    field_->setDelegate(fieldDelegate_);
    field_->addTarget(
        [this] {
            // The lambda captures a plain this, so the bar is held here until both listeners have
            // been called, in case the first one releases it.
            auto keep = shared_from_this();
            // A copy, so both listeners get the same text even if the first one sets the field's
            // text.
            const std::string text = field_->text();
            if (auto display = display_.lock()) display->textDidChange(*this, text);
            if (auto d = delegate()) d->textDidChange(*this, text);
        },
        UIControlEventEditingChanged);
    addSubview(field_);
    cancel_ = UIButton::buttonWithType(UIButtonType::System);
    cancel_->setTitle(std::string("取消"), UIControlStateNormal);
    cancel_->addTarget(
        [this] {
            auto keep = shared_from_this();
            if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
            if (auto display = display_.lock()) display->searchBarCancelButtonClicked(*this);
        },
        UIControlEventTouchUpInside);
    cancel_->setHidden(true);
    addSubview(cancel_);
}

const std::string& UISearchBar::text() const { return field_->text(); }
void UISearchBar::setText(const std::string& text) { field_->setText(text); }
const std::string& UISearchBar::placeholder() const { return field_->placeholder(); }
void UISearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

void UISearchBar::setShowsCancelButton(bool on, bool) {
    showsCancelButton_ = on;
    cancel_->setHidden(!on);
    // The field's width depends on whether the cancel button is shown, so both frames have to be
    // worked out again.
    setNeedsLayout();
}

void UISearchBar::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    const double cancelWidth = showsCancelButton_ ? 52 : 0;
    // In a bar 320 wide the field runs from 8 to 312. With the cancel button shown it is 252 wide
    // and ends at 260, and the button takes 264 to 316. The lower bound of 0 keeps a very small
    // bar from giving a negative size.
    field_->setFrame(CGRect{{8, 8}, {std::max(0.0, b.width() - 16 - cancelWidth), std::max(0.0, b.height() - 16)}});
    cancel_->setFrame(CGRect{{b.width() - cancelWidth - 4, 0}, {cancelWidth, b.height()}});
}

void UISearchBar::describe(Description& d) const { d.kind = "searchbar"; }

} // namespace platform::ui
