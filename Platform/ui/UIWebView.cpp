/*
 * Shows web pages as a column of native views and reports their loading to a delegate as frames
 * that start, finish or fail. A navigation first asks the delegate and records a history entry;
 * enterPage then drops the old frames and beginPage fills the page from a kept page, a script or
 * an HTTP fetch. startFrames and endFrame carry each frame through to its callbacks on the main
 * loop. blocks_ and blockViews_ run in parallel, and taps, form sending and layout all rely on
 * their shared index. Posted work holds a weak pointer to the view and a frame's end looks it up
 * by id, so a late end of a cancelled load does nothing.
 */
#include "Platform/ui/UIWebView.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/WebPages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace platform::ui {
namespace {

std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        // The casts matter: isalnum and tolower are undefined for negative values, which the bytes
        // of UTF-8 text can be where char is signed.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// The schemes a page or frame may load with. For others, the empty one included, startNavigation
// and loadFrame post an unsupported URL failure, but only after the delegate had its chance to
// refuse the request.
bool showsScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" || scheme == "data";
}

// Without a '#', find gives npos and substr then takes the whole address. "p#a" and "p" both give
// "p".
std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// Whether the page is fetched over HTTP (not scripted, nor a page of another scheme).
bool isFetched(const std::string& url) {
    // A scripted page wins over the network even for an http address. With fetching off, an
    // unscripted page is not asked for and ends as a blank one.
    if (WebPages::scriptFor(url) || !WebPages::fetchesUnscripted()) return false;
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https";
}

// Only a POST counts. A page got by a GET form can be loaded again without asking, as a plain
// address can.
bool isFormAnswer(const net::URLRequest& request) { return request.httpMethod == "POST"; }

// The page shown in place of a form's answer that is not sent again without asking.
constexpr const char* kResubmissionTitle = "确认重新提交表单";
constexpr const char* kResubmissionText = "这个网页是提交表单后得到的。重新载入会再次提交表单，重复此前的操作。";
constexpr const char* kResubmitButtonTitle = "重新提交";

// The "src" a load listener gives the frame it adds: the quoted text after "src" and "=".
std::optional<std::string> listenerFrameSource(const std::string& script) {
    // Both spellings of the call are looked for, with single and with double quotes. A script with
    // neither adds no frame.
    if (script.find("addEventListener('load'") == std::string::npos &&
        script.find("addEventListener(\"load\"") == std::string::npos)
        return std::nullopt;
    for (size_t at = script.find(".src"); at != std::string::npos; at = script.find(".src", at + 1)) {
        size_t i = at + 4;
        while (i < script.size() && script[i] == ' ') ++i;
        if (i >= script.size() || script[i] != '=') continue;
        ++i;
        while (i < script.size() && script[i] == ' ') ++i;
        if (i >= script.size() || (script[i] != '\'' && script[i] != '"')) continue;
        // The text ends at the same kind of quote that opened it, so the other kind may stand
        // inside. An unclosed quote ends the whole search without a result.
        const size_t end = script.find(script[i], i + 1);
        if (end == std::string::npos) return std::nullopt;
        return script.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

// Turns the engine's kind of failure into the URL loading code a delegate expects. The description
// passes through unchanged, and a kind outside the switch stays NSURLErrorUnknown.
NSError errorOfReply(const net::HTTPError& error) {
    using Kind = net::HTTPError::Kind;
    int64_t code = NSURLErrorUnknown;
    switch (error.kind) {
    case Kind::Transport: code = NSURLErrorCannotConnectToHost; break;
    case Kind::Status: code = NSURLErrorBadServerResponse; break;
    case Kind::TimedOut: code = NSURLErrorTimedOut; break;
    case Kind::ReplyTooLarge: code = NSURLErrorDataLengthExceedsMaximum; break;
    case Kind::BadRequest: code = NSURLErrorBadURL; break;
    }
    return NSError{std::string(NSURLErrorDomain), code, error.localizedDescription};
}

// The page's margins and the space between its blocks, in points.
constexpr double kWebPageMargin = 15;
constexpr double kWebBlockGap = 10;

// The web view's own scroll view: a container, whose content prints as the web view's.
class UIWebScrollView : public UIScrollView {
public:
    void describe(Description& d) const override {
        UIScrollView::describe(d);
        d.omitted = true;
    }
};

// A link of the page: its text in the link colour, tapped as a control.
class UIWebLinkView : public UIControl {
public:
    // label_ exists only from here on, and the other methods use it unchecked, so this must run
    // before any of them.
    void initialize() override {
        UIControl::initialize();
        label_ = UILabel::create();
        // 0 lifts the line limit, so a long link wraps and sizeThatFits grows in height instead of
        // cutting the text.
        label_->setNumberOfLines(0);
        label_->setFont(UIFont::systemFontOfSize(16));
        label_->setTextColor(UIColor::rgb(0, 102, 204));
        addSubview(label_);
    }
    void setText(const std::string& text) { label_->setText(text); }
    CGSize sizeThatFits(CGSize size) const override { return label_->sizeThatFits(size); }
    void layoutSubviews() override {
        UIControl::layoutSubviews();
        label_->setFrame(bounds());
    }
    void describe(Description& d) const override {
        d.kind = "link";
        d.text = label_->text();
        d.leaf = true;
    }

private:
    std::shared_ptr<UILabel> label_;
};

// A check box or radio button of a page: a switch, with the box's words beside it.
class UIWebCheckBoxRow : public UIView {
public:
    void initialize() override {
        UIView::initialize();
        box_ = UISwitch::create();
        label_ = UILabel::create();
        label_->setNumberOfLines(0);
        label_->setFont(UIFont::systemFontOfSize(15));
        label_->setTextColor(UIColor::rgb(68, 68, 68));
        addSubview(box_);
        addSubview(label_);
    }
    // The switch itself holds the checked state once the page is shown: controlView sets it,
    // radioTapped changes it and submitForm reads it.
    const std::shared_ptr<UISwitch>& box() const { return box_; }
    void setText(const std::string& text) { label_->setText(text); }
    CGSize sizeThatFits(CGSize size) const override {
        // The words wrap in what the switch's column leaves: 290 points of width leave 229. The
        // row is never lower than the switch, so one short line still gives 31.
        const double height = label_->sizeThatFits(CGSize{std::max(0.0, size.width - kBoxWidth), size.height}).height;
        return CGSize{size.width, std::max(31.0, height)};
    }
    void layoutSubviews() override {
        UIView::layoutSubviews();
        // The switch takes 51 of the column's 61 points, which leaves a gap of 10 before the
        // words.
        box_->setFrame(CGRect{{0, 0}, {51, 31}});
        const double width = std::max(0.0, bounds().width() - kBoxWidth);
        label_->setFrame(CGRect{{kBoxWidth, 0}, {width, std::max(31.0, bounds().height())}});
    }
    // A container: its switch and words print as the page's own lines.
    void describe(Description& d) const override {
        UIView::describe(d);
        d.omitted = true;
    }

private:
    static constexpr double kBoxWidth = 61;
    std::shared_ptr<UISwitch> box_;
    std::shared_ptr<UILabel> label_;
};

// The sheet of a select list's options answers the web view.
class UIWebOptionSheetDelegate : public UIActionSheetDelegate {
public:
    // Carries the index of the select list's block along with the sheet, because the sheet's
    // answer tells only which button was pressed.
    UIWebOptionSheetDelegate(std::weak_ptr<UIWebView> view, std::function<void(size_t, int64_t)> chosen, size_t index)
        : view_(std::move(view)), chosen_(std::move(chosen)), index_(index) {}
    void clickedButtonAtIndex(UIActionSheet&, int64_t buttonIndex) override {
        // The sheet may outlive the web view; its answer is then dropped.
        if (view_.lock()) chosen_(index_, buttonIndex);
    }

private:
    std::weak_ptr<UIWebView> view_;
    std::function<void(size_t, int64_t)> chosen_;
    size_t index_;
};

// The heights of the inputs on a page, in points.
constexpr double kWebFieldHeight = 36;
constexpr double kWebTextAreaHeight = 100;
constexpr double kWebButtonHeight = 40;

// One shape for two uses: filled blue for a button that sends a form, white with a grey border for
// a select list that opens its options.
std::shared_ptr<UIButton> webFormButton(const std::string& title, bool submits) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(submits ? UIColor::whiteColor() : UIColor::rgb(34, 34, 34), UIControlStateNormal);
    button->setBackgroundColor(submits ? UIColor::rgb(0, 102, 204) : UIColor::whiteColor());
    button->layer().cornerRadius = 4;
    button->layer().borderWidth = 1;
    button->layer().borderColor = submits ? UIColor::rgb(0, 102, 204) : UIColor::rgb(204, 204, 204);
    return button;
}

} // namespace

