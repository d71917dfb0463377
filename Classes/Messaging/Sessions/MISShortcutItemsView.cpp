/*
 * Links each item's button to one shared callback: prepareItem installs an action that leads to
 * selectItem, which turns the button's tag into a number.
 */
#include "Messaging/Sessions/MISShortcutItemsView.h"

#include "Messaging/Sessions/MISShortcutViewItem.h"

#include "Platform/ui/UIControl.h"

using namespace platform::ui;

void MISShortcutItemsView::setSelectBlock(std::function<void(int64_t)> block) {
    if (block) selectBlock_ = std::move(block);
}

void MISShortcutItemsView::selectItem(const UIView& button) {
    if (selectBlock_) selectBlock_(button.tag() - 1000);
}

void MISShortcutItemsView::setBadgeValue(int64_t value, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(items_.size())) return;
    items_[static_cast<size_t>(index)]->setBadgeValue(value);
}

void MISShortcutItemsView::prepareItem(const std::shared_ptr<MISShortcutViewItem>& item, const std::string& title,
                                       const std::string& imageName, int64_t tag) {
    // This view owns its items and each item keeps the action, so a strong pointer here would form
    // a cycle that never frees them.
    std::weak_ptr<MISShortcutItemsView> weak = std::static_pointer_cast<MISShortcutItemsView>(shared_from_this());
    item->setTitle(title);
    item->setImageName(imageName);
    // Must precede addTarget, which copies the item's tag to its button.
    item->setTag(tag);
    item->addTarget([weak](UIControl& button) {
        if (auto self = weak.lock()) self->selectItem(button);
    });
}
