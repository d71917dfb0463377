#pragma once
// The browser page of the registration site: when a registration ends, the site goes
// to an address ending with "register_success_to_login", and the page closes the
// presented stack that holds it instead of loading it, back to the sign-in page. Its
// load decision is its own: the browser's (and the progress reset it drives) is not
// consulted.
#include "Campus/MISWebViewController.h"

class MISHandOffWebViewController : public MISWebViewController {
public:
    static std::shared_ptr<MISHandOffWebViewController> initWithURLString(const std::string& urlString);

    // A URL ending with "register_success_to_login" dismisses the presented stack
    // (animated) and is not loaded; any other loads.
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
};
