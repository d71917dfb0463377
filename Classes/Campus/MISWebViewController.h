#pragma once
// The in-app browser page, opened on an address and pushed (or presented in a stack)
// by its caller. Its title follows the page when none is set.
//
// Until the browser's web view and page bridge are built, the page shows the address
// it is on; every page it loads asks shouldStartLoadWithURL first, as the web view's
// delegate will.
#include "Shell/MISViewController.h"

#include <string>

namespace platform::ui {
class UILabel;
}

class MISWebViewController : public MISViewController {
public:
    // Opens the page on the address.
    static std::shared_ptr<MISWebViewController> initWithURLString(const std::string& urlString);
    // Opens the page on the address; with hasUserInfo the request carries the
    // signed-in user's data as the page bridge defines it.
    static std::shared_ptr<MISWebViewController> initWithURL(const std::string& url, bool hasUserInfo);

    // The base screen's set-up, then the first page is loaded.
    void viewDidLoad() override;

    // Loads a page: asks shouldStartLoadWithURL, and when it agrees the page is on
    // that address.
    void loadURLString(const std::string& urlString);
    // Asked before every page load; true lets it load.
    virtual bool shouldStartLoadWithURL(const std::string& urlString);

    // The address the page was opened on, and the one it shows now.
    const std::string& urlString() const { return urlString_; }
    const std::string& currentURLString() const { return currentURLString_; }
    bool hasUserInfo() const { return hasUserInfo_; }
    std::shared_ptr<platform::ui::UILabel> addressLabel();

protected:
    // For subclasses' factories: the address and the user-data flag.
    void setUp(const std::string& urlString, bool hasUserInfo);

private:
    std::string urlString_;
    std::string currentURLString_;
    bool hasUserInfo_ = false;
    std::shared_ptr<platform::ui::UILabel> addressLabel_;
};
