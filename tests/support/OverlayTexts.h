#pragma once
// The texts of the wait overlays and toasts a test looks for.
#include "Platform/ui/Driver.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIView.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The overlays on screen that are not going away.
inline std::vector<std::string> overlayTexts(const platform::ui::Driver& driver) {
    std::vector<std::string> texts;
    for (const auto& overlay : driver.overlays()) texts.push_back(overlay->labelText());
    return texts;
}

// The toasts on the window, those already fading (as a toast does from the start) too.
inline std::vector<std::string> toastTexts(const platform::ui::UIView& window) {
    std::vector<std::string> texts;
    for (const auto& view : window.subviews())
        if (auto overlay = std::dynamic_pointer_cast<platform::ui::ProgressOverlay>(view))
            texts.push_back(overlay->labelText());
    return texts;
}

} // namespace testsupport
