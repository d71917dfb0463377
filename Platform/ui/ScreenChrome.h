#pragma once
// What the renderer draws over the key window's views, as the phone does: the status bar,
// the dialogs on screen (alerts and action sheets over a dimmed screen), the edit menu
// and the keyboard. Internal to the renderer.
#include "Platform/ui/Geometry.h"

#include <functional>

struct _cairo;

namespace platform::ui {

class UIView;
class UIAlertView;
class UIActionSheet;
class UIMenuController;
class Keyboard;

class ScreenChrome {
public:
    // Draws a view and what is under it with its top left at a point of the window.
    using DrawView = std::function<void(const UIView&, CGPoint)>;

    // The 20-point bar at the top of `screen`: signal, the time of the clock, battery.
    static void paintStatusBar(_cairo* cr, const CGRect& screen, bool networkActivity);
    // The keyboard in its frame: letters, or digits for the number pads, and its return key.
    static void paintKeyboard(_cairo* cr, const Keyboard& keyboard);
    // The screen darkened under a dialog.
    static void dim(_cairo* cr, const CGRect& screen);
    // An alert box centred in `area`: title, message, its text inputs (drawn by `drawView`)
    // and its buttons, the cancel one in bold.
    static void paintAlert(_cairo* cr, const UIAlertView& alert, const CGRect& area, const DrawView& drawView);
    // An action sheet at the bottom of `screen`: title and buttons (the destructive one
    // red), the cancel button apart below.
    static void paintSheet(_cairo* cr, const UIActionSheet& sheet, const CGRect& screen);
    // The shown items of the edit menu side by side on a dark bar, above the rectangle it
    // points at (below it when there is no room above), kept inside `screen`.
    static void paintMenu(_cairo* cr, const UIMenuController& menu, const CGRect& screen);
};

} // namespace platform::ui
