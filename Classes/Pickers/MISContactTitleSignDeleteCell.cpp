/*
 * Puts a delete button into the left place of the shared person row and passes its taps on.
 * showContact does not set `obj`, and nothing here clears `obj` or `deletedCompletion` on reuse,
 * so whoever fills the row must set both at each showing.
 */
#include "Pickers/MISContactTitleSignDeleteCell.h"

#include "Data/Contacts/MISContactUser.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

void MISContactTitleSignDeleteCell::initialize() {
    // The base asks leftControl() for its view, so the button is made during this call.
    MISContactTitleSignPickerCell::initialize();
    setBackgroundColor(UIColor::lightGrayColor());
    setSelectionStyle(UITableViewCellSelectionStyle::None);
}

const std::shared_ptr<UIButton>& MISContactTitleSignDeleteCell::deleteButton() {
    if (!deleteButton_) {
        deleteButton_ = AutoLayout::autoLayoutButton();
        deleteButton_->setImage(UIImage::imageNamed(kDeleteImage), UIControlStateNormal);
        deleteButton_->setAccessibilityLabel("删除");
        // The cell owns the button, so a strong reference back from the action would keep both
        // alive.
        deleteButton_->addTarget(weakAction(this, &MISContactTitleSignDeleteCell::toggleDelete),
                                 UIControlEventTouchUpInside);
    }
    return deleteButton_;
}

std::shared_ptr<UIView> MISContactTitleSignDeleteCell::leftControl() { return deleteButton(); }

void MISContactTitleSignDeleteCell::toggleDelete() {
    // The completion receives nullptr if the person no longer exists.
    if (deletedCompletion) deletedCompletion(obj.lock());
}
