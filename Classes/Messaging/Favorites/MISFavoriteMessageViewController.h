#pragma once
// The saved messages of the favourites manager's current folder, titled with the
// folder's name.
//
// Until the favourite messages screen is built, this page shows the title and an empty
// list: the messages, their selection, deletion and moving come with that screen.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISFavoriteMessageViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISFavoriteMessageViewController> create();
};
