#pragma once
// Pictures of the stand-in's screens, for people to look at: the key window drawn with
// cairo and pango from the same view tree and visibility rules as the text snapshot
// (hidden and transparent views and what is under a presented controller are left out,
// clipping views clip), with the status bar, the dialogs on screen and the keyboard over
// it, at the screen's scale (750 × 1334 pixels for 375 × 667 points at 2×). Text is set
// in a real font while the app's layout keeps its fixed metric, so the picture shows
// where the two part ways. Pictures the bundle does not have are light boxes with their
// name. A view's sublayers show their pictures (a camera's live picture) under its
// subviews; a shape layer as its mask keeps only what its filled path covers, a gradient
// layer as its mask keeps it as opaque as the gradient's alphas. Tooling of
// the stand-in: drawing reads the views and changes nothing. Tests assert on snapshots,
// never on whole pictures.
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class UIImage;
class UIView;
class UIWindow;

// What a picture showed that a person may want to judge.
struct PictureNotes {
    // The pictures the bundle does not have, drawn as light boxes with their name.
    std::vector<std::string> lightBoxes;
    // The texts cut to fit (lines dropped, "…", a line past its sides), where they show.
    std::vector<std::string> cutTexts;
    // The signs of waiting shown: "spinner", "wait overlay" (with its label, quoted).
    std::vector<std::string> busy;
};

class Renderer {
public:
    // The key window as a person sees it, at the main screen's scale; nil when there is
    // no key window.
    static std::shared_ptr<UIImage> keyWindow();
    // A window with the status bar (unless hidden), the dialogs and the keyboard over it.
    // `lightBoxes`, when given, receives the names of the pictures drawn as light boxes
    // (pictures the bundle does not have), each once, in the order drawn.
    static std::shared_ptr<UIImage> window(const UIWindow& window, double scale = 0,
                                           std::vector<std::string>* lightBoxes = nullptr);
    // The same, noting in `notes` (when given) what the picture showed; each list holds
    // each entry once, in the order drawn.
    static std::shared_ptr<UIImage> window(const UIWindow& window, double scale, PictureNotes* notes);
    // One view and what is under it, its bounds filling the picture, with its own
    // alpha (nothing at all when it is hidden); transparent where nothing is drawn.
    // Scale 0 is the main screen's. Nil for a view of no size or over 16384 pixels a side.
    static std::shared_ptr<UIImage> view(const UIView& view, double scale = 0);

    // Writes a picture as a PNG file; false (and why in `error`) when it cannot.
    static bool writePNG(const UIImage& image, const std::string& path, std::string* error = nullptr);
};

} // namespace platform::ui