std::shared_ptr<UIWebBrowserView> UIWebBrowserView::create() { return platform::ui::create<UIWebBrowserView>(); }

void UIWebBrowserView::describe(Description& d) const {
    UIView::describe(d);
    d.omitted = true;
}

std::shared_ptr<UIWebView> UIWebView::create() { return platform::ui::create<UIWebView>(); }

std::shared_ptr<UIWebView> UIWebView::initWithFrame(const CGRect& frame) {
    auto view = create();
    view->setFrame(frame);
    return view;
}

// Builds the nesting of web view, scroll view and document view. The page's blocks go into the
// document view, whose frame is set by layoutSubviews once the blocks are measured.
void UIWebView::initialize() {
    UIView::initialize();
    scrollView_ = platform::ui::create<UIWebScrollView>();
    scrollView_->setFrame(bounds());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    documentView_ = UIWebBrowserView::create();
    documentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scrollView_->addSubview(documentView_);
    addSubview(scrollView_);
}

UIWebView::~UIWebView() = default;

// Counts only frames that startFrames has marked. Right after loadRequest this is therefore still
// false, until the next turn of the main loop starts the new frame.
bool UIWebView::isLoading() const {
    return std::any_of(frames_.begin(), frames_.end(), [](const Frame& f) { return f.started; });
}

void UIWebView::loadRequest(const net::URLRequest& request) {
    net::URLRequest topLevel = request;
    // A top-level request names itself as the main document, while a frame from loadFrame names
    // the page it sits in. The delegate can tell the two apart by comparing the two addresses.
    if (topLevel.mainDocumentURL.empty()) topLevel.mainDocumentURL = topLevel.url;
    startNavigation(topLevel, UIWebViewNavigationType::Other);
}

void UIWebView::followLink(const std::string& url) { navigate(url, UIWebViewNavigationType::LinkClicked); }

void UIWebView::navigate(const std::string& url, UIWebViewNavigationType type) {
    startNavigation(net::URLRequest::requestWithURL(url), type);
}

// The check must come first, here and in goForward: moveThroughHistory reads history_ at its
// target before it checks any range.
void UIWebView::goBack() {
    if (canGoBack()) moveThroughHistory(historyIndex_ - 1);
}

