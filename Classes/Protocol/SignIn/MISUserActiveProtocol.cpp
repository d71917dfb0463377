#include "Protocol/SignIn/MISUserActiveProtocol.h"

#include "Data/Contacts/MISTeachInfo.h"
#include "Protocol/MISMessagePacket.h"

namespace {
std::string readText(MISMessagePacket& packet) { return packet.readUTF8String().value_or(""); }
} // namespace

void MISUserActiveProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendUTF8String(phoneNumber);
    packet.appendUTF8String(password);
    packet.appendInt(version);
    packet.appendByte(role);
}

void MISUserActiveProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    userId = packet.readLong();
    userName = readText(packet);
    exp = packet.readInt();
    level = packet.readInt();
    sex = packet.readByte();
    signature = readText(packet);
    avatarURL = readText(packet);
    birthday = readText(packet);
    role = packet.readByte();
    isCharge = packet.readInt();
    isMaster = packet.readInt();

    if (role == 2) {
        childName = readText(packet);
        childSex = packet.readByte();
        const int32_t count = packet.readInt();
        for (int32_t i = 0; i < count; ++i) childClassInfos.push_back(readText(packet));
    } else if (role == 1) {
        MISTeachInfo::readList(packet, teachInfos);
    }

    const int32_t favorites = packet.readInt();
    for (int32_t i = 0; i < favorites; ++i) {
        favoriteIDs.push_back(packet.readLong());
        favoriteNames.push_back(readText(packet));
    }
}
