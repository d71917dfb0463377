/*
 * Decodes one received item from a packet, steps over one without keeping it, and prints one for
 * debugging. Reading and skipping walk the same ten values in the same order and share only the
 * packet's cursor. A field added, removed or retyped in one must change in the other too, or the
 * items after it are read from the wrong offset.
 */
#include "Data/Notices/MISNoticeMessage.h"

#include "Protocol/MISByteField.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdio>

// Overwrites the ten wire fields and leaves unRead alone, so an object read a second time keeps
// its mark.
void MISNoticeMessage::readWithPacket(MISMessagePacket& packet) {
    receiveMessageID = packet.readLong();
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

void MISNoticeMessage::skipInPacket(MISMessagePacket& packet) {
    packet.readLong();          // receiveMessageID
    packet.readInt();           // type
    packet.readInt();           // homeworkType
    packet.skipUTF8String();    // senderName
    packet.skipUTF8String();    // receiverName
    packet.skipUTF8String();    // createtime
    packet.readInt();           // contentType
    MISByteField::skip(packet); // content
    packet.readInt();           // isReceiptNum
    packet.readLong();          // receiverid
}

std::string MISNoticeMessage::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    // unRead is an int8_t, but std::to_string promotes it to int, so a mark of 1 prints as the
    // digit 1 and not as a control character.
    return std::string("<MISNoticeMessage: ") + address + "> receiveMessageID: " + std::to_string(receiveMessageID) +
           ", type: " + std::to_string(type) + ", homeworkType: " + std::to_string(homeworkType) +
           ", senderName: " + senderName + ", receiverName: " + receiverName + ", createtime: " + createtime +
           ", contentType: " + std::to_string(contentType) + ", content: " + content +
           ", isReceiptNum: " + std::to_string(isReceiptNum) + ", receiverid: " + std::to_string(receiverid) +
           ", unRead: " + std::to_string(unRead);
}
