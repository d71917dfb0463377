#include "Platform/ui/WebViewPainter.h"

#include "Platform/ui/TextPainter.h"
#include "Platform/ui/UIWebView.h"

#include <cairo.h>

namespace platform::ui {

void WebViewPainter::paint(_cairo* cr, const UIWebView& webView) {
    const CGRect bounds = webView.bounds();
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_fill(cr);

    constexpr double kMargin = 16;
    const double width = bounds.width() - 2 * kMargin;
    if (width <= 0) return;
    TextStyle title;
    title.font = UIFont::boldSystemFontOfSize(17);
    title.alignment = NSTextAlignment::Center;
    title.maxLines = 2;
    const CGRect titleRect{{bounds.minX() + kMargin, bounds.minY() + 24}, {width, 44}};
    const CGRect drawn = TextPainter::draw(cr, webView.pageTitle(), title, titleRect, TextVerticalPlacement::Top);

    TextStyle address;
    address.font = UIFont::systemFontOfSize(12);
    address.color = UIColor::rgb(137, 137, 137);
    address.alignment = NSTextAlignment::Center;
    address.maxLines = 3;
    address.lineBreak = NSLineBreakMode::ByCharWrapping;
    const double top = (webView.pageTitle().empty() ? titleRect.minY() : drawn.maxY()) + 8;
    TextPainter::draw(cr, webView.request() ? webView.request()->url : std::string(), address,
                      CGRect{{bounds.minX() + kMargin, top}, {width, 48}}, TextVerticalPlacement::Top);
}

} // namespace platform::ui
