/*
 * Decodes an id and a time; the integer division drops the fraction, so 1500 ms becomes 1 second.
 */
#include "Protocol/Chat/MISNoticeMessageSentProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISNoticeMessageSentProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    terminateID = packet.readLong();
    sendTime = platform::Date{static_cast<double>(packet.readLong() / 1000)};
}
