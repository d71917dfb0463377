#pragma once
// The text snapshot of what a person sees: one line per visible view, two spaces per
// depth: the kind (window, nav, navbar, tabbar, tab, screen, label, button, image, field,
// textview, richtext, switch, segments, datepicker, spinner, scroll, table, header, cell, footer,
// refresh, overlay, view); "(Class)" for a class of the system (always for screens); the
// text in double quotes, C-escaped (secure text as "•" per character, an image view's
// image name); an input's placeholder in brackets when it holds text ("[手机号]"); the
// flags in a fixed order (disabled, selected, on/off, secure, focused, checked,
// disclosure, editing, refreshing, animating); then placeholder= (an empty input's),
// image=, badge=, message=. Cells print as "cell s.r", section headers as "header s".
// After the window: the keyboard when it is up, the edit menu's shown items when it is
// up ("menu "复制" "删除""), then the dialogs bottom to top with their
// "button[i]" lines marked cancel or destructive. Invisible views, empty labels and plain
// containers are left out (their children move up) unless allViews is set; frames adds
// "@x,y wxh" in window coordinates. No addresses, no times.
#include "Platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class UIView;
class UIWindow;

struct SnapshotOptions {
    bool allViews = false;
    bool frames = false;
};

class Snapshot {
public:
    // The window, the keyboard and the dialogs.
    static std::string of(const std::shared_ptr<UIWindow>& window, SnapshotOptions options = {});
    // Of the key window ("(no key window)" when there is none).
    static std::string keyWindow(SnapshotOptions options = {});
    // One view and what is under it, at depth 0.
    static std::string ofView(const UIView& view, SnapshotOptions options = {});
    // One view's line without indentation (for errors and logs).
    static std::string lineFor(const UIView& view);

    // The driver's visibility rule: in a visible window (not under a presented controller)
    // or in a dialog on screen, no hidden or transparent (alpha < 0.01) view on the way
    // up, and not clipped away by an ancestor that clips.
    static bool isVisible(const UIView& view);
    // The part of the view a person can see, in window coordinates.
    static std::optional<CGRect> visibleRectInWindow(const UIView& view);
    // The view's frame in window coordinates.
    static CGRect frameInWindow(const UIView& view);
    // The text the driver matches for byText (a label's text, a button's title, …).
    static std::optional<std::string> matchableText(const UIView& view);
};

} // namespace platform::ui