void UIWebView::goForward() {
    if (canGoForward()) moveThroughHistory(historyIndex_ + 1);
}

// Loads the current address again in its own history entry, so the entries before and after it
// stay. Does nothing before the first load or when the delegate refuses.
void UIWebView::reload() {
    if (!request_) return;
    // A copy, since the delegate called next may start another navigation and so change request_.
    const net::URLRequest current = *request_;
    if (!allows(current, UIWebViewNavigationType::Reload)) return;
    if (history_.empty()) return;
    HistoryEntry& entry = history_[historyIndex_];
    entry.request = current;
    // A page a form produced is loaded again only by sending the form again: the person
    // is asked first, and the page shown stays kept for the history.
    if (isFormAnswer(current) && isFetched(current.url)) {
        // Entered under the same entry id, which confirmResubmission later compares with the
        // history to see that its question still stands.
        enterPage(current, entry.id, resubmissionPage(), true);
        return;
    }
    entry.kept.reset(); // the new answer is kept when it comes
    enterPage(current, entry.id, nullptr);
}

// Builds the question as a FetchedPage, so beginPage can show it by the same path as a kept page,
// without any request being sent.
std::shared_ptr<const UIWebView::FetchedPage> UIWebView::resubmissionPage() {
    auto notice = std::make_shared<FetchedPage>();
    notice->title = kResubmissionTitle;
    WebPageBlock heading;
    heading.kind = WebPageBlock::Kind::Heading;
    heading.text = kResubmissionTitle;
    WebPageBlock text;
    text.text = kResubmissionText;
    // A button of no form of the page: only confirmResubmission hears it.
    WebPageBlock button;
    // controlView recognises this button by its form number of 0 together with confirming_, and
    // connects it to confirmResubmission instead of submitForm.
    button.kind = WebPageBlock::Kind::Control;
    WebFormControl control;
    control.kind = WebFormControl::Kind::Submit;
    control.label = kResubmitButtonTitle;
    button.control = control;
    notice->blocks = {heading, text, button};
    return notice;
}

// Sends the form of the current entry again, if the question shown belongs to that entry.
// pageEntry_ can differ from the current entry's id, because a jump within the page moves the
// history position without entering a page.
void UIWebView::confirmResubmission() {
    if (!confirming_ || history_.empty() || history_[historyIndex_].id != pageEntry_) return;
    // Copied before the delegate is asked, since it may change history_ and leave a reference
    // dangling.
    const net::URLRequest request = history_[historyIndex_].request;
    if (!allows(request, UIWebViewNavigationType::FormResubmitted)) return;
    // The delegate may have moved the page meanwhile.
    if (!confirming_ || history_.empty() || history_[historyIndex_].id != pageEntry_) return;
    // The reference is taken only now, after the delegate's turn, when nothing more can resize
    // history_ before it is used.
    HistoryEntry& entry = history_[historyIndex_];
    entry.kept.reset(); // the new answer is kept when it comes
    enterPage(request, entry.id, nullptr);
}

// Goes to another history entry without adding or dropping one. What follows depends on the entry:
// a jump only changes the address, a form's answer that was not kept brings the question, and the
// rest is shown from its kept page or loaded again.
void UIWebView::moveThroughHistory(size_t target) {
    const HistoryEntry entry = history_[target]; // the delegate may change the history
    const bool jump = isJumpWithinPage(entry.request.url, true);
    if (!allows(entry.request, UIWebViewNavigationType::BackForward)) return; // the position stays
    // Ids come from a counter and are not reused, so the same id at the same place proves that the
    // entry is still the one the delegate was asked about.
    if (target >= history_.size() || history_[target].id != entry.id) return;
    historyIndex_ = target;
    if (jump) {
        // Only the address changes: the views, the title and pageEntry_ belong to a document that
        // stays as it is.
        request_ = entry.request;
        return;
    }
    // A page a form produced and that was not kept could only be had by sending the form
    // again: the person is asked first.
    if (isFormAnswer(entry.request) && !entry.kept && isFetched(entry.request.url)) {
        enterPage(entry.request, entry.id, resubmissionPage(), true);
        return;
    }
    // kept is null for a page that no form produced, as keepPage stores only answers to a POST;
    // such a page is loaded anew.
    enterPage(entry.request, entry.id, entry.kept);
}

// Without a delegate every navigation is allowed.
bool UIWebView::allows(const net::URLRequest& request, UIWebViewNavigationType type) {
    auto d = delegate();
    return !d || d->shouldStartLoadWithRequest(*this, request, type);
}

// The frames that had started report a cancelled failure. The address, the history and whatever
// the page already shows stay.
void UIWebView::stopLoading() { cancelFrames(); }

// Tells a move inside the shown document from a load. On "p#a", a new navigation to "p#b" is a
// jump and one to "p" is a load. Going back from "p#b" to "p" is a jump too, as the addresses
// differ; a step between two entries that are both "p" loads the page again.
bool UIWebView::isJumpWithinPage(const std::string& url, bool historyMove) const {
    if (!request_ || withoutFragment(url) != withoutFragment(request_->url)) return false;
    // A new navigation stays in the document when it names a fragment; a step through
    // the history stays in it between entries of one document.
    return historyMove ? url != request_->url || url.find('#') != std::string::npos : url.find('#') != std::string::npos;
}

