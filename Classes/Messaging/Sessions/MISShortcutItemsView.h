#pragma once
// What the shortcut bars and grids share: their items, the callback a tap reports to
// (the item's tag less 1000) and the badges set by position. Each bar makes and places
// its own items.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MISShortcutViewItem;

class MISShortcutItemsView : public platform::ui::UIView {
public:
    // One item of a bar: its tag (1000 more than what a tap reports), caption and picture.
    struct ItemSpec {
        int64_t tag;
        const char* title;
        const char* image;
    };

    // Kept as a copy; an empty callback is ignored and the old one stays.
    void setSelectBlock(std::function<void(int64_t)> block);
    // The tapped button: its tag minus 1000 goes to the callback.
    void selectItem(const platform::ui::UIView& button);
    // The badge of the item at that index; nothing for an index outside the items.
    void setBadgeValue(int64_t value, int64_t index);

protected:
    // Gives the item its caption, picture and tag, and makes its button report here.
    void prepareItem(const std::shared_ptr<MISShortcutViewItem>& item, const std::string& title,
                     const std::string& imageName, int64_t tag);
    void prepareItem(const std::shared_ptr<MISShortcutViewItem>& item, const ItemSpec& spec) {
        prepareItem(item, spec.title, spec.image, spec.tag);
    }

    std::vector<std::shared_ptr<MISShortcutViewItem>> items_;

private:
    std::function<void(int64_t)> selectBlock_;
};
