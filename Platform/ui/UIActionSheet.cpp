/*
 * Builds an action sheet's button list and runs its showing and dismissal. The public show calls
 * all lead to show() with a word for the place; the view, item or rectangle they are given is not
 * used. A person's pick and a dismissal from code both end in dismiss(). The "will" callbacks run
 * inside the call, the "did" callbacks are posted to the main run loop, and visible_ guards
 * against showing or dismissing twice.
 */
#include "Platform/ui/UIActionSheet.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/UIDialogStack.h"

namespace platform::ui {

std::shared_ptr<UIActionSheet> UIActionSheet::create() { return ui::create<UIActionSheet>(); }

std::shared_ptr<UIActionSheet> UIActionSheet::initWithTitle(const std::string& title,
                                                            const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                            const std::optional<std::string>& cancelButtonTitle,
                                                            const std::optional<std::string>& destructiveButtonTitle,
                                                            const std::vector<std::string>& otherButtonTitles) {
    auto s = create();
    s->title_ = title;
    s->delegate_ = delegate;
    // The order of these three steps fixes the indices: a destructive title, two others and a
    // cancel title get 0, 1, 2 and 3. An absent title adds no button and leaves its index at −1.
    if (destructiveButtonTitle) s->destructiveIndex_ = s->addButtonWithTitle(*destructiveButtonTitle);
    for (auto& t : otherButtonTitles) s->addButtonWithTitle(t);
    if (cancelButtonTitle) s->cancelIndex_ = s->addButtonWithTitle(*cancelButtonTitle);
    return s;
}

int64_t UIActionSheet::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<int64_t>(buttons_.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(int64_t i) const {
    return i >= 0 && i < numberOfButtons() ? buttons_[static_cast<size_t>(i)] : std::string();
}

// With destructive at 0 and cancel at 3 of four buttons this gives 1; −1 when every button is one
// of those two, or there are none.
int64_t UIActionSheet::firstOtherButtonIndex() const {
    for (int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>&) { show("view"); }
void UIActionSheet::showFromTabBar(const std::shared_ptr<UIView>&) { show("tabBar"); }
void UIActionSheet::showFromToolbar(const std::shared_ptr<UIView>&) { show("toolbar"); }
void UIActionSheet::showFromRect(const CGRect&, const std::shared_ptr<UIView>&, bool) { show("rect"); }
void UIActionSheet::showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>&, bool) { show("barButtonItem"); }

void UIActionSheet::show(const std::string& from) {
    if (visible_) return;
    auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
    // Set before the delegate hears of it, so a show() made from willPresentActionSheet returns at
    // once.
    visible_ = true;
    shownFrom_ = from;
    UIDialogStack::push(self);
    if (auto d = delegate()) d->willPresentActionSheet(*this);
    RunLoop::main().post([self] {
        // A sheet dismissed before this turn comes gets no didPresentActionSheet.
        if (!self->visible_) return;
        if (auto d = self->delegate()) d->didPresentActionSheet(*self);
    });
}

void UIActionSheet::userClickButtonInternal(int64_t index) {
    if (!visible_) return;
    // Holds the sheet through the delegate's handler, which may drop the last other reference to
    // it.
    auto self = shared_from_this();
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    // Does nothing if the handler has already dismissed the sheet, so the dismissal callbacks are
    // not sent twice.
    dismiss(index);
}

void UIActionSheet::dismissWithClickedButtonIndex(int64_t index, bool) { dismiss(index); }

void UIActionSheet::dismiss(int64_t index) {
    if (!visible_) return;
    auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    visible_ = false;
    UIDialogStack::remove(this);
    // The captured self keeps the sheet alive until the callback has run. The delegate is looked
    // up again then, as it may have gone or been replaced.
    RunLoop::main().post([self, index] {
        if (auto d = self->delegate()) d->didDismissWithButtonIndex(*self, index);
    });
}

void UIActionSheet::describe(Description& d) const {
    d.kind = "sheet";
    if (!title_.empty()) d.text = title_;
}

} // namespace platform::ui
