#include "Messaging/Favorites/MISFavoriteViewController.h"

std::shared_ptr<MISFavoriteViewController> MISFavoriteViewController::create() {
    auto page = platform::ui::create<MISFavoriteViewController>();
    page->setTitle("收藏夹");
    return page;
}
