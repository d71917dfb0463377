#include "Campus/MISWXWebViewController.h"

#include "Core/AppDelegate.h"
#include "Core/Utils.h"
#include "Platform/ui/Create.h"

std::shared_ptr<MISWXWebViewController> MISWXWebViewController::initWithURL(const std::string& url, bool hasUserInfo) {
    auto vc = platform::ui::create<MISWXWebViewController>();
    vc->url_ = url;
    vc->hasUserInfo_ = hasUserInfo;
    return vc;
}

void MISWXWebViewController::goBack() {
    if (!isSplash_) {
        MISViewController::goBack();
        return;
    }
    auto keep = shared_from_this(); // the dismissal and the start pages let go of the browser
    dismissViewControllerAnimated(false);
    if (callBackBlock_) callBackBlock_();
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadPages();
}
