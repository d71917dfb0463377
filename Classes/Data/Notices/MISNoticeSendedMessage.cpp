/*
 * Fills a sent item from the packet in wire order; isDraft and hiddentag keep their values, since
 * the packet carries neither.
 */
#include "Data/Notices/MISNoticeSendedMessage.h"

#include "Protocol/MISByteField.h"
#include "Protocol/MISMessagePacket.h"

void MISNoticeSendedMessage::readWithPacket(MISMessagePacket& packet) {
    sendMessageID = packet.readLong();
    type = packet.readInt();
    homeworkType = packet.readInt();
    sender = packet.readLong();
    receiverName = packet.readUTF8String().value_or("");
    createtime = packet.readUTF8String().value_or("");
    contentType = packet.readInt();
    content = MISByteField::readText(packet).value_or("");
    isReceiptNum = packet.readInt();
    // A single byte on the wire: a wider read here would shift scheduleTime and systemType.
    isSchedule = packet.readByte();
    scheduleTime = packet.readLong();
    systemType = packet.readInt();
}
