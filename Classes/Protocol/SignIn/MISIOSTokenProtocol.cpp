/*
 * Packs the user id and then the push token.
 */
#include "Protocol/SignIn/MISIOSTokenProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISIOSTokenProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(userId);
    packet.appendUTF8String(token);
}
