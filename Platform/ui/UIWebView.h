#pragma once
// The web view. What a page does when it loads comes from WebPages (scripted by URL, or
// fetched in the app); the page shows its text and links, read from its HTML by
// WebDocument, as labels and link controls in the document view, one block under the
// other. A tap on a link is the page's own navigation: a followed link (followLink),
// or, for a link whose click the page's script handles, navigate(…, Other). Every
// load the view or its page starts asks
// the delegate first (shouldStartLoadWithRequest, with its navigation type); an allowed
// top-level load becomes the view's request and a page of its history at once, and its
// frames start (webViewDidStartLoad each) on the main loop, then end (webViewDidFinishLoad,
// or didFailLoadWithError) there too, or when the page's side calls finishFrame.
//
// - The address the page shows, loaded again (not a form's POST), loads anew in the
//   page's own entry of the history: the history does not change, as for a reload.
// - A form is never sent again without asking the person, whatever the delegate allows.
//   Going back or forward to a page that a form's POST produced shows that page as it
//   came (the delegate asked with BackForward), nothing sent. When the fetched page was
//   not kept (its answer never came, or it was one of the older ones beyond
//   kMaxKeptPages), and on a reload of such a page (the delegate asked with Reload),
//   the page "确认重新提交表单" shows instead, saying that the form would be sent
//   again, with a button "重新提交": only that button sends it, as a FormResubmitted
//   load the delegate is asked for. A page the reload replaced stays kept for the
//   history. (A scripted page sends nothing: it loads from its script again.)
// - A jump within the page (the same URL with a "#" fragment, or a step through the
//   history between entries of one document) loads nothing: the request and the
//   history change, no frame starts.
// - A scheme the view cannot show (other than http, https, file, about and data)
//   fails with NSURLErrorUnsupportedURL, without a start, and changes nothing.
// - A new top-level load, stopLoading and the view's end cancel the frames still open:
//   each one that has started fails with NSURLErrorCancelled on the main loop.
// - A frame inside the page (loadFrame) is asked for with the page as its main
//   document; allowed, it starts and finishes like one more frame of the page and
//   leaves the request and the history alone.
// - A fetched page's HTML is read off the main thread, within WebDocument's bounds (so
//   a page left before it is read costs no more than any page); its frame ends on the
//   main loop once the page shows, and a page that comes back after its load was
//   cancelled or replaced, or the view has gone, is dropped.
// - When the page's last frame ends with the document "complete", the window's load
//   event fires: a load listener that a script added ("window.addEventListener('load',
//   …)") and that sets a frame's "src = '<url>'" loads that frame.
//
// - A page's form controls (WebForm) show as the platform's inputs among its blocks: a
//   text or password field, a text view, a switch with the check box's or radio button's
//   words beside it, a button showing a select list's choice (a tap offers the options in
//   a sheet) and a submit button. A tap on a submit button, or the return key in a
//   single-line field of a form (as WebForm says), sends the form (navigation type
//   FormSubmitted) as any load goes: asked of the delegate, fetched by the same engine
//   with its caps and time-out, and a POST's body never carried by a redirect to
//   another origin (the engine's rule for a request with header fields of its own).
//
// Scripts are recorded in order. Main thread only.
#include "Platform/NSError.h"
#include "Platform/net/URLRequest.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/WebDocument.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {
class HTTPEngine;
}

namespace platform::ui {

class UIActionSheetDelegate;
class UIScrollView;
class UIWebView;

enum class UIWebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(UIWebView& webView, const net::URLRequest& request,
                                            UIWebViewNavigationType navigationType) {
        (void)webView, (void)request, (void)navigationType;
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView& webView) { (void)webView; }
    virtual void webViewDidFinishLoad(UIWebView& webView) { (void)webView; }
    virtual void didFailLoadWithError(UIWebView& webView, const NSError& error) { (void)webView, (void)error; }
};

// The document's view inside the web view's scroll view: it holds the page's blocks.
class UIWebBrowserView : public UIView {
public:
    static std::shared_ptr<UIWebBrowserView> create();
    // A container: the page's blocks print as the web view's own lines.
    void describe(Description& d) const override;
};

class UIWebView : public UIView {
public:
    static std::shared_ptr<UIWebView> create();
    static std::shared_ptr<UIWebView> initWithFrame(const CGRect& frame);
    void initialize() override;
    ~UIWebView() override;

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on) { scalesPageToFit_ = on; }

    // At most this many pages that forms' POSTs produced are kept for the history.
    static constexpr size_t kMaxKeptPages = 8;

    // A top-level load of the request (navigation type Other).
    void loadRequest(const net::URLRequest& request);
    // The request of the page shown or loading; nullopt before the first load.
    const std::optional<net::URLRequest>& request() const { return request_; }
    // A frame has started and not ended.
    bool isLoading() const;
    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < history_.size(); }
    void goBack();
    void goForward();
    void reload();
    void stopLoading();
    // The page's answer ("" when there is no page or no answer); recorded.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    // The URLs of the history's pages, oldest first, and the position of the shown one.
    std::vector<std::string> historyURLs() const;
    size_t historyIndex() const { return historyIndex_; }

    // ---- The page's side ----
    // A person taps a link on the page.
    void followLink(const std::string& url);
    // The page goes to the URL by itself (a script, a form, a redirect).
    void navigate(const std::string& url, UIWebViewNavigationType type);
    // The page loads a frame inside it (an iframe).
    void loadFrame(const std::string& url);
    // Ends the oldest started frame that waits; false when none waits.
    bool finishFrame();
    const std::string& pageTitle() const { return title_; }
    const std::string& readyState() const { return readyState_; }
    // What the page shows: its headings, texts and links, in order (none before a page
    // has come, and while a new one loads).
    const std::vector<WebPageBlock>& pageBlocks() const { return blocks_; }

    // "web", the request's URL, flags "loading", extras title=; the page's blocks under it.
    void describe(Description& d) const override;
    // The blocks one under the other, as wide as the view less its margins; the document
    // view and the scroll view's content as high as they come.
    void layoutSubviews() override;

