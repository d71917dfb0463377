/*
 * Sends the search text and turns the counted reply into account objects.
 */
#include "Protocol/Account/MISPubAccountSearchProtocol.h"

#include "Data/Contacts/MISPubAccountInfo.h"
#include "Protocol/MISMessagePacket.h"

void MISPubAccountSearchProtocol::clientPackImpl(MISMessagePacket& packet) { packet.appendUTF8String(searchName); }

void MISPubAccountSearchProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto info = MISPubAccountInfo::create();
        // These reads must keep the wire order, since each one starts where the last ended.
        info->pubAccount = packet.readLong();
        info->avatarURL = packet.readUTF8String().value_or("");
        info->phoneNumber = packet.readUTF8String().value_or("");
        info->userName = packet.readUTF8String().value_or("");
        info->role = packet.readInt();
        info->signature = packet.readUTF8String().value_or("");
        info->bExist = packet.readByte() != 0;
        // Added only after the last field is read, so an exception midway leaves just the complete
        // accounts.
        pubAccounts.push_back(std::move(info));
    }
}
