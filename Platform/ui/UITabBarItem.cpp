/*
 * Builds tab items and reports their changes. Both initWithTitle forms go through create, which
 * gives a new item the app-wide title attributes, and then fill the fields directly, so building
 * an item runs no change handler. The notifying setters store first and call changed afterwards,
 * so the handler reads the new value.
 */
#include "Platform/ui/UITabBarItem.h"

#include "Platform/ui/UIAppearance.h"

namespace platform::ui {

std::shared_ptr<UITabBarItem> UITabBarItem::create() {
    auto item = std::make_shared<UITabBarItem>();
    item->attributes_ = UIAppearance::shared().tabBarItem.titleTextAttributes;
    return item;
}

std::shared_ptr<UITabBarItem> UITabBarItem::initWithTitle(const std::string& title,
                                                          const std::shared_ptr<UIImage>& image,
                                                          const std::shared_ptr<UIImage>& selectedImage) {
    auto item = create();
    item->title_ = title;
    item->image_ = image;
    item->selectedImage_ = selectedImage;
    return item;
}

std::shared_ptr<UITabBarItem> UITabBarItem::initWithTitle(const std::string& title,
                                                          const std::shared_ptr<UIImage>& image, int64_t tag) {
    // nullptr selects the overload that takes a selected image; a literal 0 would convert to the
    // tag type and make this function call itself.
    auto item = initWithTitle(title, image, nullptr);
    item->tag_ = tag;
    return item;
}

void UITabBarItem::changed() {
    if (onChange_) {
        // Runs a copy, so a handler that replaces onChange_ through setChangeHandlerInternal does
        // not destroy the function while it is running.
        auto f = onChange_;
        f();
    }
}

void UITabBarItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}
void UITabBarItem::setImage(const std::shared_ptr<UIImage>& image) {
    image_ = image;
    changed();
}
void UITabBarItem::setSelectedImage(const std::shared_ptr<UIImage>& image) {
    selectedImage_ = image;
    changed();
}
void UITabBarItem::setBadgeValue(std::optional<std::string> badge) {
    badgeValue_ = std::move(badge);
    changed();
}
void UITabBarItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

TextAttributes UITabBarItem::titleTextAttributesForState(UIControlState state) const {
    auto it = attributes_.find(state);
    return it == attributes_.end() ? TextAttributes{} : it->second;
}

void UITabBarItem::setTitleTextAttributes(const TextAttributes& attributes, UIControlState state) {
    attributes_[state] = attributes;
}

} // namespace platform::ui
