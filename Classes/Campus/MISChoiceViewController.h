#pragma once
// The featured page ("精选"), the first tab of both tab bars: the education-cloud web
// server's root page, asked for by a POST with the "sid" and "platform" header fields
// and loaded afresh at each appearance. Tapped links open in a web-app browser; the
// page's own navigations (scripts, forms) may ask the app, through two hook URLs, to
// open the class-circle list ("call_news_bj") or to share a news item to WeChat
// ("iossharenewsto", a separator and the percent-encoded JSON {"title", "url", "desp"}).
#include "Campus/MISWebTabViewController.h"

#include <string>

class MISChoiceViewController : public MISWebTabViewController {
public:
    static std::shared_ptr<MISChoiceViewController> create();

    // A tapped link: a web-app browser; the class-circle hook: goClassCircle; the share
    // hook: parseURLString, then the share sheet; the hooks never load.
    bool shouldStartLoadWithRequest(platform::ui::UIWebView& webView, const platform::net::URLRequest& request,
                                    platform::ui::UIWebViewNavigationType navigationType) override;
    // The share fields from a share hook URL: its percent escapes decoded (UTF-8), the
    // text after "iossharenewsto" and one separator character read as a JSON object.
    // A URL whose escapes do not decode, or whose text after the separator is no JSON
    // object, empties all three fields.
    void parseURLString(const std::string& urlString);
    // Its analytics event, then the class-circle list pushed (bottom bar hidden).
    void goClassCircle();

protected:
    platform::net::URLRequest startPageRequest() override;
    std::string_view appearanceEvent() const override;
};
