#pragma once
// What the pages of the web view stand-in (UIWebView) do. A test scripts by URL prefix
// what a page does when it loads: its title, its HTML (what it shows), how many frames it loads (they all start together), the document's ready state
// after each frame ends, its answers to scripts, or a failure. The frames end on the
// main loop by themselves, or wait for the web view's finishFrame.
//
// A page that no script covers loads as one frame that leaves the document "complete"
// and untitled, unless fetching is on (the app turns it on): then the page is fetched
// over HTTP with the request's method, header fields and body; the reply's <title> is
// the page's title, its body what the page shows, and a status of 400 or more, or no answer, fails the load. Only
// http and https pages are fetched; others load untitled.
#include "Platform/NSError.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct WebPageScript {
    std::string title;
    // The page's HTML: the web view shows its text and links (WebDocument).
    std::string html;
    // Frames the page loads (at least one).
    int frames = 1;
    // The document's ready state after each frame ends ("loading", "interactive",
    // "complete"); the last one holds for the frames after it.
    std::vector<std::string> readyStates{"complete"};
    // Answers to scripts, by the script's whole text ("getShareToWeChat()"); a script
    // without an answer gives "". "document.title" and "document.readyState" answer by
    // themselves.
    std::map<std::string, std::string> answers;
    // The frames end with this error instead of finishing.
    std::optional<NSError> failure;
    // The frames wait for finishFrame instead of ending by themselves.
    bool waitsForFinish = false;
};

class WebPages {
public:
    // Scripts every page whose URL starts with the prefix; the longest prefix wins.
    static void script(const std::string& urlPrefix, WebPageScript page);
    static void clear();
    // The script of the page at the URL, if any.
    static std::optional<WebPageScript> scriptFor(std::string_view url);

    // Off until turned on (the app); the singleton reset turns it off again.
    static void setFetchesUnscripted(bool fetches);
    static bool fetchesUnscripted();

    // The text of an HTML document's first <title> element (any case), its white space
    // collapsed and trimmed and the character references &amp; &lt; &gt; &quot; &#39;
    // and &#NNN; decoded; "" when there is none.
    static std::string titleOfHTML(std::string_view html);
};

} // namespace platform::ui
