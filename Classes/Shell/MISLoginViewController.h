#pragma once
// The sign-in page. Its fields, segments and the sign-in flow come with the sign-in
// feature; here it answers a refused login or activation (the screen's wait overlay
// goes and the server's text is shown in the "提示" alert) and enters visitor mode.
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIViewController.h"

class MISLoginViewController : public platform::ui::UIViewController {
public:
    // Observes MISNotifyLoginFailed and MISUserActiveFaildNotifaction.
    static std::shared_ptr<MISLoginViewController> create();
    ~MISLoginViewController() override;

    void loginFaildNotifaction(const platform::Notification& note);
    // "游客浏览": visitor mode on, then the application delegate makes the visitor
    // tab page the window's root.
    void doVisitorLogin();

    // The role sent to the sign-in calls: 1 (teacher) on this screen.
    int64_t role = 1;
};
