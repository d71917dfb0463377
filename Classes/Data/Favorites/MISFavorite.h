#pragma once
// A favourites folder with its saved messages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISFavoriteMessage;

class MISFavorite {
public:
    static std::shared_ptr<MISFavorite> create() { return std::make_shared<MISFavorite>(); }

    // The server's id of the folder.
    int64_t favoriteId = 0;
    std::string favoriteName;
    // The folder came with the account.
    bool preset = false;
    // Set by the add-folder screen.
    bool isNew = false;
    // The pending mark of the folder row when it was loaded.
    int8_t synAction = 0;
    // In load or insertion order.
    std::vector<std::shared_ptr<MISFavoriteMessage>> favoriteMessages;

    // Deletes every saved message of the folder that no other folder shows from the
    // store and from the manager's favoriteMessages, with its cached picture or voice
    // file as the deletion of one saved message does, then empties the list (the
    // folder's deletion).
    void delAllMsg();
};
