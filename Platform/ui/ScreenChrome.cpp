/*
 * Paints with cairo what lies over the app's views: status bar, dimming, keyboard, alert, action
 * sheet and menu. The paint methods do not call each other and keep nothing between calls; each
 * works out its rectangles from the frame or screen it is given. Shapes go through the small
 * helpers at the top and labels through TextPainter, with backgrounds before what stands on them,
 * since later painting covers earlier. Sizes are in the context's user units, and only the
 * hairlines ask how large a device pixel is. Where a box is sized from its text, the measuring and
 * the drawing use the same style and width and have to be changed together.
 */
#include "Platform/ui/ScreenChrome.h"

#include "Platform/Clock.h"
#include "Platform/DateFormatter.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/TextPainter.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace platform::ui {

namespace {
const UIColor kBlue = UIColor::colorWithRed(0, 122 / 255.0, 1);
const UIColor kRed = UIColor::colorWithRed(1, 59 / 255.0, 48 / 255.0);
const UIColor kDialogWhite = UIColor::colorWithWhite(0.97);
const UIColor kRule = UIColor::colorWithWhite(0.8);

void setTint(cairo_t* cr, const UIColor& c) { cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha()); }

// The length in user units of one device pixel: 0.5 when the context is scaled by 2. Taking the
// length of the whole vector keeps it right under a rotation too.
double chromeHairline(cairo_t* cr) {
    double x = 1, y = 0;
    cairo_device_to_user_distance(cr, &x, &y);
    return std::hypot(x, y);
}

// Four quarter circles, clockwise from the top right; cairo joins each arc to the one before with
// a straight line, which makes the sides. The radius is held to half the shorter side, so the
// corners of a small box cannot overlap.
void fillRounded(cairo_t* cr, const CGRect& r, double radius, const UIColor& c) {
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    const double pi = std::numbers::pi;
    // Without a new sub-path the first arc would be joined by a line to any current point left in
    // the context.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
    setTint(cr, c);
    cairo_fill(cr);
}

// Lines are filled boxes, not strokes, so a line lies wholly on one side of the edge it is given.
// Callers pass the hairline as the height for a level line and as the width for an upright one.
void rule(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    setTint(cr, kRule);
    cairo_fill(cr);
}

// One line is cut in the middle when too long, so both its ends stay readable; any other count
// wraps by words. The dialogs pass 0 for titles and messages that may need several lines.
TextStyle centred(double size, const UIColor& color, bool bold = false, int lines = 1) {
    TextStyle s;
    s.font = bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
    s.color = color;
    s.alignment = NSTextAlignment::Center;
    s.maxLines = lines;
    s.lineBreak = lines == 1 ? NSLineBreakMode::ByTruncatingMiddle : NSLineBreakMode::ByWordWrapping;
    return s;
}

// A sheet's button title is made smaller, down to seven tenths of its size, until it
// fits its row on one line, as the phone's sheets do; past that it is cut in the middle.
double fittingSize(cairo_t* cr, const std::string& text, double size, double width) {
    // Some room to spare: pango decides the cut on its own rounded advances.
    const double room = width * 0.97;
    const double natural = TextPainter::measure(cr, text, centred(size, UIColor::blackColor()), 0).width;
    if (natural <= room || natural <= 0) return size;
    // Takes the width to grow in step with the size. A title 400 wide at size 20 in a row of 335
    // has 324.95 to use, which gives 16.2; rounding down to a tenth keeps it within the room. From
    // about 464 on, the floor of 14 holds.
    return std::max(size * 0.7, std::floor(size * room / natural * 10) / 10);
}

// The label of the return key, as the keyboard of the app's language shows it.
std::string returnKeyTitle(UIReturnKeyType t) {
    switch (t) {
    case UIReturnKeyType::Go: return "前往";
    case UIReturnKeyType::Google:
    case UIReturnKeyType::Yahoo:
    case UIReturnKeyType::Search: return "搜索";
    case UIReturnKeyType::Join: return "加入";
    case UIReturnKeyType::Next: return "下一项";
    case UIReturnKeyType::Route: return "路线";
    case UIReturnKeyType::Send: return "发送";
    case UIReturnKeyType::Done: return "完成";
    case UIReturnKeyType::EmergencyCall: return "紧急呼叫";
    // The default key, and a value without a case of its own, take the title below.
    case UIReturnKeyType::Default: break;
    }
    return "换行";
}

