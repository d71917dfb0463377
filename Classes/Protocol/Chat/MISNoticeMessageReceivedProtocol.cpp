/*
 * Decodes an id and a time; 1500 ms is kept as 1.5 seconds, fraction included.
 */
#include "Protocol/Chat/MISNoticeMessageReceivedProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISNoticeMessageReceivedProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    terminateID = packet.readLong();
    receiveTime = platform::Date{static_cast<double>(packet.readLong()) / 1000.0};
}
