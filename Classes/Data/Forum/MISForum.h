#pragma once
// One class-circle forum as the forum list shows it.
#include <cstdint>
#include <memory>
#include <string>

class MISForum {
public:
    static std::shared_ptr<MISForum> create() { return std::make_shared<MISForum>(); }

    // `role` of a forum manager: may change the cover and delete any topic.
    static constexpr int32_t kManagerRole = 2;
    // `commentLimit` of a read-only forum: no new topics and no comments.
    static constexpr int32_t kReadOnly = 1;

    int64_t forumId = 0;
    std::string forumName;
    int64_t lastSpeaker = 0; // user id of the latest poster
    std::string lastSpeakerName;
    std::string lastSpeakerAvatarURL;
    std::string lastContent; // text of the latest post
    std::string backgroundImage; // the cover: the server's link, or a picture chosen on the device
    int32_t role = 0;            // the signed-in user's role in the forum
    int32_t commentLimit = 0;

    // Debugging text: the class, the object's address and the nine fields, one a line.
    std::string description() const;
};
