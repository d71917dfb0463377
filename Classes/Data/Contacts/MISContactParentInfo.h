#pragma once
// A parent of a class-parent contact reply (a command the app does not send).
#include <cstdint>
#include <memory>
#include <string>

class MISMessagePacket;

class MISContactParentInfo {
public:
    static std::shared_ptr<MISContactParentInfo> create() { return std::make_shared<MISContactParentInfo>(); }

    std::string parentAvatarURL;
    std::string parentName;
    std::string pinyin;
    std::string parentPhone;
    int8_t parentSex = 0;
    int8_t parentFriendState = 0;
    int8_t friendCheckFlag = 0;
    int64_t parentID = 0;
    int64_t contactID = 0;

    // Reads the record at the packet's cursor: int64 parentID, text parentAvatarURL,
    // text parentName, int8 parentSex, text parentPhone, text pinyin,
    // int8 parentFriendState, int8 friendCheckFlag, int64 contactID.
    void clientUnpackImpl(MISMessagePacket& packet);
};
