#include "Campus/MISWebViewController.h"

#include "Platform/ui/UIFont.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISWebViewController> MISWebViewController::initWithURLString(const std::string& urlString) {
    auto page = platform::ui::create<MISWebViewController>();
    page->setUp(urlString, false);
    return page;
}

std::shared_ptr<MISWebViewController> MISWebViewController::initWithURL(const std::string& url, bool hasUserInfo) {
    auto page = platform::ui::create<MISWebViewController>();
    page->setUp(url, hasUserInfo);
    return page;
}

void MISWebViewController::setUp(const std::string& urlString, bool hasUserInfo) {
    urlString_ = urlString;
    hasUserInfo_ = hasUserInfo;
}

void MISWebViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->addSubview(addressLabel());
    makeConstraints(addressLabel(), {edges(addressLabel()) == edges(view()).inset(10)});
    loadURLString(urlString_);
}

std::shared_ptr<UILabel> MISWebViewController::addressLabel() {
    if (!addressLabel_) {
        addressLabel_ = UILabel::create();
        addressLabel_->setFont(UIFont::systemFontOfSize(14));
        addressLabel_->setNumberOfLines(0);
        addressLabel_->setTextAlignment(NSTextAlignment::Center);
    }
    return addressLabel_;
}

void MISWebViewController::loadURLString(const std::string& urlString) {
    if (!shouldStartLoadWithURL(urlString)) return;
    currentURLString_ = urlString;
    addressLabel()->setText(urlString);
}

bool MISWebViewController::shouldStartLoadWithURL(const std::string&) { return true; }
