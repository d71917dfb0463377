#pragma once
// What the profile page and the child information page do alike to edit the account:
// the avatar, date and sex sheets, the picker behind the avatar sheet, the birthday sent
// from the date sheet, and the texts of the birthday and sex rows. Each page keeps its
// pending values itself and applies them when the server confirms.
#include "Platform/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class UIActionSheet;
class UIActionSheetDelegate;
class UIView;
class UIViewController;
} // namespace platform::ui
class MISUserInfoUpdateNewProtocol;

namespace MISProfileSheets {

// The sheets' tags: the avatar sheet with and without the camera, the sex sheet.
inline constexpr int64_t kAvatarSheetWithCamera = 1001;
inline constexpr int64_t kAvatarSheetAlbumOnly = 1002;
inline constexpr int64_t kSexSheet = 1003;

// "修改头像" with "取消" and, when the camera is available, "拍照" and "手机相册" (tag
// 1001), else "手机相册" alone (tag 1002); in the default style, not yet shown.
std::shared_ptr<platform::ui::UIActionSheet> avatarSheet(
    const std::shared_ptr<platform::ui::UIActionSheetDelegate>& delegate);
// The picker source (MISImagePickerController's) that a button of an avatar sheet
// stands for; nullopt for the cancel button, any other button or any other sheet.
std::optional<int64_t> avatarSource(const platform::ui::UIActionSheet& sheet, int64_t buttonIndex);
// The picker on the source, editing allowed, presented by the page. The picture picked
// goes out as the avatar (MISAvatarUpdate::send); while the page lives, `keepName`
// gets the name of its local copy and the update's request (nullptr when it could not go
// out).
void pickAvatar(const std::shared_ptr<platform::ui::UIViewController>& page, int64_t sourceType,
                std::function<void(const std::string& imageName,
                                   const std::shared_ptr<MISUserInfoUpdateNewProtocol>& request)>
                    keepName);

// The date sheet at the stored birthday (or today), no later than today. A date picked
// while the page lives is sent as the birthday update ("yyyy-MM-dd") and given to `keep`
// with the update's request (nullptr when it could not go out).
void chooseBirthday(const std::shared_ptr<platform::ui::UIViewController>& page,
                    std::function<void(platform::Date, const std::shared_ptr<MISUserInfoUpdateNewProtocol>& request)> keep);

// "选择性别" with "取消", "男" and "女", black translucent, tag 1003, shown in the view.
void showSexSheet(const std::shared_ptr<platform::ui::UIActionSheetDelegate>& delegate,
                  const std::shared_ptr<platform::ui::UIView>& view);
// The sex a button of the sex sheet picks: 1 for "男", 2 for "女"; nullopt for any other.
std::optional<int8_t> sexForButton(int64_t buttonIndex);

// MISSetting's birthday as "yyyy-MM-dd"; "请填写" without one.
std::string birthdayText();
// The text; "请填写" when it is empty.
std::string textOrUnset(const std::string& text);

} // namespace MISProfileSheets