// The same shape in dark grey, one point lower, is painted first; the key then covers all but its
// lower edge, which is left as a shadow.
void key(cairo_t* cr, const CGRect& r, const std::string& title, const UIColor& fill, const UIColor& text,
         double size = 20) {
    fillRounded(cr, r.offsetBy(0, 1), 5, UIColor::colorWithWhite(0.53));
    fillRounded(cr, r, 5, fill);
    TextPainter::draw(cr, title, centred(size, text), r);
}
} // namespace

void ScreenChrome::paintStatusBar(_cairo* cr, const CGRect& screen, bool networkActivity) {
    const CGRect bar{screen.origin, {screen.width(), 20}};
    DateFormatter f;
    f.setDateFormat("HH:mm");
    TextPainter::draw(cr, f.stringFromDate(Date{Clock::now()}), centred(12, UIColor::blackColor(), true), bar);
    for (int i = 0; i < 5; ++i) {
        // Centres lie at 9, 16, 23, 30 and 37 from the left, so the last dot ends at 39.75, clear
        // of the spinner that starts at 47. Each fill empties the path, so no line joins one dot
        // to the next.
        cairo_arc(cr, bar.minX() + 9 + i * 7, bar.midY(), 2.75, 0, 2 * std::numbers::pi);
        setTint(cr, UIColor::blackColor());
        cairo_fill(cr);
    }
    if (networkActivity) {
        // The small spinner of network activity, after the signal dots.
        const CGPoint c{bar.minX() + 52, bar.midY()};
        cairo_set_line_width(cr, 1.2);
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::numbers::pi / 4;
            cairo_move_to(cr, c.x + std::cos(a) * 2.5, c.y + std::sin(a) * 2.5);
            cairo_line_to(cr, c.x + std::cos(a) * 5, c.y + std::sin(a) * 5);
            // The spokes go from 0.3 opaque for the first to fully opaque for the eighth, 45
            // degrees apart.
            setTint(cr, UIColor::colorWithWhite(0, 0.3 + 0.7 * i / 7.0));
            cairo_stroke(cr);
        }
    }
    const CGRect battery{{bar.maxX() - 32, bar.midY() - 5.5}, {24, 11}};
    // The half-point inset puts the outer edge of the one-point stroke on the battery's rectangle.
    // The filling and the knob after it reuse the black set here.
    cairo_rectangle(cr, battery.minX() + 0.5, battery.minY() + 0.5, battery.width() - 1, battery.height() - 1);
    setTint(cr, UIColor::blackColor());
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, battery.minX() + 2, battery.minY() + 2, battery.width() - 4, battery.height() - 4);
    cairo_fill(cr);
    cairo_rectangle(cr, battery.maxX(), battery.midY() - 2, 1.5, 4);
    cairo_fill(cr);
}

// Each call darkens what is already painted: 0.6 of its light is left after one, 0.36 after two.
// Whatever should stay bright has to be painted afterwards.
void ScreenChrome::dim(_cairo* cr, const CGRect& screen) {
    cairo_rectangle(cr, screen.minX(), screen.minY(), screen.width(), screen.height());
    setTint(cr, UIColor::colorWithWhite(0, 0.4));
    cairo_fill(cr);
}

