/*
 * Reads a class from a packet, id before name; unreadable text leaves the name empty.
 */
#include "Data/Contacts/MISContactClassInfo.h"

#include "Protocol/MISMessagePacket.h"

void MISContactClassInfo::clientUnpackImpl(MISMessagePacket& packet) {
    classID = packet.readLong();
    className = packet.readUTF8String().value_or("");
}
