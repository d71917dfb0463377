/*
 * Holds a number between two ends and passes each new value through clamped, so it stays in range
 * whether code or a drag sets it. Moving one end may push the other along and then clamps the
 * value again. Setting the value in code can leave an entry in the animation log, while a
 * simulated drag sends control events instead.
 */
#include "Platform/ui/UISlider.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/Create.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {
constexpr double kSliderHeight = 31;
// How long the platform takes to move the thumb when asked to animate.
constexpr double kSliderAnimationSeconds = 0.25;

// At most two decimals, none when whole: 50, 120.5, 33.33.
std::string sliderNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and is trimmed to "-0", hence this case.
    return s == "-0" ? "0" : s;
}
} // namespace

std::shared_ptr<UISlider> UISlider::create() { return ui::create<UISlider>(); }

void UISlider::initialize() { setFrame(CGRect{{0, 0}, {0, kSliderHeight}}); }

float UISlider::clamped(float value) const {
    if (std::isnan(value)) return minimum_;
    // std::clamp needs the minimum to be no greater than the maximum, which the two setters below
    // see to.
    return std::clamp(value, minimum_, maximum_);
}

void UISlider::setValue(float value, bool animated) {
    const float before = value_;
    value_ = clamped(value);
    if (animated) {
        AnimationLogEntry entry;
        entry.duration = kSliderAnimationSeconds;
        // The comparison follows clamping, so asking for 5 on a slider resting at its maximum of 1
        // logs an entry without changes.
        if (value_ != before) entry.changes.push_back("UISlider.value");
        AnimationLog::add(std::move(entry));
    }
}

void UISlider::setMinimumValue(float minimum) {
    minimum_ = minimum;
    // On a slider from 0 to 1, a minimum of 2 lifts the maximum to 2 and then the value to 2.
    if (maximum_ < minimum_) maximum_ = minimum_;
    value_ = clamped(value_);
}

void UISlider::setMaximumValue(float maximum) {
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    value_ = clamped(value_);
}

void UISlider::setThumbImage(const std::shared_ptr<UIImage>& image, unsigned state) { thumbImages_[state] = image; }

std::shared_ptr<UIImage> UISlider::thumbImageForState(unsigned state) const {
    auto found = thumbImages_.find(state);
    // A null picture stored for a state counts as missing and falls back to normal too.
    if (found != thumbImages_.end() && found->second) return found->second;
    found = thumbImages_.find(UIControlStateNormal);
    return found == thumbImages_.end() ? nullptr : found->second;
}

CGSize UISlider::intrinsicContentSize() const { return CGSize{UIViewNoIntrinsicMetric, kSliderHeight}; }

void UISlider::describe(Description& d) const {
    d.kind = "slider";
    d.leaf = true;
    if (!isEnabled()) d.flags.push_back("disabled");
    d.flags.push_back(sliderNumber(value_) + "/" + sliderNumber(maximum_));
}

void UISlider::userSlideInternal(float value, int steps) {
    auto keep = shared_from_this();
    const float from = value_, to = clamped(value);
    steps = std::max(1, steps);
    sendActionsForControlEvents(UIControlEventTouchDown);
    for (int i = 1; i <= steps; ++i) {
        const float before = value_;
        // Sliding from 0 to 1 in four steps gives 0.25, 0.5, 0.75 and 1. The last step takes the
        // target itself, so rounding cannot leave the thumb just short.
        value_ = i == steps ? to : from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        if (continuous_ && value_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
    }
    if (!continuous_ && value_ != from) sendActionsForControlEvents(UIControlEventValueChanged);
    sendActionsForControlEvents(UIControlEventTouchUpInside);
}

} // namespace platform::ui
