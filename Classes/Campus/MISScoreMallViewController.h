#pragma once
// The score mall: the service's web shop on the education-cloud web server
// ("/productShow/getPudcts" in the tab URL form), loaded afresh at each appearance.
// Product links open in a web-app browser; the mall's own pay hand-offs go to WeChat
// (MISWXPayHandOff) and, when WeChat reports the outcome, the mall loads the result
// page ("/mallWXpay/…" for mall orders, "/wxpay/…" otherwise). After its first page the
// left item becomes the browser's "返回" button; the screen title follows the page.
#include "Campus/MISWXPayHandOff.h"
#include "Campus/MISWebTabViewController.h"

namespace platform {
struct Notification;
}

class MISScoreMallViewController : public MISWebTabViewController {
public:
    // Registered for pay results from creation.
    static std::shared_ptr<MISScoreMallViewController> create();
    ~MISScoreMallViewController() override;

    bool isScoreMall() const { return payHandOff_.isScoreMall; }
    const std::string& wxPrepayid() const { return payHandOff_.wxPrepayid; }
    const std::string& wxOutTradeNO() const { return payHandOff_.wxOutTradeNO; }
    // Kept; the mall never sets or reads it.
    int64_t wxPaySceneType = 0;

    // The "more" button (showBottomShareView).
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // The browser's back button: 60 × 30, "返回" in white; the page goes back while it
    // can, else the screen closes.
    void refreshButtonsState();
    // The share style when the page gave a share URL, else the plain style.
    void showBottomShareView() override;

    // A tapped link: a web-app browser; any other navigation: the pay hand-off decides.
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
    bool handOffWXPayWithRequest(const platform::net::URLRequest& request);
    void wxPayStateNotify(const platform::Notification& notification);
    // The wait overlay hidden, refreshButtonsState, getshareInfo.
    void webViewDidFinishLoad(platform::ui::UIWebView& webView) override;

protected:
    platform::net::URLRequest startPageRequest() override;
    std::string_view appearanceEvent() const override;
    // Pushed without the tab bar.
    double bottomBarHeight() const override { return 0; }

private:
    MISWXPayHandOff payHandOff_;
};
