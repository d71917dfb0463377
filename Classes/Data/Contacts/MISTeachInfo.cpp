#include "Data/Contacts/MISTeachInfo.h"

#include "Protocol/MISMessagePacket.h"

void MISTeachInfo::clientUnpackImpl(MISMessagePacket& packet) {
    // Text that is not UTF-8 reads as the empty text.
    schoolName = packet.readUTF8String().value_or("");
    leadClassName = packet.readUTF8String().value_or("");
    teachClassName = packet.readUTF8String().value_or("");
    subjectName = packet.readUTF8String().value_or("");
}
