/*
 * Supplies the start request, analytics event and link handling for a web tab whose loading is
 * left to the base class, and asks for share information after a page has loaded.
 */
#include "Campus/MISResourceViewController.h"

#include "Campus/MISWebPageBridge.h"
#include "Core/MISConfig.h"
#include "Core/MISUMEvent.h"
#include "Platform/ui/Create.h"

std::shared_ptr<MISResourceViewController> MISResourceViewController::create() {
    auto page = platform::ui::create<MISResourceViewController>();
    page->setTitle("学习");
    return page;
}

platform::net::URLRequest MISResourceViewController::startPageRequest() {
    return MISWebPageBridge::tabURLForm(MISConfig::httpServerURL(MISConfig::HttpServer::EduCloudWeb) +
                                        "/appcenter/ziyuanyun");
}

std::string_view MISResourceViewController::appearanceEvent() const { return MISUMEventResource; }

bool MISResourceViewController::shouldStartLoadWithRequest(platform::ui::UIWebView&,
                                                           const platform::net::URLRequest& request,
                                                           platform::ui::UIWebViewNavigationType navigationType) {
    // The result is inverted: opensTappedLink returns true when it has taken the link, and the web
    // view must then not load it too.
    return !opensTappedLink(request, navigationType);
}

void MISResourceViewController::webViewDidFinishLoad(platform::ui::UIWebView& webView) {
    // The base handles the finished load first; getshareInfo then runs after every finished load,
    // not just the first.
    MISWebTabViewController::webViewDidFinishLoad(webView);
    getshareInfo();
}
