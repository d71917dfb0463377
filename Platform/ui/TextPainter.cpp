#include "Platform/ui/TextPainter.h"

#include "Platform/ui/UTF16.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {
// The system font of the pictures: a CJK font that also has Latin glyphs, then the usual
// fall-backs for whatever it lacks.
constexpr const char* kFamilies = "WenQuanYi Micro Hei,DejaVu Sans,sans-serif";

bool nameHas(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// Releases a pango object when it goes out of scope.
struct LayoutHolder {
    PangoLayout* layout = nullptr;
    LayoutHolder() = default;
    explicit LayoutHolder(PangoLayout* l) : layout(l) {}
    LayoutHolder(const LayoutHolder&) = delete;
    LayoutHolder& operator=(const LayoutHolder&) = delete;
    ~LayoutHolder() {
        if (layout) g_object_unref(layout);
    }
};

PangoAlignment alignmentOf(NSTextAlignment a) {
    switch (a) {
    case NSTextAlignment::Center: return PANGO_ALIGN_CENTER;
    case NSTextAlignment::Right: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_LEFT;
    }
}

bool breakTruncates(NSLineBreakMode m) {
    return m == NSLineBreakMode::ByTruncatingHead || m == NSLineBreakMode::ByTruncatingTail ||
           m == NSLineBreakMode::ByTruncatingMiddle;
}

PangoEllipsizeMode ellipsizeOf(NSLineBreakMode m) {
    switch (m) {
    case NSLineBreakMode::ByTruncatingHead: return PANGO_ELLIPSIZE_START;
    case NSLineBreakMode::ByTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakMode::ByTruncatingTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

// Where the text's empty paragraphs are: the byte range of each one's separator (an
// empty last paragraph, after a final separator, is an empty range at the end).
std::vector<std::pair<size_t, size_t>> emptyParagraphs(std::string_view text) {
    std::vector<std::pair<size_t, size_t>> empty;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        if (text[i] == '\r')
            length = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        else if (text[i] == '\n')
            length = 1;
        else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) // U+2029 paragraph separator
            length = 3;
        if (length == 0) {
            ++i;
            continue;
        }
        if (i == start) empty.emplace_back(i, i + length);
        i += length;
        start = i;
    }
    if (start == text.size() && start > 0) empty.emplace_back(start, start);
    return empty;
}

double points(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

// Each character of the text drawn no wider than the app's fixed metric lets it be: the
// app sizes its labels and bubbles by that metric, and a glyph the real font (or the
// font it falls back to: an emoji, a rare Hanzi drawn as a box with its code, a flag)
// sets wider would push the line past its rectangle, to be wrapped onto a line the
// label has no room for and cut. Such a character is drawn smaller, scaled to its
// width by the metric; the others keep the font's size. The layout is measured again
// after each round, as a smaller size need not shrink a glyph in exact proportion.
void fitCharactersToTheMetric(PangoLayout* layout, const std::string& text, double size, PangoAttrList* base) {
    std::vector<std::string> clusters;
    UTF16::graphemeClusters(text, clusters);
    std::vector<size_t> starts; // the byte where each cluster begins, then the text's end
    std::vector<double> allowed;
    size_t at = 0;
    for (const auto& c : clusters) {
        starts.push_back(at);
        allowed.push_back(TextMetrics::advance(c, size));
        at += c.size();
    }
    starts.push_back(at);
    std::vector<double> scales(clusters.size(), 1.0);
    constexpr double kSlack = 0.01;    // points a glyph may pass its width by
    constexpr double kSmallest = 0.2;  // the smallest share of its size a glyph is drawn at
    for (int round = 0; round < 4; ++round) {
        // The width each cluster takes now: the sum of pango's clusters starting in it.
        std::vector<double> widths(clusters.size(), 0.0);
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        do {
            const auto index = static_cast<size_t>(std::max(0, pango_layout_iter_get_index(it)));
            PangoRectangle logical;
            pango_layout_iter_get_cluster_extents(it, nullptr, &logical);
            const auto found = std::upper_bound(starts.begin(), starts.end(), index);
            if (found == starts.begin() || found == starts.end()) continue;
            widths[static_cast<size_t>(found - starts.begin()) - 1] += points(logical.width);
        } while (pango_layout_iter_next_cluster(it));
        pango_layout_iter_free(it);

        bool changed = false;
        for (size_t i = 0; i < clusters.size(); ++i) {
            // Tabs go to the layout's tab stops and zero-width marks take no room; a
            // scale changes neither.
            if (allowed[i] <= 0 || clusters[i] == "\t" || widths[i] <= allowed[i] + kSlack) continue;
            const double scale = std::max(kSmallest, scales[i] * allowed[i] / widths[i]);
            if (scale >= scales[i]) continue;
            scales[i] = scale;
            changed = true;
        }
        if (!changed) return;
        PangoAttrList* attributes = pango_attr_list_copy(base);
        for (size_t i = 0; i < clusters.size(); ++i) {
            if (scales[i] >= 1.0) continue;
            PangoAttribute* scale = pango_attr_scale_new(scales[i]);
            scale->start_index = static_cast<guint>(starts[i]);
            scale->end_index = static_cast<guint>(starts[i + 1]);
            pango_attr_list_insert(attributes, scale);
        }
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
}

// A layout of the text in the font, without hinting or rounding so that positions scale
// with the picture; invalid UTF-8 is shown with replacement characters.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const UIFont& font) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // Glyphs keep their exact advances: rounded to whole points, every letter of a line
    // could take up to half a point more than the app measured, and a long line would
    // wrap where the app's did not.
    pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
    pango_layout_context_changed(layout);

    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, kFamilies);
    const double given = font.pointSize() > 0 && std::isfinite(font.pointSize()) ? font.pointSize() : 17;
    const double size = std::min(given, 1000.0);
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    const std::string& name = font.fontName();
    if (font.isBold() || nameHas(name, "Bold") || nameHas(name, "Medium") || nameHas(name, "Heavy"))
        pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
    if (font.isItalic() || nameHas(name, "Italic") || nameHas(name, "Oblique"))
        pango_font_description_set_style(fd, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);

    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    const std::string shown = valid;
    pango_layout_set_text(layout, valid, -1);
    // Lines break without hyphens, as the phone's labels do.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    // Pango sizes an empty line by the font's height divided by the picture's scale, so a
    // blank line between paragraphs would shrink to half a line at 2×: each one is given
    // the height of a line of the font.
    const auto empty = emptyParagraphs(valid);
    g_free(valid);
    if (!empty.empty()) {
        const double line = TextPainter::lineHeight(cr, font);
        for (const auto& [from, to] : empty) {
            PangoAttribute* height = pango_attr_line_height_new_absolute(static_cast<int>(std::lround(line * PANGO_SCALE)));
            height->start_index = static_cast<guint>(from);
            height->end_index = static_cast<guint>(std::max(to, from + 1));
            pango_attr_list_insert(attributes, height);
        }
    }
    pango_layout_set_attributes(layout, attributes);
    fitCharactersToTheMetric(layout, shown, size, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

// How many lines a text of the style may take in a height: what the height holds by the
// app's fixed line height and the spacing between lines (so the picture keeps the lines
// the app laid out), within the style's limit.
int allowedLines(const TextStyle& style, double height) {
    int lines = std::numeric_limits<int>::max();
    if (height > 0) {
        const double fixed = style.font.lineHeight() > 0 ? style.font.lineHeight() : 1;
        const double spacing = std::max(0.0, style.lineSpacing);
        lines = std::max(1, static_cast<int>(std::floor((height + spacing) / (fixed + spacing) + 1e-6)));
    }
    if (style.maxLines > 0) lines = std::min(lines, style.maxLines);
    return lines;
}

// The layout of `text` `width` wide with at most `lines` lines: ending in "…" when the
// mode truncates, else all lines (the caller keeps the first ones).
PangoLayout* shapedLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double width, int lines,
                          double lineHeight) {
    PangoLayout* layout = makeLayout(cr, text, style.font);
    const double spacing = std::max(0.0, style.lineSpacing);
    if (spacing > 0) pango_layout_set_spacing(layout, static_cast<int>(std::lround(spacing * PANGO_SCALE)));
    pango_layout_set_alignment(layout, alignmentOf(style.alignment));
    pango_layout_set_justify(layout, style.alignment == NSTextAlignment::Justified);
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, style.lineBreak == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR
                                                                                         : PANGO_WRAP_WORD_CHAR);
        if (breakTruncates(style.lineBreak)) {
            pango_layout_set_ellipsize(layout, ellipsizeOf(style.lineBreak));
            if (lines == 1)
                pango_layout_set_height(layout, -1);
            else if (lines < std::numeric_limits<int>::max())
                pango_layout_set_height(
                    layout, static_cast<int>(std::lround((lines + 0.5) * (lineHeight + spacing) * PANGO_SCALE)));
        }
    }
    return layout;
}

