#pragma once
// The signed-in user's own profile page ("我的信息"): picture and name, then birthday, sex
// and signature, each editable. Every change is sent to the server as a profile update
// and becomes the user's value only when the server confirms it, while the page lives;
// the rows always show the values of MISSetting.
#include "Shell/MISTableViewController.h"

#include "Platform/Clock.h"
#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIImage;
}

class MISUserInfoViewController : public MISTableViewController, public platform::ui::UIActionSheetDelegate {
public:
    // Title "我的信息"; observes the confirmations of sex, birthday and avatar updates and
    // the user's name, sex, signature, birthday and avatar.
    static std::shared_ptr<MISUserInfoViewController> create();
    ~MISUserInfoViewController() override;

    // ---- Pending values, each waiting for the server's confirmation ----
    // The sex chosen in the sheet: 1 male, 2 female.
    int8_t sex = 0;
    // Kept for the avatar's editor; nothing reads or writes it.
    std::shared_ptr<platform::ui::UIImage> originImage;
    // The birthday chosen in the date sheet.
    std::optional<platform::Date> date;
    // The file name of the local copy of the avatar last sent.
    std::string imageName;

    // ---- Actions ----
    // The avatar sheet "修改头像": "拍照" and "手机相册" with a camera, else "手机相册" alone.
    void goModifyAvatar();
    // The picker on the camera or the photo album; a picked picture is sent as the avatar.
    void goCapture();
    void goPhotoLibrary();
    void goModifyName();
    // The date sheet at the stored birthday (or today), no later than today.
    void goModifyBrithday();
    // The sheet "选择性别" with "男" and "女".
    void goModifySex();
    void goModifySign();
    // Sends the pending sex.
    void goSave();
    // Pushes the child information page; no screen calls it.
    void goShowChild();
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& actionSheet, int64_t buttonIndex) override;

    // ---- Confirmations ----
    void modifySexNofify(const platform::Notification& notification);
    void modifyBrithdayNofify(const platform::Notification& notification);
    void modifyAvatarNofify(const platform::Notification& notification);

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    void addKVO();
    void removeKVO();
    void reloadIfLoaded();
    void pickAvatar(int64_t sourceType);
};
