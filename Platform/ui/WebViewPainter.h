#pragma once
// What a web view draws in the renderer's pictures under its page: a white page. The
// page's text and links are views of their own in its document view (UIWebView), which
// the renderer draws over it. Internal to the renderer.
struct _cairo;

namespace platform::ui {

class UIWebView;

class WebViewPainter {
public:
    static void paint(_cairo* cr, const UIWebView& webView);
};

} // namespace platform::ui
