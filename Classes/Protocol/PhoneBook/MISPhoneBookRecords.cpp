/*
 * Turns the counted lists of the phone-book replies into contact and class objects. Both readers
 * work on the packet's cursor, so a caller that expects two lists has to read them in the order
 * they were sent.
 */
#include "Protocol/PhoneBook/MISPhoneBookRecords.h"

#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Protocol/MISMessagePacket.h"

namespace MISPhoneBookRecords {

void readEntries(MISMessagePacket& packet, std::vector<std::shared_ptr<MISPhoneBookContact>>& entries,
                 bool withRole) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto entry = MISPhoneBookContact::create();
        entry->userId = packet.readLong();
        // An absent string becomes an empty one, and the record is still kept.
        entry->username = packet.readUTF8String().value_or("");
        entry->mobile = packet.readUTF8String().value_or("");
        entry->flag = packet.readInt();
        entry->pinyin = packet.readUTF8String().value_or("");
        entry->thumb = packet.readUTF8String().value_or("");
        // Reading a role that is not on the wire would take the first byte of the next record and
        // shift every field after it.
        if (withRole) entry->role = packet.readByte();
        entries.push_back(std::move(entry));
    }
}

void readClasses(MISMessagePacket& packet, std::vector<std::shared_ptr<MISClassInfo>>& classes) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto info = MISClassInfo::create();
        info->classId = packet.readLong();
        info->className = packet.readUTF8String().value_or("");
        classes.push_back(std::move(info));
    }
}

} // namespace MISPhoneBookRecords
