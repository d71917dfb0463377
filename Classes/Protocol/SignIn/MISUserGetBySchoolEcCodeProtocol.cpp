/*
 * Reads a count and lets each record unpack itself from the same packet, adding it to the list
 * once that is done.
 */
#include "Protocol/SignIn/MISUserGetBySchoolEcCodeProtocol.h"

#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Protocol/MISMessagePacket.h"

void MISUserGetBySchoolEcCodeProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto info = SchoolEcCodeInfo::create();
        info->clientUnpackImpl(packet);
        infoArray.push_back(std::move(info));
    }
}
