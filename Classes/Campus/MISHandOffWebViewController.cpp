/*
 * Watches the page's navigations for the address that marks a finished registration, and closes
 * the presented screen instead of loading it.
 */
#include "Campus/MISHandOffWebViewController.h"

#include "Platform/ui/UINavigationController.h"

#include <string_view>

namespace {
constexpr std::string_view kRegisterSuccess = "register_success_to_login";
}

std::shared_ptr<MISHandOffWebViewController> MISHandOffWebViewController::initWithURLString(
    const std::string& urlString) {
    return withRequest<MISHandOffWebViewController>(requestWithURL(urlString, false));
}

bool MISHandOffWebViewController::shouldStartLoadWithRequest(platform::ui::UIWebView&,
                                                             const platform::net::URLRequest& request,
                                                             platform::ui::UIWebViewNavigationType) {
    // Only the end of the URL counts, so the same word followed by a query or a slash loads
    // normally.
    if (!std::string_view(request.url).ends_with(kRegisterSuccess)) return true;
    // Without a navigation controller, the page dismisses itself.
    if (auto stack = navigationController())
        stack->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
    return false;
}
