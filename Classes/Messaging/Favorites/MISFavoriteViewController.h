#pragma once
// The favourite folders "收藏夹", pushed with the tab bar hidden; what choosing a folder
// does is the favourites manager's favoriteAction (0 browse, 1 add, 2 move).
//
// Until the favourite folder list is built, the page shows its title and an empty
// list; the folders, their synchronisation and editing come with that page.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISFavoriteViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISFavoriteViewController> create();
};
