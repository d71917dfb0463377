/*
 * Packs the id of the user asked, then the greeting text.
 */
#include "Protocol/Contacts/MISContactAddRequestProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISContactAddRequestProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(guest);
    packet.appendUTF8String(verifyStr);
}
