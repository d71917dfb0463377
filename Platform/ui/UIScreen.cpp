/*
 * Fetches the main screen from Singletons, passing the function that makes one.
 */
#include "Platform/ui/UIScreen.h"

#include "Platform/Singletons.h"

namespace platform::ui {

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    return Singletons::get<UIScreen>([] { return std::make_shared<UIScreen>(); });
}

} // namespace platform::ui
