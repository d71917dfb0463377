/*
 * Turns an image into cairo drawing in two steps: placement picks the target rectangle, then the
 * pixels are painted into it. For each call, draw copies the bitmap into a temporary cairo surface
 * and hands it to drawWhole or drawCapped; both set a pattern matrix that leads from user space
 * back to stored pixels and leave the filling to paintInto. When no surface can be made,
 * drawPlaceholder paints a labelled box instead. The list of such names hangs on the cairo context
 * itself, so collectLightBoxes has to be called on the same context before the drawing.
 */
#include "Platform/ui/ImagePainter.h"

#include "Platform/ui/TextPainter.h"
#include "Platform/ui/UIImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// The image's stored pixels as a cairo surface (premultiplied, native byte order).
cairo_surface_t* surfaceOf(const UIImage& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const auto& bitmap = image.bitmap();
    // The source is read as tightly packed rows of 4 bytes a pixel, so a shorter buffer would be
    // read past its end. The product is formed in size_t because it can exceed an int. A null
    // result sends draw to the placeholder.
    if (!bitmap || w <= 0 || h <= 0 || bitmap->size() < size_t(w) * size_t(h) * 4) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // cairo reports failure through an error surface, not a null pointer, and that surface has to
    // be released too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // otherwise it may go on using what it held before.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint8_t* src = bitmap->data();
    for (int y = 0; y < h; ++y) {
        // Target rows are stepped by cairo's stride, which may include padding, while the source
        // has none.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = src + (size_t(y) * size_t(w) + size_t(x)) * 4;
            const uint32_t a = p[3];
            // Division by 255 rounded to nearest: colour 200 at alpha 128 gives (25600 + 127) /
            // 255 = 100. The result never exceeds the alpha, as premultiplied pixels require.
            auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// From the upright unit square to the stored one, by the orientation.
cairo_matrix_t orientationMatrix(UIImageOrientation o) {
    // cairo_matrix_init(xx, yx, xy, yy, x0, y0): x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
    cairo_matrix_t m;
    // Each matrix answers where in the stored picture an upright point is found, not the reverse.
    // For Right, x' = y and y' = 1 - x, so the upright top right corner (1, 0) is read from the
    // stored top left (0, 0).
    switch (o) {
    case UIImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, 1, 0); break;
    case UIImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, 1, 1); break;
    case UIImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, 1); break;
    case UIImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case UIImageOrientation::Right: cairo_matrix_init(&m, 0, -1, 1, 0, 0, 1); break;
    case UIImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, 1, 1); break;
    case UIImageOrientation::Left: cairo_matrix_init(&m, 0, 1, -1, 0, 1, 0); break;
    default: cairo_matrix_init_identity(&m); break;
    }
    return m;
}

