#include "Platform/ui/Renderer.h"

#include "Platform/ui/CAGradientLayer.h"
#include "Platform/ui/CAShapeLayer.h"
#include "Platform/ui/ImagePainter.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/ScreenChrome.h"
#include "Platform/ui/TextPainter.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIDialogStack.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/ViewPainter.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {
// A picture of this many points at the scale; null past 16384 pixels a side or of no size.
cairo_surface_t* makeSurface(CGSize size, double scale) {
    const double w = std::round(size.width * scale), h = std::round(size.height * scale);
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// The surface's premultiplied pixels as an image of straight RGBA.
std::shared_ptr<UIImage> imageOf(cairo_surface_t* s, double scale) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
            o[0] = straight((p >> 16) & 0xFF);
            o[1] = straight((p >> 8) & 0xFF);
            o[2] = straight(p & 0xFF);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return UIImage::imageWithBitmap(w, h, std::move(rgba), scale);
}

double screenScale(double scale) {
    return scale > 0 && std::isfinite(scale) ? scale : UIScreen::mainScreen()->scale();
}

// From the superview's coordinates into the view's bounds coordinates, as the layer's
// conversions go: the centre, the transform, then the bounds.
void enter(cairo_t* cr, const UIView& v) {
    const CGPoint c = v.center();
    const CGAffineTransform& t = v.transform();
    const CGRect b = v.bounds();
    cairo_translate(cr, c.x, c.y);
    if (!t.isIdentity()) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr, &m);
    }
    cairo_translate(cr, -b.midX(), -b.midY());
}

// The subviews a person sees: in a window, nothing under a controller presented over it.
std::vector<std::shared_ptr<UIView>> shownSubviews(const UIView& v) {
    const auto& subs = v.subviews();
    size_t first = 0;
    if (dynamic_cast<const UIWindow*>(&v))
        for (size_t i = 0; i < subs.size(); ++i)
            if (subs[i]->coversWindowInternal() && !subs[i]->isHidden()) first = i;
    return {subs.begin() + static_cast<std::ptrdiff_t>(first), subs.end()};
}

// A sublayer's picture in its frame, placed by its gravity and clipped to the frame.
void drawSublayer(cairo_t* cr, const CALayer& layer) {
    const auto image = layer.contentsImageInternal();
    if (!image || layer.frame.isEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, layer.frame.minX(), layer.frame.minY(), layer.frame.width(), layer.frame.height());
    cairo_clip(cr);
    ImagePainter::draw(cr, *image, layer.frame, layer.contentsGravityInternal());
    cairo_restore(cr);
}

// Keeps what a shape layer's filled path covers (nothing when it has no path).
void clipToMask(cairo_t* cr, const CAShapeLayer& mask) {
    cairo_new_path(cr);
    if (mask.path)
        for (const auto& outline : mask.path->outlines()) {
            if (outline.size() < 3) continue;
            cairo_move_to(cr, outline[0].x + mask.frame.minX(), outline[0].y + mask.frame.minY());
            for (size_t i = 1; i < outline.size(); ++i)
                cairo_line_to(cr, outline[i].x + mask.frame.minX(), outline[i].y + mask.frame.minY());
            cairo_close_path(cr);
        }
    cairo_set_fill_rule(cr, mask.fillRule == kCAFillRuleEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
}

// A gradient layer's colours from the top of its frame to the bottom, each alpha times
// `alpha`; nothing outside the frame.
cairo_pattern_t* gradientPattern(const CAGradientLayer& layer, double alpha) {
    const CGRect f = layer.frame;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, f.minY(), 0, f.maxY());
    for (const auto& [at, c] : layer.stops())
        cairo_pattern_add_color_stop_rgba(p, at, c.red(), c.green(), c.blue(), c.alpha() * alpha);
    return p;
}

// Paints the source through a gradient mask: as opaque as its alphas, within its frame.
void paintThroughGradient(cairo_t* cr, const CAGradientLayer& mask, double alpha) {
    const CGRect f = mask.frame;
    cairo_rectangle(cr, f.minX(), f.minY(), f.width(), f.height());
    cairo_clip(cr);
    cairo_pattern_t* p = gradientPattern(mask, alpha);
    cairo_mask(cr, p);
    cairo_pattern_destroy(p);
}

