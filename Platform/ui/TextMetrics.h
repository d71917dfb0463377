#pragma once
// The one text-measuring function of the UI stand-in. Every font measures with the
// same fixed metric, so layouts and tests agree on every machine:
//
//   line height L = ceil(1.2 × point size s)      (12→15, 14→17, 16→20, 17→21)
//   advance of a grapheme cluster, by its first code point:
//     s    East Asian Wide or Fullwidth (CJK, kana, hangul, "，。"), or emoji
//          (Emoji_Presentation, a cluster holding U+FE0F, regional indicators),
//          and the punctuation the CJK font sets an em wide: “ ” ‘ ’ — … ← → ★ ☆
//          and the circled numbers ①–⑳, and the replacement character U+FFFD
//          (what invalid bytes show as);
//     0    a lone combining mark or a format character (joiners, variation
//          selectors, U+FEFF);
//     2s   tab;
//     printable ASCII: the advance of the screens' font (WenQuanYi Micro Hei), a
//          table in TextMetrics.cpp: digits 0.55s, space 0.26s, "i" 0.26s, "m" 0.9s,
//          "," 0.25s, "A" 0.61s …, so the layout gives real text its room;
//     s/2  everything else.
//   Bold and italic measure alike.
//
// Layout: the text splits at "\n" ("\r\n" once); a line breaks where the next
// cluster would pass the width: word wrap breaks after a space (spaces at a line
// end hang and are not counted) or before/after a wide cluster, and a narrow run
// wider than the line breaks between clusters; character wrap breaks anywhere.
// Word wrap never starts a line with a closing mark (closing brackets and quotes,
// commas and stops, "，。、；：？！）」』》”…") nor ends one with an opening mark
// ("（「『《“"): the break goes back to the one before, the cluster before a closing
// mark going down with it, so no line passes the width; only a line with no such
// break at all breaks where the width ends.
// Every line holds at least one cluster. min(maxLines or ∞, max(1, floor(height/L)))
// lines are kept; when some are dropped and the mode truncates (head, tail or
// middle alike), the last kept line runs on with the rest of its paragraph and
// loses clusters from its end until it fits with "…" appended. The size is
// (ceil(widest line), lines × L), each capped at the limit. A limit of 0 or less
// means no limit. Examples: "登录" at 16 → 32×20; "13800138000" at 14 → 85×17.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIFont.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class NSTextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

enum class NSLineBreakMode {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5,
};

struct TextLayout {
    CGSize size;
    std::vector<std::string> lines;
    bool truncated = false; // lines were dropped
};

class TextMetrics {
public:
    static double lineHeight(double pointSize);
    // Advance of one grapheme cluster.
    static double advance(std::string_view cluster, double pointSize);
    // Width of a text on one line, without wrapping (line feeds measure as other characters).
    static double width(std::string_view text, double pointSize);

    static TextLayout layout(std::string_view text, const UIFont& font, CGSize maxSize, int maxLines = 0,
                             NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
    // One line, unbounded width.
    static CGSize sizeWithFont(std::string_view text, const UIFont& font);
    // Word-wrapped within `size`; the origin is zero.
    static CGRect boundingRectWithSize(std::string_view text, CGSize size, const UIFont& font);
};

} // namespace platform::ui
