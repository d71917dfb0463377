#pragma once
// What the web pages of the tab bar (featured, study), the unused "发现" page and the
// score mall share: a screen that owns one web view of the screen's width (less the
// bars), loads its start page afresh on every appearance with the shared URL cache
// emptied, shows the wait overlay "加载中..." on the web view while a page loads, offers
// a refresh item, a share sheet of the page's share fields and, in visitor mode, a back
// item to the login page. Links a person taps never load in the page: they open in a
// pushed web-app browser with the bottom bar hidden.
#include "Shell/MISViewController.h"

#include "Platform/net/URLRequest.h"
#include "Platform/ui/UIWebView.h"

#include <memory>
#include <string>
#include <string_view>

class MISWebTabViewController : public MISViewController, public platform::ui::UIWebViewDelegate {
public:
    // Made on first use: (0, 0, screen width, screen height − 20 − 44 − the bottom bar),
    // delegate the screen.
    std::shared_ptr<platform::ui::UIWebView> webView();
    std::string shareTitle, shareURLString, shareDesp;

    // The base's set-up, background RGB 247, 247, 247, the web view added.
    void viewDidLoad() override;
    // The appearance event, the base's handling, the URL cache emptied, the start page.
    void viewDidAppear(bool animated) override;
    // Visitor mode (userId 0): the back item to the login page; signed in: none.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    void backToLoginView();
    // The refresh button (reloadWebView).
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Stops a loading page, else reloads it.
    void reloadWebView();
    // The share sheet (the share style): shares of the share fields to a chat (0) or
    // the moments (1), reload (3), back (4).
    virtual void showBottomShareView();
    // The page title as the screen title, the share fields from "getShareInfo();"
    // (missing values ""), then the right item again.
    void getshareInfo();

    void webViewDidStartLoad(platform::ui::UIWebView& webView) override;
    void webViewDidFinishLoad(platform::ui::UIWebView& webView) override;
    void didFailLoadWithError(platform::ui::UIWebView& webView, const platform::NSError& error) override;

protected:
    // The request of the page shown at each appearance.
    virtual platform::net::URLRequest startPageRequest() = 0;
    // The analytics event of an appearance.
    virtual std::string_view appearanceEvent() const = 0;
    // The bar under the web view: the tab bar's 49, or nothing.
    virtual double bottomBarHeight() const { return 49; }
    // A tapped link: pushes a web-app browser on the request (bottom bar hidden) and
    // answers true; any other navigation false.
    bool opensTappedLink(const platform::net::URLRequest& request, platform::ui::UIWebViewNavigationType type);
    void showShareSheet(int64_t style);

private:
    std::shared_ptr<platform::ui::UIWebView> webView_;
};
