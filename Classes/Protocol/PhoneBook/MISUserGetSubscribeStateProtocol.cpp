/*
 * Sends one int and reads two, the second of which overwrites the synType that was sent.
 */
#include "Protocol/PhoneBook/MISUserGetSubscribeStateProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISUserGetSubscribeStateProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendInt(synType); }

void MISUserGetSubscribeStateProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    userStatus = packet.readInt();
    synType = packet.readInt();
}
