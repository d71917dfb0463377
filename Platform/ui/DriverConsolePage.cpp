// The console's page commands: what the page in the web view on screen does by itself,
// or a link to an address the page does not show. The page's own links are tapped like
// any other view (tap <text>).
#include "Platform/ui/DriverConsole.h"

#include "Platform/ui/UIWebView.h"

#include <stdexcept>

namespace platform::ui {

namespace {

// A path ("/demo/apps") is taken on the server of the page shown: its scheme and host
// with the port. Anything else stands as it is.
std::string pageAddress(const UIWebView& webView, const std::string& url) {
    if (!url.starts_with("/") || !webView.request()) return url;
    const std::string& shown = webView.request()->url;
    const size_t scheme = shown.find("://");
    if (scheme == std::string::npos) return url;
    return shown.substr(0, shown.find('/', scheme + 3)) + url;
}

} // namespace

void DriverConsole::runPage(const std::string& action, const std::string& given) {
    const auto views = driver_.all(Driver::byKind<UIWebView>());
    if (views.empty()) throw std::invalid_argument("no web page is on screen");
    auto webView = std::static_pointer_cast<UIWebView>(views.back());
    const std::string url = pageAddress(*webView, given);
    if (action == "back") {
        if (!url.empty()) throw std::invalid_argument("page back takes nothing after it");
        if (!webView->canGoBack()) throw std::invalid_argument("the web page has no page to go back to");
        webView->goBack();
    } else if (action == "forward") {
        if (!url.empty()) throw std::invalid_argument("page forward takes nothing after it");
        if (!webView->canGoForward()) throw std::invalid_argument("the web page has no page to go forward to");
        webView->goForward();
    } else if (action == "link" || action == "go") {
        if (url.empty()) throw std::invalid_argument("usage: page " + action + " <url>");
        if (action == "link")
            webView->followLink(url);
        else
            webView->navigate(url, UIWebViewNavigationType::Other);
    } else {
        throw std::invalid_argument("usage: page link <url> | page go <url> | page back | page forward");
    }
    driver_.settle();
}

} // namespace platform::ui
