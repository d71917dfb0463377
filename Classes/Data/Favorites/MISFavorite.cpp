#include "Data/Favorites/MISFavorite.h"

#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"

void MISFavorite::delAllMsg() {
    auto manager = MISFavoriteManager::manager();
    for (const auto& message : favoriteMessages) {
        // A message another folder holds as well keeps its saved copy there.
        if (!message || manager->isFavoriteMsgInOtherFolder(message->favoriteMsgId, favoriteId)) continue;
        manager->deleteSavedCopy(message);
    }
    favoriteMessages.clear();
}
