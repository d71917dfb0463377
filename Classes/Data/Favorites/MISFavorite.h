#pragma once
// A favourites folder.
#include <cstdint>
#include <memory>
#include <string>

class MISFavorite {
public:
    static std::shared_ptr<MISFavorite> create() { return std::make_shared<MISFavorite>(); }

    int64_t favoriteId = 0;
    std::string favoriteName;
};