// Paints `source` (a pattern whose space is set) into `dst`, or the tint through it.
void paintInto(cairo_t* cr, cairo_pattern_t* pattern, const CGRect& dst, const std::optional<UIColor>& tint) {
    cairo_save(cr);
    cairo_rectangle(cr, dst.minX(), dst.minY(), dst.width(), dst.height());
    // The mask uses only the pattern's alpha, so the picture's own colours give way to the tint.
    // cairo_mask ignores the current path and would paint everywhere, hence the clip to dst first;
    // the restore below lifts it again.
    if (tint) {
        cairo_clip(cr);
        cairo_set_source_rgba(cr, tint->red(), tint->green(), tint->blue(), tint->alpha());
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

cairo_pattern_t* patternFor(cairo_surface_t* s) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    // Beyond its border the pattern repeats the edge pixels. Without this, filtering a scaled
    // picture would blend its rim with transparency and leave soft edges.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    return p;
}

// The whole picture stretched over `dst`, upright.
void drawWhole(cairo_t* cr, cairo_surface_t* s, const UIImage& image, const CGRect& dst,
               const std::optional<UIColor>& tint) {
    // The matrix is chained from user space to pixels: dst to the unit square, the unit square
    // through the orientation, then up to the stored size. With dst from x = 10 to 110 and an
    // upright picture 200 pixels wide, x = 60 becomes 0.5 and then pixel 100. The divisions rely
    // on draw having turned away an empty dst.
    cairo_matrix_t unit, o = orientationMatrix(image.imageOrientation()), pixels, t, m;
    cairo_matrix_init(&unit, 1 / dst.width(), 0, 0, 1 / dst.height(), -dst.minX() / dst.width(),
                      -dst.minY() / dst.height());
    cairo_matrix_init_scale(&pixels, image.pixelWidth(), image.pixelHeight());
    // cairo_matrix_multiply applies its second argument first and its third afterwards, so the
    // order of these two calls matters.
    cairo_matrix_multiply(&t, &unit, &o);
    cairo_matrix_multiply(&m, &t, &pixels);
    cairo_pattern_t* p = patternFor(s);
    cairo_pattern_set_matrix(p, &m);
    paintInto(cr, p, dst, tint);
    cairo_pattern_destroy(p);
}

// Nine parts: the corners kept, the edges stretched one way, the middle both ways.
void drawCapped(cairo_t* cr, cairo_surface_t* s, const UIImage& image, const CGRect& dst,
                const std::optional<UIColor>& tint) {
    // At scale 2, a picture 40 pixels wide with left and right caps of 8 points has cuts at pixels
    // 0, 16, 24 and 40; the caps take 8 points each in the target. The left and top caps are
    // clamped first, and the opposite ones get at most what is left, so the cuts never cross.
    const UIEdgeInsets caps = image.capInsets();
    const double scale = image.scale() > 0 ? image.scale() : 1;
    const double sw = image.pixelWidth(), sh = image.pixelHeight();
    // Caps in pixels, never more than the picture; in points, never more than the target.
    double sl = std::clamp(caps.left * scale, 0.0, sw), sr = std::clamp(caps.right * scale, 0.0, sw - sl);
    double st = std::clamp(caps.top * scale, 0.0, sh), sb = std::clamp(caps.bottom * scale, 0.0, sh - st);
    double dl = sl / scale, dr = sr / scale, dt = st / scale, db = sb / scale;
    // Caps too wide for the target shrink in proportion: two of 8 points in a width of 12 give k =
    // 0.75 and 6 points each, with no middle left.
    if (dl + dr > dst.width()) {
        const double k = dst.width() / (dl + dr);
        dl *= k, dr *= k;
    }
    if (dt + db > dst.height()) {
        const double k = dst.height() / (dt + db);
        dt *= k, db *= k;
    }
    const double sx[4] = {0, sl, sw - sr, sw}, sy[4] = {0, st, sh - sb, sh};
    const double dx[4] = {dst.minX(), dst.minX() + dl, dst.maxX() - dr, dst.maxX()};
    const double dy[4] = {dst.minY(), dst.minY() + dt, dst.maxY() - db, dst.maxY()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const double srcW = sx[i + 1] - sx[i], srcH = sy[j + 1] - sy[j];
            const double dstW = dx[i + 1] - dx[i], dstH = dy[j + 1] - dy[j];
            // Parts without area are skipped, as when the caps meet in the middle. This also keeps
            // the divisions below away from zero; the small tolerance catches what rounding leaves
            // of a vanished part.
            if (srcW <= 0 || srcH <= 0 || dstW <= 1e-9 || dstH <= 1e-9) continue;
            cairo_matrix_t m;
            const double kx = srcW / dstW, ky = srcH / dstH;
            // The offset makes the part's target corner land on its source corner. A left cap of
            // 16 pixels shown over 8 points from x = 10 has kx = 2 and offset -20, so x = 10 reads
            // pixel 0 and x = 18 reads pixel 16.
            cairo_matrix_init(&m, kx, 0, 0, ky, sx[i] - dx[i] * kx, sy[j] - dy[j] * ky);
            cairo_pattern_t* p = patternFor(s);
            cairo_pattern_set_matrix(p, &m);
            paintInto(cr, p, CGRect{{dx[i], dy[j]}, {dstW, dstH}}, tint);
            cairo_pattern_destroy(p);
        }
}
} // namespace

