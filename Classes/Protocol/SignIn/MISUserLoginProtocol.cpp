/*
 * Packs account, device and role for the login and unpacks the state the server returns. Two
 * members serve both directions: after a reply, userId and role hold the server's values and no
 * longer those sent.
 */
#include "Protocol/SignIn/MISUserLoginProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISUserLoginProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(userId);
    packet.appendUTF8String(password);
    packet.appendInt(version);
    packet.appendUTF8String(currentDeviceId);
    packet.appendUTF8String(clientVersion);
    packet.appendUTF8String(phoneModel);
    packet.appendUTF8String(systemVersion);
    packet.appendByte(role);
}

void MISUserLoginProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    userId = packet.readLong();
    exp = packet.readInt();
    level = packet.readInt();
    bSynSign = packet.readByte();
    hiden = packet.readByte();
    // An absent device id is stored as an empty string, so the two cases look the same afterwards.
    lastDeviceId = packet.readUTF8String().value_or("");
    // Milliseconds to whole seconds, truncated toward zero.
    lastLoginTime = platform::Date{static_cast<double>(packet.readLong() / 1000)};
    bSameDevice = packet.readByte();
    relation = packet.readInt();
    bSynContactSign = packet.readByte();
    userstatus = packet.readInt();
    role = packet.readByte();
}
