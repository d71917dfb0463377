/*
 * Paints the look of a single view with cairo, in the coordinates of that view's bounds, so the
 * caller must have set the transform first. The background comes first, then a painter picked by
 * the view's dynamic type; subviews are not walked here. Table separators with the section index,
 * and the layer's border, have entry points of their own, so they can be laid over what was
 * painted before. Colours a view leaves unset fall back to the tint found up its superviews or to
 * the constants below. Signs of waiting are noted in a list attached to the cairo context, which
 * must be attached before painting starts.
 */
#include "Platform/ui/ViewPainter.h"

#include "Platform/ui/ImagePainter.h"
#include "Platform/ui/PageControl.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/TextPainter.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIAppearance.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITableViewHeaderFooterView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WebViewPainter.h"
#include "Platform/ui/UTF16.h"

#include "Platform/Calendar.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace platform::ui {

namespace {
// The fallback colours, used where neither the view nor, for the tint, its superviews set one.
const UIColor kSystemBlue = UIColor::colorWithRed(0, 122 / 255.0, 1);
const UIColor kSwitchGreen = UIColor::colorWithRed(76 / 255.0, 217 / 255.0, 100 / 255.0);
const UIColor kBarGrey = UIColor::colorWithWhite(0.97);
const UIColor kGroupedGrey = UIColor::colorWithRed(0.937, 0.937, 0.957);
const UIColor kSeparatorGrey = UIColor::colorWithRed(0.78, 0.78, 0.8);
const UIColor kPlaceholderGrey = UIColor::colorWithWhite(0.7);
const UIColor kTabGrey = UIColor::colorWithWhite(0.57);

void setColor(cairo_t* cr, const UIColor& c) { cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha()); }

// One pixel of the picture, in points.
double hairline(cairo_t* cr) {
    // Maps a step of one device pixel back through the transform, leaving its translation out. At
    // two pixels a point the result is 0.5, and hypot keeps the length right when the context is
    // rotated.
    double x = 1, y = 0;
    cairo_device_to_user_distance(cr, &x, &y);
    return std::hypot(x, y);
}

// Only adds the path; the caller fills, strokes or clips with it. The radius is held to half the
// shorter side, so 15 on a 44 by 20 rectangle becomes 10 and the ends turn into half circles.
void roundedRect(cairo_t* cr, const CGRect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    const double pi = std::numbers::pi;
    // Starts without a current point, or cairo would draw a line from the last one to the first
    // arc. The straight sides come from that same habit: each later arc is joined to the end of
    // the one before. The corners run top right, bottom right, bottom left, top left, since y
    // grows downwards.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void fillRect(cairo_t* cr, const CGRect& r, const UIColor& c, double radius = 0) {
    roundedRect(cr, r, radius);
    setColor(cr, c);
    cairo_fill(cr);
}

void strokeRect(cairo_t* cr, const CGRect& r, const UIColor& c, double width, double radius = 0) {
    roundedRect(cr, r.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2));
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The stroke lies half its width to either side of the line from a to b, unlike strokeRect, which
// stays inside.
void line(cairo_t* cr, CGPoint a, CGPoint b, const UIColor& c, double width) {
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A spinner's twelve spokes, fading round the circle.
void spinner(cairo_t* cr, CGPoint c, double radius, const UIColor& color) {
    // Saved because the round caps and the line width would otherwise carry over into whatever is
    // stroked next.
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.2);
    for (int i = 0; i < 12; ++i) {
        // Spokes stand 30 degrees apart, starting at the right and going clockwise. With radius 10
        // each runs from 5 to 9 points from the centre and is 2 points wide.
        const double a = i * std::numbers::pi / 6;
        cairo_move_to(cr, c.x + std::cos(a) * radius * 0.5, c.y + std::sin(a) * radius * 0.5);
        cairo_line_to(cr, c.x + std::cos(a) * radius * 0.9, c.y + std::sin(a) * radius * 0.9);
        // Opacity climbs from a quarter of the colour's own at the first spoke to the whole of it
        // at the twelfth, so a translucent colour stays translucent.
        setColor(cr, color.colorWithAlphaComponent(color.alpha() * (0.25 + 0.75 * i / 11.0)));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Points right; its tip lies 3.5 points right of the centre and its arms reach 6.5 points above
// and below.
void chevron(cairo_t* cr, CGPoint c, const UIColor& color) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, c.x - 3, c.y - 6.5);
    cairo_line_to(cr, c.x + 3.5, c.y);
    cairo_line_to(cr, c.x - 3, c.y + 6.5);
    setColor(cr, color);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// At size 1 the mark is 12 points wide. The line width scales with it, so the small mark in a
// selection circle keeps its proportions.
void checkmark(cairo_t* cr, CGPoint c, const UIColor& color, double size = 1) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, c.x - 6 * size, c.y);
    cairo_line_to(cr, c.x - 2 * size, c.y + 4.5 * size);
    cairo_line_to(cr, c.x + 6 * size, c.y - 5 * size);
    setColor(cr, color);
    cairo_set_line_width(cr, 2 * size);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The circled "i" of the detail buttons.
void infoCircle(cairo_t* cr, CGPoint c, const UIColor& color) {
    // Relies on the path being empty, as it is after a fill or a stroke; a leftover current point
    // would be joined to the circle by a line. The same holds for the other circles drawn in these
    // painters.
    cairo_arc(cr, c.x, c.y, 10, 0, 2 * std::numbers::pi);
    setColor(cr, color);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    TextStyle s;
    s.font = UIFont::boldSystemFontOfSize(13);
    s.color = color;
    s.alignment = NSTextAlignment::Center;
    TextPainter::draw(cr, "i", s, CGRect{{c.x - 10, c.y - 10}, {20, 20}});
}

// The background of a view that sets no colour of its own; nullopt means nothing is filled and
// what lies behind shows through.
std::optional<UIColor> defaultBackground(const UIView& v) {
    if (dynamic_cast<const UIWindow*>(&v)) return UIColor::blackColor();
    // A cell with a background view stays unfilled, leaving the background to that view.
    if (auto* cell = dynamic_cast<const UITableViewCell*>(&v))
        return cell->backgroundView() ? std::nullopt : std::optional<UIColor>(UIColor::whiteColor());
    if (auto* t = dynamic_cast<const UITableView*>(&v))
        return t->style() == UITableViewStyle::Grouped ? std::optional<UIColor>(kGroupedGrey) : std::nullopt;
    if (auto* h = dynamic_cast<const UITableViewHeaderFooterView*>(&v)) {
        // Looks at the direct superview only: a header or footer gets the grey while it stands
        // straight in a plain table, and none in a grouped one.
        auto table = std::dynamic_pointer_cast<UITableView>(h->superview());
        if (!h->backgroundView() && table && table->style() == UITableViewStyle::Plain) return kBarGrey;
    }
    return std::nullopt;
}

// ---- Kinds ---------------------------------------------------------------------------