// The height the first `lines` lines of the layout take.
double keptHeight(PangoLayout* layout, int lines) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    if (lines >= pango_layout_get_line_count(layout)) return points(logical.height);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    for (int i = 0; i < lines - 1; ++i) pango_layout_iter_next_line(it);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(it, &y0, &y1);
    pango_layout_iter_free(it);
    return points(y1);
}
} // namespace

double TextPainter::lineHeight(_cairo* cr, const UIFont& font) {
    LayoutHolder h{makeLayout(cr, "Ag中", font)};
    PangoRectangle logical;
    pango_layout_get_extents(h.layout, nullptr, &logical);
    return points(logical.height);
}

namespace {
bool unwrapped(const TextStyle& style) { return style.maxLines == 1 && style.lineBreak == NSLineBreakMode::ByClipping; }

// The text laid out for a rectangle: the layout, where its top left goes, the height
// of the lines kept and whether lines (or the sides of an unwrapped line) are cut.
struct Placed {
    LayoutHolder holder;
    CGPoint origin;
    double height = 0, width = 0;
    bool clip = false;
};

void place(cairo_t* cr, const std::string& text, const TextStyle& style, const CGRect& rect,
           TextVerticalPlacement placement, Placed& p) {
    const double lineH = TextPainter::lineHeight(cr, style.font);
    const int lines = allowedLines(style, rect.height());
    double x = rect.minX();
    PangoRectangle logical;
    if (unwrapped(style)) {
        p.holder.layout = makeLayout(cr, text, style.font);
        pango_layout_get_extents(p.holder.layout, nullptr, &logical);
        const double w = points(logical.width);
        const double room = rect.width() - w;
        if (room < 0 && style.showEnd) {
            x += room;
        } else if (room > 0) {
            if (style.alignment == NSTextAlignment::Center) x += room / 2;
            if (style.alignment == NSTextAlignment::Right) x += room;
        }
        p.clip = room < 0;
        p.height = points(logical.height);
    } else {
        p.holder.layout = shapedLayout(cr, text, style, rect.width(), lines, lineH);
        pango_layout_get_extents(p.holder.layout, nullptr, &logical);
        p.height = keptHeight(p.holder.layout, lines);
        p.clip = pango_layout_get_line_count(p.holder.layout) > lines;
    }
    if (text.empty()) p.height = lineH;
    p.width = points(logical.width);
    const double y = placement == TextVerticalPlacement::Center ? rect.midY() - p.height / 2 : rect.minY();
    p.origin = CGPoint{x, y};
}
} // namespace