// Divides the keyboard's own frame into four equal rows, so the keys follow its size. The three
// pad types get a grid of digits and return early; every other type gets the letter rows with a
// bottom row of "123", space and return.
void ScreenChrome::paintKeyboard(_cairo* cr, const Keyboard& keyboard) {
    const CGRect f = keyboard.frame();
    cairo_rectangle(cr, f.minX(), f.minY(), f.width(), f.height());
    setTint(cr, UIColor::colorWithRed(0.82, 0.835, 0.855));
    cairo_fill(cr);
    const UIColor white = UIColor::whiteColor(), grey = UIColor::colorWithRed(0.67, 0.7, 0.74);
    const UIColor black = UIColor::blackColor();
    const double rowH = f.height() / 4;
    // 6 points stay free above and below each key: rows of 54 give keys of 42. The floor of 0
    // keeps a very low frame from giving a negative height, which fillRounded could not take.
    const double keyH = std::max(0.0, rowH - 12);
    const UIKeyboardType type = keyboard.keyboardType();
    const bool pad = type == UIKeyboardType::NumberPad || type == UIKeyboardType::PhonePad ||
                     type == UIKeyboardType::DecimalPad;
    if (pad) {
        // An empty title leaves its place bare, as at the bottom left of the number pad; the
        // decimal and phone pads put their own key there.
        const char* keys[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", "⌫"}};
        if (type == UIKeyboardType::DecimalPad) keys[3][0] = ".";
        if (type == UIKeyboardType::PhonePad) keys[3][0] = "+*#";
        // Three keys and four gaps of 6 fill the width: 117 each in 375, starting at 6, 129 and
        // 252.
        const double w = (f.width() - 4 * 6) / 3;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                const std::string title = keys[r][c];
                if (title.empty()) continue;
                const CGRect k{{f.minX() + 6 + c * (w + 6), f.minY() + 6 + r * rowH}, {w, keyH}};
                key(cr, k, title, r == 3 && c != 1 ? grey : white, black, 24);
            }
        return;
    }
    const std::vector<std::string> rows[3] = {{"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"},
                                              {"A", "S", "D", "F", "G", "H", "J", "K", "L"},
                                              {"Z", "X", "C", "V", "B", "N", "M"}};
    // The ten keys of the top row set the pitch for all the letter rows; at 375 wide it is 37.5,
    // with keys of 31.5.
    const double pitch = f.width() / 10, w = pitch - 6;
    for (int r = 0; r < 3; ++r) {
        // Centres the shorter rows; the 3 is half the gap between keys. At 375 wide the rows start
        // at 3, 21.75 and 59.25.
        const double x0 = f.minX() + (f.width() - pitch * static_cast<double>(rows[r].size())) / 2 + 3;
        for (size_t i = 0; i < rows[r].size(); ++i)
            key(cr, CGRect{{x0 + pitch * static_cast<double>(i), f.minY() + 6 + r * rowH}, {w, keyH}}, rows[r][i], white,
                black);
    }
    const double y = f.minY() + 6 + 3 * rowH;
    const double side = pitch * 1.25 - 6;
    key(cr, CGRect{{f.minX() + 3, y}, {side, keyH}}, "123", grey, black, 15);
    const double returnW = pitch * 2.5 - 6;
    const CGRect ret{{f.maxX() - 3 - returnW, y}, {returnW, keyH}};
    // Space takes what the two outer keys leave, with 6 on either side: at 375 wide it runs from
    // 49.875 to 278.25.
    const CGRect space{{f.minX() + 3 + side + 6, y}, {ret.minX() - 6 - (f.minX() + 3 + side + 6), keyH}};
    key(cr, space, "空格", white, black, 15);
    // Only a return key with a special purpose is blue with white text; the default one is grey
    // like "123".
    const bool plain = keyboard.returnKeyType() == UIReturnKeyType::Default;
    key(cr, ret, returnKeyTitle(keyboard.returnKeyType()), plain ? grey : kBlue, plain ? black : white, 15);
}

