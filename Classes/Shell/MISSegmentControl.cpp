#include "Shell/MISSegmentControl.h"

using namespace platform::ui;

std::shared_ptr<MISSegmentControl> MISSegmentControl::create() { return platform::ui::create<MISSegmentControl>(); }

void MISSegmentControl::initialize() {
    UISegmentedControl::initialize();
    insertSegmentWithTitle("家长登录", 0);
    insertSegmentWithTitle("学生登录", 1);
    setSelectedSegmentIndex(0);
    setTintColor(UIColor::grayColor());
    // The sender is the control itself, so the target holds nothing that keeps it alive.
    addTargetWithSender([](UIControl& sender) { static_cast<MISSegmentControl&>(sender).segmentAction(sender); },
                        UIControlEventValueChanged);
}

void MISSegmentControl::segmentAction(UIControl&) {
    if (segmentBlock_) segmentBlock_(selectedSegmentIndex());
}
