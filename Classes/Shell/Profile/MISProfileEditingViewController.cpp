/*
 * Carries avatar, birthday and sex edits from a sheet button to the server's answer. A dismissed
 * sheet is routed by its tag to the picker or to sexPicked, and each request sent is kept until a
 * confirmation or a loss matches it. A null request means the update did not go out, and the user
 * is told so. observeConfirmations has to run first, or no answer reaches the page.
 */
#include "Shell/Profile/MISProfileEditingViewController.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Profile/MISAvatarUpdate.h"
#include "Shell/Profile/MISProfileSheets.h"

using namespace platform::ui;

void MISProfileEditingViewController::goCapture() { pickAvatar(MISImagePickerController::Camera); }

void MISProfileEditingViewController::goPhotoLibrary() { pickAvatar(MISImagePickerController::PhotoAlbum); }

void MISProfileEditingViewController::pickAvatar(int64_t sourceType) {
    // The raw this holds because the helper calls back only while it has the page locked. A new
    // request replaces the earlier one, so an answer to the earlier picture no longer matches in
    // modifyAvatarNotify.
    MISProfileSheets::pickAvatar(shared_from_this(), sourceType, [this](const std::string& name, const auto& request) {
        imageName = name;
        avatarRequest_ = request;
        sayIfOwed(request);
    });
}

void MISProfileEditingViewController::goModifySex() {
    MISProfileSheets::showSexSheet(sharedAs<UIActionSheetDelegate>(this), view());
}

void MISProfileEditingViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    if (buttonIndex == sheet.cancelButtonIndex()) return;
    if (const auto source = MISProfileSheets::avatarSource(sheet, buttonIndex))
        return *source == MISImagePickerController::Camera ? goCapture() : goPhotoLibrary();
    const auto picked = MISProfileSheets::sexForButton(buttonIndex);
    // sexForButton sees just the index, so the tag must decide too: index 1 on the sheet tagged
    // 1003 picks 2, and on another sheet it is ignored.
    if (sheet.tag() == MISProfileSheets::kSexSheet && picked) sexPicked(*picked);
}

// The account took the picture already; another profile page's confirmation is that
// page's to show.
void MISProfileEditingViewController::modifyAvatarNotify(const platform::Notification&) {
    if (!MISMessageHandler::handler()->isAnswerTo(avatarRequest_)) return;
    // Cleared before the hook, so awaitsUpdate no longer counts this picture when avatarApplied
    // runs.
    avatarRequest_ = nullptr;
    avatarApplied();
}

void MISProfileEditingViewController::goModifyBrithday() {
    MISProfileSheets::chooseBirthday(shared_from_this(), [this](platform::Date picked, const auto& request) {
        birthday = picked;
        birthdayRequest_ = request;
        sayIfOwed(request);
    });
}

void MISProfileEditingViewController::sayIfOwed(const std::shared_ptr<MISUserInfoUpdateNewProtocol>& request) {
    if (!request) Utils::showDeafultWithMessage(kSaveOwedText);
}

void MISProfileEditingViewController::modifyBrithdayNotify(const platform::Notification&) {
    if (!MISMessageHandler::handler()->isAnswerTo(birthdayRequest_)) return;
    // The account took the birthday as it was sent; the rows follow it.
    birthdayRequest_ = nullptr;
}

void MISProfileEditingViewController::updateLostNotify(const platform::Notification& notification) {
    // One update of each kind can be waiting at once, so each is tested on its own and the loss of
    // one leaves the others pending.
    if (Notifications::isLossOf(notification, avatarRequest_)) avatarRequest_ = nullptr;
    if (Notifications::isLossOf(notification, sexRequest_)) sexRequest_ = nullptr;
    if (Notifications::isLossOf(notification, birthdayRequest_)) {
        birthdayRequest_ = nullptr;
        birthday.reset();
    }
}

void MISProfileEditingViewController::observeConfirmations() {
    // shared_from_this needs a shared owner, so this cannot be called from a constructor.
    auto self = std::static_pointer_cast<MISProfileEditingViewController>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MISNotifyUserInfoUpdate1, weakAction(self, &MISProfileEditingViewController::modifyAvatarNotify));
    center.addObserver(this, MISNotifyUserInfoUpdate3,
                       weakAction(self, &MISProfileEditingViewController::modifyBrithdayNotify));
    // updateLostNotify is virtual, so this pointer reaches a subclass's override, which has to
    // call the base to clear these requests.
    center.addObserver(this, MISNotifyRequestLost, weakAction(self, &MISProfileEditingViewController::updateLostNotify));
}
