#include "Data/Favorites/MISFavoriteManager.h"

#include "Data/Favorites/MISFavorite.h"
#include "Platform/Singletons.h"

std::shared_ptr<MISFavoriteManager> MISFavoriteManager::manager() {
    return platform::Singletons::get<MISFavoriteManager>([] { return std::make_shared<MISFavoriteManager>(); });
}

void MISFavoriteManager::insertPresetFavorites(const std::vector<std::shared_ptr<MISFavorite>>&) {
    // Completed with the favourites.
}
