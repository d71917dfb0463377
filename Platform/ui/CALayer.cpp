/*
 * Inserts a sublayer at an index, or moves one that is already there.
 */
#include "Platform/ui/UIView.h"

#include <algorithm>

namespace platform::ui {

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    // Erasing first prevents a duplicate; the index then counts without this layer, and one too
    // large means the end.
    std::erase(sublayers, layer);
    sublayers.insert(sublayers.begin() + static_cast<std::ptrdiff_t>(std::min(index, sublayers.size())), layer);
}

} // namespace platform::ui
