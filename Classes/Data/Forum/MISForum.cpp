#include "Data/Forum/MISForum.h"

#include <cstdio>

std::string MISForum::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("MISForum ") + address + " forumId:" + std::to_string(forumId) + "\n forumName:" + forumName +
           "\n lastSpeaker:" + std::to_string(lastSpeaker) + "\n lastSpeakerName:" + lastSpeakerName +
           "\n lastSpeakerAvatarURL:" + lastSpeakerAvatarURL + "\n lastContent:" + lastContent +
           "\n backgroundImage:" + backgroundImage + "\n role:" + std::to_string(role) +
           "\n commentLimit:" + std::to_string(commentLimit) + "\n";
}
