#include "Campus/MISHandOffWebViewController.h"

#include "Platform/ui/UINavigationController.h"

#include <string_view>

namespace {
constexpr std::string_view kRegisterSuccess = "register_success_to_login";
}

std::shared_ptr<MISHandOffWebViewController> MISHandOffWebViewController::initWithURLString(
    const std::string& urlString) {
    auto page = platform::ui::create<MISHandOffWebViewController>();
    page->setUp(urlString, false);
    return page;
}

bool MISHandOffWebViewController::shouldStartLoadWithURL(const std::string& urlString) {
    if (!std::string_view(urlString).ends_with(kRegisterSuccess)) return true;
    if (auto stack = navigationController())
        stack->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
    return false;
}