CGRect ImagePainter::placement(CGSize s, const CGRect& b, UIViewContentMode mode) {
    // fx and fy are the shares of the spare room put before the picture. A width of 40 in 100 at
    // 0.5 starts 30 in; a width of 140 starts at -20 and overhangs equally on both sides.
    auto at = [&](double fx, double fy) {
        return CGRect{{b.minX() + (b.width() - s.width) * fx, b.minY() + (b.height() - s.height) * fy}, s};
    };
    switch (mode) {
    case UIViewContentMode::ScaleAspectFit:
    case UIViewContentMode::ScaleAspectFill: {
        // A side of zero would divide by zero below; the empty rectangle returned here makes draw
        // stop early.
        if (s.width <= 0 || s.height <= 0) return CGRect{{b.midX(), b.midY()}, {0, 0}};
        const double kx = b.width() / s.width, ky = b.height() / s.height;
        // The smaller factor keeps the whole picture inside, the larger leaves no gap. For 100 x
        // 50 in 200 x 200 the factors are 2 and 4: fit gives 200 x 100, fill gives 400 x 200,
        // reaching 100 beyond each side.
        const double k = mode == UIViewContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
        const CGSize f{s.width * k, s.height * k};
        return CGRect{{b.midX() - f.width / 2, b.midY() - f.height / 2}, f};
    }
    case UIViewContentMode::Center: return at(0.5, 0.5);
    case UIViewContentMode::Top: return at(0.5, 0);
    case UIViewContentMode::Bottom: return at(0.5, 1);
    case UIViewContentMode::Left: return at(0, 0.5);
    case UIViewContentMode::Right: return at(1, 0.5);
    case UIViewContentMode::TopLeft: return at(0, 0);
    case UIViewContentMode::TopRight: return at(1, 0);
    case UIViewContentMode::BottomLeft: return at(0, 1);
    case UIViewContentMode::BottomRight: return at(1, 1);
    default: return b; // scale to fill, redraw
    }
}

void ImagePainter::draw(_cairo* cr, const UIImage& image, const CGRect& bounds, UIViewContentMode mode,
                        const std::optional<UIColor>& tint) {
    const CGRect dst = placement(image.size(), bounds, mode);
    if (dst.isEmpty() || !std::isfinite(dst.width()) || !std::isfinite(dst.height())) return;
    cairo_surface_t* s = surfaceOf(image); // none for a placeholder
    if (!s) {
        drawPlaceholder(cr, image.displayName(), dst);
        return;
    }
    const std::optional<UIColor> fill =
        image.renderingMode() == UIImageRenderingMode::AlwaysTemplate ? tint : std::nullopt;
    // The caps cut the stored pixels directly, without the orientation matrix, so a turned or
    // mirrored picture is stretched whole even when it has caps.
    const bool capped = image.capInsets() != UIEdgeInsetsZero && image.imageOrientation() == UIImageOrientation::Up;
    if (capped)
        drawCapped(cr, s, image, dst, fill);
    else
        drawWhole(cr, s, image, dst, fill);
    cairo_surface_destroy(s);
}

namespace {
// Only the address of this key matters to cairo; its content is not read.
const cairo_user_data_key_t kLightBoxes{};
} // namespace

void ImagePainter::collectLightBoxes(_cairo* cr, std::vector<std::string>* names) {
    // No destroy function is given, so the context never frees the list; it stays the caller's.
    cairo_set_user_data(cr, &kLightBoxes, names, nullptr);
}

void ImagePainter::drawPlaceholder(_cairo* cr, const std::string& name, const CGRect& r) {
    if (r.isEmpty()) return;
    // The name is noted only for a box that has area, and the search keeps the list in order of
    // first drawing.
    if (auto* names = static_cast<std::vector<std::string>*>(cairo_get_user_data(cr, &kLightBoxes));
        names && std::find(names->begin(), names->end(), name) == names->end())
        names->push_back(name);
    cairo_save(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.94);
    // The path is kept after the fill so that the same rectangle becomes the clip for the frame
    // and the text.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // A hairline frame inside the box, one pixel of the picture wide.
    double px = 1, py = 0;
    // Converts one device pixel to user units; hypot keeps the length right under rotation too. At
    // a context scale of 2 the line is 0.5 wide.
    cairo_device_to_user_distance(cr, &px, &py);
    const double line = std::hypot(px, py);
    // A stroke is centred on its path, so the path moves in by half a line; otherwise the clip
    // would cut off the outer half.
    cairo_rectangle(cr, r.minX() + line / 2, r.minY() + line / 2, r.width() - line, r.height() - line);
    cairo_set_source_rgb(cr, 0.72, 0.72, 0.75);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    TextStyle style;
    // A third of the height, held between 5 and 10: a box 24 high gets size 8, one 90 high gets
    // 10.
    style.font = UIFont::systemFontOfSize(std::clamp(r.height() / 3, 5.0, 10.0));
    style.color = UIColor::colorWithWhite(0.4);
    style.alignment = NSTextAlignment::Center;
    style.noteWhenCut = false;
    style.maxLines = 0;
    style.lineBreak = NSLineBreakMode::ByCharWrapping;
    // The side margin is 2 at most and a quarter of the width in narrow boxes, so at least half
    // the width is left for the name.
    TextPainter::draw(cr, name, style, r.insetBy(std::min(2.0, r.width() / 4), 0));
    cairo_restore(cr);
}

} // namespace platform::ui
