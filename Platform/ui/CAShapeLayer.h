#pragma once
// A layer that fills a path: as a view's mask, it keeps what the filled path covers of
// the view (in the view's bounds coordinates, moved by the mask's frame origin).
#include "Platform/ui/UIBezierPath.h"
#include "Platform/ui/UIView.h"

#include <memory>
#include <string_view>

namespace platform::ui {

inline constexpr std::string_view kCAFillRuleNonZero = "non-zero";
inline constexpr std::string_view kCAFillRuleEvenOdd = "even-odd";

class CAShapeLayer : public CALayer {
public:
    static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }

    std::shared_ptr<UIBezierPath> path;
    // kCAFillRuleNonZero or kCAFillRuleEvenOdd; anything else counts as nonzero.
    std::string_view fillRule = kCAFillRuleNonZero;

    // Whether the filled path covers a point of the layer's owner (its bounds coordinates).
    bool coversPoint(CGPoint point) const;
};

} // namespace platform::ui
