#pragma once
// The two-segment role control of the sign-in views: "家长登录" (parents, role 2) and
// "学生登录" (students, role 3), the first selected. A change made by the user runs
// segmentBlock with the new index; a change made in code runs nothing.
#include "Platform/ui/UISegmentedControl.h"

#include <cstdint>
#include <functional>
#include <memory>

class MISSegmentControl : public platform::ui::UISegmentedControl {
public:
    static std::shared_ptr<MISSegmentControl> create();
    // The two segments, index 0 selected, the grey system tint; the control is its own
    // target for value-changed (segmentAction).
    void initialize() override;

    // segmentBlock with the selected index, when there is one.
    void segmentAction(platform::ui::UIControl& sender);

    const std::function<void(int64_t)>& segmentBlock() const { return segmentBlock_; }
    void setSegmentBlock(std::function<void(int64_t)> block) { segmentBlock_ = std::move(block); }

private:
    std::function<void(int64_t)> segmentBlock_;
};
