#pragma once
// What the profile page and the child information page share as pages: a table page
// that edits the signed-in account through the avatar and sex sheets (MISProfileSheets).
// A picture picked goes out as the avatar, and a birthday picked as the birthday; the
// account takes each when the server confirms it (MISSetting::profileUpdateConfirmed),
// whether the page still lives or not, and the page shows what the account holds. A sex
// picked is the page's own to send (sexPicked). The standard headers and the notification declared here serve both pages'
// headers too.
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
class MISUserInfoUpdateNewProtocol;

class MISProfileEditingViewController : public MISTableViewController, public platform::ui::UIActionSheetDelegate {
public:
    // Said when an update (the avatar, the birthday, the sex) cannot go out (no
    // connection): it is owed, and sent once the session signs in again (MISOwedChanges).
    static constexpr const char* kSaveOwedText = "没有连接网络，联网后将自动保存";
    // Kept for the avatar's editor; nothing reads or writes it.
    std::shared_ptr<platform::ui::UIImage> originImage;
    // The file name of the local copy of the avatar last sent.
    std::string imageName;
    // The birthday chosen in the date sheet, waiting for the server.
    std::optional<platform::Date> birthday;

    // The picker on the camera or the photo album; a picked picture is sent as the avatar.
    void goCapture();
    void goPhotoLibrary();
    // The date sheet at the stored birthday (or today), no later than today.
    void goModifyBrithday();
    // The sheet "选择性别" with "男" and "女".
    void goModifySex();
    // The avatar sheet's buttons open the picker on their source; the sex sheet's
    // "男" and "女" go to sexPicked; the cancel button and any other do nothing.
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& actionSheet, int64_t buttonIndex) override;
    // This page's avatar update confirmed (the account holds the picture): avatarApplied.
    // Each confirmation below is taken only when it answers this page's last request of
    // its kind: another profile page's is that page's.
    void modifyAvatarNotify(const platform::Notification& notification);
    // This page's birthday update confirmed (the account holds it): nothing waits for it.
    void modifyBrithdayNotify(const platform::Notification& notification);
    // One of this page's updates will have no answer: it goes as a refused one does (the
    // account keeps what the store holds; a pending birthday is dropped). A page that
    // asks more adds its own.
    virtual void updateLostNotify(const platform::Notification& notification);
    // Whether an avatar, birthday or sex update of this page waits for its answer.
    bool awaitsUpdate() const { return avatarRequest_ || birthdayRequest_ || sexRequest_; }

protected:
    // Observes the avatar and birthday confirmations, and the losses of its updates, for
    // the page while it lives.
    void observeConfirmations();
    // An update this page asked, nullptr when it could not go out: then kSaveOwedText.
    static void sayIfOwed(const std::shared_ptr<MISUserInfoUpdateNewProtocol>& request);
    // 1 for "男", 2 for "女".
    virtual void sexPicked(int8_t sex) = 0;
    virtual void avatarApplied() {}
    // The sex update this page sent last, until its confirmation.
    std::shared_ptr<MISUserInfoUpdateNewProtocol> sexRequest_;

private:
    void pickAvatar(int64_t sourceType);
    // The avatar and birthday updates this page sent last, until their confirmations.
    std::shared_ptr<MISUserInfoUpdateNewProtocol> avatarRequest_;
    std::shared_ptr<MISUserInfoUpdateNewProtocol> birthdayRequest_;
};
