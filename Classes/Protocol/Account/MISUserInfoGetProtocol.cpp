#include "Protocol/Account/MISUserInfoGetProtocol.h"

#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Protocol/MISMessagePacket.h"

namespace {
std::string readText(MISMessagePacket& packet) { return packet.readUTF8String().value_or(""); }
} // namespace

void MISUserInfoGetProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(userID); }

void MISUserInfoGetProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    user = MISUserInfo::create();
    user->userId = packet.readLong();
    user->userName = readText(packet);
    user->avatarURL = readText(packet);
    user->homepageBackgroundURL = readText(packet);
    bAddFriendCheck = packet.readByte();
    bSearchPhoneCheck = packet.readByte();
    bTeacherPhoneShow = packet.readByte();
    role = packet.readByte();

    if (role == 2) {
        const int32_t count = packet.readInt();
        for (int32_t i = 0; i < count; ++i) childClassInfos.push_back(readText(packet));
    } else if (role == 1) {
        MISTeachInfo::readList(packet, teachInfos);
    }
}
