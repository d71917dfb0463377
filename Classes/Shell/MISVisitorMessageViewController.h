#pragma once
// A sign-in page of the visitor tab page ("互动", type 1, and "校园", type 2): the
// in-place sign-in panel fills it. Its back item leaves visitor mode for the sign-in
// page; the panel's web pages are pushed on its own navigation stack.
#include "Shell/MISAlertLoginView.h"
#include "Shell/MISViewController.h"

#include <cstdint>
#include <string>

class MISVisitorMessageViewController : public MISViewController, public MISAlertLoginViewDelegate {
public:
    static std::shared_ptr<MISVisitorMessageViewController> initWithTitle(const std::string& title, int64_t type);

    // The base screen's set-up, then the panel.
    void viewDidLoad() override;
    // The panel re-applies its code-row state and refills its fields from the values
    // kept for both visitor pages.
    void viewWillAppear(bool animated) override;
    // Always the back item, running backToLoginView, though the page is its stack's root.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;

    // Leaves visitor mode: the typed visitor values emptied, the SMS-code countdown
    // stopped, then the sign-in page.
    void backToLoginView();
    // The panel's web page, pushed (animated, tab bar hidden) on this page's stack.
    void popWebViewWithURL(const std::string& urlString) override;

    // The panel, built on first access: the page's type, the screen's width and its
    // height less the status, navigation and tab bars, this page its delegate.
    std::shared_ptr<MISAlertLoginView> alertView();

    // 1 for "互动", 2 for "校园": the panel's background.
    int64_t type = 0;

private:
    std::shared_ptr<MISAlertLoginView> alertView_;
};