void paintLabel(cairo_t* cr, const UILabel& l) {
    TextStyle s;
    s.font = l.font();
    s.color = l.textColor().value_or(UIColor::blackColor());
    // The highlighted colour replaces the normal one before the fade for disabled labels, so a
    // label that is both gets the faded highlighted colour.
    if (l.isHighlighted() && l.highlightedTextColor()) s.color = *l.highlightedTextColor();
    if (!l.isEnabled()) s.color = s.color.colorWithAlphaComponent(s.color.alpha() * 0.45);
    s.alignment = l.textAlignment();
    s.maxLines = l.numberOfLines();
    s.lineBreak = l.lineBreakMode();
    // The shadow goes first so that the text lies over it. It is the same text in the same style,
    // moved by the offset, and fades with a disabled label.
    if (l.shadowColor()) {
        TextStyle shadow = s;
        shadow.color = *l.shadowColor();
        if (!l.isEnabled()) shadow.color = shadow.color.colorWithAlphaComponent(shadow.color.alpha() * 0.45);
        const CGRect b = l.bounds();
        TextPainter::draw(cr, l.text(), shadow,
                          CGRect{{b.minX() + l.shadowOffset().width, b.minY() + l.shadowOffset().height}, b.size});
    }
    CGRect rect = l.bounds();
    // A button's one-line title laid out by the app's fixed metric may be narrower than
    // the real font sets it: it takes what room the button has either side rather than
    // being cut inside room the button still has.
    if (s.maxLines == 1 && l.transform().isIdentity())
        if (auto button = std::dynamic_pointer_cast<UIButton>(l.superview())) {
            const double needed = TextPainter::measure(cr, l.text(), s, 0).width;
            const CGRect frame = l.frame();
            // The free room either side of the label, in the button's coordinates. A negative
            // value means the label already sticks out of the button, and then its rectangle is
            // left alone. The test for an identity transform above matters here, because only then
            // do the frame and the bounds have the same size.
            const double lead = frame.minX(), trail = button->bounds().width() - frame.maxX();
            const double extra = needed - rect.width();
            if (extra > 0 && lead >= 0 && trail >= 0) {
                const double side = std::min({extra / 2, lead, trail});
                const double more = std::min(extra - side, std::max(lead, trail) - side);
                const double left = side + (lead > trail ? more : 0);
                rect = CGRect{{rect.minX() - left, rect.minY()}, {rect.width() + 2 * side + more, rect.height()}};
            }
        }
    TextPainter::draw(cr, l.text(), s, rect);
}

void paintRichText(cairo_t* cr, const RichTextLabel& l) {
    TextStyle s;
    s.font = l.font();
    s.color = l.textColor().value_or(UIColor::blackColor());
    s.alignment = l.textAlignment();
    s.maxLines = l.numberOfLines();
    s.lineBreak = l.lineBreakMode();
    s.lineSpacing = l.lineSpacing();
    // Links are marked by an underline alone; they are drawn in the same colour as the rest of the
    // text.
    for (const auto& link : l.links()) s.underlines.push_back(link.range);
    TextPainter::draw(cr, l.plainText(), s, l.bounds(), TextVerticalPlacement::Top);
}

void paintImageView(cairo_t* cr, const UIImageView& v) {
    auto image = v.displayedImage();
    // With no picture to display, an animated view is shown as a still of its first frame.
    if (!image && !v.animationImages().empty()) image = v.animationImages().front();
    if (!image) return;
    // A clipping view clips its own picture too (an aspect-filled picture wider than the view).
    cairo_save(cr);
    if (v.clipsToBounds()) {
        ViewPainter::boundsPath(cr, v);
        cairo_clip(cr);
    }
    // The tint is resolved through the superviews here, because the painter of images gets no view
    // to look it up from.
    ImagePainter::draw(cr, *image, v.bounds(), v.contentMode(), ViewPainter::tintOf(v));
    cairo_restore(cr);
}

// Draws only what belongs to the button itself. A title held in a label inside the button goes
// through paintLabel, which may widen it.
void paintButton(cairo_t* cr, const UIButton& b) {
    if (auto bg = b.currentBackgroundImage()) ImagePainter::draw(cr, *bg, b.bounds(), UIViewContentMode::ScaleToFill);
    switch (b.buttonType()) {
    case UIButtonType::DetailDisclosure:
    case UIButtonType::InfoLight:
    case UIButtonType::InfoDark:
        // The built-in symbol gives way as soon as the button has a title or an image of its own.
        if (b.currentTitle().empty() && !b.currentImage())
            infoCircle(cr, CGPoint{b.bounds().midX(), b.bounds().midY()}, ViewPainter::tintOf(b));
        break;
    default: break;
    }
}

// The caret, two points wide, centred on the insertion point as the platform draws it: at
// the start of an empty input it stands just before the placeholder's first character
// rather than over it.
void paintCaret(cairo_t* cr, const CGRect& at, const UIColor& tint) {
    // An insertion point at x 10 gives a bar from 9 to 11, one point shorter than the line at the
    // top and at the bottom.
    fillRect(cr, CGRect{{at.minX() - 1, at.minY() + 1}, {2, std::max(0.0, at.height() - 2)}}, tint);
}

// The remaining mode matches none of the three tests and so shows nothing, editing or not.
bool viewModeShows(UITextFieldViewMode m, bool editing) {
    return m == UITextFieldViewMode::Always || (m == UITextFieldViewMode::WhileEditing && editing) ||
           (m == UITextFieldViewMode::UnlessEditing && !editing);
}

const UIColor kSearchGrey = UIColor::rgb(142, 142, 147);

// The magnifier of a search field: a ring and its handle, `size` points square.
void magnifier(cairo_t* cr, const CGRect& r, const UIColor& color) {
    // Measures come from the width alone, so the rectangle should be square. The ring sits towards
    // the top left, and the handle runs from its lower right edge almost to the opposite corner.
    const double size = r.width();
    const double radius = size * 0.34;
    const CGPoint c{r.minX() + radius + size * 0.06, r.minY() + radius + size * 0.06};
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, color);
    cairo_set_line_width(cr, size * 0.12);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
    // The point on the ring at 45 degrees: the radius divided by the square root of two gives its
    // distance along each axis.
    const double d = radius / std::numbers::sqrt2;
    cairo_set_line_width(cr, size * 0.14);
    cairo_move_to(cr, c.x + d, c.y + d);
    cairo_line_to(cr, r.maxX() - size * 0.08, r.maxY() - size * 0.08);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The field of a search bar as the platform draws it (the bar rounds its corners): while
// it is empty and not being edited, the magnifier and the placeholder stand together in
// the middle; else the magnifier is at the left and the text, or the placeholder, follows.
void paintSearchField(cairo_t* cr, const UITextField& f) {
    const CGRect b = f.bounds();
    const double icon = 13, gap = 5;
    TextStyle s;
    s.font = f.font();
    s.maxLines = 1;
    s.lineBreak = NSLineBreakMode::ByTruncatingTail;
    const bool editing = f.isFirstResponder();
    const std::string& text = f.text();
    // Seven points from the left edge is both the resting place while editing and the least x when
    // centred, so a long placeholder does not push the magnifier out of the field.
    double x = b.minX() + 7;
    if (!editing && text.empty()) {
        // In a field 300 points wide with a placeholder of 60, the words take 65 with the gap, the
        // group 78, and the magnifier starts at 150 - 39 = 111. Without a placeholder the
        // magnifier is centred by itself.
        const double words = f.placeholder().empty() ? 0 : gap + TextPainter::measure(cr, f.placeholder(), s, 0).width;
        x = std::max(x, b.midX() - (icon + words) / 2);
    }
    magnifier(cr, CGRect{{x, b.midY() - icon / 2}, {icon, icon}}, kSearchGrey);
    // The text starts 18 points after the magnifier's left edge and ends 7 before the field's
    // right edge; the width is held at zero in a field too narrow for both.
    const CGRect textRect{{x + icon + gap, b.minY()}, {std::max(0.0, b.maxX() - 7 - (x + icon + gap)), b.height()}};
    if (text.empty()) {
        s.color = kSearchGrey;
        TextPainter::draw(cr, f.placeholder(), s, textRect);
    } else {
        s.color = f.textColor().value_or(UIColor::blackColor());
        s.lineBreak = NSLineBreakMode::ByClipping;
        s.showEnd = editing;
        TextPainter::draw(cr, text, s, textRect);
    }
    // The caret is computed with the same style and rectangle that drew the text. Both must stay
    // the same, or the caret would drift away from the letters.
    if (editing) paintCaret(cr, TextPainter::caret(cr, text, s, textRect, f.selectedRange().end()), ViewPainter::tintOf(f));
}

