#include "Messaging/Favorites/MISFavoriteMessageViewController.h"

#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"

std::shared_ptr<MISFavoriteMessageViewController> MISFavoriteMessageViewController::create() {
    auto page = platform::ui::create<MISFavoriteMessageViewController>();
    if (auto folder = MISFavoriteManager::manager()->curFavorite()) page->setTitle(folder->favoriteName);
    return page;
}