// Every new navigation passes here: links, forms and loadRequest. The result is false only when
// the delegate refuses; an unsupported scheme gives true, with the failure posted.
bool UIWebView::startNavigation(const net::URLRequest& request, UIWebViewNavigationType type) {
    if (!allows(request, type)) return false;
    if (!showsScheme(schemeOf(request.url))) {
        // Returns before the history is touched, so the page shown and its entry stay as they
        // were.
        postFailure(NSError{std::string(NSURLErrorDomain), NSURLErrorUnsupportedURL, "unsupported URL"});
        return true;
    }
    // Judged before request_ changes, because it compares the new address with the one shown now.
    const bool jump = isJumpWithinPage(request.url, false);
    // The address the page shows, asked for again without a form, loads anew in the page's
    // own entry of the history, as a reload does.
    const bool sameEntry =
        !jump && request_ && request.url == request_->url && !isFormAnswer(request) && !history_.empty();
    // The entries after this one survive, unlike with a new entry below. The kept answer goes
    // because it belongs to the request that is being replaced.
    if (sameEntry) {
        history_[historyIndex_].request = request;
        history_[historyIndex_].kept.reset();
    } else {
        // A new page drops the entries ahead of the current one. With three entries and the
        // position at 0, one is left, the new one becomes the second and the position is 1.
        if (!history_.empty()) history_.resize(historyIndex_ + 1);
        history_.push_back(HistoryEntry{nextEntry_++, request, nullptr});
        historyIndex_ = history_.size() - 1;
    }
    // A jump has its own history entry, so that back can undo it, but no frame is added and the
    // delegate hears no start or finish.
    if (jump) {
        request_ = request;
        return true;
    }
    enterPage(request, history_[historyIndex_].id, nullptr);
    return true;
}

// Replaces the page in a fixed order. The old frames must go before beginPage adds new ones;
// pageEntry_ must be set before fetch reads it for the reply; confirming_ must be set before
// controlView reads it to connect the button.
void UIWebView::enterPage(const net::URLRequest& request, uint64_t entry, std::shared_ptr<const FetchedPage> shown,
                          bool confirming) {
    cancelFrames();
    request_ = request;
    pageEntry_ = entry;
    confirming_ = confirming;
    beginPage(request, shown);
}

// Picks the page's source in this order: the page passed in, a script for the address, then a
// blank page that a fetch may fill. Each way sets the title, ready states, answers and frame
// count, so nothing of the previous page shows through.
void UIWebView::beginPage(const net::URLRequest& request, const std::shared_ptr<const FetchedPage>& shown) {
    // Load listeners belong to the page that set them; left here, they would add their frames to
    // the new one.
    loadListenerFrames_.clear();
    pageFramesEnded_ = 0;
    readyState_ = "loading";
    showBlocks({});
    if (shown) {
        // A kept page shows as it came: nothing is asked of any server.
        title_ = shown->title;
        showBlocks(shown->blocks);
        readyStates_ = {"complete"};
        answers_.clear();
        pageFrames_ = 1;
        // One ordinary frame, so that the delegate still gets a start and a finish for a page
        // shown from memory.
        addFrame(false, false, false, std::nullopt);
    } else if (auto page = WebPages::scriptFor(request.url)) {
        title_ = page->title;
        if (!page->html.empty()) showBlocks(WebDocument::blocksOfHTML(page->html));
        readyStates_ = page->readyStates;
        answers_ = page->answers;
        pageFrames_ = page->frames;
        // All of these are frames of the page itself, not subframes, so each one's end moves the
        // ready state on. Frames that wait stay open until finishFrame is called, and each ends
        // with the script's failure if it has one.
        for (int i = 0; i < page->frames; ++i) addFrame(false, page->waitsForFinish, false, page->failure);
    } else {
        title_.clear();
        readyStates_ = {"complete"};
        answers_.clear();
        pageFrames_ = 1;
        const bool fetched = isFetched(request.url);
        addFrame(false, false, fetched, std::nullopt);
        // Must follow addFrame: fetch takes the last frame in frames_ as the one its reply will
        // end.
        if (fetched) fetch(request);
    }
    // Starting on the next turn lets the caller of loadRequest return before the delegate hears
    // webViewDidStartLoad.
    RunLoop::main().post([weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()))] {
        if (auto self = weak.lock()) self->startFrames();
    });
}

// The two flags decide who ends the frame: finishFrame when it waits, endFetch when it is fetched,
// and startFrames itself, a turn later, when it is neither.
void UIWebView::addFrame(bool subframe, bool waits, bool fetched, const std::optional<NSError>& failure) {
    Frame frame;
    frame.id = nextFrame_++;
    frame.subframe = subframe;
    frame.waits = waits;
    frame.fetched = fetched;
    frame.failure = failure;
    frames_.push_back(frame);
}

// Marks frames as started, tells the delegate, then posts the end of those that depend on nothing
// else. The ids are collected first because the delegate may change frames_, which would break a
// loop over it.
void UIWebView::startFrames() {
    std::vector<uint64_t> ending;
    std::vector<uint64_t> started;
    for (auto& frame : frames_) {
        // One frame can meet this method twice, when a reply arrives before the posted start and
        // endFetch starts it early. The check keeps the delegate from hearing two starts.
        if (frame.started) continue;
        frame.started = true;
        started.push_back(frame.id);
        if (!frame.waits && !frame.fetched) ending.push_back(frame.id);
    }
    auto weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()));
    // Runs once for each frame started, even if the delegate cancels some in between, so that each
    // start pairs with the cancelled failure they post.
    for (size_t i = 0; i < started.size(); ++i)
        if (auto d = delegate()) d->webViewDidStartLoad(*this);
    for (uint64_t id : ending) {
        RunLoop::main().post([weak, id] {
            auto self = weak.lock();
            if (!self) return;
            // Looked up again by id, as the frame may have been cancelled since; it then ends
            // silently here, its failure already posted.
            auto it = std::find_if(self->frames_.begin(), self->frames_.end(), [id](const Frame& f) { return f.id == id; });
            if (it != self->frames_.end()) self->endFrame(id, it->failure);
        });
    }
}