void paintTextField(cairo_t* cr, const UITextField& f) {
    // A field standing directly in a search bar takes none of the border, side view and clear
    // button handling below.
    if (std::dynamic_pointer_cast<UISearchBar>(f.superview())) return paintSearchField(cr, f);
    const CGRect b = f.bounds();
    const double px = hairline(cr);
    double inset = 0;
    switch (f.borderStyle()) {
    case UITextBorderStyle::RoundedRect:
        // A background colour of the field's own was already filled by paintBelow, and white would
        // cover it.
        if (!f.backgroundColor()) fillRect(cr, b, UIColor::whiteColor(), 5);
        strokeRect(cr, b, UIColor::colorWithWhite(0.8), std::max(px, 0.5), 5);
        inset = 7;
        break;
    case UITextBorderStyle::Line: strokeRect(cr, b, UIColor::colorWithWhite(0.2), 1); inset = 2; break;
    case UITextBorderStyle::Bezel: strokeRect(cr, b, UIColor::colorWithWhite(0.55), 1); inset = 2; break;
    case UITextBorderStyle::None: break;
    }
    CGRect text = b.insetBy(inset, 0);
    // A visible left view pushes the start of the text to its right edge. The width is worked out
    // again further down, once the right side is known.
    if (auto lv = f.leftView(); lv && !lv->isHidden()) text.origin.x = std::max(text.minX(), lv->frame().maxX());
    double right = b.maxX() - inset;
    if (auto rv = f.rightView(); rv && !rv->isHidden()) right = std::min(right, rv->frame().minX());
    // There is nothing to clear in an empty field, so the button waits for text whatever the mode
    // says.
    const bool clear = viewModeShows(f.clearButtonMode(), f.isEditing()) && !f.text().empty();
    if (clear) {
        // In a rounded field 200 points wide the right limit is 193: the disc is centred at 181,
        // the limit drops to 169, and text starting at 7 keeps 162 points.
        const CGPoint c{right - 12, b.midY()};
        cairo_arc(cr, c.x, c.y, 7, 0, 2 * std::numbers::pi);
        setColor(cr, UIColor::colorWithWhite(0.7));
        cairo_fill(cr);
        line(cr, {c.x - 2.5, c.y - 2.5}, {c.x + 2.5, c.y + 2.5}, UIColor::whiteColor(), 1.3);
        line(cr, {c.x + 2.5, c.y - 2.5}, {c.x - 2.5, c.y + 2.5}, UIColor::whiteColor(), 1.3);
        right -= 24;
    }
    text.size.width = std::max(0.0, right - text.minX());

    TextStyle s;
    s.font = f.font();
    s.alignment = f.textAlignment();
    s.maxLines = 1;
    s.lineBreak = NSLineBreakMode::ByClipping;
    s.showEnd = f.isFirstResponder();
    std::string shown = f.text();
    // From here on the shown text holds dots in place of the characters, so it must be used for
    // both drawing and measuring; the real text serves only for counting.
    if (f.isSecureTextEntry()) {
        shown.clear();
        for (size_t i = 0, n = UTF16::graphemeClusters(f.text()).size(); i < n; ++i) shown += "\xE2\x80\xA2";
    }
    if (shown.empty()) {
        // Chosen by the shown text, so an empty secure field shows its placeholder as well.
        s.color = kPlaceholderGrey;
        TextPainter::draw(cr, f.placeholder(), s, text);
    } else {
        s.color = f.textColor().value_or(UIColor::blackColor());
        if (!f.isEnabled()) s.color = s.color.colorWithAlphaComponent(s.color.alpha() * 0.45);
        TextPainter::draw(cr, shown, s, text);
    }
    if (f.isFirstResponder()) {
        // Secure text is shown one dot per character: the caret goes by characters there.
        size_t at = f.selectedRange().end();
        // A dot is one UTF-16 unit, so the count of characters before the caret is also its offset
        // in the dots. With a letter, an emoji and a letter, a selection ending at unit 3 covers
        // two characters and the caret stands after the second dot.
        if (f.isSecureTextEntry()) at = UTF16::graphemeClusters(UTF16::substring(f.text(), NSRange{0, at})).size();
        paintCaret(cr, TextPainter::caret(cr, shown, s, text, at), ViewPainter::tintOf(f));
    }
}

// A scroll view's vertical indicator at its right edge: as long as the share of the
// content that shows, as far down as the offset has gone.
void paintVerticalScrollIndicator(cairo_t* cr, const UIScrollView& v) {
    // The origin of the bounds is the scroll offset, so positions are taken from minY and the bar
    // stays in place on the screen while the content moves.
    const CGRect b = v.bounds();
    const double content = v.contentSize().height + v.contentInset().top + v.contentInset().bottom;
    // Half a point of tolerance keeps rounding in the content height from bringing up an indicator
    // for content that fits.
    if (!v.showsVerticalScrollIndicator() || content <= b.height() + 0.5 || b.height() <= 0) return;
    constexpr double kWidth = 2.5, kMargin = 3, kShortest = 12;
    const UIEdgeInsets insets = v.scrollIndicatorInsets();
    const double trackTop = b.minY() + kMargin + insets.top;
    const double track = b.height() - 2 * kMargin - insets.top - insets.bottom;
    if (track <= 0) return;
    // A view 400 high over 1600 of content has a track of 394 and a bar of 98.5. The bar is kept
    // at 12 or more so it stays visible, except in a track shorter than that, which it then fills.
    const double length = std::min(track, std::max(kShortest, track * b.height() / content));
    const double first = v.minimumContentOffset().y, last = v.maximumContentOffset().y;
    // The share of the way scrolled, clamped because the offset can lie past either end. Halfway,
    // the bar above starts 147.75 down its track. Equal ends give 0 and avoid a division by zero.
    const double share = last > first ? std::clamp((b.minY() - first) / (last - first), 0.0, 1.0) : 0.0;
    const CGRect bar{{b.maxX() - kMargin - kWidth, trackTop + (track - length) * share}, {kWidth, length}};
    fillRect(cr, bar, UIColor::colorWithWhite(0, 0.35), kWidth / 2);
}

