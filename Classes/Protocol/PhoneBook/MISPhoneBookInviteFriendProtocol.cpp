/*
 * Packs the invitation as user id, mobile number and one type byte.
 */
#include "Protocol/PhoneBook/MISPhoneBookInviteFriendProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISPhoneBookInviteFriendProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(friendId);
    packet.appendUTF8String(mobile);
    packet.appendByte(type);
}
