/*
 * Keeps what one tab displays, together with a single callback that lets its owner react to
 * changes. Setting the title, an image, the badge or the enabled flag stores the value and then
 * runs that callback through changed. Title attributes are kept per control state and start from
 * what create copies in.
 */
#pragma once
// A tab: title, image, selected image and badge.
#include "Platform/ui/TextAttributes.h"
#include "Platform/ui/UIControlState.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class UIImage;

class UITabBarItem : public std::enable_shared_from_this<UITabBarItem> {
public:
    static std::shared_ptr<UITabBarItem> create();
    static std::shared_ptr<UITabBarItem> initWithTitle(const std::string& title, const std::shared_ptr<UIImage>& image,
                                                       const std::shared_ptr<UIImage>& selectedImage);
    static std::shared_ptr<UITabBarItem> initWithTitle(const std::string& title, const std::shared_ptr<UIImage>& image,
                                                       int64_t tag);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(const std::shared_ptr<UIImage>& image);
    const std::shared_ptr<UIImage>& selectedImage() const { return selectedImage_; }
    void setSelectedImage(const std::shared_ptr<UIImage>& image);
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> badge);
    int64_t tag() const { return tag_; }
    // Stores the number without running the change handler.
    void setTag(int64_t tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Per state (normal, selected); new items start with the app-wide appearance.
    TextAttributes titleTextAttributesForState(UIControlState state) const;
    void setTitleTextAttributes(const TextAttributes& attributes, UIControlState state);

    // Internal to the layer: told of every change (the tab bar rebuilds).
    void setChangeHandlerInternal(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    // Does nothing while no handler is set.
    void changed();

    std::string title_;
    std::shared_ptr<UIImage> image_, selectedImage_;
    std::optional<std::string> badgeValue_;
    int64_t tag_ = 0;
    bool enabled_ = true;
    // Lookups match the whole state value, so a combination such as selected plus disabled needs
    // its own entry; without one the caller gets a default TextAttributes.
    std::map<unsigned, TextAttributes> attributes_;
    // Holds one handler at a time: setting another replaces it.
    std::function<void()> onChange_;
};

} // namespace platform::ui
