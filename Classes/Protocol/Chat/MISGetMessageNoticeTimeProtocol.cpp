/*
 * Decodes the daily notification window from four single bytes, each stored as it comes.
 */
#include "Protocol/Chat/MISGetMessageNoticeTimeProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISGetMessageNoticeTimeProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    startHour = packet.readByte();
    startMinute = packet.readByte();
    endHour = packet.readByte();
    endMinute = packet.readByte();
}
