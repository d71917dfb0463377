#pragma once
// A key-frame animation of a layer property: the values it passes through, at the key
// times (fractions of the duration), in a calculation mode. Animations apply at once in
// this layer, so adding one to a layer (CALayer::addAnimation) logs it in AnimationLog,
// with its key path, key and values, and keeps it under its key until the next turn of
// the main loop, when it has run.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

inline constexpr std::string_view kCAAnimationLinear = "linear";
inline constexpr std::string_view kCAAnimationDiscrete = "discrete";
inline constexpr std::string_view kCAAnimationPaced = "paced";
inline constexpr std::string_view kCAAnimationCubic = "cubic";

class CAKeyframeAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& keyPath);

    std::string keyPath;
    // Numbers (double), points, sizes, images, as the property takes.
    std::vector<std::any> values;
    std::vector<double> keyTimes;
    std::string calculationMode = std::string(kCAAnimationLinear);
    double duration = 0.25;
    double repeatCount = 0;
    bool removedOnCompletion = true;
};

} // namespace platform::ui
