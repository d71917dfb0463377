#pragma once
// The "发现" page: the app URL kept by the settings, with the basic page user-info token
// when signed in, loaded once when the view loads. Its web view is made but never put
// on screen. Tapped links open in a plain in-app browser. Nothing in the app opens
// this page.
#include "Campus/MISWebTabViewController.h"

class MISGrowViewController : public MISWebTabViewController {
public:
    static std::shared_ptr<MISGrowViewController> create();

    // The page was opened for a visitor: the left item leads back to the login page.
    bool isVisitorLogin = false;

    // The base screen's set-up, the background, the page's load (the web view is not added).
    void viewDidLoad() override;
    // Only the base screen's handling: the page loads once.
    void viewDidAppear(bool animated) override;
    // The back item to the login page for a visitor; else none.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    // A tapped link opens a plain browser; any other navigation loads.
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
    // No right item.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override { return nullptr; }

protected:
    // GET of MISSetting's appURL, extended by "/sid/<basic token>" when signed in and
    // the URL is not empty.
    platform::net::URLRequest startPageRequest() override;
    std::string_view appearanceEvent() const override { return {}; }
};
