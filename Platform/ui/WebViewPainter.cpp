/*
 * Fills the view's bounds, their origin included, in the context's current coordinates, and leaves
 * its source colour opaque white.
 */
#include "Platform/ui/WebViewPainter.h"

#include "Platform/ui/UIWebView.h"

#include <cairo.h>

namespace platform::ui {

void WebViewPainter::paint(_cairo* cr, const UIWebView& webView) {
    const CGRect bounds = webView.bounds();
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_fill(cr);
}

} // namespace platform::ui
