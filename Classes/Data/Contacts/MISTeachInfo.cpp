/*
 * Unpacks teaching-information records from a packet: readList takes the count, then
 * clientUnpackImpl moves the same cursor through four texts per record, so the read order must
 * match the wire order.
 */
#include "Data/Contacts/MISTeachInfo.h"

#include "Protocol/MISMessagePacket.h"

void MISTeachInfo::clientUnpackImpl(MISMessagePacket& packet) {
    // Text that is not UTF-8 reads as the empty text.
    schoolName = packet.readUTF8String().value_or("");
    leadClassName = packet.readUTF8String().value_or("");
    teachClassName = packet.readUTF8String().value_or("");
    subjectName = packet.readUTF8String().value_or("");
}

void MISTeachInfo::readList(MISMessagePacket& packet, std::vector<std::shared_ptr<MISTeachInfo>>& out) {
    // A count of zero or less appends nothing.
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto info = create();
        info->clientUnpackImpl(packet);
        out.push_back(std::move(info));
    }
}
