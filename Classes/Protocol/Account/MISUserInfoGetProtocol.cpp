/*
 * Asks for one user's profile by id and decodes the answer, whose tail depends on the role byte.
 * The fields have no tags, so the reads must keep the wire order, and the role must be known
 * before the tail is picked.
 */
#include "Protocol/Account/MISUserInfoGetProtocol.h"

#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Protocol/MISMessagePacket.h"

namespace {
} // namespace

void MISUserInfoGetProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendLong(userID); }

void MISUserInfoGetProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    // Fields are filled in place, so a body that ends early leaves those already read set.
    user = MISUserInfo::create();
    user->userId = packet.readLong();
    user->userName = packet.readUTF8StringOrEmpty();
    user->avatarURL = packet.readUTF8StringOrEmpty();
    user->homepageBackgroundURL = packet.readUTF8StringOrEmpty();
    bAddFriendCheck = packet.readByte();
    bSearchPhoneCheck = packet.readByte();
    bTeacherPhoneShow = packet.readByte();
    role = packet.readByte();

    if (role == 2) {
        const int32_t count = packet.readInt();
        for (int32_t i = 0; i < count; ++i) childClassInfos.push_back(packet.readUTF8StringOrEmpty());
    } else if (role == 1) {
        MISTeachInfo::readList(packet, teachInfos);
    }
}