// Ends the first started frame that waits, one for each call, and returns false when there is
// none.
bool UIWebView::finishFrame() {
    for (const auto& frame : frames_) {
        if (frame.started && frame.waits) {
            endFrame(frame.id, frame.failure);
            // Must leave the loop at once, since endFrame erased an element of the vector being
            // walked.
            return true;
        }
    }
    return false;
}

// Removes the frame, moves the ready state on and then tells the delegate. The failure is taken by
// value because callers pass the frame's own field, which the erase destroys.
void UIWebView::endFrame(uint64_t id, std::optional<NSError> failure) {
    auto it = std::find_if(frames_.begin(), frames_.end(), [id](const Frame& f) { return f.id == id; });
    if (it == frames_.end()) return;
    const bool subframe = it->subframe;
    frames_.erase(it);
    bool loaded = false;
    if (!subframe) {
        // A failed frame counts as ended but leaves readyState_ alone. If the last frame fails,
        // the page has no load event.
        ++pageFramesEnded_;
        if (!failure) {
            // Each ended frame takes the next ready state, and the last one repeats. With
            // "interactive" and "complete" and three frames, the states are interactive, complete,
            // complete; only the third end also matches pageFrames_, so the load event fires once.
            const size_t index = std::min<size_t>(static_cast<size_t>(pageFramesEnded_ - 1), readyStates_.size() - 1);
            readyState_ = readyStates_[index];
            loaded = pageFramesEnded_ == pageFrames_ && readyState_ == "complete";
        }
    }
    // Told only after the state is up to date, so a delegate that asks for document.readyState or
    // isLoading in its callback gets the new answer.
    auto d = delegate();
    if (failure) {
        if (d) d->didFailLoadWithError(*this, *failure);
    } else if (d) {
        d->webViewDidFinishLoad(*this);
    }
    if (loaded) {
        // The load event comes a turn after webViewDidFinishLoad, so a listener that the delegate
        // adds in that callback is still in time.
        RunLoop::main().post([weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()))] {
            if (auto self = weak.lock()) self->fireWindowLoad();
        });
    }
}

void UIWebView::fireWindowLoad() {
    // A copy, because loadFrame asks the delegate, which may evaluate a script that adds to the
    // list during the loop.
    const auto sources = loadListenerFrames_;
    for (const auto& source : sources) loadFrame(source);
}

// Only started frames report the cancel, as the delegate never heard of the others. The reports
// are posted, not made here, so no delegate code can touch frames_ during the loop.
void UIWebView::cancelFrames() {
    for (const auto& frame : frames_)
        if (frame.started) postFailure(NSError{std::string(NSURLErrorDomain), NSURLErrorCancelled, "cancelled"});
    frames_.clear();
    // A cancelled fetch answers nobody.
    engine_.reset();
}

// Reports a failure on a later turn, to whichever delegate is set by then.
void UIWebView::postFailure(const NSError& error) {
    RunLoop::main().post([weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this())), error] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->didFailLoadWithError(*self, error);
    });
}

// Sends the request for the frame just added. The frame id and the entry id travel with it, so the
// reply ends its own frame and is kept under the entry that asked, wherever the history stands by
// then.
void UIWebView::fetch(const net::URLRequest& request) {
    if (!engine_) engine_ = net::HTTPEngine::create();
    const uint64_t id = frames_.back().id;
    const uint64_t entry = pageEntry_;
    auto weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()));
    engine_->send(
        request,
        [weak, id, entry](const std::string& body) {
            // Parsing a large page takes a while: it is read off the main thread, and
            // its document comes back on the main loop.
            DispatchQueue::global()->async([weak, id, entry, body] {
                // The weak pointer is passed on without being locked here, so this worker never
                // holds the view and cannot be the one to destroy it.
                FetchedPage page{WebPages::titleOfHTML(body), WebDocument::blocksOfHTML(body)};
                RunLoop::main().post([weak, id, entry, page = std::move(page)]() mutable {
                    if (auto self = weak.lock()) self->endFetch(id, entry, std::move(page), std::nullopt);
                });
            });
        },
        [weak, id, entry](const net::HTTPError& error) {
            // A 302 ends as a blank page and a normal finish, a 404 as a bad server response;
            // failures without a status go to the delegate as errors too.
            auto self = weak.lock();
            if (!self) return;
            // A status below 400 that is no success (a redirect left unfollowed, say) still shows a page.
            if (error.kind == net::HTTPError::Kind::Status && error.statusCode > 0 && error.statusCode < 400)
                self->endFetch(id, entry, FetchedPage{}, std::nullopt);
            else
                self->endFetch(id, entry, std::nullopt, errorOfReply(error));
        });
}

void UIWebView::endFetch(uint64_t id, uint64_t entry, std::optional<FetchedPage> page,
                         const std::optional<NSError>& failure) {
    // A load cancelled or replaced meanwhile has lost its frame: its page is dropped.
    auto it = std::find_if(frames_.begin(), frames_.end(), [id](const Frame& f) { return f.id == id; });
    if (it == frames_.end()) return;
    if (!it->started) startFrames(); // the reply came before the frame's start
    if (page) {
        // Comes before the moves below, which empty the title and blocks it has to copy.
        keepPage(entry, *page);
        title_ = std::move(page->title);
        showBlocks(std::move(page->blocks));
    }
    endFrame(id, failure);
}

