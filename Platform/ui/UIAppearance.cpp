/*
 * Hands out the one app-wide UIAppearance, held by Singletons.
 */
#include "Platform/ui/UIAppearance.h"

#include "Platform/Singletons.h"

namespace platform::ui {

UIAppearance& UIAppearance::shared() {
    return *Singletons::get<UIAppearance>([] { return std::make_shared<UIAppearance>(); });
}

} // namespace platform::ui