// A text view's text is its content: the lines it laid out, one line height each from the
// inset's top, of which only those inside its bounds are drawn (a text of megabytes costs
// what shows), cut at its bounds; then the caret of the first responder and the scroll
// indicator of a text that does not show whole: one whose lines all show has none, though
// the insets around them make the content a little taller than the view.
void paintTextView(cairo_t* cr, const UITextView& t) {
    const CGRect b = t.bounds();
    cairo_save(cr);
    cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
    cairo_clip(cr);
    const UIEdgeInsets inset = t.textContainerInset();
    // Five more points on each side beyond the inset, hence 10 off the width. Text, placeholder
    // and caret share this left edge.
    const double left = inset.left + 5, width = std::max(0.0, b.width() - inset.left - inset.right - 10);
    TextStyle s;
    s.font = t.font();
    s.alignment = t.textAlignment();
    if (t.text().empty()) {
        s.maxLines = 0;
        s.lineBreak = NSLineBreakMode::ByWordWrapping;
        s.color = t.placeholderColor().value_or(kPlaceholderGrey);
        // The rectangle has no height; with top placement the text runs down from its upper edge,
        // wrapped to the width, and the clip cuts what goes past the view.
        TextPainter::draw(cr, t.placeholder(), s, CGRect{{left, inset.top}, {width, 0}}, TextVerticalPlacement::Top);
    }
    // Each laid-out line on its own: the picture breaks the lines where the app did.
    s.maxLines = 1;
    s.lineBreak = NSLineBreakMode::ByClipping;
    s.color = t.textColor().value_or(UIColor::blackColor());
    const double lineHeight = t.font().lineHeight();
    const auto& lines = t.laidOutLinesInternal();
    auto lineRect = [&](size_t i) {
        return CGRect{{left, inset.top + static_cast<double>(i) * lineHeight}, {width, lineHeight}};
    };
    if (lineHeight > 0 && !lines.empty()) {
        const double fromTop = std::floor((b.minY() - inset.top) / lineHeight);
        const double toBottom = std::ceil((b.maxY() - inset.top) / lineHeight);
        // Limited to the number of lines while still a double, so the conversion stays in range
        // and the loop cannot index past the end.
        const size_t first = fromTop > 0 ? static_cast<size_t>(std::min(fromTop, static_cast<double>(lines.size()))) : 0;
        const size_t end = toBottom > 0 ? static_cast<size_t>(std::min(toBottom, static_cast<double>(lines.size()))) : 0;
        for (size_t i = first; i < end; ++i) {
            // The spaces at a line's end hang past its width, as the layout let them.
            std::string_view line = lines[i];
            // Gives the number of bytes to drop from the end: one for a space or a tab, three for
            // the ideographic space in UTF-8, zero when something visible ends the line, which
            // stops the loop.
            const auto endingSpace = [](std::string_view l) -> size_t {
                if (!l.empty() && (l.back() == ' ' || l.back() == '\t')) return 1;
                return l.ends_with("\u3000") ? 3 : 0;
            };
            while (const size_t n = endingSpace(line)) line.remove_suffix(n);
            TextPainter::draw(cr, std::string(line), s, lineRect(i));
        }
    }
    if (t.isFirstResponder()) {
        const size_t offset = t.selectedRange().end();
        // Without laid-out lines the caret takes the place of the first line, beside the
        // placeholder.
        if (lines.empty()) {
            paintCaret(cr, TextPainter::caret(cr, "", s, lineRect(0), 0), ViewPainter::tintOf(t));
        } else {
            const size_t line = t.lineOfOffsetInternal(offset);
            // The offset counts from the start of the text and the caret needs it from the start
            // of its line. Taking the smaller value first keeps the unsigned subtraction from
            // wrapping.
            const size_t within = offset - std::min(offset, t.lineStartsInternal()[line]);
            // Gets the line with its ending spaces, unlike the drawing above, so the caret can
            // move on past spaces typed at the end.
            paintCaret(cr, TextPainter::caret(cr, lines[line], s, lineRect(line), within), ViewPainter::tintOf(t));
        }
    }
    const double textTop = inset.top, textBottom = inset.top + static_cast<double>(lines.size()) * lineHeight;
    if (!lines.empty() && (textTop < b.minY() - 0.5 || textBottom > b.maxY() + 0.5)) paintVerticalScrollIndicator(cr, t);
    cairo_restore(cr);
}

void paintSwitch(cairo_t* cr, const UISwitch& s) {
    const CGRect b = s.bounds();
    // The pill has a fixed size, centred in the bounds whatever their size.
    const CGRect pill{{b.midX() - 25.5, b.midY() - 15.5}, {51, 31}};
    if (s.isOn()) {
        // The switch's own colour wins, then the one set for switches as a whole, then the green.
        fillRect(cr, pill, s.onTintColor().value_or(UIAppearance::shared().switchControl.onTintColor.value_or(kSwitchGreen)),
                 15.5);
    } else {
        fillRect(cr, pill, UIColor::whiteColor(), 15.5);
        strokeRect(cr, pill, UIColor::colorWithWhite(0.88), 1.5, 15.5);
    }
    const double r = 13.5;
    // With a radius of 13.5 in a pill 31 high, 2 points stay free around the thumb. In a pill
    // starting at 0 the centre is at 15.5 when off and 35.5 when on.
    const CGPoint c{s.isOn() ? pill.maxX() - 2 - r : pill.minX() + 2 + r, pill.midY()};
    // The shadow is a slightly larger disc half a point lower; drawn before the thumb, it shows
    // only as a rim.
    cairo_arc(cr, c.x, c.y + 0.5, r + 0.5, 0, 2 * std::numbers::pi);
    setColor(cr, UIColor::colorWithWhite(0, 0.15));
    cairo_fill(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * std::numbers::pi);
    setColor(cr, s.thumbTintColor().value_or(UIColor::whiteColor()));
    cairo_fill(cr);
}

// The platform's slider: a thin rounded track across the middle, in the minimum track's
// colour from its left end to the thumb and the maximum track's beyond; the thumb (its
// picture, else a white disc with a soft shadow) moves from touching the left end at the
// minimum to touching the right end at the maximum.
void paintSlider(cairo_t* cr, const UISlider& slider) {
    const CGRect b = slider.bounds();
    auto thumbImage = slider.thumbImageForState(slider.state());
    const CGSize thumb = thumbImage ? thumbImage->size() : CGSize{28, 28};
    const double range = double(slider.maximumValue()) - double(slider.minimumValue());
    // A slider whose range is empty or reversed keeps its thumb at the left end, and a value
    // outside the range stops at the nearer end.
    const double fraction =
        range > 0 ? std::clamp((double(slider.value()) - double(slider.minimumValue())) / range, 0.0, 1.0) : 0.0;
    // The thumb's centre travels only the width left beside the thumb. In a slider 200 wide with a
    // thumb of 28 it goes from 14 to 186 and stands at 100 halfway.
    const double centreX = b.minX() + thumb.width / 2 + std::max(0.0, b.width() - thumb.width) * fraction;
    const double trackHeight = 2;
    const CGRect track{{b.minX(), b.midY() - trackHeight / 2}, {b.width(), trackHeight}};
    cairo_save(cr);
    // A disabled slider is drawn opaque into a group and faded once as a whole. Fading each part
    // by itself would let the track show through the thumb.
    if (!slider.isEnabled()) cairo_push_group(cr);
    cairo_save(cr);
    // Both parts of the track are plain rectangles; clipping to one rounded track rounds the outer
    // ends and leaves the joint under the thumb straight.
    roundedRect(cr, track, trackHeight / 2);
    cairo_clip(cr);
    fillRect(cr, CGRect{{track.minX(), track.minY()}, {std::max(0.0, centreX - track.minX()), trackHeight}},
             slider.minimumTrackTintColor().value_or(ViewPainter::tintOf(slider)));
    fillRect(cr, CGRect{{centreX, track.minY()}, {std::max(0.0, track.maxX() - centreX), trackHeight}},
             slider.maximumTrackTintColor().value_or(UIColor::colorWithWhite(0.72)));
    cairo_restore(cr);
    const CGRect thumbRect{{centreX - thumb.width / 2, b.midY() - thumb.height / 2}, thumb};
    if (thumbImage) {
        ImagePainter::draw(cr, *thumbImage, thumbRect, UIViewContentMode::ScaleToFill);
    } else {
        const double r = thumb.width / 2;
        cairo_arc(cr, centreX, b.midY() + 1, r + 0.5, 0, 2 * std::numbers::pi);
        setColor(cr, UIColor::colorWithWhite(0, 0.12));
        cairo_fill(cr);
        cairo_arc(cr, centreX, b.midY(), r, 0, 2 * std::numbers::pi);
        setColor(cr, UIColor::whiteColor());
        // Keeps the circle's path after the fill so that the faint rim can be stroked along it.
        cairo_fill_preserve(cr);
        setColor(cr, UIColor::colorWithWhite(0, 0.08));
        cairo_set_line_width(cr, hairline(cr));
        cairo_stroke(cr);
    }
    if (!slider.isEnabled()) {
        // Pops the group pushed above under the same condition; the two must stay paired, and both
        // inside the outer save and restore.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.45);
    }
    cairo_restore(cr);
}

