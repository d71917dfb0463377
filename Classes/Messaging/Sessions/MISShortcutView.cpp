/*
 * Fills the bar from a fixed table of four items and lays them out in one row. The items are made
 * on first request and kept, and setting up the view is what first asks for them here.
 */
#include "Messaging/Sessions/MISShortcutView.h"

#include "Messaging/Sessions/MISShortcutViewItem.h"

#include "Platform/ui/NSLayoutConstraint.h"

using namespace platform::ui;

namespace {
constexpr MISShortcutItemsView::ItemSpec kShortcutItems[] = {
    {1001, "通知", "MISNotification.bundle/SendNotification"},
    {1002, "作业", "MISNotification.bundle/SendHomeWork"},
    {1003, "评语", "MISNotification.bundle/SendEvalutaion"},
    {1004, "聊天", "MISNotification.bundle/SendChat"},
};
} // namespace

std::shared_ptr<MISShortcutView> MISShortcutView::initWithFrame(const CGRect& frame) {
    auto bar = platform::ui::create<MISShortcutView>();
    bar->setFrame(frame);
    return bar;
}

void MISShortcutView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
    std::map<std::string, std::shared_ptr<UIView>> views;
    // The call to items() in the condition creates the items, so items_[i] is valid in the body.
    // The names item1 to item4 are the ones the layout formats use.
    for (size_t i = 0; i < items().size(); ++i) {
        addSubview(items_[i]);
        views["item" + std::to_string(i + 1)] = items_[i];
    }
    // Five gaps of 10 points are taken off and the rest is shared equally: at 320 points each item
    // is (320 - 50) / 4 = 67.5 wide.
    std::vector<std::string> formats{"H:|-10-[item1]-10-[item2(item1)]-10-[item3(item1)]-10-[item4(item1)]-10-|"};
    for (int i = 1; i <= 4; ++i) formats.push_back("V:|-10-[item" + std::to_string(i) + "]-10-|");
    for (auto& f : formats)
        NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(f, 0, {}, views));
}

const std::vector<std::shared_ptr<MISShortcutViewItem>>& MISShortcutView::items() {
    if (!items_.empty()) return items_;
    for (const auto& spec : kShortcutItems) {
        auto item = MISShortcutViewItem::autoLayoutShortcutViewItem();
        prepareItem(item, spec);
        items_.push_back(item);
    }
    return items_;
}
