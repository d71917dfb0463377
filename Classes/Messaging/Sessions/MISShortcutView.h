#pragma once
// The quick-send bar: four items "通知", "作业", "评语" and "聊天" of equal width, 10
// points apart and from the edges; a tap reports the item's number, 1 to 4.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MISShortcutViewItem;

class MISShortcutView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISShortcutView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    // Made once: tags 1001 to 1004 in the order of the bar.
    const std::vector<std::shared_ptr<MISShortcutViewItem>>& items();
    // Kept as a copy; an empty callback is ignored and the old one stays.
    void setSelectBlock(std::function<void(int64_t)> block);
    // The tapped button: its tag minus 1000 goes to the callback.
    void selectItem(const platform::ui::UIView& button);
    // Out-of-range indexes change nothing.
    void setBadgeValue(int64_t value, int64_t index);

private:
    std::vector<std::shared_ptr<MISShortcutViewItem>> items_;
    std::function<void(int64_t)> selectBlock_;
};
