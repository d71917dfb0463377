/*
 * Packs the window's start before its end, each as hour then minute, with the values sent
 * unchecked.
 */
#include "Protocol/Chat/MISSetMessageNoticeTimeProtocol.h"

#include "Protocol/MISMessagePacket.h"

void MISSetMessageNoticeTimeProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendByte(startHour);
    packet.appendByte(startMinute);
    packet.appendByte(endHour);
    packet.appendByte(endMinute);
}
