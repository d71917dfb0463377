#pragma once
// The pay-only browser: the in-app browser with the pay hand-off of the web-app
// browser (MISWXPayHandOff) as its whole load decision, and its pay result page chosen
// by the mall flag ("app_type=1") rather than by the pay scene. Made with a URL text it
// is not registered for pay results; made with a request it is.
#include "Campus/MISWXPayHandOff.h"
#include "Campus/MISWebViewController.h"

namespace platform {
struct Notification;
}

class MISWXPayWebViewController : public MISWebViewController {
public:
    // Not registered for pay results.
    static std::shared_ptr<MISWXPayWebViewController> initWithWXPayURLString(const std::string& urlString);
    // Registered for pay results.
    static std::shared_ptr<MISWXPayWebViewController> initWithWXPayURLRequest(const platform::net::URLRequest& request);
    ~MISWXPayWebViewController() override;

    bool isScoreMall() const { return payHandOff_.isScoreMall; }
    const std::string& wxPrepayid() const { return payHandOff_.wxPrepayid; }
    const std::string& wxOutTradeNO() const { return payHandOff_.wxOutTradeNO; }

    // The answer of handOffWXPayWithRequest.
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
    bool handOffWXPayWithRequest(const platform::net::URLRequest& request);
    // The mall's result page with isScoreMall, else the general one, for this browser's
    // waiting hand-off.
    void wxPayStateNotify(const platform::Notification& notification);

private:
    MISWXPayHandOff payHandOff_;
};
