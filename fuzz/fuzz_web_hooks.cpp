// Outside bytes as the URLs a web page asks to load: through the web-app browser's load
// decision (the open-app link with its sealed payload, the pay hand-off) and the
// featured page's (the class-circle and share hooks, the share hook's percent-encoded
// JSON). The first byte picks the navigation type and whether WeChat is installed. No
// input may crash or read out of bounds.
#include "FuzzApp.h"

#include "Campus/MISChoiceViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Platform/net/URLRequest.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/ui/UIWebView.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    fuzzapp::signIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto type = static_cast<platform::ui::UIWebViewNavigationType>(data[0] % 6);
    platform::sdk::WXApi::setWXAppInstalled((data[0] & 0x80) != 0);
    const std::string url(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto request = platform::net::URLRequest::requestWithURL(url);
    {
        auto browser = MISWXWebViewController::initWithURL("http://127.0.0.1:9/app", false);
        browser->view();
        if (browser->webView()) browser->shouldStartLoadWithRequest(*browser->webView(), request, type);
        (void)MISWXWebViewController::openAppIdFromURL(url);

        auto choice = MISChoiceViewController::create();
        choice->shouldStartLoadWithRequest(*choice->webView(), request, type);
        choice->parseURLString(url);
    }
    fuzzapp::settle();
    return 0;
}