// Stores a form's answer in its history entry, so that going back can show it without sending the
// form again. An entry that has left the history, or whose request is no POST, stores nothing.
void UIWebView::keepPage(uint64_t entry, const FetchedPage& page) {
    auto it = std::find_if(history_.begin(), history_.end(), [entry](const HistoryEntry& e) { return e.id == entry; });
    if (it == history_.end() || !isFormAnswer(it->request)) return;
    it->kept = std::make_shared<const FetchedPage>(page);
    // Beyond the bound, the kept page farthest from the one shown goes.
    const auto distance = [this](size_t i) { return i > historyIndex_ ? i - historyIndex_ : historyIndex_ - i; };
    // Each round counts the kept pages and drops one, until the count is within the bound. An
    // entry that loses its page stays in the history, but moving to it brings the question first.
    for (;;) {
        size_t kept = 0;
        std::optional<size_t> farthest;
        for (size_t i = 0; i < history_.size(); ++i) {
            if (!history_[i].kept) continue;
            ++kept;
            // With equal distances the later entry goes: at position 3, with pages kept at 1 and
            // 5, the one at 5 is dropped.
            if (!farthest || distance(i) >= distance(*farthest)) farthest = i;
        }
        if (kept <= kMaxKeptPages) break;
        history_[*farthest].kept.reset();
    }
}

// Loads a frame that a page's load listener adds. The delegate sees its address first and may
// refuse it, in which case no frame is added and no failure is posted.
void UIWebView::loadFrame(const std::string& url) {
    if (!request_) return;
    net::URLRequest request = net::URLRequest::requestWithURL(url);
    request.mainDocumentURL = request_->url;
    if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, request, UIWebViewNavigationType::Other)) return;
    if (!showsScheme(schemeOf(url))) {
        postFailure(NSError{std::string(NSURLErrorDomain), NSURLErrorUnsupportedURL, "unsupported URL"});
        return;
    }
    // A subframe that neither waits nor fetches: the delegate gets its start and finish, but its
    // content is not requested and the page's ready state does not move.
    addFrame(true, false, false, std::nullopt);
    RunLoop::main().post([weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()))] {
        if (auto self = weak.lock()) self->startFrames();
    });
}

// Recognises a few scripts by their text instead of running them: the title, the ready state, a
// load listener that adds a frame, and the answers listed for the page. Anything else gives an
// empty string. The script is recorded even when no page is loaded.
std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    scripts_.push_back(script);
    if (!request_) return {};
    if (script == "document.title") return title_;
    if (script == "document.readyState") return readyState_;
    if (auto source = listenerFrameSource(script)) {
        loadListenerFrames_.push_back(*source);
        return {};
    }
    auto it = answers_.find(script);
    return it == answers_.end() ? std::string() : it->second;
}

std::vector<std::string> UIWebView::historyURLs() const {
    std::vector<std::string> urls;
    for (const auto& entry : history_) urls.push_back(entry.request.url);
    return urls;
}

void UIWebView::describe(Description& d) const {
    d.kind = "web";
    if (request_) d.text = request_->url;
    if (isLoading()) d.flags.push_back("loading");
    if (!title_.empty()) d.extras.emplace_back("title", title_);
}

// Replaces the page's views with one for each block. Callbacks capture the block's index, not the
// block, and the methods they call check it again, since the page may have changed by the time
// they run.
void UIWebView::showBlocks(std::vector<WebPageBlock> blocks) {
    // An empty page replaced by an empty one needs no new layout.
    if (blocks.empty() && blockViews_.empty()) return;
    for (auto& view : blockViews_)
        if (view) view->removeFromSuperview();
    blockViews_.clear();
    // Must be set before the loop, as controlView reads its block from here by index.
    blocks_ = std::move(blocks);
    auto weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()));
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const WebPageBlock& block = blocks_[i];
        std::shared_ptr<UIView> view;
        if (block.kind == WebPageBlock::Kind::Control) {
            view = controlView(i);
        } else if (block.kind == WebPageBlock::Kind::Link) {
            auto link = platform::ui::create<UIWebLinkView>();
            link->setText(block.text);
            link->addTarget(
                [weak, i] {
                    if (auto self = weak.lock()) self->tapLinkBlock(i);
                },
                UIControlEventTouchUpInside);
            view = link;
        } else {
            auto label = UILabel::create();
            label->setNumberOfLines(0);
            label->setText(block.text);
            const bool heading = block.kind == WebPageBlock::Kind::Heading;
            label->setFont(heading ? UIFont::boldSystemFontOfSize(18) : UIFont::systemFontOfSize(15));
            label->setTextColor(heading ? UIColor::rgb(34, 34, 34) : UIColor::rgb(68, 68, 68));
            view = label;
        }
        if (view) documentView_->addSubview(view);
        // A hidden field has no view, but its null is stored too; leaving it out would shift each
        // later view against its block.
        blockViews_.push_back(view);
    }
    setNeedsLayout();
}

