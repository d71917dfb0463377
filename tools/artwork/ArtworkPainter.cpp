/*
 * Turns one table entry into pixels: the entry is checked, drawn on a cairo image surface in point
 * coordinates, then encoded as PNG into memory or onto disk. Both ways out go through draw, which
 * hands over a surface its caller must destroy. Because draw runs check first, the drawing code
 * ignores the results of most parse calls; the parsers and ranges in the two places must therefore
 * stay the same. No state is kept between calls, and the step that fails puts its reason in the
 * error string passed down to it.
 */
#include "tools/artwork/ArtworkPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <set>
#include <strings.h>

namespace artwork {

namespace fs = std::filesystem;

namespace {

// Components run from 0 to 1; the default is opaque black.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// "#RRGGBB" or "#RRGGBBAA".
bool parseColour(const std::string& text, Colour& c) {
    // The length is tested first, so an empty string is refused before its first character is
    // read. Draw relies on that refusal to see that a button has no border.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts at 255, so the six-digit form, which fills only three of the four values, comes
    // out opaque.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        const std::string part = text.substr(1 + i * 2, 2);
        // Without this test stoul would throw on letters that are no hex digits, and would accept
        // a sign or a blank, as in "+5".
        if (part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
        v[i] = static_cast<unsigned>(std::stoul(part, nullptr, 16));
    }
    // The result is written only on success, so a caller's default colour survives a refused text.
    // "#FF800080" gives 1, 0.502, 0 and 0.502.
    c = Colour{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
    return true;
}

// A colour, or two ("#top,#bottom") for a vertical gradient.
bool parseFill(const std::string& text, Colour& top, Colour& bottom) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        if (!parseColour(text, top)) return false;
        bottom = top;
        return true;
    }
    // Only the first comma splits; a second one stays in the bottom part and makes it fail. The
    // top may already be changed when the bottom is refused.
    return parseColour(text.substr(0, comma), top) && parseColour(text.substr(comma + 1), bottom);
}

// The extra %c catches anything after the number: "5px" converts two items and is refused. A
// number outside the range is refused too, but has already been stored in the output by then.
bool parseNumber(const std::string& text, double low, double high, double& out) {
    char rest = 0;
    return std::sscanf(text.c_str(), "%lf%c", &out, &rest) == 1 && out >= low && out <= high;
}

// "U+F086" is that code point; anything else is the text itself.
std::string glyphText(const std::string& value) {
    if (value.size() < 3 || (value[0] != 'U' && value[0] != 'u') || value[1] != '+') return value;
    unsigned long cp = 0;
    try {
        size_t used = 0;
        cp = std::stoul(value.substr(2), &used, 16);
        // All characters after "U+" must be hex digits that were used up: "U+F086" uses 4 of 6 -
        // 2. A tail such as "U+F0zz" yields an empty string, which check reports as a bad value.
        if (used != value.size() - 2) return {};
    } catch (...) {
        return {};
    }
    // Zero, the surrogate halves and values past the end of Unicode are no characters that UTF-8
    // can carry here.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    char out[8] = {};
    // The function writes no terminating zero, so the string is built from the returned length;
    // U+F086 takes three bytes.
    const int n = g_unichar_to_utf8(static_cast<gunichar>(cp), out);
    return std::string(out, static_cast<size_t>(n));
}

// Captions and button titles: the CJK font the screens' text is set in.
constexpr const char* kTextFamily = "WenQuanYi Micro Hei";

const std::set<std::string> kKinds = {"fill", "gradient", "button", "dot", "glyph"};

// The settings each kind needs, then those it may have.
struct KindKeys {
    std::set<std::string> required, optional;
};
// Any kind not named here gets the glyph's keys, so check must look in kKinds first. A new kind
// needs an entry in kKinds, a line here and a branch in draw, whose last branch also takes
// everything left over as a glyph.
KindKeys keysOf(const std::string& kind) {
    if (kind == "fill") return {{"colour"}, {}};
    if (kind == "gradient") return {{"top", "bottom"}, {}};
    if (kind == "button") return {{"colour", "radius"}, {"border", "text", "textcolour"}};
    if (kind == "dot") return {{"colour"}, {"diameter"}};
    return {{"glyph", "colour"}, {"font", "size", "background", "shape", "caption", "captionsize"}};
}

// With the default fallback a missing key looks like an empty value; code that must tell a missing
// key from a given one asks the map's count instead.
std::string setting(const ArtworkEntry& e, const std::string& key, const std::string& fallback = {}) {
    auto it = e.settings.find(key);
    return it == e.settings.end() ? fallback : it->second;
}

void setSource(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Fills the current path with a colour, or a vertical gradient from `y0` to `y1`.
void fillPath(cairo_t* cr, const Colour& top, const Colour& bottom, double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this gives up only ours.
    cairo_pattern_destroy(p);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held between 0 and half the shorter side: 30 on a 100 by 40 box becomes 20,
    // which makes the ends half circles. A bordered button of radius 0 arrives here with -0.5.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    const double pi = std::numbers::pi;
    // A fresh sub-path keeps cairo from joining an earlier current point to the first arc. The
    // arcs then go clockwise from the top right corner, and cairo adds the straight sides between
    // them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// A pango layout of the text in the family at a size (points), unhinted so that 1x and
// 2x are the same drawing.
PangoLayout* textLayout(cairo_t* cr, const std::string& text, const std::string& family, double size) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The layout must be told that its context changed, or it may keep results worked out with the
    // old font options.
    pango_layout_context_changed(layout);
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, family.c_str());
    // An absolute size is in the drawing's own units and not subject to the font resolution, so
    // text keeps its proportion to the picture.
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Whether the layout's text is set in the family asked for, every glyph found; why not in `error`.
bool setInFamily(PangoLayout* layout, const std::string& family, std::string& error) {
    if (pango_layout_get_unknown_glyphs_count(layout) > 0) {
        error = "the font \"" + family + "\" has no glyph for it";
        return false;
    }
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    // Pango splits a line into runs of one font each and quietly takes another font for characters
    // the family lacks. Such a replacement shows up as a run whose family differs.
    for (GSList* run = line ? line->runs : nullptr; run; run = run->next) {
        auto* item = static_cast<PangoGlyphItem*>(run->data);
        PangoFontDescription* d = pango_font_describe(item->item->analysis.font);
        const char* used = pango_font_description_get_family(d);
        const bool same = used && strcasecmp(used, family.c_str()) == 0;
        // The name is copied because the family pointer belongs to the description freed on the
        // next line.
        const std::string name = used ? used : "?";
        pango_font_description_free(d);
        if (!same) {
            error = "the font \"" + family + "\" is not installed or lacks the glyph (\"" + name + "\" stood in)";
            return false;
        }
    }
    return true;
}

// Draws the text with its ink centred on (cx, cy); false when the family cannot set it.
bool centredText(cairo_t* cr, const std::string& text, const std::string& family, double size, double cx, double cy,
                 const Colour& colour, std::string& error) {
    PangoLayout* layout = textLayout(cr, text, family, size);
    if (!setInFamily(layout, family, error)) {
        g_object_unref(layout);
        return false;
    }
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    // Extents are in Pango units from the layout's top left corner, which is also where cairo
    // places it. Ink starting at 2 points and 20 wide has its middle at 12, so for cx = 50 the
    // layout starts at 38. Using the ink and not the logical box keeps a glyph's side bearings
    // from pushing it off centre.
    const double x = cx - (ink.x + ink.width / 2.0) / PANGO_SCALE;
    const double y = cy - (ink.y + ink.height / 2.0) / PANGO_SCALE;
    cairo_move_to(cr, x, y);
    setSource(cr, colour);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return true;
}

bool drawGlyph(cairo_t* cr, const ArtworkEntry& e, std::string& error) {
    const double w = e.width, h = e.height;
    const std::string background = setting(e, "background");
    if (!background.empty()) {
        Colour top, bottom;
        parseFill(background, top, bottom);
        const std::string shape = setting(e, "shape", "square");
        // The circle fits the shorter side, while the other shapes cover the whole picture.
        const double side = std::min(w, h);
        if (shape == "circle")
            cairo_arc(cr, w / 2, h / 2, side / 2, 0, 2 * std::numbers::pi);
        else if (shape == "rounded")
            roundedRect(cr, 0, 0, w, h, side * 0.22);
        else
            cairo_rectangle(cr, 0, 0, w, h);
        // The gradient spans the full height whatever the shape: a circle in a 40 by 80 picture
        // covers 20 to 60 and shows only the middle half of the blend.
        fillPath(cr, top, bottom, 0, h);
    }
    Colour colour;
    parseColour(setting(e, "colour"), colour);
    double size = 0.8;
    if (e.settings.count("size")) parseNumber(setting(e, "size"), 0.01, 4, size);
    const std::string caption = setting(e, "caption");
    const double glyphSize = size * std::min(w, h);
    // The default is 3.4% of the height, held between 6 and 40 points: a height of 100 gives 6,
    // 1000 gives 34. A stated captionsize is a plain share of the height without these limits.
    double captionSize = std::clamp(h * 0.034, 6.0, 40.0);
    if (e.settings.count("captionsize")) {
        double share = 0;
        parseNumber(setting(e, "captionsize"), 0.01, 1, share);
        captionSize = share * h;
    }
    // A wide picture (a banner) sets its caption beside the glyph, the glyph in the left
    // part and the caption centred in the rest.
    if (!caption.empty() && w >= 2 * h) {
        const double glyphX = h * 0.6;
        if (!centredText(cr, glyphText(setting(e, "glyph")), setting(e, "font", "FontAwesome"), glyphSize, glyphX, h / 2,
                         colour, error))
            return false;
        // The caption's space begins at the glyph's nominal right edge. At 320 by 100 with size
        // 0.8 the glyph is centred at 60 and ends at 100, so the caption is centred at 210.
        const double left = glyphX + glyphSize / 2;
        return centredText(cr, caption, kTextFamily, captionSize, (left + w) / 2, h / 2, colour, error);
    }
    // With a caption the glyph stands a little above the middle, the caption under it.
    const double cy = caption.empty() ? h / 2 : h * 0.42;
    if (!centredText(cr, glyphText(setting(e, "glyph")), setting(e, "font", "FontAwesome"), glyphSize, w / 2, cy,
                     colour, error))
        return false;
    if (!caption.empty()) {
        // Under the glyph by half the caption's size, however large the caption.
        const double below = e.settings.count("captionsize") ? captionSize : captionSize * 2;
        // The caption's centre is measured from the glyph's nominal lower edge. In a 100 by 100
        // picture with the default sizes that is 42 + 40 + 12 = 94; with captionsize=0.1 it is 42
        // + 40 + 10 = 92.
        if (!centredText(cr, caption, kTextFamily, captionSize, w / 2, cy + glyphSize * 0.5 + below, colour, error))
            return false;
    }
    return true;
}

} // namespace

// Stops at the first fault: the kind, then missing keys, then each given key and its value.
bool ArtworkPainter::check(const ArtworkEntry& e, std::string& error) {
    if (!kKinds.count(e.kind)) {
        error = "unknown kind \"" + e.kind + "\" (fill, gradient, button, dot, glyph)";
        return false;
    }
    const KindKeys keys = keysOf(e.kind);
    for (const auto& key : keys.required)
        if (!e.settings.count(key)) {
            error = e.kind + " needs " + key + "=";
            return false;
        }
    for (const auto& [key, value] : e.settings) {
        if (!keys.required.count(key) && !keys.optional.count(key)) {
            error = e.kind + " takes no " + key + "=";
            return false;
        }
        Colour a, b;
        double number = 0;
        // A key that matches no branch below stays accepted with any value, so a key added to
        // keysOf needs its test here as well.
        bool ok = true;
        if (key == "colour" || key == "top" || key == "bottom" || key == "border" || key == "textcolour")
            ok = parseColour(value, a);
        else if (key == "background")
            ok = parseFill(value, a, b);
        else if (key == "radius" || key == "diameter")
            ok = parseNumber(value, 0, 4096, number);
        else if (key == "size")
            ok = parseNumber(value, 0.01, 4, number);
        else if (key == "captionsize")
            ok = parseNumber(value, 0.01, 1, number);
        else if (key == "shape")
            ok = value == "square" || value == "circle" || value == "rounded";
        else if (key == "glyph")
            ok = !glyphText(value).empty();
        else if (key == "font" || key == "caption" || key == "text")
            ok = !value.empty();
        if (!ok) {
            error = "bad value " + key + "=" + value;
            return false;
        }
    }
    return true;
}

_cairo_surface* ArtworkPainter::draw(const ArtworkEntry& e, double scale, std::string& error) {
    if (!check(e, error)) return nullptr;
    // Sizes are rounded to whole pixels: 10.3 points at 2x is 20.6, so 21 pixels. A side below
    // half a pixel rounds to 0 and is refused below.
    const int pw = static_cast<int>(std::lround(e.width * scale)), ph = static_cast<int>(std::lround(e.height * scale));
    if (pw < 1 || ph < 1) {
        error = "too small to draw at " + std::to_string(scale) + "x";
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    // Cairo reports failure through the surface's status and not a null pointer, and the failed
    // surface is still destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        error = "no memory for the picture";
        return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    // Scaling by pixels over points, not by the scale asked for, makes the drawing reach the
    // rounded edges exactly: 21 / 10.3 instead of 2.
    cairo_scale(cr, pw / e.width, ph / e.height);
    const double w = e.width, h = e.height;
    bool ok = true;
    Colour colour, top, bottom;
    if (e.kind == "fill") {
        parseColour(setting(e, "colour"), colour);
        setSource(cr, colour);
        cairo_paint(cr);
    } else if (e.kind == "gradient") {
        parseColour(setting(e, "top"), top);
        parseColour(setting(e, "bottom"), bottom);
        cairo_rectangle(cr, 0, 0, w, h);
        fillPath(cr, top, bottom, 0, h);
    } else if (e.kind == "button") {
        parseColour(setting(e, "colour"), colour);
        double radius = 0;
        parseNumber(setting(e, "radius"), 0, 4096, radius);
        Colour border;
        // A missing border setting reads as empty text, which parseColour refuses, so the result
        // doubles as the test for a border.
        const bool bordered = parseColour(setting(e, "border"), border);
        const double inset = bordered ? 0.5 : 0; // a border one point wide, inside the picture
        // A stroke lies half on each side of its path, so the path moves in by 0.5 to keep the
        // line within 0 to 1. The radius shrinks by the same amount, which leaves the outer edge
        // with the radius asked for.
        roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius - inset);
        setSource(cr, colour);
        if (bordered) {
            // The path has to outlive the fill, as the stroke follows the same outline.
            cairo_fill_preserve(cr);
            setSource(cr, border);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        if (const std::string text = setting(e, "text"); !text.empty()) {
            // White remains when no textcolour is given, since parseColour leaves it alone on
            // failure.
            Colour textColour{1, 1, 1, 1};
            parseColour(setting(e, "textcolour"), textColour);
            ok = centredText(cr, text, kTextFamily, h * 0.4, w / 2, h / 2, textColour, error);
        }
    } else if (e.kind == "dot") {
        parseColour(setting(e, "colour"), colour);
        double diameter = std::min(w, h);
        if (e.settings.count("diameter")) parseNumber(setting(e, "diameter"), 0, 4096, diameter);
        // A diameter larger than the picture is cut to the shorter side.
        cairo_arc(cr, w / 2, h / 2, std::min(diameter, std::min(w, h)) / 2, 0, 2 * std::numbers::pi);
        setSource(cr, colour);
        cairo_fill(cr);
    } else {
        ok = drawGlyph(cr, e, error);
    }
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Pending drawing is finished before the caller may read the pixels directly.
    cairo_surface_flush(s);
    return s;
}

namespace {
std::string baseName(const ArtworkEntry& e) {
    std::string base = e.name;
    // The length test leaves a name that is just ".png" as it is, so the base never becomes empty
    // through the cut.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    return base;
}
// The scale a name states itself ("1-667h@2x", read by the app as a file of that name), or 0.
int statedScale(const std::string& base) {
    if (base.size() > 3 && base.compare(base.size() - 3, 3, "@2x") == 0) return 2;
    if (base.size() > 3 && base.compare(base.size() - 3, 3, "@3x") == 0) return 3;
    return 0;
}
} // namespace

std::vector<int> ArtworkPainter::scales(const ArtworkEntry& e) {
    if (const int stated = statedScale(baseName(e))) return {stated};
    return {1, 2};
}

std::string ArtworkPainter::fileName(const ArtworkEntry& e, int scale) {
    const std::string base = baseName(e);
    if (statedScale(base) || scale == 1) return base + ".png";
    return base + "@" + std::to_string(scale) + "x.png";
}

namespace {
// Cairo hands over the encoded file in pieces, in order; the closure is the string that collects
// them.
cairo_status_t appendPNGBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

std::optional<std::string> ArtworkPainter::png(const ArtworkEntry& e, double scale, std::string& error) {
    cairo_surface_t* s = draw(e, scale, error);
    if (!s) return std::nullopt;
    std::string bytes;
    const cairo_status_t status = cairo_surface_write_to_png_stream(s, appendPNGBytes, &bytes);
    // Destroyed before the status is looked at, so the failing path releases it too.
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make the PNG: ") + cairo_status_to_string(status);
        return std::nullopt;
    }
    return bytes;
}

// The scales are written one after another, so a failure at 2x leaves the 1x file already on disk.
bool ArtworkPainter::write(const ArtworkEntry& e, const std::string& folder, std::string& error) {
    for (int scale : scales(e)) {
        cairo_surface_t* s = draw(e, scale, error);
        if (!s) return false;
        const fs::path path = fs::path(folder) / fileName(e, scale);
        std::error_code ec;
        // The error code is not looked at: if the folder could not be made, writing the file below
        // fails and gives the reason.
        fs::create_directories(path.parent_path(), ec);
        const cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
        cairo_surface_destroy(s);
        if (status != CAIRO_STATUS_SUCCESS) {
            error = "cannot write " + path.string() + ": " + cairo_status_to_string(status);
            return false;
        }
    }
    return true;
}

} // namespace artwork
