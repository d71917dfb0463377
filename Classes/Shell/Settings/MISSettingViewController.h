#pragma once
// The settings list ("设置"): links to the new-message, general and privacy settings and
// the about page, and the sign-out button under the list. Signing out, after the sheet's
// "确定", forgets the remembered sign-ins in memory, signs the account out and shows the
// sign-in page; the users' databases stay on the device.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <memory>

namespace platform {
struct Notification;
}

class MISSettingViewController : public MISTableViewController, public platform::ui::UIActionSheetDelegate {
public:
    static constexpr int64_t kLogoutSheet = 1001;

    // Title "设置"; observes MISNotifyLogout.
    static std::shared_ptr<MISSettingViewController> create();
    ~MISSettingViewController() override;

    // The table's footer: the red "退出登录" button.
    std::shared_ptr<platform::ui::UIView> footerView() override;

    // ---- Actions: each pushes its page with the tab bar hidden ----
    void goNewMsgNotifyPage();
    void goGeneralPage();
    void goPrivatePage();
    void goAboutPage();
    // Reached by no row: the profile, the own homepage, the child page, the teaching
    // information and the class circle.
    void goUserInfoPage();
    void goUserHomePage();
    void goUserChildPage();
    void goTeachInfoPage();
    void goForumPage();

    // The sheet "确定退出登录？" with "确定" and "取消".
    void doLogout();
    // "确定" on the sign-out sheet signs out.
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& actionSheet, int64_t buttonIndex) override;
    // Does nothing.
    void logoutNotify(const platform::Notification& notification);

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    void push(const std::shared_ptr<platform::ui::UIViewController>& page);
    void signOut();
};
