/*
 * Turns a picked picture into a server update and, later, the server's confirmation into the
 * user's avatar. send does the file writing and encoding on a global queue, then returns to the
 * main queue to build the request and call back. The caller keeps the name it receives and passes
 * it to apply once the confirmation arrives.
 */
#include "Shell/Profile/MISAvatarUpdate.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/OwnFile.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIImage.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"

#include <any>
#include <filesystem>
#include <optional>

namespace MISAvatarUpdate {

void send(std::shared_ptr<platform::ui::UIImage> picture,
          std::function<void(const std::string&, const std::shared_ptr<MISUserInfoUpdateNewProtocol>&)> sent) {
    if (!picture) return;
    platform::DispatchQueue::global()->async([picture, sent = std::move(sent)] {
        const std::string path = Utils::createImagePathForWebP();
        const auto jpeg = platform::ui::UIImageJPEGRepresentation(picture, 1.0);
        // Without JPEG data the write is skipped and kept is false; the WebP update can still go
        // out, with an empty local name.
        const bool kept = jpeg && Utils::writeFileAtomically(path, *jpeg);
        if (!kept) {
            platform::log::error("MISAvatarUpdate", "the avatar's local copy could not be written: " + path);
            platform::ownfile::removeFile(path); // the name was taken for it, empty
        }
        // Encoded here, still off the main queue, so that a large picture does not hold up the
        // interface.
        std::optional<std::string> webp = Utils::dataInWebPWithImage(picture);
        platform::DispatchQueue::main()->async([path, kept, webp = std::move(webp), sent] {
            // Without a picture the update would only clear the avatar on the server.
            if (!webp) return;
            auto body = MISUserInfoUpdateNewProtocol::create();
            body->type = MISUserInfoUpdateNewProtocol::Avatar;
            body->filename = "webp";
            body->content.assign(webp->begin(), webp->end());
            // No name stands for a file that is not there.
            const std::string name = kept ? Utils::fileNameByPath(path) : std::string();
            body->localImageName = name;
            // A request that could not go out is dropped, so the callback gets nullptr and has
            // nothing to wait for.
            if (!MISMessageHandler::handler()->userInfoUpdate(body)) body = nullptr;
            if (sent) sent(name, body);
        });
    });
}

void apply(const platform::Notification& notification, const std::string& imageName) {
    std::string url = imageName;
    // The pointer form of any_cast gives null for an object of another type instead of throwing,
    // so such a notification simply leaves imageName in use. A reply with an address wins over the
    // local name.
    if (const auto* reply = std::any_cast<std::shared_ptr<MISUserInfoUpdateNewProtocol>>(&notification.object))
        if (*reply && !(*reply)->avatarURL.empty()) url = (*reply)->avatarURL;
    MISSetting::sharedSetting()->avatarChanged(url);
}

} // namespace MISAvatarUpdate
