#pragma once
// The block form of action sheets (the UIActionSheet(Block) category): each way of
// showing a sheet, with a completion that gets the dismissed button's index.
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {
class UIActionSheet;
class UIBarButtonItem;
class UIView;
} // namespace platform::ui

namespace Block {

// With a completion: the sheet becomes its own delegate and keeps the block, which its
// dismissal calls once with the button index. Without one nothing changes: the sheet
// keeps the delegate it had.
void config(const std::shared_ptr<platform::ui::UIActionSheet>& sheet,
            std::function<void(int64_t buttonIndex)> completion);

// config, then the platform's way of showing the sheet.
void showInView(const std::shared_ptr<platform::ui::UIActionSheet>& sheet,
                const std::shared_ptr<platform::ui::UIView>& view, std::function<void(int64_t)> completion);
void showFromToolbar(const std::shared_ptr<platform::ui::UIActionSheet>& sheet,
                     const std::shared_ptr<platform::ui::UIView>& toolbar, std::function<void(int64_t)> completion);
void showFromTabBar(const std::shared_ptr<platform::ui::UIActionSheet>& sheet,
                    const std::shared_ptr<platform::ui::UIView>& tabBar, std::function<void(int64_t)> completion);
void showFromRect(const std::shared_ptr<platform::ui::UIActionSheet>& sheet, const platform::ui::CGRect& rect,
                  const std::shared_ptr<platform::ui::UIView>& view, bool animated,
                  std::function<void(int64_t)> completion);
void showFromBarButtonItem(const std::shared_ptr<platform::ui::UIActionSheet>& sheet,
                           const std::shared_ptr<platform::ui::UIBarButtonItem>& item, bool animated,
                           std::function<void(int64_t)> completion);

} // namespace Block
