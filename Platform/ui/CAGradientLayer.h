#pragma once
// A layer filled with colours that run from the top of its frame to the bottom. As a
// view's mask only the colours' alphas count: it keeps the view as opaque as the
// gradient is at each height (a list that fades out at its top and bottom edges), and
// nothing outside its frame. Pictures (Renderer) draw it; the snapshot ignores it.
#include "Platform/ui/UIView.h"

#include <memory>
#include <vector>

namespace platform::ui {

class CAGradientLayer : public CALayer {
public:
    static std::shared_ptr<CAGradientLayer> layer() { return std::make_shared<CAGradientLayer>(); }

    // The colours, top first.
    std::vector<UIColor> colors;
    // Where each colour stands, 0 (top) to 1 (bottom), rising; empty (or not one per
    // colour): spread evenly.
    std::vector<double> locations;

    // The gradient's stops as drawn: one (location, colour) per colour, locations kept
    // within 0 to 1 and never falling.
    std::vector<std::pair<double, UIColor>> stops() const;
};

} // namespace platform::ui
