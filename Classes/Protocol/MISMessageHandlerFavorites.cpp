// The favourites command of MISMessageHandler: one request 0x1227 for every folder
// operation, and its reply 0x1228, which hands the check and the fetch to the
// favourites manager and settles the acknowledged rows of the favourites tables.
#include "Protocol/MISMessageHandler.h"

#include "Core/Utils.h"
#include "Platform/Log.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISSQLiteHandler.h"

bool MISMessageHandler::operateFavoriteWithProtocol(const std::shared_ptr<MISUserFavoriteProtocol>& body) {
    return body && sendBackgroundRequest("operateFavoriteWithProtocol", body, announceLoss(body));
}

void MISMessageHandler::operateFavoriteWithProtocol(const std::shared_ptr<MISUserFavoriteProtocol>& body, MISRequestWait& wait, std::function<void()> lost) {
    if (!body) return wait.begin(std::move(lost), false);
    sendWaitedRequest("operateFavoriteWithProtocol", body, wait, std::move(lost));
}

// A refused operation shows the server's text and leaves every row and its mark as
// they are, for the next replay.
void MISMessageHandler::processFavoriteAction(const Packet& packet) {
    if (readResultCode(*packet) != 0) {
        // The server's text is the answer the asker shows: its wait ends with it (its
        // button works again) without its own failure text over the server's.
        Utils::showFailedWithMessage(readErrorText(*packet));
        endAnsweredWait();
        return;
    }
    auto reply = MISUserFavoriteProtocol::create();
    // A reply cut short would settle what it does not say (an empty fetch marks the
    // favourites synchronised, a folder without its id gets id 0): nothing is settled,
    // and the asker's wait ends as lost.
    if (!reply->unpackFrom(*packet)) {
        platform::log::error("MISMessageHandler", "a favourites reply ended early: nothing is settled");
        return;
    }

    auto store = MISSQLiteHandler::handler();
    constexpr int8_t inStep = static_cast<int8_t>(MISFavoriteUploadAction::None);
    switch (static_cast<MISFavoriteOperaType>(reply->operaType)) {
    case MISFavoriteOperaType::Check:
        MISFavoriteManager::manager()->checkFavorite(reply->favoriteIDs, reply->messageIDs);
        break;
    case MISFavoriteOperaType::Fetch: MISFavoriteManager::manager()->synFavorite(reply); break;
    // The manager keeps the folder whether or not the screen that asked is still there.
    case MISFavoriteOperaType::AddFolder: {
        // The reply brings the id only: the name is the one its request asked for.
        const auto asked = std::dynamic_pointer_cast<MISUserFavoriteProtocol>(answeredRequest().request);
        std::optional<std::string> name;
        if (asked && asked->operaType == static_cast<int8_t>(MISFavoriteOperaType::AddFolder))
            name = asked->favoriteName;
        MISFavoriteManager::manager()->favoriteAdded(reply->favoriteID, name);
        post(MISNotifyFavoriteAdd, reply);
        break;
    }
    case MISFavoriteOperaType::RenameFolder: store->updateFavoriteWithFavoriteId(reply->favoriteID, inStep); break;
    case MISFavoriteOperaType::DeleteFolder: store->deleteFavoriteWithFavoriteId(reply->favoriteID); break;
    // A message moved away and back before the server answers has its link marked
    // again meanwhile: each acknowledgement settles only the change it answers.
    case MISFavoriteOperaType::AddMessage:
        store->updateFavoriteDetailWithFavoriteId(reply->favoriteID, reply->messageID, inStep,
                                                  static_cast<int8_t>(MISFavoriteUploadAction::AddMessage));
        break;
    case MISFavoriteOperaType::RemoveMessages:
        for (const int64_t messageId : reply->messageDelIDs)
            store->deleteRemovedFavoriteDetailWithFavoriteId(reply->favoriteID, messageId);
        break;
    default: break; // a move, or a type this client does not know: nothing to settle
    }
}
