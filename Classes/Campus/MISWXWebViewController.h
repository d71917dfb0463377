#pragma once
// STAND-IN of the in-app browser variant that the splash page opens for its advert.
// Only what the splash page relies on is here: the address and whether the page is
// opened with the signed-in user's session data, the three settings, and the way back.
// The web-app browser itself (a MISWebViewController with its own load decision, the
// action button and its sheet) replaces this class.
#include "Shell/MISViewController.h"

#include <functional>
#include <memory>
#include <string>

class MISWXWebViewController : public MISViewController {
public:
    // The browser on `url`; with `hasUserInfo` the page is opened with the signed-in
    // user's session data.
    static std::shared_ptr<MISWXWebViewController> initWithURL(const std::string& url, bool hasUserInfo);

    void setShowActionButton(bool show) { showActionButton_ = show; }
    // Opened from the splash page: leaving the browser goes on with the start pages.
    void setIsSplash(bool isSplash) { isSplash_ = isSplash; }
    void setCallBackBlock(std::function<void()> block) { callBackBlock_ = std::move(block); }

    const std::string& url() const { return url_; }
    bool hasUserInfo() const { return hasUserInfo_; }
    bool showActionButton() const { return showActionButton_; }
    bool isSplash() const { return isSplash_; }

    // From the splash page: dismisses the browser without animation, calls the callback
    // block (when set), then the application delegate's start-page decision (loadPages).
    // Otherwise the base's way back.
    void goBack() override;

private:
    std::string url_;
    bool hasUserInfo_ = false;
    bool showActionButton_ = false;
    bool isSplash_ = false;
    std::function<void()> callBackBlock_;
};
