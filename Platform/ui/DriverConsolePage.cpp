// The console's page commands: what the page in the web view on screen does, which a
// person at the console cannot do by tapping (nothing renders the page's links).
#include "Platform/ui/DriverConsole.h"

#include "Platform/ui/UIWebView.h"

#include <stdexcept>

namespace platform::ui {

void DriverConsole::runPage(const std::string& action, const std::string& url) {
    const auto views = driver_.all(Driver::byKind<UIWebView>());
    if (views.empty()) throw std::invalid_argument("no web page is on screen");
    auto webView = std::static_pointer_cast<UIWebView>(views.back());
    if (action == "back") {
        if (!url.empty()) throw std::invalid_argument("page back takes nothing after it");
        if (!webView->canGoBack()) throw std::invalid_argument("the web page has no page to go back to");
        webView->goBack();
    } else if (action == "link" || action == "go") {
        if (url.empty()) throw std::invalid_argument("usage: page " + action + " <url>");
        if (action == "link")
            webView->followLink(url);
        else
            webView->navigate(url, UIWebViewNavigationType::Other);
    } else {
        throw std::invalid_argument("usage: page link <url> | page go <url> | page back");
    }
    driver_.settle();
}

} // namespace platform::ui