// Measures everything first, because the box is centred and painted before its contents. The sums
// for textH and the steps of `y` further down describe the same stack, so a changed gap or row
// height must be changed in both.
void ScreenChrome::paintAlert(_cairo* cr, const UIAlertView& alert, const CGRect& area, const DrawView& drawView) {
    const double width = 270, inner = width - 32;
    const TextStyle titleStyle = centred(17, UIColor::blackColor(), true, 0);
    const TextStyle messageStyle = centred(13, UIColor::blackColor(), false, 0);
    const CGSize title = TextPainter::measure(cr, alert.title(), titleStyle, inner);
    const CGSize message = TextPainter::measure(cr, alert.message(), messageStyle, inner);
    std::vector<std::shared_ptr<UITextField>> fields;
    // The fields are counted by asking until an index gives null.
    for (size_t i = 0; auto f = alert.textFieldAtIndex(i); ++i) fields.push_back(f);
    const int64_t buttons = alert.numberOfButtons();
    // Exactly two buttons share one row of 44; any other number is stacked, a row for each.
    const bool sideBySide = buttons == 2;
    const double buttonsH = buttons == 0 ? 0 : 44.0 * static_cast<double>(sideBySide ? 1 : buttons);
    double textH = 20 + title.height + (title.height > 0 && message.height > 0 ? 4 : 0) + message.height;
    // A gap of 16, then fields of 24 with 6 between them; the last needs no gap after it, hence
    // the - 6. Two fields add 70.
    if (!fields.empty()) textH += 16 + 30.0 * static_cast<double>(fields.size()) - 6;
    textH += 20;
    const double height = textH + buttonsH;
    // Centred in the area, but never above its top: a box taller than the area runs over the
    // bottom, so the title stays in view. Text of 80 with one row of buttons is 124 high and
    // starts at 271.5 in an area of 667.
    const CGRect box{{area.midX() - width / 2, std::max(area.minY(), area.midY() - height / 2)}, {width, height}};
    fillRounded(cr, box, 13, kDialogWhite);

    double y = box.minY() + 20;
    if (title.height > 0) {
        // No height: the box was made for every line the painter measured, and a height
        // would keep only the lines the app's own line height fits into it.
        TextPainter::draw(cr, alert.title(), titleStyle, CGRect{{box.minX() + 16, y}, {inner, 0}},
                          TextVerticalPlacement::Top);
        y += title.height + (message.height > 0 ? 4 : 0);
    }
    if (message.height > 0) {
        TextPainter::draw(cr, alert.message(), messageStyle, CGRect{{box.minX() + 16, y}, {inner, 0}},
                          TextVerticalPlacement::Top);
        y += message.height;
    }
    if (!fields.empty()) y += 16;
    for (auto& field : fields) {
        const CGRect r{{box.minX() + 16, y}, {inner, 24}};
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        setTint(cr, UIColor::whiteColor());
        // Keeps the path, so that the border is stroked along the same rectangle.
        cairo_fill_preserve(cr);
        setTint(cr, kRule);
        cairo_set_line_width(cr, chromeHairline(cr));
        cairo_stroke(cr);
        // The field paints itself through the caller's function, 4 points in and centred by its
        // own height: one 18 high sits 3 below the frame's top.
        drawView(*field, CGPoint{r.minX() + 4, r.minY() + (24 - field->bounds().height()) / 2});
        y += 30;
    }

    const double px = chromeHairline(cr);
    // Buttons start from the measured text height, not from `y`, so they end exactly at the bottom
    // of the box.
    double by = box.minY() + textH;
    for (int64_t i = 0; i < buttons; ++i) {
        CGRect r{{box.minX(), by}, {width, 44}};
        // Two buttons keep the same `by` and differ in x, 135 apart; the second also draws the
        // upright line between them.
        if (sideBySide) r = CGRect{{box.minX() + width / 2 * static_cast<double>(i), by}, {width / 2, 44}};
        rule(cr, r.minX(), r.minY(), r.width(), px);
        if (sideBySide && i == 1) rule(cr, r.minX(), r.minY(), px, r.height());
        TextPainter::draw(cr, alert.buttonTitleAtIndex(i), centred(17, kBlue, i == alert.cancelButtonIndex()),
                          r.insetBy(8, 0));
        if (!sideBySide) by += 44;
    }
}

