#pragma once
// Text in the renderer's pictures: laid out by pango with a real font (a CJK font with
// Latin glyphs first), while the app's own layout keeps the fixed metric of
// TextMetrics. Where the two part ways the picture shows it. Internal to the renderer.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIFont.h"

#include <string>
#include <vector>

struct _cairo;

namespace platform::ui {

struct TextStyle {
    UIFont font;
    UIColor color = UIColor::blackColor();
    NSTextAlignment alignment = NSTextAlignment::Left;
    // At most this many lines (0: as many as the height holds).
    int maxLines = 1;
    // One line cut by clipping (maxLines 1) is not wrapped: it runs on and is clipped
    // at the rectangle's sides, as a text field's text is.
    NSLineBreakMode lineBreak = NSLineBreakMode::ByTruncatingTail;
    // An unwrapped line wider than its rectangle shows its end (a field being edited).
    bool showEnd = false;
    // Parts drawn underlined (UTF-16 ranges of the text): the links of a rich-text label.
    std::vector<NSRange> underlines;
    // Whether a cut of this text is worth naming (not a light box's own name).
    bool noteWhenCut = true;
    // Extra space between two lines, as a rich-text label lays its lines out.
    double lineSpacing = 0;
};

enum class TextVerticalPlacement { Top, Center };

class TextPainter {
public:
    // The size of the text laid out at most `width` wide (0 or less: one line per paragraph).
    static CGSize measure(_cairo* cr, const std::string& text, const TextStyle& style, double width);
    // Lays the text out in `rect`: wrapped at its width, as many lines as the height and
    // the style allow (cut or ending in "…" by the break mode), placed at the top or
    // centred. The rectangle the kept lines take.
    static CGRect draw(_cairo* cr, const std::string& text, const TextStyle& style, const CGRect& rect,
                       TextVerticalPlacement placement = TextVerticalPlacement::Center);
    // Where a caret before UTF-16 unit `offset` stands in the text as draw() places it:
    // a rectangle of no width, one line high.
    static CGRect caret(_cairo* cr, const std::string& text, const TextStyle& style, const CGRect& rect,
                        size_t offset, TextVerticalPlacement placement = TextVerticalPlacement::Center);
    // The height of one line of the real font.
    static double lineHeight(_cairo* cr, const UIFont& font);
    // From now on, draw() on this context adds to `texts` each text it had to cut (lines
    // past the limit, a "…" or an unwrapped line past its sides) where the cut part
    // stands inside the context's clip, each once, in the order drawn.
    static void collectCutTexts(_cairo* cr, std::vector<std::string>* texts);
};

} // namespace platform::ui
