// The browser's toolbar actions and page helpers: kept for a toolbar that no screen shows.
#include "Campus/MISWebViewController.h"

#include "Core/Utils.h"

#include "Platform/ui/TypeName.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIScrollView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

using namespace platform::ui;

namespace {

// These titles are also the keys clickedButtonAtIndex compares with, so a changed text stays one
// constant for both the sheet and its handler.
constexpr const char* kCopyLinkTitle = "复制链接";
constexpr const char* kOpenInSafariTitle = "用 Safari 打开";

// Answers with the content of the first meta tag whose name is exactly "viewport". A page without
// one leaves the function with no return value.
constexpr const char* kViewportScript =
    "(function() {var metaTags = document.getElementsByTagName('meta');for (i=0; i<metaTags.length; i++) "
    "{if (metaTags[i].name=='viewport') {return metaTags[i].getAttribute('content');}}})()";
constexpr const char* kBackgroundColorScript =
    "window.getComputedStyle(document.body,null).getPropertyValue('background-color');";

// The search resumes where the last match was cut out, so neighbouring matches go too. The part
// must not be empty: an empty one is found at the same place again and the loop would not end.
void eraseAllOf(std::string& text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

// A colour component text ("110", " 0.5") as a number; 0 for a text that holds none.
double colourComponentValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

} // namespace

void MISWebViewController::backButtonTapped() {
    if (webView()) webView()->goBack();
    refreshButtonsState();
}

void MISWebViewController::forwardButtonTapped() {
    if (webView()) webView()->goForward();
    refreshButtonsState();
}

void MISWebViewController::reloadStopButtonTapped() {
    if (webView()) {
        if (webView()->isLoading())
            webView()->stopLoading();
        else
            webView()->reload();
    }
    refreshButtonsState();
}

void MISWebViewController::doneButtonTapped() {
    // The presenter does the dismissing, so on a screen that was not presented this does nothing.
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void MISWebViewController::actionButtonTapped() {
    // The controller hands itself over as the delegate, which is how the choice comes back to
    // clickedButtonAtIndex.
    auto sheet = Utils::sheetWithTitle("", sharedAs<UIActionSheetDelegate>(this), "取消", std::nullopt,
                                       {kCopyLinkTitle, kOpenInSafariTitle});
    sheet->showInView(view());
}

void MISWebViewController::clickedButtonAtIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    if (buttonIndex == sheet.cancelButtonIndex()) return;
    // Cancel is told by its index, the other buttons by their title, so the order of the titles in
    // actionButtonTapped can change freely.
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    if (title == kCopyLinkTitle) {
        // Copies the recorded top-level URL, or an empty text when none is recorded, whereas the
        // Safari branch opens the URL of the web view's own request.
        UIPasteboard::generalPasteboard()->setString(url().value_or(""));
    } else if (title == kOpenInSafariTitle) {
        if (webView() && webView()->request()) UIApplication::sharedApplication()->openURL(webView()->request()->url);
    }
}

std::shared_ptr<UIView> MISWebViewController::webViewContentView() const {
    if (!webView()) return nullptr;
    // The content view is recognised by its runtime class name alone; the first subview whose name
    // contains "WebBrowser" wins.
    for (const auto& subview : webView()->scrollView()->subviews())
        if (TypeName::of(TypeName::dynamicType(*subview)).find("WebBrowser") != std::string::npos) return subview;
    return nullptr;
}

bool MISWebViewController::webViewPageWidthIsDynamic() {
    std::string viewport = webView() ? webView()->stringByEvaluatingJavaScriptFromString(kViewportScript) : "";
    if (viewport.empty()) return false;
    // Spaces and case are levelled before the search: "Initial-Scale = 1.0" becomes
    // "initial-scale=1.0", which contains "initial-scale=1" and so counts.
    eraseAllOf(viewport, " ");
    std::transform(viewport.begin(), viewport.end(), viewport.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* fixed : {"maximum-scale=1", "user-scalable=no", "width=device-width", "initial-scale=1"})
        if (viewport.find(fixed) != std::string::npos) return true;
    return false;
}

UIColor MISWebViewController::webViewPageBackgroundColor() {
    std::string color = webView() ? webView()->stringByEvaluatingJavaScriptFromString(kBackgroundColorScript) : "";
    if (color.empty() || color.find("rgb") == std::string::npos) return UIColor::whiteColor();
    // "rgba" has to go before "rgb", or its "a" would stay in front of the first number. "rgb(51,
    // 102, 255)" ends up as "51,102,255".
    for (const char* part : {"rgba", "rgb", "(", ")", " "}) eraseAllOf(color, part);
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t comma = color.find(',', start);
        // At the last component comma is npos; the count is then huge and substr cuts it to the
        // rest of the text.
        parts.push_back(color.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() < 3) return UIColor::whiteColor();
    // A fully transparent background has no colour of its own to show, so it counts as white.
    if (parts.size() > 3 && colourComponentValue(parts[3]) == 0) return UIColor::whiteColor();
    const double alpha = parts.size() > 3 ? colourComponentValue(parts[3]) / 255.0 : 1.0;
    return UIColor::colorWithRed(colourComponentValue(parts[0]) / 255.0, colourComponentValue(parts[1]) / 255.0,
                                 colourComponentValue(parts[2]) / 255.0, alpha);
}
