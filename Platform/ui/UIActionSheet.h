/*
 * Declares the sheet as a view that holds its title, button titles and state, and the delegate
 * interface it reports to. A button is known by its position in the list, and that index is what
 * the click and dismissal callbacks carry. A client makes a sheet, may add buttons, and calls one
 * of the show methods; the sheet then reports its progress to the delegate, whose methods do
 * nothing unless overridden.
 */
#pragma once
// An action sheet: made at once its buttons are the destructive one, the others, then
// cancel last; buttons added later keep their order. Shown and picked like an alert.
#include "Platform/ui/UIView.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class UIActionSheet;
class UIBarButtonItem;

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    // Sent for a person's pick only, before willDismissWithButtonIndex and while the sheet still
    // counts as visible.
    virtual void clickedButtonAtIndex(UIActionSheet&, int64_t buttonIndex) { (void)buttonIndex; }
    // Runs inside the show call, after the sheet has been pushed on the dialog stack.
    virtual void willPresentActionSheet(UIActionSheet&) {}
    virtual void didPresentActionSheet(UIActionSheet&) {}
    virtual void willDismissWithButtonIndex(UIActionSheet&, int64_t buttonIndex) { (void)buttonIndex; }
    // Runs from the main run loop, when isVisible() has already turned false.
    virtual void didDismissWithButtonIndex(UIActionSheet&, int64_t buttonIndex) { (void)buttonIndex; }
    virtual void actionSheetCancel(UIActionSheet&) {}
};

enum class UIActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class UIActionSheet : public UIView {
public:
    static std::shared_ptr<UIActionSheet> initWithTitle(const std::string& title,
                                                        const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                        const std::optional<std::string>& cancelButtonTitle,
                                                        const std::optional<std::string>& destructiveButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles = {});
    // A sheet with no title, delegate or buttons; fill it with the setters and addButtonWithTitle.
    static std::shared_ptr<UIActionSheet> create();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    // Null when no delegate was set or it no longer exists, so test the result before use.
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& d) { delegate_ = d; }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle s) { style_ = s; }

    // Appends the button and returns its index: the third one added gets 2.
    int64_t addButtonWithTitle(const std::string& title);
    int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
    // An index below 0 or past the last button gives an empty string.
    std::string buttonTitleAtIndex(int64_t index) const;
    int64_t cancelButtonIndex() const { return cancelIndex_; }
    // Names an existing button as the cancel one; no button is added or moved.
    // firstOtherButtonIndex() skips it from then on.
    void setCancelButtonIndex(int64_t i) { cancelIndex_ = i; }
    int64_t destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int64_t i) { destructiveIndex_ = i; }
    int64_t firstOtherButtonIndex() const;

    bool isVisible() const { return visible_; }
    void showInView(const std::shared_ptr<UIView>& view);
    void showFromTabBar(const std::shared_ptr<UIView>& tabBar);
    void showFromToolbar(const std::shared_ptr<UIView>& toolbar);
    void showFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view, bool animated);
    void showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    // Where it was shown: "view", "tabBar", "toolbar", "rect" or "barButtonItem".
    const std::string& shownFrom() const { return shownFrom_; }
    // Skips clickedButtonAtIndex but still sends both dismissal callbacks with this index. Does
    // nothing when the sheet is not shown; `animated` has no effect.
    void dismissWithClickedButtonIndex(int64_t index, bool animated);

    void describe(Description& d) const override;

    // A person picks a button (the driver).
    void userClickButtonInternal(int64_t index);

private:
    void show(const std::string& from);
    void dismiss(int64_t index);

    std::string title_;
    // Weak, so a delegate may own its sheet without the two keeping each other alive.
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    UIActionSheetStyle style_ = UIActionSheetStyle::Automatic;
    std::vector<std::string> buttons_;
    // −1 stands for no such button.
    int64_t cancelIndex_ = -1, destructiveIndex_ = -1;
    bool visible_ = false;
    // Keeps the last place after the sheet is dismissed.
    std::string shownFrom_;
};

} // namespace platform::ui
