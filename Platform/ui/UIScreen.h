#pragma once
// The main screen: 375 × 667 points at scale 2 unless a test sets another size first.
#include "Platform/ui/Geometry.h"

#include <memory>

namespace platform::ui {

class UIScreen {
public:
    static std::shared_ptr<UIScreen> mainScreen();

    CGRect bounds() const { return bounds_; }
    void setBounds(const CGRect& bounds) { bounds_ = bounds; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }

private:
    CGRect bounds_{{0, 0}, {375, 667}};
    double scale_ = 2;
};

} // namespace platform::ui
