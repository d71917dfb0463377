#pragma once
// The signed-in user's own profile page ("我的信息"): picture and name, then birthday, sex
// and signature, each editable. Every change is sent to the server as a profile update
// and becomes the user's value only when the server confirms it (the account takes it,
// also once the page is gone); the rows always show the values of MISSetting.
#include "Shell/Profile/MISProfileEditingViewController.h"

class MISUserInfoViewController : public MISProfileEditingViewController {
public:
    // Title "我的信息"; observes the confirmations of sex, birthday and avatar updates and
    // the user's name, sex, signature, birthday and avatar.
    static std::shared_ptr<MISUserInfoViewController> create();
    ~MISUserInfoViewController() override;

    // ---- Pending values, each waiting for the server's confirmation ----
    // The sex chosen in the sheet: 1 male, 2 female.
    int8_t sex = 0;

    // ---- Actions ----
    // The avatar sheet "修改头像": "拍照" and "手机相册" with a camera, else "手机相册" alone.
    void goModifyAvatar();
    void goModifyName();
    void goModifySign();
    // Sends the pending sex.
    void goSave();
    // Pushes the child information page; no screen calls it.
    void goShowChild();

    // ---- Confirmations ----
    void modifySexNofify(const platform::Notification& notification);

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

protected:
    // The pending sex, sent at once (goSave).
    void sexPicked(int8_t sex) override;
    void avatarApplied() override;

private:
    void addKVO();
    void removeKVO();
    void reloadIfLoaded();
};