// Built from the bottom up: the cancel button stands alone 8 points above the screen's end, and
// the group of title and other buttons ends 8 above it. On a screen 667 high cancel covers 602 to
// 659, and three more buttons without a title cover 423 to 594.
void ScreenChrome::paintSheet(_cairo* cr, const UIActionSheet& sheet, const CGRect& screen) {
    const double width = std::min(screen.width() - 16, 400.0);
    const double x = screen.midX() - width / 2;
    const int64_t n = sheet.numberOfButtons(), cancel = sheet.cancelButtonIndex();
    const TextStyle titleStyle = centred(13, UIColor::colorWithWhite(0.55), false, 0);
    const CGSize title = TextPainter::measure(cr, sheet.title(), titleStyle, width - 32);
    const double titleH = title.height > 0 ? title.height + 28 : 0;
    // An index outside the buttons means there is no cancel button; all n then count as rows of
    // the group, and the loop below skips none.
    const bool hasCancel = cancel >= 0 && cancel < n;
    const double others = static_cast<double>(n - (hasCancel ? 1 : 0));
    const double groupH = titleH + 57 * others;
    double bottom = screen.maxY() - 8;
    const double px = chromeHairline(cr);
    if (hasCancel) {
        const CGRect r{{x, bottom - 57}, {width, 57}};
        fillRounded(cr, r, 13, UIColor::whiteColor());
        TextPainter::draw(cr, sheet.buttonTitleAtIndex(cancel), centred(20, kBlue, true), r.insetBy(12, 0));
        bottom = r.minY() - 8;
    }
    // With no title and no button but cancel there is no group to paint.
    if (groupH <= 0) return;
    const CGRect group{{x, bottom - groupH}, {width, groupH}};
    fillRounded(cr, group, 13, kDialogWhite);
    double y = group.minY();
    if (titleH > 0) {
        TextPainter::draw(cr, sheet.title(), titleStyle, CGRect{{x + 16, y}, {width - 32, titleH}});
        y += titleH;
    }
    // Each row draws the line above itself. The first row needs one only when a title stands over
    // it.
    bool first = titleH <= 0;
    for (int64_t i = 0; i < n; ++i) {
        if (i == cancel) continue;
        if (!first) rule(cr, x, y, width, px);
        first = false;
        const bool destructive = i == sheet.destructiveButtonIndex();
        const std::string& buttonTitle = sheet.buttonTitleAtIndex(i);
        // The title is fitted to the same width it is drawn in, 12 points in from each side of the
        // row.
        TextPainter::draw(cr, buttonTitle, centred(fittingSize(cr, buttonTitle, 20, width - 24), destructive ? kRed : kBlue),
                          CGRect{{x + 12, y}, {width - 24, 57}});
        y += 57;
    }
}

// Places a dark bar over the target rectangle, or below it when there is no room above. Nothing is
// painted unless the menu is visible, has items and still has a target view.
void ScreenChrome::paintMenu(_cairo* cr, const UIMenuController& menu, const CGRect& screen) {
    const auto& items = menu.visibleItems();
    auto target = menu.targetView();
    if (!menu.isMenuVisible() || items.empty() || !target) return;
    const CGRect at = target->convertRectToView(menu.targetRect(), nullptr);
    constexpr double kHeight = 36, kPad = 12, kGap = 6;
    const TextStyle style = centred(14, UIColor::whiteColor());
    std::vector<double> widths;
    double width = 0;
    for (const auto& item : items) {
        widths.push_back(TextPainter::measure(cr, item.title, style, screen.width()).width + 2 * kPad);
        width += widths.back();
    }
    // The cap also keeps the bounds of the clamp below in order, as std::clamp needs a low bound
    // no greater than the high one. A bar 120 wide for a target centred at 20 would start at -40
    // and is moved to 8.
    width = std::min(width, screen.width() - 16);
    const double x = std::clamp(at.midX() - width / 2, screen.minX() + 8, screen.maxX() - 8 - width);
    double y = at.minY() - kGap - kHeight;
    // The top 20 points are kept free for the status bar. A target starting at 50 would put the
    // bar at 8, so it goes 6 below the target instead, and no lower than the screen's end, even if
    // it then covers the target.
    if (y < screen.minY() + 20) y = std::min(at.maxY() + kGap, screen.maxY() - kHeight);
    const CGRect bar{{x, y}, {width, kHeight}};
    fillRounded(cr, bar, 8, UIColor::colorWithWhite(0.13, 0.92));
    double left = x;
    for (size_t i = 0; i < items.size() && left < bar.maxX(); ++i) {
        // When the bar was capped, the items keep their widths from the left and the one reaching
        // the edge gets the rest: 200, 150 and 100 in a bar of 359 become 200, 150 and 9. Items
        // past the edge are not drawn.
        const double w = std::min(widths[i], bar.maxX() - left);
        if (i > 0) {
            cairo_rectangle(cr, left, y + 6, chromeHairline(cr), kHeight - 12);
            setTint(cr, UIColor::colorWithWhite(1, 0.35));
            cairo_fill(cr);
        }
        TextPainter::draw(cr, items[i].title, style, CGRect{{left, y}, {w, kHeight}});
        left += w;
    }
}

} // namespace platform::ui
