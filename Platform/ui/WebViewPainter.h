#pragma once
// What a web view draws in the renderer's pictures: nothing renders its pages, so it
// shows a white page with the page's title and its address. Internal to the renderer.
struct _cairo;

namespace platform::ui {

class UIWebView;

class WebViewPainter {
public:
    static void paint(_cairo* cr, const UIWebView& webView);
};

} // namespace platform::ui