void paintSegments(cairo_t* cr, const UISegmentedControl& seg) {
    const CGRect b = seg.bounds();
    const size_t n = seg.numberOfSegments();
    const UIColor tint = ViewPainter::tintOf(seg);
    const double radius = 4;
    if (n > 0) {
        // Segments share the width equally. With no segments this division is skipped and only the
        // outline is drawn.
        const double w = b.width() / static_cast<double>(n);
        for (size_t i = 0; i < n; ++i) {
            const CGRect r{{b.minX() + w * static_cast<double>(i), b.minY()}, {w, b.height()}};
            // Compared as signed numbers, so a negative index selects no segment.
            const bool selected = static_cast<int64_t>(i) == seg.selectedSegmentIndex();
            if (selected) {
                cairo_save(cr);
                // Clipped to the outline of the whole control, so a chosen first or last segment
                // follows the rounded corners while inner edges stay straight.
                roundedRect(cr, b, radius);
                cairo_clip(cr);
                fillRect(cr, r, tint);
                cairo_restore(cr);
            }
            // A divider stands at the left edge of each segment but the first, whose left edge is
            // the outline.
            if (i > 0) line(cr, {r.minX(), b.minY()}, {r.minX(), b.maxY()}, tint, 1);
            const TextAttributes a = seg.titleTextAttributesForState(selected ? UIControlStateSelected : UIControlStateNormal);
            TextStyle s;
            s.font = a.font.value_or(UIFont::systemFontOfSize(13));
            // The title on a chosen segment turns white because its background is now the tint; a
            // colour in the attributes wins over both.
            s.color = a.foregroundColor.value_or(selected ? UIColor::whiteColor() : tint);
            if (!seg.isEnabledForSegmentAtIndex(i) || !seg.isEnabled())
                s.color = s.color.colorWithAlphaComponent(s.color.alpha() * 0.4);
            s.alignment = NSTextAlignment::Center;
            TextPainter::draw(cr, seg.titleForSegmentAtIndex(i), s, r.insetBy(4, 0));
        }
    }
    // Drawn last, so that the outline lies over the fills.
    strokeRect(cr, b, tint, 1, radius);
}

void paintPageControl(cairo_t* cr, const PageControl& pc) {
    const int64_t n = pc.numberOfPages();
    if (n <= 0) return;
    const CGRect b = pc.bounds();
    std::vector<std::shared_ptr<UIImage>> images;
    std::vector<CGSize> sizes;
    double total = 0;
    const double gap = 8, dot = 7;
    // A first pass collects pictures and sizes, because the row's total width must be known before
    // the first page can be placed. Three plain dots take 3 * 7 + 2 * 8 = 37 and start 18.5 left
    // of the middle.
    for (int64_t i = 0; i < n; ++i) {
        images.push_back(pc.imageForPage(i));
        sizes.push_back(images.back() ? images.back()->size() : CGSize{dot, dot});
        total += sizes.back().width + (i ? gap : 0);
    }
    double x = b.midX() - total / 2;
    for (int64_t i = 0; i < n; ++i) {
        const CGSize s = sizes[size_t(i)];
        const CGRect r{{x, b.midY() - s.height / 2}, s};
        if (images[size_t(i)]) {
            // A page with a picture shows it in its own size; only plain dots are coloured here by
            // whether their page is current.
            ImagePainter::draw(cr, *images[size_t(i)], r, UIViewContentMode::ScaleToFill);
        } else {
            cairo_arc(cr, r.midX(), r.midY(), dot / 2, 0, 2 * std::numbers::pi);
            setColor(cr, i == pc.currentPage() ? UIColor::colorWithWhite(0.3) : UIColor::colorWithWhite(0.78));
            cairo_fill(cr);
        }
        x += s.width + gap;
    }
}

// The platform's dots: white, the current one opaque and the others faint, as over a
// dark picture.
void paintPageDots(cairo_t* cr, const UIPageControl& dots) {
    const int64_t n = dots.numberOfPages();
    if (n <= 0) return;
    const CGRect b = dots.bounds();
    const double gap = 9, dot = 7;
    // Five dots take 5 * 7 + 4 * 9 = 71 points, so the row starts 35.5 left of the middle.
    double x = b.midX() - (static_cast<double>(n) * dot + static_cast<double>(n - 1) * gap) / 2;
    for (int64_t i = 0; i < n; ++i, x += dot + gap) {
        cairo_arc(cr, x + dot / 2, b.midY(), dot / 2, 0, 2 * std::numbers::pi);
        setColor(cr, UIColor::colorWithWhite(1, i == dots.currentPage() ? 1 : 0.35));
        cairo_fill(cr);
    }
}

// Wheels: one column per part of the date (year, month, day; hour, minute), the chosen
// value in the band across the middle, its neighbours fading above and below.
void paintDatePicker(cairo_t* cr, const UIDatePicker& p) {
    const CGRect b = p.bounds();
    const double row = 36;
    const double mid = b.midY();
    // These two lines bound the middle row, 18 points above and below the centre; the chosen
    // values are drawn between them.
    line(cr, {b.minX(), mid - row / 2}, {b.maxX(), mid - row / 2}, kSeparatorGrey, hairline(cr));
    line(cr, {b.minX(), mid + row / 2}, {b.maxX(), mid + row / 2}, kSeparatorGrey, hairline(cr));
    Calendar calendar;
    const DateComponents c = calendar.components(p.date());
    struct Wheel {
        // Width is the count of digits to pad to, and low and high are the first and last values
        // the wheel shows.
        int value, low, high, width;
        const char* suffix;
    };
    std::vector<Wheel> wheels;
    // The two tests are independent: a mode that is neither time only nor date only gets the date
    // wheels followed by the time wheels.
    if (p.datePickerMode() != UIDatePickerMode::Time) {
        wheels.push_back({c.year, 1, 9999, 4, "年"});
        wheels.push_back({c.month, 1, 12, 2, "月"});
        wheels.push_back({c.day, 1, 31, 2, "日"});
    }
    if (p.datePickerMode() != UIDatePickerMode::Date) {
        wheels.push_back({c.hour, 0, 23, 2, ""});
        wheels.push_back({c.minute, 0, 59, 2, ""});
    }
    // Each wheel as wide as its text takes: the year's four digits and suffix get more
    // room than two digits, so the chosen year shows whole.
    double units = 0;
    // A date alone gives 5.5 + 3.5 + 3.5 = 12.5 units, so in 320 points the year gets 140.8 and
    // month and day 89.6 each. The loop below must use the same formula, or the columns would not
    // add up to the width.
    for (const Wheel& wheel : wheels) units += wheel.width + (*wheel.suffix ? 1.5 : 0.5);
    double left = b.minX();
    for (size_t i = 0; i < wheels.size(); ++i) {
        const Wheel& wheel = wheels[i];
        const double w = b.width() * (wheel.width + (*wheel.suffix ? 1.5 : 0.5)) / units;
        for (int step = -2; step <= 2; ++step) {
            const int value = wheel.value + step;
            // Wheels do not wrap round: at hour 23 the two rows below stay blank.
            if (value < wheel.low || value > wheel.high) continue;
            char digits[16];
            // Pads with zeros to the wheel's digits, so month 3 reads "03" and the column keeps
            // its width.
            std::snprintf(digits, sizeof digits, "%0*d", wheel.width, value);
            TextStyle s;
            s.font = UIFont::systemFontOfSize(step == 0 ? 21 : 18);
            s.color = step == 0 ? UIColor::blackColor()
                                : UIColor::colorWithWhite(0.55, std::abs(step) == 1 ? 0.8 : 0.45);
            s.alignment = NSTextAlignment::Center;
            const CGRect r{{left, mid - row / 2 + row * step}, {w, row}};
            TextPainter::draw(cr, std::string(digits) + wheel.suffix, s, r);
        }
        left += w;
    }
}