CGSize TextPainter::measure(_cairo* cr, const std::string& text, const TextStyle& style, double width) {
    if (text.empty()) return CGSize{};
    const int lines = allowedLines(style, 0);
    LayoutHolder h{shapedLayout(cr, text, style, width, lines, lineHeight(cr, style.font))};
    PangoRectangle logical;
    pango_layout_get_extents(h.layout, nullptr, &logical);
    return CGSize{points(logical.width), keptHeight(h.layout, lines)};
}

namespace {
const cairo_user_data_key_t kCutTexts{};

// Notes a text drawn cut in `rect` when the rectangle is at least partly inside the clip
// (a person can see it).
void noteCut(cairo_t* cr, const std::string& text, const CGRect& rect) {
    auto* texts = static_cast<std::vector<std::string>*>(cairo_get_user_data(cr, &kCutTexts));
    if (!texts || std::find(texts->begin(), texts->end(), text) != texts->end()) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (rect.maxX() <= x1 || rect.minX() >= x2 || rect.maxY() <= y1 || rect.minY() >= y2) return;
    texts->push_back(text);
}
} // namespace

void TextPainter::collectCutTexts(_cairo* cr, std::vector<std::string>* texts) {
    cairo_set_user_data(cr, &kCutTexts, texts, nullptr);
}