// Makes the view for a form control, or null for a hidden one. It may only be called for a block
// that carries a control. What the person types or switches afterwards lives in the view, and
// submitForm reads it from there.
std::shared_ptr<UIView> UIWebView::controlView(size_t index) {
    const WebFormControl& control = *blocks_[index].control;
    auto weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()));
    using Kind = WebFormControl::Kind;
    switch (control.kind) {
    case Kind::Hidden:
        return nullptr;
    case Kind::Text:
    case Kind::Password: {
        auto field = UITextField::create();
        field->setBorderStyle(UITextBorderStyle::RoundedRect);
        field->setFont(UIFont::systemFontOfSize(15));
        field->setPlaceholder(control.placeholder);
        field->setText(control.value);
        field->setSecureTextEntry(control.kind == Kind::Password);
        field->setEnabled(!control.disabled);
        // The return key sends the field's form, as a browser's does.
        if (control.form != 0)
            field->addTarget(
                [weak, index] {
                    if (auto self = weak.lock()) self->returnPressed(index);
                },
                UIControlEventEditingDidEndOnExit);
        return field;
    }
    case Kind::TextArea: {
        auto area = UITextView::create();
        area->setFont(UIFont::systemFontOfSize(15));
        area->setPlaceholder(control.placeholder);
        area->setText(control.value);
        area->setEditable(!control.disabled);
        area->layer().borderWidth = 1;
        area->layer().borderColor = UIColor::rgb(204, 204, 204);
        area->layer().cornerRadius = 4;
        return area;
    }
    case Kind::Checkbox:
    case Kind::Radio: {
        auto row = platform::ui::create<UIWebCheckBoxRow>();
        row->setText(control.label);
        row->box()->setOn(control.checked);
        row->box()->setEnabled(!control.disabled);
        // Only radio buttons need a handler, to turn off the others in their group. A check box is
        // simply read when the form is sent.
        if (control.kind == Kind::Radio)
            row->box()->addTarget(
                [weak, index] {
                    if (auto self = weak.lock()) self->radioTapped(index);
                },
                UIControlEventValueChanged);
        return row;
    }
    case Kind::Select: {
        // Shows the chosen option's text in place of a drop-down list; selected must be the index
        // of one of the options.
        auto button = webFormButton(control.options[control.selected].text, false);
        button->setEnabled(!control.disabled);
        button->addTarget(
            [weak, index] {
                if (auto self = weak.lock()) self->chooseOption(index);
            },
            UIControlEventTouchUpInside);
        return button;
    }
    case Kind::Submit: {
        auto button = webFormButton(control.label, true);
        button->setEnabled(!control.disabled);
        // On the page that asks before a form goes again, its button of no form sends it.
        if (confirming_ && control.form == 0)
            button->addTarget(
                [weak] {
                    if (auto self = weak.lock()) self->confirmResubmission();
                },
                UIControlEventTouchUpInside);
        else
            button->addTarget(
                [weak, index] {
                    if (auto self = weak.lock()) self->submitForm(index);
                },
                UIControlEventTouchUpInside);
        return button;
    }
    }
    return nullptr;
}

// Opens the list's options in an action sheet. The titles go in the options' order, so a button's
// index is also the option's index.
void UIWebView::chooseOption(size_t index) {
    if (index >= blocks_.size() || !blocks_[index].control) return;
    const WebFormControl& control = *blocks_[index].control;
    std::vector<std::string> titles;
    for (const auto& option : control.options) titles.push_back(option.text);
    auto weak = std::weak_ptr<UIWebView>(std::static_pointer_cast<UIWebView>(shared_from_this()));
    // The member keeps the sheet's delegate alive after this method returns, until another list is
    // opened.
    optionSheetDelegate_ = std::make_shared<UIWebOptionSheetDelegate>(
        weak,
        [weak](size_t at, int64_t buttonIndex) {
            if (auto self = weak.lock()) self->optionChosen(at, buttonIndex);
        },
        index);
    auto sheet = UIActionSheet::initWithTitle("", optionSheetDelegate_, std::string("取消"), std::nullopt, titles);
    sheet->showInView(shared_from_this());
}

void UIWebView::optionChosen(size_t index, int64_t buttonIndex) {
    // The page may have changed while the sheet was up.
    if (index >= blocks_.size() || !blocks_[index].control || index >= blockViews_.size()) return;
    WebFormControl& control = *blocks_[index].control;
    // With three options, buttons 0 to 2 choose one and button 3, the cancel button, falls outside
    // the range and changes nothing.
    if (control.kind != WebFormControl::Kind::Select || buttonIndex < 0 ||
        static_cast<size_t>(buttonIndex) >= control.options.size())
        return; // the cancel button, last
    // Stored in the block, not the view: submitForm takes the list's value from here, and the
    // button only shows the text.
    control.selected = static_cast<size_t>(buttonIndex);
    if (auto button = std::dynamic_pointer_cast<UIButton>(blockViews_[index]))
        button->setTitle(control.options[control.selected].text, UIControlStateNormal);
}

// Keeps one radio button on in a group. It runs after the switch has changed, so an off state
// means that the person tapped the button that was already chosen, and it is turned on again.
void UIWebView::radioTapped(size_t index) {
    if (index >= blocks_.size() || index >= blockViews_.size() || !blocks_[index].control) return;
    auto row = std::dynamic_pointer_cast<UIWebCheckBoxRow>(blockViews_[index]);
    if (!row) return;
    // Only another button of its group turns a radio button off.
    if (!row->box()->isOn()) {
        row->box()->setOn(true);
        return;
    }
    for (size_t i = 0; i < blocks_.size() && i < blockViews_.size(); ++i) {
        if (i == index || !blocks_[i].control || !WebForm::sameRadioGroup(*blocks_[i].control, *blocks_[index].control))
            continue;
        if (auto other = std::dynamic_pointer_cast<UIWebCheckBoxRow>(blockViews_[i])) other->box()->setOn(false);
    }
}