// Serves as a key by its address; its contents are not used. Setting and reading must name this
// one object.
const cairo_user_data_key_t kBusy{};

// Notes a sign of waiting drawn in `rect` when a person can see it (inside the clip).
void noteBusy(cairo_t* cr, const std::string& what, const CGRect& rect) {
    // Null when no list was attached, and then nothing is noted. A text already in the list is not
    // added again, so several spinners count as one.
    auto* busy = static_cast<std::vector<std::string>*>(cairo_get_user_data(cr, &kBusy));
    if (!busy || std::find(busy->begin(), busy->end(), what) != busy->end()) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Cairo gives the clip in user coordinates, the same as the rectangle's, so this must be
    // called under the view's own transform. A rectangle that only touches the clip's edge counts
    // as unseen.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (rect.maxX() <= x1 || rect.minX() >= x2 || rect.maxY() <= y1 || rect.minY() >= y2) return;
    busy->push_back(what);
}

void paintSpinner(cairo_t* cr, const UIActivityIndicatorView& a) {
    const CGRect b = a.bounds();
    noteBusy(cr, "spinner", b);
    const bool large = a.activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::WhiteLarge;
    // The indicator's own colour wins; without one the grey style is grey and the other styles are
    // white.
    const UIColor color = a.color().value_or(
        a.activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor());
    spinner(cr, CGPoint{b.midX(), b.midY()}, large ? 18.5 : 10, color);
}

// The bar's background reaches up under the status bar when the bar stands right below it.
CGRect barBackgroundRect(const UIView& bar) {
    CGRect r = bar.bounds();
    // Measured in the window, since the bar's own frame says nothing about how far down its
    // container stands.
    const double top = Snapshot::frameInWindow(bar).minY();
    // A bar 44 high at y 20 gets a background from -20 to 44, 64 high. A bar at the very top, or
    // more than 20 down, keeps its bounds; the tiny addition absorbs rounding.
    if (top > 0 && top <= 20 + 1e-9) {
        r.origin.y -= top;
        r.size.height += top;
    }
    return r;
}

void paintNavigationBar(cairo_t* cr, const UINavigationBar& bar) {
    const CGRect r = barBackgroundRect(bar);
    // A picture comes first. Without one, a background colour of the bar's own was already filled
    // by paintBelow and is left as it is; else the bar tint or the grey is filled.
    if (bar.backgroundImage())
        ImagePainter::draw(cr, *bar.backgroundImage(), r, UIViewContentMode::ScaleToFill);
    else if (!bar.backgroundColor())
        fillRect(cr, r, bar.barTintColor().value_or(kBarGrey));
    const double px = hairline(cr);
    // One pixel inside the lower edge, so the line belongs to the bar and does not lie on the
    // content below.
    fillRect(cr, CGRect{{r.minX(), r.maxY() - px}, {r.width(), px}}, UIColor::colorWithWhite(0, 0.3));
}

void paintTabBar(cairo_t* cr, const UITabBar& bar) {
    const CGRect b = bar.bounds();
    if (bar.backgroundImage())
        ImagePainter::draw(cr, *bar.backgroundImage(), b, UIViewContentMode::ScaleToFill);
    else if (!bar.backgroundColor())
        fillRect(cr, b, bar.barTintColor().value_or(kBarGrey));
    fillRect(cr, CGRect{{b.minX(), b.minY()}, {b.width(), hairline(cr)}}, UIColor::colorWithWhite(0, 0.3));
    const auto selectedItem = bar.selectedItem();
    const UIColor tint = ViewPainter::tintOf(bar);
    for (size_t i = 0; i < bar.items().size(); ++i) {
        const auto& item = bar.items()[i];
        auto button = bar.buttonAtIndex(i);
        // Each item is placed by the frame of its button, so an item without a button has no place
        // and is skipped.
        if (!item || !button) continue;
        const CGRect r = button->frame();
        const bool selected = item == selectedItem;
        // The selected picture is optional; a chosen item without one goes on showing its normal
        // picture.
        auto image = selected && item->selectedImage() ? item->selectedImage() : item->image();
        const bool titled = !item->title().empty();
        // A point of no size at the item's middle, standing in for the picture when there is none,
        // so that the badge still has something to hang on.
        CGRect imageRect{{r.midX(), r.minY() + (titled ? 18 : r.height() / 2)}, {0, 0}};
        cairo_save(cr);
        // Picture, title and badge of a disabled item go into one group and fade together. The
        // group must be popped before the restore below.
        if (!item->isEnabled()) cairo_push_group(cr);
        if (image) {
            CGSize s = image->size();
            // Fits the picture into 30 by 30 without enlarging it: 60 by 40 is scaled by 0.5 to 30
            // by 20. Sizes under 1 count as 1, which rules out a division by zero.
            const double k = std::min({1.0, 30 / std::max(1.0, s.width), 30 / std::max(1.0, s.height)});
            s = CGSize{s.width * k, s.height * k};
            imageRect = CGRect{{r.midX() - s.width / 2, titled ? r.minY() + 5 : r.midY() - s.height / 2}, s};
            ImagePainter::draw(cr, *image, imageRect, UIViewContentMode::ScaleToFill, selected ? tint : kTabGrey);
        }
        if (titled) {
            const TextAttributes a = item->titleTextAttributesForState(selected ? UIControlStateSelected : UIControlStateNormal);
            TextStyle s;
            s.font = a.font.value_or(UIFont::systemFontOfSize(10));
            s.color = a.foregroundColor.value_or(selected ? tint : kTabGrey);
            s.alignment = NSTextAlignment::Center;
            TextPainter::draw(cr, item->title(), s, CGRect{{r.minX() + 2, r.maxY() - 17}, {r.width() - 4, 14}});
        }
        if (item->badgeValue()) {
            TextStyle s;
            s.font = UIFont::systemFontOfSize(13);
            s.color = UIColor::whiteColor();
            s.alignment = NSTextAlignment::Center;
            const double w = std::max(18.0, TextPainter::measure(cr, *item->badgeValue(), s, 0).width + 10);
            // The badge overlaps the picture's right side by 6 points, but starts no further left
            // than the item's middle. With the middle at 40 and a picture 30 wide, it starts at
            // max(55, 46) - 6 = 49.
            const CGRect badge{{std::max(imageRect.maxX(), r.midX() + 6) - 6, r.minY() + 2}, {w, 18}};
            fillRect(cr, badge, UIColor::colorWithRed(1, 0.23, 0.19), 9);
            TextPainter::draw(cr, *item->badgeValue(), s, badge);
        }
        if (!item->isEnabled()) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.4);
        }
        cairo_restore(cr);
    }
}

