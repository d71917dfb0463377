/*
 * Sends all three privacy switches together, so changing one means setting the other two as well.
 */
#include "Protocol/Account/MISUserPrivacyProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISUserPrivacyProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(bAddFriendCheck);
    packet.appendByte(bSearchPhoneCheck);
    packet.appendByte(bTeacherPhoneShow);
}
