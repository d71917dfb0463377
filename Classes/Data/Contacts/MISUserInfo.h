#pragma once
// Another user's public information from the get-user-info reply; the forum
// homepage shows its name, avatar and background picture.
#include <cstdint>
#include <memory>
#include <string>

class MISUserInfo {
public:
    static std::shared_ptr<MISUserInfo> create() { return std::make_shared<MISUserInfo>(); }

    int64_t userId = 0;
    std::string userName;
    std::string avatarURL;
    std::string homepageBackgroundURL;
};
