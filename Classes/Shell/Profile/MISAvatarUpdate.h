#pragma once
// The avatar change both profile pages make: a picked picture is kept as a local file
// and sent as a profile update (type 1, WebP), and the server's confirmation becomes the
// user's avatar.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIImage;
}
class MISUserInfoUpdateNewProtocol;

// Posted (no object) when the user's avatar was set for the first time; the message tab
// redraws with it.
inline constexpr std::string_view MISNotifyUserInfoHasUpdated = "MISNotifyUserInfoHasUpdated";

namespace MISAvatarUpdate {

// On a global queue: the picture's JPEG (quality 1.0) is written, atomically, to a new
// "%f.webp" file of the media cache (the file holds JPEG despite its name), and the
// picture is encoded as WebP. Back on the main queue the update 0x1261 goes out (type 1,
// suffix "webp", the WebP bytes) and `sent` gets the file's name, or an empty name when
// the file could not be written, and the request (nullptr when it could not go out), by
// which its confirmation is known; the request carries that name too (localImageName),
// for the account to take when the confirmation names no address. A picture that gives
// no WebP sends nothing and calls nothing.
void send(std::shared_ptr<platform::ui::UIImage> picture,
          std::function<void(const std::string& imageName, const std::shared_ptr<MISUserInfoUpdateNewProtocol>& request)>
              sent);

// The confirmation of an avatar update (MISNotifyUserInfoUpdate1): the user's avatarURL
// becomes the address the server gives in its reply, or, from a reply without one, the
// local file's name (MISSetting::avatarChanged; when there was no avatar before,
// MISNotifyUserInfoHasUpdated is posted). Nothing happens when neither gives a name: no
// picture was sent, or its local copy could not be written and the server named no
// address (an empty `imageName`).
void apply(const platform::Notification& notification, const std::string& imageName);

} // namespace MISAvatarUpdate
