#pragma once
// The quick-send bar: four items "通知", "作业", "评语" and "聊天" of equal width, 10
// points apart and from the edges; a tap reports the item's number, 1 to 4.
#include "Messaging/Sessions/MISShortcutItemsView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MISShortcutViewItem;

class MISShortcutView : public MISShortcutItemsView {
public:
    static std::shared_ptr<MISShortcutView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    // Made once: tags 1001 to 1004 in the order of the bar.
    const std::vector<std::shared_ptr<MISShortcutViewItem>>& items();
};
