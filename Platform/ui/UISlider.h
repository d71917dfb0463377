#pragma once
// A slider: a value between a minimum and a maximum (0 and 1 at first), clamped into
// them. A person drags its thumb (the driver's slide): a continuous slider sends
// value-changed with each move, one that is not continuous once the finger is lifted.
// Setting the value in code sends nothing; an animated setting is logged as an
// animation of "UISlider.value". Snapshot: "slider <value>/<maximum>".
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIControl.h"

#include <map>
#include <optional>

namespace platform::ui {

class UIImage;

class UISlider : public UIControl {
public:
    static std::shared_ptr<UISlider> create();
    void initialize() override;

    float value() const { return value_; }
    void setValue(float value, bool animated = false);
    float minimumValue() const { return minimum_; }
    // The value and the other end follow a new end.
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // The thumb's picture per state (missing states fall back to normal).
    void setThumbImage(const std::shared_ptr<UIImage>& image, unsigned state);
    std::shared_ptr<UIImage> thumbImageForState(unsigned state) const;
    const std::optional<UIColor>& minimumTrackTintColor() const { return minimumTrackTint_; }
    void setMinimumTrackTintColor(std::optional<UIColor> color) { minimumTrackTint_ = std::move(color); }
    const std::optional<UIColor>& maximumTrackTintColor() const { return maximumTrackTint_; }
    void setMaximumTrackTintColor(std::optional<UIColor> color) { maximumTrackTint_ = std::move(color); }

    // No width of its own; 31 high.
    CGSize intrinsicContentSize() const override;
    void describe(Description& d) const override;

    // A person drags the thumb to `value` in `steps` moves (the driver).
    void userSlideInternal(float value, int steps);

private:
    float clamped(float value) const;

    float value_ = 0, minimum_ = 0, maximum_ = 1;
    bool continuous_ = true;
    std::map<unsigned, std::shared_ptr<UIImage>> thumbImages_;
    std::optional<UIColor> minimumTrackTint_, maximumTrackTint_;
};

} // namespace platform::ui
