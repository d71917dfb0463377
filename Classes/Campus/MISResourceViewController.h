#pragma once
// The study page ("学习"), the fourth tab of both tab bars: the education-cloud page
// "/appcenter/ziyuanyun" in the tab URL form, loaded afresh at each appearance. Tapped
// links open in a web-app browser; after each load the screen title follows the page
// and the page's share fields are read.
#include "Campus/MISWebTabViewController.h"

class MISResourceViewController : public MISWebTabViewController {
public:
    static std::shared_ptr<MISResourceViewController> create();

    // A tapped link opens a web-app browser; any other navigation loads.
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
    // The wait overlay hidden, then getshareInfo.
    void webViewDidFinishLoad(platform::ui::UIWebView& webView) override;

protected:
    platform::net::URLRequest startPageRequest() override;
    std::string_view appearanceEvent() const override;
};
