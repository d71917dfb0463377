#pragma once
// The favourites manager: the folders and their messages, kept in memory and in
// the store and synchronised with the server.
#include <memory>
#include <vector>

class MISFavorite;

class MISFavoriteManager {
public:
    static std::shared_ptr<MISFavoriteManager> manager();
    virtual ~MISFavoriteManager() = default;

    // Inserts each preset folder of an activation.
    virtual void insertPresetFavorites(const std::vector<std::shared_ptr<MISFavorite>>& favorites);
};