// Decides what the return key in a field sends. A form with a submit button goes by that button;
// one without goes only if it has at most one field that counts, so two text fields and no button
// send nothing.
void UIWebView::returnPressed(size_t index) {
    if (index >= blocks_.size() || !blocks_[index].control) return;
    const size_t form = blocks_[index].control->form;
    // The form goes as its first submit button sends it: not at all when that is disabled.
    size_t fields = 0;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const auto& control = blocks_[i].control;
        if (!control || control->form != form) continue;
        if (control->kind == WebFormControl::Kind::Submit) {
            if (!control->disabled) submitForm(i);
            // Returns for a disabled button as well, so a later submit button of the form is not
            // tried.
            return;
        }
        if (WebForm::blocksImplicitSubmission(*control)) ++fields;
    }
    // Without one, only a form of a single field goes by its return key.
    if (fields <= 1) submitForm(index);
}

// Collects the form's entries in page order and starts the navigation. index is the control that
// sends it: a submit button, or a field when the return key was pressed in a form without one.
void UIWebView::submitForm(size_t index) {
    if (!request_ || index >= blocks_.size() || !blocks_[index].control) return;
    const WebFormControl sender = *blocks_[index].control;
    if (sender.form == 0) return; // a control outside any form sends nothing
    std::vector<WebFormEntry> entries;
    using Kind = WebFormControl::Kind;
    for (size_t i = 0; i < blocks_.size() && i < blockViews_.size(); ++i) {
        if (!blocks_[i].control) continue;
        const WebFormControl& control = *blocks_[i].control;
        // A control takes part only if it belongs to the same form, has a name and is not
        // disabled.
        if (control.form != sender.form || control.name.empty() || control.disabled) continue;
        const auto& view = blockViews_[i];
        switch (control.kind) {
        case Kind::Hidden: entries.push_back({control.name, control.value}); break;
        case Kind::Text:
        case Kind::Password:
            if (auto field = std::dynamic_pointer_cast<UITextField>(view)) entries.push_back({control.name, field->text()});
            break;
        case Kind::TextArea:
            if (auto area = std::dynamic_pointer_cast<UITextView>(view)) entries.push_back({control.name, area->text()});
            break;
        case Kind::Checkbox:
        case Kind::Radio:
            // A box or radio button that is off sends nothing at all, not even an empty value.
            if (auto row = std::dynamic_pointer_cast<UIWebCheckBoxRow>(view); row && row->box()->isOn())
                entries.push_back({control.name, control.value});
            break;
        case Kind::Select: entries.push_back({control.name, control.options[control.selected].value}); break;
        case Kind::Submit:
            // Of several submit buttons only the one pressed sends its name and value, which lets
            // the server tell them apart.
            if (i == index) entries.push_back({control.name, control.value});
            break;
        }
    }
    startNavigation(WebForm::submission(request_->url, sender.action, sender.method, entries),
                    UIWebViewNavigationType::FormSubmitted);
}

void UIWebView::tapLinkBlock(size_t index) {
    if (index >= blocks_.size() || blocks_[index].kind != WebPageBlock::Kind::Link) return;
    // Taken before the navigation, which may replace the page's blocks.
    const WebPageBlock link = blocks_[index];
    // A relative target is resolved against the page's address, or against an empty one when no
    // request was made.
    const std::string url = WebDocument::resolve(request_ ? request_->url : std::string(), link.target);
    // The delegate hears LinkClicked only for a plain link; one marked as scripted arrives as
    // Other.
    if (link.scripted)
        navigate(url, UIWebViewNavigationType::Other);
    else
        followLink(url);
}

// Stacks the blocks from top to bottom and sizes the page to them. At a width of 320 each block is
// 290 wide; two text fields sit at y 15 and 61, y ends at 107, and the content height is 107 - 10
// + 15 = 112.
void UIWebView::layoutSubviews() {
    UIView::layoutSubviews();
    const double width = bounds().width();
    const double blockWidth = std::max(0.0, width - 2 * kWebPageMargin);
    double y = kWebPageMargin;
    bool any = false;
    for (size_t i = 0; i < blockViews_.size(); ++i) {
        const auto& view = blockViews_[i];
        // A hidden field takes no height and no gap either.
        if (!view) continue;
        // Form controls have fixed heights. Other blocks are measured at the block width with a
        // height limit too large to matter, and rounded up to whole points.
        double height = 0;
        const auto& control = i < blocks_.size() ? blocks_[i].control : std::nullopt;
        using Kind = WebFormControl::Kind;
        if (control && (control->kind == Kind::Text || control->kind == Kind::Password))
            height = kWebFieldHeight;
        else if (control && control->kind == Kind::TextArea)
            height = kWebTextAreaHeight;
        else if (control && (control->kind == Kind::Select || control->kind == Kind::Submit))
            height = kWebButtonHeight;
        else
            height = std::ceil(view->sizeThatFits(CGSize{blockWidth, 1e7}).height);
        view->setFrame(CGRect{{kWebPageMargin, y}, {blockWidth, height}});
        y += height + kWebBlockGap;
        any = true;
    }
    // Takes back the gap after the last block and adds the bottom margin. A page without any view
    // has no height at all.
    const double contentHeight = any ? y - kWebBlockGap + kWebPageMargin : 0;
    // The document view fills at least the visible area, while the content size keeps the true
    // height, so a short page leaves nothing to scroll.
    documentView_->setFrame(CGRect{{0, 0}, {width, std::max(contentHeight, scrollView_->bounds().height())}});
    scrollView_->setContentSize(CGSize{width, contentHeight});
}

} // namespace platform::ui
