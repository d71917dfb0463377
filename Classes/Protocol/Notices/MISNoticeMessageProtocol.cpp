/*
 * Reads one pushed notice field by field in wire order; texts that cannot be read as such become
 * empty strings, so the reads after them still fill their own fields.
 */
#include "Protocol/Notices/MISNoticeMessageProtocol.h"

#include "Protocol/MISByteField.h"
#include "Protocol/MISMessagePacket.h"

void MISNoticeMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    receiveMessageid = packet.readLong();
    type = packet.readInt();
    homeworkType = packet.readInt();
    senderName = packet.readUTF8String().value_or("");
    receiverName = packet.readUTF8String().value_or("");
    createtime = packet.readUTF8String().value_or("");
    contentType = packet.readInt();
    content = MISByteField::readText(packet).value_or("");
    isReceiptNum = packet.readInt();
    receiverid = packet.readLong();
}
