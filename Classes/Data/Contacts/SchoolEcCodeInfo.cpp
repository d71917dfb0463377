/*
 * Unpacks a school's name and code from a packet, in that order, and formats them for debugging;
 * the fixed buffer takes just the address part.
 */
#include "Data/Contacts/SchoolEcCodeInfo.h"

#include "Protocol/MISMessagePacket.h"

#include <cstdio>

std::string SchoolEcCodeInfo::description() const {
    char head[48];
    std::snprintf(head, sizeof head, "<SchoolEcCodeInfo: %p>", static_cast<const void*>(this));
    return head + (" schoolname: " + schoolname) + ", ecCode: " + ecCode;
}

void SchoolEcCodeInfo::clientUnpackImpl(MISMessagePacket& packet) {
    // Text that is not UTF-8 reads as the empty text.
    schoolname = packet.readUTF8String().value_or("");
    ecCode = packet.readUTF8String().value_or("");
}