CGRect TextPainter::draw(_cairo* cr, const std::string& text, const TextStyle& style, const CGRect& rect,
                         TextVerticalPlacement placement) {
    if (text.empty()) return CGRect{rect.origin, {0, 0}};
    Placed p;
    place(cr, text, style, rect, placement, p);
    if (style.noteWhenCut && (p.clip || pango_layout_is_ellipsized(p.holder.layout))) noteCut(cr, text, rect);
    cairo_save(cr);
    if (p.clip) {
        // Lines past the limit are cut off, as a label that wraps without truncating
        // does; an unwrapped line is cut at the sides.
        if (unwrapped(style))
            cairo_rectangle(cr, rect.minX(), p.origin.y - 1e4, rect.width(), 2e4 + p.height);
        else
            cairo_rectangle(cr, rect.minX() - 1e4, p.origin.y, 2e4 + rect.width(), p.height);
        cairo_clip(cr);
    }
    const UIColor& c = style.color;
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
    if (!style.underlines.empty()) {
        // Added to the layout's own attributes (the glyphs fitted to the metric among them).
        PangoAttrList* own = pango_layout_get_attributes(p.holder.layout);
        PangoAttrList* attrs = own ? pango_attr_list_copy(own) : pango_attr_list_new();
        const auto length = static_cast<size_t>(std::strlen(pango_layout_get_text(p.holder.layout)));
        for (const NSRange& r : style.underlines) {
            PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            a->start_index = static_cast<guint>(std::min(UTF16::substring(text, NSRange{0, r.location}).size(), length));
            a->end_index = static_cast<guint>(std::min(UTF16::substring(text, NSRange{0, r.end()}).size(), length));
            pango_attr_list_insert(attrs, a);
        }
        pango_layout_set_attributes(p.holder.layout, attrs);
        pango_attr_list_unref(attrs);
    }
    cairo_move_to(cr, p.origin.x, p.origin.y);
    pango_cairo_show_layout(cr, p.holder.layout);
    cairo_restore(cr);
    PangoRectangle logical;
    pango_layout_get_extents(p.holder.layout, nullptr, &logical);
    return CGRect{{p.origin.x + points(logical.x), p.origin.y}, {p.width, p.height}};
}

CGRect TextPainter::caret(_cairo* cr, const std::string& text, const TextStyle& style, const CGRect& rect,
                          size_t offset, TextVerticalPlacement placement) {
    Placed p;
    place(cr, text, style, rect, placement, p);
    const size_t index = std::min(UTF16::substring(text, NSRange{0, offset}).size(),
                                  static_cast<size_t>(std::strlen(pango_layout_get_text(p.holder.layout))));
    PangoRectangle pos;
    pango_layout_index_to_pos(p.holder.layout, static_cast<int>(index), &pos);
    const double lineH = lineHeight(cr, style.font);
    return CGRect{{p.origin.x + points(pos.x), p.origin.y + points(pos.y)}, {0, lineH}};
}

} // namespace platform::ui