private:
    struct Frame {
        uint64_t id = 0;
        bool subframe = false;
        bool waits = false;
        bool started = false;
        bool fetched = false; // ended by the HTTP reply
        std::optional<NSError> failure;
    };
    // What a fetched page shows, read from its HTML.
    struct FetchedPage {
        std::string title;
        std::vector<WebPageBlock> blocks;
    };
    // A page of the history: its request and, for a page that a form's POST produced,
    // the page as it came (none until it came).
    struct HistoryEntry {
        uint64_t id = 0;
        net::URLRequest request;
        std::shared_ptr<const FetchedPage> kept;
    };
    // Whether the delegate lets the load go (yes without a delegate).
    bool allows(const net::URLRequest& request, UIWebViewNavigationType type);
    // A new navigation (not through the history): asks the delegate, then loads a page,
    // jumps within it or fails an unsupported scheme; whether the delegate allowed it.
    bool startNavigation(const net::URLRequest& request, UIWebViewNavigationType type);
    // A step to the history's entry at `target`.
    void moveThroughHistory(size_t target);
    // The page of the history's entry `entry` loads in place of the one shown: `shown`
    // when given (a kept page), else as the request's page loads.
    // `confirming`: the page shown asks before the entry's form goes again.
    void enterPage(const net::URLRequest& request, uint64_t entry, std::shared_ptr<const FetchedPage> shown,
                   bool confirming = false);
    // The page that asks before a form goes again, and its button's action: the shown
    // entry's form goes again when the delegate allows the FormResubmitted load.
    static std::shared_ptr<const FetchedPage> resubmissionPage();
    void confirmResubmission();
    void beginPage(const net::URLRequest& request, const std::shared_ptr<const FetchedPage>& shown);
    void addFrame(bool subframe, bool waits, bool fetched, const std::optional<NSError>& failure);
    void postFailure(const NSError& error);
    void startFrames();
    // The frame ends (its failure taken by value: the frame goes before the callbacks).
    void endFrame(uint64_t id, std::optional<NSError> failure);
    void cancelFrames();
    void fetch(const net::URLRequest& request);
    // The fetch of frame `id`, the page of the history's entry `entry`, ends: with the
    // page read (none when the load failed).
    void endFetch(uint64_t id, uint64_t entry, std::optional<FetchedPage> page, const std::optional<NSError>& failure);
    // Keeps the page a form's POST produced with its entry, within kMaxKeptPages.
    void keepPage(uint64_t entry, const FetchedPage& page);
    void fireWindowLoad();
    bool isJumpWithinPage(const std::string& url, bool historyMove) const;
    // Shows the page's blocks in place of the ones shown.
    void showBlocks(std::vector<WebPageBlock> blocks);
    // A person taps the link of the block at `index`.
    void tapLinkBlock(size_t index);
    // The view of a form control's block.
    std::shared_ptr<UIView> controlView(size_t index);
    // The form of the control at `index` goes, sent by that control (a submit button, or
    // the field of a form without one whose return key was pressed).
    void submitForm(size_t index);
    // The return key in the field at `index`.
    void returnPressed(size_t index);
    // A person taps the radio button at `index`.
    void radioTapped(size_t index);
    // A person taps the select list at `index`: its options in a sheet, then the one picked.
    void chooseOption(size_t index);
    void optionChosen(size_t index, int64_t buttonIndex);

    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIWebBrowserView> documentView_;
    std::vector<WebPageBlock> blocks_;
    // One per block, nullptr for a block nothing shows (a hidden input).
    std::vector<std::shared_ptr<UIView>> blockViews_;
    std::shared_ptr<UIActionSheetDelegate> optionSheetDelegate_;
    bool scalesPageToFit_ = false;
    std::optional<net::URLRequest> request_;
    std::vector<HistoryEntry> history_;
    size_t historyIndex_ = 0; // meaningful while history_ is not empty
    uint64_t nextEntry_ = 1;
    uint64_t pageEntry_ = 0; // the entry whose page is shown or loading
    bool confirming_ = false; // that page asks before the entry's form goes again
    std::vector<std::string> scripts_;

    // The page shown: its title, answers, ready state and frames.
    std::string title_;
    std::string readyState_ = "uninitialized";
    std::vector<std::string> readyStates_;
    std::map<std::string, std::string> answers_;
    int pageFramesEnded_ = 0;
    int pageFrames_ = 0;
    std::vector<std::string> loadListenerFrames_;
    std::deque<Frame> frames_;
    uint64_t nextFrame_ = 1;
    std::shared_ptr<net::HTTPEngine> engine_;
};

} // namespace platform::ui
