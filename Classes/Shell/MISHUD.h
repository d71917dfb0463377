#pragma once
// The screen-level overlays every screen has (the UIViewController(MISHUD) category):
// a wait spinner and one-second toasts on the screen's own view.
#include <string>

namespace platform::ui {
class UIViewController;
}

namespace MISHUD {

// Hides the last overlay on the view at once, then shows a spinner with the text
// (animated in, no minimum show time).
void showWaitMessage(platform::ui::UIViewController& screen, const std::string& message);
// With "加载中...".
void showWait(platform::ui::UIViewController& screen);
// Hides the last overlay on the view, animated, and removes it; a toast still within its
// second stays until the second is over. Nothing when there is none.
void hideWait(platform::ui::UIViewController& screen);
// hideWait, then a toast with "HUD_success" / "HUD_error".
void showSucessMessage(platform::ui::UIViewController& screen, const std::string& message);
void showErrorMessage(platform::ui::UIViewController& screen, const std::string& message);
// A toast with "HUD_info" on top of what is there; over a window it starts 64 points
// lower and is 64 points shorter.
void showInfoMessage(platform::ui::UIViewController& screen, const std::string& message);

} // namespace MISHUD
