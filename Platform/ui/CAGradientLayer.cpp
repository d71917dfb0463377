/*
 * Turns a layer's colours and optional locations into the ordered stops of its gradient.
 */
#include "Platform/ui/CAGradientLayer.h"

#include <algorithm>

namespace platform::ui {

std::vector<std::pair<double, UIColor>> CAGradientLayer::stops() const {
    std::vector<std::pair<double, UIColor>> out;
    const size_t n = colors.size();
    const bool given = locations.size() == n;
    double last = 0;
    for (size_t i = 0; i < n; ++i) {
        // Three colours without locations stand at 0, 0.5 and 1; a lone colour stands at 0, which
        // avoids a division by zero.
        double at = given ? locations[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        // Locations 0.5, 0.2 and 1.4 come out as 0.5, 0.5 and 1.
        at = std::clamp(at, last, 1.0);
        last = at;
        out.emplace_back(at, colors[i]);
    }
    return out;
}

} // namespace platform::ui