// A gradient sublayer's colours in its frame.
void drawGradientSublayer(cairo_t* cr, const CAGradientLayer& layer) {
    if (layer.frame.isEmpty() || layer.colors.empty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, layer.frame.minX(), layer.frame.minY(), layer.frame.width(), layer.frame.height());
    cairo_clip(cr);
    cairo_pattern_t* p = gradientPattern(layer, 1);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// Draws a view and its subviews in the view's own coordinates (the context is entered).
void drawTree(cairo_t* cr, const UIView& v) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    cairo_save(cr);
    const bool translucent = v.alpha() < 1;
    const auto* shapeMask = dynamic_cast<const CAShapeLayer*>(v.layer().mask.get());
    const auto* gradientMask = dynamic_cast<const CAGradientLayer*>(v.layer().mask.get());
    const bool mask = shapeMask || gradientMask;
    if (translucent || mask) cairo_push_group(cr);
    ViewPainter::paintBelow(cr, v);
    cairo_save(cr);
    if (v.clipsToBounds()) {
        ViewPainter::boundsPath(cr, v);
        cairo_clip(cr);
    }
    for (auto& layer : v.layer().sublayers) {
        if (auto* gradient = dynamic_cast<const CAGradientLayer*>(layer.get())) drawGradientSublayer(cr, *gradient);
        else drawSublayer(cr, *layer);
    }
    for (auto& child : shownSubviews(v)) {
        cairo_save(cr);
        enter(cr, *child);
        drawTree(cr, *child);
        cairo_restore(cr);
    }
    ViewPainter::paintAbove(cr, v);
    cairo_restore(cr);
    ViewPainter::paintBorder(cr, v);
    if (translucent || mask) {
        cairo_pop_group_to_source(cr);
        if (gradientMask) {
            paintThroughGradient(cr, *gradientMask, v.alpha());
        } else {
            if (shapeMask) clipToMask(cr, *shapeMask);
            cairo_paint_with_alpha(cr, v.alpha());
        }
    }
    cairo_restore(cr);
}

// A view with its bounds' top left at a point of the current coordinates.
void drawAt(cairo_t* cr, const UIView& v, CGPoint at) {
    cairo_save(cr);
    cairo_translate(cr, at.x - v.bounds().minX(), at.y - v.bounds().minY());
    drawTree(cr, v);
    cairo_restore(cr);
}
} // namespace

std::shared_ptr<UIImage> Renderer::keyWindow() {
    auto w = UIApplication::sharedApplication()->keyWindow();
    return w ? window(*w) : nullptr;
}

std::shared_ptr<UIImage> Renderer::window(const UIWindow& w, double scale, std::vector<std::string>* lightBoxes) {
    PictureNotes notes;
    auto image = window(w, scale, &notes);
    if (lightBoxes) *lightBoxes = std::move(notes.lightBoxes);
    return image;
}

std::shared_ptr<UIImage> Renderer::window(const UIWindow& w, double scale, PictureNotes* notes) {
    scale = screenScale(scale);
    const CGRect screen{{0, 0}, w.bounds().size};
    cairo_surface_t* s = makeSurface(screen.size, scale);
    if (!s) return nullptr;
    cairo_t* cr = cairo_create(s);
    if (notes) {
        ImagePainter::collectLightBoxes(cr, &notes->lightBoxes);
        TextPainter::collectCutTexts(cr, &notes->cutTexts);
        ViewPainter::collectBusy(cr, &notes->busy);
    }
    cairo_scale(cr, scale, scale);
    // The screen behind an empty window is black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    drawAt(cr, w, CGPoint{0, 0});
    auto app = UIApplication::sharedApplication();
    if (!app->isStatusBarHidden()) ScreenChrome::paintStatusBar(cr, screen, app->isNetworkActivityIndicatorVisible());
    // The keyboard of the screen goes under the dialogs; the keyboard of an alert's own
    // text input over them, the alert standing above it.
    auto keyboard = Keyboard::shared();
    const auto dialogs = UIDialogStack::dialogs();
    bool alertTyping = false;
    for (auto& d : dialogs)
        if (auto* alert = dynamic_cast<const UIAlertView*>(d.get()))
            for (size_t i = 0; auto field = alert->textFieldAtIndex(i); ++i)
                alertTyping = alertTyping || field->isFirstResponder();
    const bool keyboardOver = keyboard->isVisible() && alertTyping;
    if (keyboard->isVisible() && !keyboardOver) ScreenChrome::paintKeyboard(cr, *keyboard);
    ScreenChrome::paintMenu(cr, *UIMenuController::sharedMenuController(), screen);
    CGRect area = screen;
    if (keyboardOver) area.size.height = std::max(0.0, keyboard->frame().minY() - screen.minY());
    for (auto& d : dialogs) {
        ScreenChrome::dim(cr, screen);
        if (auto* alert = dynamic_cast<const UIAlertView*>(d.get()))
            ScreenChrome::paintAlert(cr, *alert, area,
                                     [cr](const UIView& v, CGPoint at) { drawAt(cr, v, at); });
        else if (auto* sheet = dynamic_cast<const UIActionSheet*>(d.get()))
            ScreenChrome::paintSheet(cr, *sheet, screen);
    }
    if (keyboardOver) ScreenChrome::paintKeyboard(cr, *keyboard);
    cairo_destroy(cr);
    auto image = imageOf(s, scale);
    cairo_surface_destroy(s);
    return image;
}

std::shared_ptr<UIImage> Renderer::view(const UIView& v, double scale) {
    scale = screenScale(scale);
    cairo_surface_t* s = makeSurface(v.bounds().size, scale);
    if (!s) return nullptr;
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    drawAt(cr, v, CGPoint{0, 0});
    cairo_destroy(cr);
    auto image = imageOf(s, scale);
    cairo_surface_destroy(s);
    return image;
}

bool Renderer::writePNG(const UIImage& image, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Encoded from a copy that shares the pixels: the encoder takes a shared image.
    auto bytes = UIImagePNGRepresentation(std::make_shared<UIImage>(image));
    if (!bytes) return fail("the picture could not be encoded");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + path);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (!out) return fail("cannot write " + path);
    return true;
}

} // namespace platform::ui