void paintCell(cairo_t* cr, const UITableViewCell& cell) {
    const CGRect b = cell.bounds();
    const bool marked = cell.isSelected() || cell.isHighlighted();
    // Cells showing a selection mark express selection by the circle instead, so their background
    // is not shaded.
    if (marked && cell.selectionStyle() != UITableViewCellSelectionStyle::None && !cell.showsSelectionMarkInternal()) {
        auto sb = cell.selectedBackgroundView();
        // Only the colour of the selected background view is used here; without that view, or
        // without a colour on it, a light grey is filled.
        fillRect(cr, b, sb && sb->backgroundColor() ? *sb->backgroundColor() : UIColor::colorWithWhite(0.85));
    }
    if (cell.showsSelectionMarkInternal()) {
        const CGPoint c{19, b.midY()};
        // One circle path serves both branches: filled with the tint when selected, stroked as an
        // empty ring when not.
        cairo_arc(cr, c.x, c.y, 11, 0, 2 * std::numbers::pi);
        if (cell.isSelected()) {
            setColor(cr, ViewPainter::tintOf(cell));
            cairo_fill(cr);
            checkmark(cr, c, UIColor::whiteColor(), 0.6);
        } else {
            setColor(cr, UIColor::colorWithWhite(0.78));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
    }
    // A custom accessory view replaces the built-in symbol, so none is drawn beneath it.
    if (cell.accessoryView()) return;
    const auto content = cell.contentView();
    // The accessory stands in the 33 points right of the content view. Without a content view in a
    // cell 320 wide, left is 287 and the symbol's centre 301, 19 points from the edge.
    const double left = content ? content->frame().maxX() : b.maxX() - 33;
    const CGPoint c{left + 33 - 15 - 4, b.midY()};
    switch (cell.accessoryType()) {
    case UITableViewCellAccessoryType::DisclosureIndicator: chevron(cr, c, UIColor::colorWithWhite(0.78)); break;
    case UITableViewCellAccessoryType::Checkmark: checkmark(cr, CGPoint{c.x - 2, c.y}, ViewPainter::tintOf(cell)); break;
    case UITableViewCellAccessoryType::DetailDisclosureButton:
    case UITableViewCellAccessoryType::DetailButton: infoCircle(cr, CGPoint{c.x - 6, c.y}, ViewPainter::tintOf(cell)); break;
    case UITableViewCellAccessoryType::None: break;
    }
}

void paintOverlay(cairo_t* cr, const ProgressOverlay& o) {
    const CGRect b = o.bounds();
    const ProgressOverlayMode mode = o.mode();
    // The space above the texts: 37 points square for the waiting modes, the custom view's size
    // when there is one, and nothing for text alone.
    CGSize content{0, 0};
    if (mode == ProgressOverlayMode::Indeterminate || mode == ProgressOverlayMode::Determinate ||
        mode == ProgressOverlayMode::AnnularDeterminate)
        content = CGSize{37, 37};
    else if (mode == ProgressOverlayMode::CustomView && o.customView())
        content = o.customView()->bounds().size;
    TextStyle label;
    label.font = UIFont::boldSystemFontOfSize(16);
    label.color = UIColor::whiteColor();
    label.alignment = NSTextAlignment::Center;
    label.maxLines = 1;
    TextStyle details = label;
    details.font = UIFont::boldSystemFontOfSize(12);
    details.maxLines = 0;
    // Text wraps 80 points short of the host's width: 40 go to the padding inside the box, and at
    // least 20 stay free on each side of it when the text sets the width.
    const double maxText = std::max(0.0, b.width() - 80);
    const CGSize l = TextPainter::measure(cr, o.labelText(), label, maxText);
    const CGSize d = TextPainter::measure(cr, o.detailsLabelText(), details, maxText);
    const double width = std::max({content.width, l.width, d.width}) + 40;
    // Padding of 20 above and below, then a gap and a height for each text that is present. With
    // the 37-point content and a label 19 high this gives 77 + 8 + 19 = 104.
    double height = 20 + content.height + 20;
    if (l.height > 0) height += (content.height > 0 ? 8 : 0) + l.height;
    if (d.height > 0) height += 4 + d.height;
    // Widens a box taller than it is wide to a square, as far as the host's width allows: 100 by
    // 104 becomes 104 by 104.
    const double w = std::max(width, std::min(height, b.width()));
    // The content stands at the middle of the host, as the spinner and the custom view do.
    const double top = content.height > 0 ? b.midY() - content.height / 2 - 20 : b.midY() - height / 2;
    fillRect(cr, CGRect{{b.midX() - w / 2, top}, {w, height}}, UIColor::colorWithWhite(0, 0.8), 10);
    // Only these modes mean waiting; a custom view or plain text is not noted. The label's text is
    // part of the note, so overlays with different texts are listed apart.
    if (mode == ProgressOverlayMode::Indeterminate || mode == ProgressOverlayMode::Determinate ||
        mode == ProgressOverlayMode::AnnularDeterminate)
        noteBusy(cr, o.labelText().empty() ? "wait overlay" : "wait overlay \"" + o.labelText() + "\"",
                 CGRect{{b.midX() - w / 2, top}, {w, height}});
    if (mode == ProgressOverlayMode::Determinate || mode == ProgressOverlayMode::AnnularDeterminate) {
        const CGPoint c{b.midX(), b.midY()};
        const double p = std::clamp(o.progress(), 0.0, 1.0);
        cairo_arc(cr, c.x, c.y, 16, 0, 2 * std::numbers::pi);
        setColor(cr, UIColor::colorWithWhite(1, 0.15));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // Starts at the top and runs clockwise over the full faint ring: a progress of 0.25 ends
        // at the right. The line width set for the ring still applies.
        cairo_arc(cr, c.x, c.y, 16, -std::numbers::pi / 2, -std::numbers::pi / 2 + p * 2 * std::numbers::pi);
        setColor(cr, UIColor::whiteColor());
        cairo_stroke(cr);
    }
    // Steps down by the same gaps that went into the height above; change one and the other must
    // follow.
    double y = top + 20 + content.height + (content.height > 0 ? 8 : 0);
    if (l.height > 0) {
        // A point of slack on either side of the measured width, so that a rounding difference
        // does not cut the label.
        TextPainter::draw(cr, o.labelText(), label, CGRect{{b.midX() - l.width / 2 - 1, y}, {l.width + 2, l.height}});
        y += l.height + 4;
    }
    if (d.height > 0)
        TextPainter::draw(cr, o.detailsLabelText(), details, CGRect{{b.midX() - d.width / 2 - 1, y}, {d.width + 2, d.height}},
                          TextVerticalPlacement::Top);
}

void paintTableAbove(cairo_t* cr, const UITableView& t) {
    const double px = hairline(cr);
    if (t.separatorStyle() != UITableViewCellSeparatorStyle::None) {
        const UIColor color = t.separatorColor().value_or(kSeparatorGrey);
        for (auto& v : t.subviews()) {
            auto* cell = dynamic_cast<const UITableViewCell*>(v.get());
            // Cells that cannot be seen get no separator, or lines would float over the empty
            // place.
            if (!cell || cell->isHidden() || cell->alpha() < 0.01) continue;
            const CGRect f = cell->frame();
            const UIEdgeInsets in = cell->separatorInset();
            // Covers the last pixel row inside the cell, placed by the cell's frame because
            // drawing happens in the table's coordinates. The insets can use up the whole width,
            // which is then held at zero.
            fillRect(cr, CGRect{{f.minX() + in.left, f.maxY() - px}, {std::max(0.0, f.width() - in.left - in.right), px}},
                     color);
        }
        // A plain table without a footer goes on with empty rows to its bottom.
        if (t.style() == UITableViewStyle::Plain && !t.tableFooterView() && t.rowHeight() >= 1 &&
            t.numberOfSections() > 0) {
            const CGRect b = t.bounds();
            const double left = t.separatorInset().left > 0 ? t.separatorInset().left : 15;
            // Each y is the bottom of an empty row. With 132 points of content and rows of 44 the
            // first is 176, then 220 and so on to the visible bottom. The row height of at least 1
            // and the upper limit on y bound the number of steps.
            for (double y = t.contentSize().height + t.rowHeight(); y <= b.maxY() + t.rowHeight() && y < 1e5;
                 y += t.rowHeight())
                if (y >= b.minY()) fillRect(cr, CGRect{{left, y - px}, {std::max(0.0, b.width() - left), px}}, color);
        }
    }
    const auto titles = t.sectionIndexTitles();
    if (!titles.empty()) {
        const CGRect b = t.bounds();
        const double w = t.sectionIndexWidthInternal();
        // Placed from the bounds, whose origin follows the scroll offset, so the strip stays at
        // the right edge while the rows move under it.
        const CGRect strip{{b.maxX() - w, b.minY()}, {w, b.height()}};
        if (t.sectionIndexBackgroundColor()) fillRect(cr, strip, *t.sectionIndexBackgroundColor());
        TextStyle s;
        s.font = UIFont::boldSystemFontOfSize(11);
        s.color = t.sectionIndexColor().value_or(ViewPainter::tintOf(t));
        s.alignment = NSTextAlignment::Center;
        // At most 14 points a title, less when they would not fit: 40 titles in 400 points get 10
        // each. Ten titles in the same height take 140 and start 130 down, centred.
        const double step = std::min(14.0, b.height() / static_cast<double>(titles.size()));
        double y = b.midY() - step * static_cast<double>(titles.size()) / 2;
        for (auto& title : titles) {
            TextPainter::draw(cr, title, s, CGRect{{strip.minX(), y}, {w, step}});
            y += step;
        }
    }
}
} // namespace

