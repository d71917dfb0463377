/*
 * Builds the sheets for editing the account, turns their button indexes into values, and sends
 * what is picked. A sheet's tag records which buttons it was given, and avatarSource reads it back
 * once the sheet is dismissed. Pictures and dates are sent from here, and the caller's callback
 * then receives the request to wait for. Pages are held weakly in between, so an open picker or
 * sheet does not keep one alive.
 */
#include "Shell/Profile/MISProfileSheets.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Notices/MISDatePickerSheet.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Profile/MISAvatarUpdate.h"

using namespace platform::ui;

namespace {
constexpr char kProfileBirthdayFormat[] = "yyyy-MM-dd";
constexpr char kProfileUnset[] = "请填写";
} // namespace

namespace MISProfileSheets {

std::shared_ptr<UIActionSheet> avatarSheet(const std::shared_ptr<UIActionSheetDelegate>& delegate) {
    if (MISImagePickerController::isCameraAvailable()) {
        auto sheet =
            Utils::sheetWithTitle("修改头像", delegate, std::string("取消"), std::nullopt, {"拍照", "手机相册"});
        // The tag is needed because index 0 means the camera on this sheet and the album on the
        // other. Changing the button order here means changing avatarSource as well.
        sheet->setTag(kAvatarSheetWithCamera);
        return sheet;
    }
    auto sheet = Utils::sheetWithTitle("修改头像", delegate, std::string("取消"), std::nullopt, {"手机相册"});
    sheet->setTag(kAvatarSheetAlbumOnly);
    return sheet;
}

std::optional<int64_t> avatarSource(const UIActionSheet& sheet, int64_t buttonIndex) {
    if (buttonIndex == sheet.cancelButtonIndex()) return std::nullopt;
    if (sheet.tag() == kAvatarSheetWithCamera && buttonIndex == 0) return MISImagePickerController::Camera;
    if (sheet.tag() == kAvatarSheetWithCamera && buttonIndex == 1) return MISImagePickerController::PhotoAlbum;
    if (sheet.tag() == kAvatarSheetAlbumOnly && buttonIndex == 0) return MISImagePickerController::PhotoAlbum;
    return std::nullopt;
}

void pickAvatar(const std::shared_ptr<UIViewController>& page, int64_t sourceType,
                std::function<void(const std::string&, const std::shared_ptr<MISUserInfoUpdateNewProtocol>&)> keepName) {
    auto picker = MISImagePickerController::create();
    picker->setSourceType(sourceType);
    picker->setAllowsEditing(true);
    std::weak_ptr<UIViewController> weak = page;
    picker->setSelectedFinishBlock([weak, keepName](const std::vector<MISImagePickerController::Image>& images) {
        // A pick without a usable first picture ends here: nothing is sent and keepName is not
        // called, so the page keeps its earlier request.
        if (images.empty() || !images.front()) return;
        // The picture goes out even if the page has closed by now; only the callback depends on
        // the page.
        MISAvatarUpdate::send(images.front(), [weak, keepName](const std::string& name, const auto& request) {
            // `keepName` may reach into the page only while the page is held here.
            if (auto alive = weak.lock()) keepName(name, request);
        });
    });
    picker->presentImagePickerInViewController(page);
}

void chooseBirthday(const std::shared_ptr<UIViewController>& page,
                    std::function<void(platform::Date, const std::shared_ptr<MISUserInfoUpdateNewProtocol>&)> keep) {
    auto sheet = MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode::Date);
    // Read once, so the date shown when no birthday is stored is exactly the maximum and cannot
    // fall after it.
    const platform::Date now = platform::Date::now();
    sheet->setDate(MISSetting::sharedSetting()->birthday.get().value_or(now));
    sheet->setMaxDate(now);
    std::weak_ptr<UIViewController> weak = page;
    sheet->setDateBlock([weak, keep](platform::Date picked) {
        // `keep` may reach into the page only while the page is held here.
        auto alive = weak.lock();
        // Unlike a picture, a date picked after the page has gone is not sent at all.
        if (!alive) return;
        // The update is sent while the arguments are evaluated, so keep already receives the
        // outcome, null included.
        keep(picked, MISMessageHandler::userInfoUpdateBrithday(Utils::stringFromDate(picked, kProfileBirthdayFormat)));
    });
    sheet->show();
}

void showSexSheet(const std::shared_ptr<UIActionSheetDelegate>& delegate, const std::shared_ptr<UIView>& view) {
    auto sheet = Utils::sheetWithTitle("选择性别", delegate, std::string("取消"), std::nullopt, {"男", "女"});
    sheet->setActionSheetStyle(UIActionSheetStyle::BlackTranslucent);
    sheet->setTag(kSexSheet);
    sheet->showInView(view);
}

std::optional<int8_t> sexForButton(int64_t buttonIndex) {
    // The indexes follow the button order in showSexSheet: 0 is "男" and gives 1, 1 is "女" and
    // gives 2. The sheet is not checked here, so callers compare the tag themselves.
    if (buttonIndex == 0) return 1;
    if (buttonIndex == 1) return 2;
    return std::nullopt;
}

std::string birthdayText() {
    const auto& birthday = MISSetting::sharedSetting()->birthday.get();
    return birthday ? Utils::stringFromDate(birthday, kProfileBirthdayFormat) : kProfileUnset;
}

std::string textOrUnset(const std::string& text) { return text.empty() ? kProfileUnset : text; }

} // namespace MISProfileSheets
