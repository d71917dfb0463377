/*
 * Fills a group and its members from JSON or from a binary packet, and passes a whole-group
 * selection down to the members. Both readers hand each member to the matching MISMasterContact
 * reader, and leave the selection state, isExpand and schoolId as they were.
 */
#include "Data/Notices/MISMasterClassGroup.h"

#include "Core/BDSafe.h"
#include "Core/Utils.h"
#include "Data/Notices/MISMasterContact.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdio>
#include <nlohmann/json.hpp>

void MISMasterClassGroup::setClassState(uint64_t state) {
    classState_ = state;
    // The state is already stored here, so 2, for example, is kept while the members' checks stay
    // as they were. Nothing flows back: changing one member's isChecked does not update
    // classState_.
    if (state != kStateAllChecked && state != kStateNoneChecked) return;
    for (const auto& member : members)
        if (member) member->isChecked = state == kStateAllChecked;
}

void MISMasterClassGroup::readWithJSONObject(const nlohmann::json& object) {
    classId = BDSafe::longlongValueForKey(object, "groupId");
    className = Utils::stringValueFromObj(object, "groupName");
    classType = Utils::intValueFromObj(object, "groupType");
    // Cleared before the lookup, so a second read replaces the members, and an object without a
    // list leaves none.
    members.clear();
    if (auto list = Utils::arrayFromObj(object, "members")) {
        for (const auto& element : *list) {
            auto member = MISMasterContact::create();
            member->readWithJSONObject(element);
            members.push_back(std::move(member));
        }
    }
}

void MISMasterClassGroup::readWithPacket(MISMessagePacket& packet) {
    classId = packet.readLong();
    className = packet.readUTF8String().value_or("");
    classType = packet.readInt();
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto member = MISMasterContact::create();
        // The member reader continues at the shared cursor, so it must consume exactly one
        // member's fields or every later read shifts.
        member->readWithPacket(packet);
        members.push_back(std::move(member));
    }
}

std::string MISMasterClassGroup::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<MISMasterClassGroup: ") + address + "> classId: " + std::to_string(classId) +
           ", className: " + className + ", classType: " + std::to_string(classType) +
           ", members: " + std::to_string(members.size()) + ", classState: " + std::to_string(classState_) +
           ", schoolId: " + std::to_string(schoolId);
}