// The nearest tint wins, beginning with the view itself and going up through its superviews; the
// system blue ends the search.
UIColor ViewPainter::tintOf(const UIView& view) {
    for (const UIView* v = &view; v; v = v->superview().get())
        if (v->tintColor()) return *v->tintColor();
    return kSystemBlue;
}

// Leaves the path on the context for the caller to use. It has the same corner radius as the
// background fill, so a clip made with it matches the background's edge.
void ViewPainter::boundsPath(_cairo* cr, const UIView& v) { roundedRect(cr, v.bounds(), v.layer().cornerRadius); }

void ViewPainter::paintBelow(_cairo* cr, const UIView& v) {
    // A colour set on the view shuts out the default of its kind even when it is transparent,
    // which is how a cell can be made to show what lies behind it.
    if (auto bg = v.backgroundColor() ? v.backgroundColor() : defaultBackground(v); bg && bg->alpha() > 0)
        fillRect(cr, v.bounds(), *bg, v.layer().cornerRadius);

    // The first matching kind wins and ends the method. A class derived from one tested here is
    // painted as its base unless its own test comes earlier, so the order matters when adding
    // kinds. A view matching none has only its background.
    if (auto* l = dynamic_cast<const UILabel*>(&v)) return paintLabel(cr, *l);
    if (auto* r = dynamic_cast<const RichTextLabel*>(&v)) return paintRichText(cr, *r);
    if (auto* i = dynamic_cast<const UIImageView*>(&v)) return paintImageView(cr, *i);
    if (auto* b = dynamic_cast<const UIButton*>(&v)) return paintButton(cr, *b);
    if (auto* f = dynamic_cast<const UITextField*>(&v)) return paintTextField(cr, *f);
    if (auto* t = dynamic_cast<const UITextView*>(&v)) return paintTextView(cr, *t);
    if (auto* s = dynamic_cast<const UISwitch*>(&v)) return paintSwitch(cr, *s);
    if (auto* s = dynamic_cast<const UISlider*>(&v)) return paintSlider(cr, *s);
    if (auto* s = dynamic_cast<const UISegmentedControl*>(&v)) return paintSegments(cr, *s);
    if (auto* d = dynamic_cast<const UIDatePicker*>(&v)) return paintDatePicker(cr, *d);
    if (auto* p = dynamic_cast<const PageControl*>(&v)) return paintPageControl(cr, *p);
    if (auto* p = dynamic_cast<const UIPageControl*>(&v)) return paintPageDots(cr, *p);
    if (auto* a = dynamic_cast<const UIActivityIndicatorView*>(&v)) return paintSpinner(cr, *a);
    if (auto* r = dynamic_cast<const UIRefreshControl*>(&v)) {
        // A refresh control at rest draws nothing beyond its background and is not noted as busy.
        if (r->isRefreshing()) noteBusy(cr, "spinner", r->bounds());
        if (r->isRefreshing())
            spinner(cr, CGPoint{r->bounds().midX(), r->bounds().midY()}, 10,
                    r->tintColor().value_or(UIColor::grayColor()));
        return;
    }
    if (auto* n = dynamic_cast<const UINavigationBar*>(&v)) return paintNavigationBar(cr, *n);
    if (auto* t = dynamic_cast<const UITabBar*>(&v)) return paintTabBar(cr, *t);
    if (auto* c = dynamic_cast<const UITableViewCell*>(&v)) return paintCell(cr, *c);
    if (auto* o = dynamic_cast<const ProgressOverlay*>(&v)) return paintOverlay(cr, *o);
    if (auto* w = dynamic_cast<const UIWebView*>(&v)) return WebViewPainter::paint(cr, *w);
}

void ViewPainter::collectBusy(_cairo* cr, std::vector<std::string>* busy) {
    // The list stays the caller's: no destroy function is given, so it must outlive the painting
    // or be detached by passing null.
    cairo_set_user_data(cr, &kBusy, busy, nullptr);
}

// For tables alone, and to be called after the cells are painted: their backgrounds fill their
// whole bounds and would cover separators drawn earlier.
void ViewPainter::paintAbove(_cairo* cr, const UIView& v) {
    if (auto* t = dynamic_cast<const UITableView*>(&v)) paintTableAbove(cr, *t);
}

void ViewPainter::paintBorder(_cairo* cr, const UIView& v) {
    const CALayer& layer = v.layer();
    // Lies inside the bounds and is no wider than half the shorter side, where opposite borders
    // meet: a width of 5 on a 10 by 6 view becomes 3.
    if (layer.borderWidth > 0 && layer.borderColor && !v.bounds().isEmpty())
        strokeRect(cr, v.bounds(), *layer.borderColor, std::min(layer.borderWidth, std::min(v.bounds().width(), v.bounds().height()) / 2),
                   layer.cornerRadius);
}

} // namespace platform::ui
