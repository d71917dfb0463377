/*
 * Packs the activation request and unpacks the profile that answers it. The middle of the reply
 * depends on the role read just before: child data for 2, teaching records for 1, nothing for
 * other values.
 */
#include "Protocol/SignIn/MISUserActiveProtocol.h"

#include "Data/Contacts/MISTeachInfo.h"
#include "Protocol/MISMessagePacket.h"

namespace {
} // namespace

void MISUserActiveProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendUTF8String(phoneNumber);
    packet.appendUTF8String(password);
    packet.appendInt(version);
    packet.appendByte(role);
}

void MISUserActiveProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    userId = packet.readLong();
    userName = packet.readUTF8StringOrEmpty();
    exp = packet.readInt();
    level = packet.readInt();
    sex = packet.readByte();
    signature = packet.readUTF8StringOrEmpty();
    avatarURL = packet.readUTF8StringOrEmpty();
    birthday = packet.readUTF8StringOrEmpty();
    // Replaces the role that was sent, so the branch below goes by the server's answer.
    role = packet.readByte();
    isCharge = packet.readInt();
    isMaster = packet.readInt();

    if (role == 2) {
        childName = packet.readUTF8StringOrEmpty();
        childSex = packet.readByte();
        const int32_t count = packet.readInt();
        for (int32_t i = 0; i < count; ++i) childClassInfos.push_back(packet.readUTF8StringOrEmpty());
    } else if (role == 1) {
        MISTeachInfo::readList(packet, teachInfos);
    }

    // Read for every role, so each branch above has to leave the cursor exactly at the end of its
    // own section.
    const int32_t favorites = packet.readInt();
    for (int32_t i = 0; i < favorites; ++i) {
        favoriteIDs.push_back(packet.readLong());
        favoriteNames.push_back(packet.readUTF8StringOrEmpty());
    }
}
