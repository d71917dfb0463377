#pragma once
// A search bar: a text field inside a bar, with an optional cancel button at its right.
// Beginning to edit asks the delegate's searchBarShouldBeginEditing (a refusal keeps the
// focus away); every user edit of the field reports textDidChange with the new text;
// setting the text in code reports nothing. The return key reports the search button,
// the cancel button searchBarCancelButtonClicked. Snapshot kind "searchbar", its field
// and cancel button listed under it.
#include "Platform/ui/UIView.h"

#include <optional>
#include <string>

namespace platform::ui {

class UIButton;
class UISearchBar;
class UITextField;

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual std::optional<bool> searchBarShouldBeginEditing(UISearchBar&) { return std::nullopt; }
    virtual void searchBarTextDidBeginEditing(UISearchBar&) {}
    virtual void searchBarTextDidEndEditing(UISearchBar&) {}
    virtual void textDidChange(UISearchBar&, const std::string& searchText) { (void)searchText; }
    virtual void searchBarSearchButtonClicked(UISearchBar&) {}
    virtual void searchBarCancelButtonClicked(UISearchBar&) {}
};

class UISearchBar : public UIView {
public:
    static std::shared_ptr<UISearchBar> create();
    static std::shared_ptr<UISearchBar> initWithFrame(const CGRect& frame);
    void initialize() override;

    const std::string& text() const;
    void setText(const std::string& text);
    const std::string& placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool on, bool animated = false);

    std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchBarDelegate>& d) { delegate_ = d; }

    // The search display controller over the bar (UISearchDisplayController): it hears
    // of the bar's editing, text changes and cancel button after the delegate's
    // begin-editing call and before its text and cancel calls.
    void setSearchDisplayInternal(const std::weak_ptr<UISearchBarDelegate>& display) { display_ = display; }

    // The field inside the bar and the cancel button (hidden while not shown).
    const std::shared_ptr<UITextField>& textField() const { return field_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancel_; }

    CGSize intrinsicContentSize() const override { return CGSize{UIViewNoIntrinsicMetric, 44}; }
    void layoutSubviews() override;
    void describe(Description& d) const override;

private:
    class FieldDelegate;
    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIButton> cancel_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    bool showsCancelButton_ = false;
    std::weak_ptr<UISearchBarDelegate> delegate_;
    std::weak_ptr<UISearchBarDelegate> display_;
};

} // namespace platform::ui
