#pragma once
// What each kind of view draws of itself in the renderer's pictures, in its own bounds
// coordinates: backgrounds with their corner radius and borders for every view; then by
// kind labels, images, buttons' background pictures, text fields and text views with
// placeholders and the caret of the first responder, switches, segmented controls, date
// pickers, page controls, spinners, navigation and tab bars with their items, tables with
// separators, section index, cells with selection and accessories, and the progress overlay.
// Subviews are drawn by the renderer between paintBelow and paintAbove. Internal to the
// renderer.
#include "Platform/ui/UIColor.h"

#include <string>
#include <vector>

struct _cairo;

namespace platform::ui {

class UIView;

class ViewPainter {
public:
    // Under the subviews: the background (a kind's default when none is set) and the
    // view's own content.
    static void paintBelow(_cairo* cr, const UIView& view);
    // Over the subviews, inside the view's clip: a table's separators and section index.
    static void paintAbove(_cairo* cr, const UIView& view);
    // The layer's border, over everything of the view.
    static void paintBorder(_cairo* cr, const UIView& view);
    // The view's bounds as a path, rounded by its corner radius (for clipping).
    static void boundsPath(_cairo* cr, const UIView& view);
    // From now on, painting on this context adds to `busy` what it draws that tells a
    // person to wait, where it stands inside the clip: "spinner" for a spinning or
    // refreshing indicator, "wait overlay" for a progress overlay with a spinner or a
    // progress ring (its label after it, quoted, when it has one); each once.
    static void collectBusy(_cairo* cr, std::vector<std::string>* busy);
    // The tint a view draws with: its own, else its nearest ancestor's, else the system blue.
    static UIColor tintOf(const UIView& view);
};

} // namespace platform::ui
