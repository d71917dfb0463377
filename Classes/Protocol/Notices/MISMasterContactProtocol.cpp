/*
 * Writes the request for a recipient tree and fills the same list of schools from either a binary
 * reply or a JSON one. Each school reads its own part of the input.
 */
#include "Protocol/Notices/MISMasterContactProtocol.h"

#include "Core/Utils.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Protocol/MISMessagePacket.h"

#include <nlohmann/json.hpp>

void MISMasterContactProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(zuqid);
    packet.appendInt(messageType);
}

void MISMasterContactProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto school = MISMasterSchoolGroup::create();
        school->readWithPacket(packet);
        groups.push_back(std::move(school));
    }
}

void MISMasterContactProtocol::clientUnpackJSONObject(const nlohmann::json& object) {
    // Unlike the packet reader, which appends, this replaces the list, and clearing before the
    // check leaves it empty when there is no array.
    groups.clear();
    auto schools = Utils::arrayFromObj(object, "groups");
    if (!schools) return;
    for (const auto& element : *schools) {
        auto school = MISMasterSchoolGroup::create();
        school->readWithJSONObject(element);
        groups.push_back(std::move(school));
    }
}
