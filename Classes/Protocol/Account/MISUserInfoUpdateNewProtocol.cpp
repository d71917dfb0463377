/*
 * Sends one changed profile item, tagged by its type byte, and reads a confirmation that starts
 * with the type as well. The type decides what follows in both directions, so it comes first.
 */
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISUserInfoUpdateNewProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(type);
    switch (type) {
    case Avatar:
        packet.appendUTF8String(filename);
        packet.appendInt(static_cast<int32_t>(content.size()));
        packet.appendData(content);
        break;
    case Name: packet.appendUTF8String(userName); break;
    case Birthday: packet.appendUTF8String(birthday); break;
    case Sex: packet.appendByte(sex); break;
    case Signature: packet.appendUTF8String(signature); break;
    default: break;
    }
}

void MISUserInfoUpdateNewProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    type = packet.readByte();
    // An absent text becomes an empty address instead of an error.
    if (type == Avatar) avatarURL = packet.readUTF8String().value_or("");
}
