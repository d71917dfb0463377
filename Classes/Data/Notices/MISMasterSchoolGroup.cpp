/*
 * Fills one school of the recipient tree from JSON or from a binary packet, and passes check marks
 * down to its groups. Both readers replace whatever `groups` held with a flat list, and only a
 * flat list takes part in the passing down of marks. Each group reads its own part of the source,
 * so the packet reader depends on every group leaving the cursor at the start of the next one.
 */
#include "Data/Notices/MISMasterSchoolGroup.h"

#include "Core/BDSafe.h"
#include "Core/Utils.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdio>
#include <nlohmann/json.hpp>

void MISMasterSchoolGroup::setSchoolState(uint64_t state) {
    schoolState_ = state;
    // Any other state is only stored here, so the groups keep the marks they have.
    if (state != MISMasterClassGroup::kStateAllChecked && state != MISMasterClassGroup::kStateNoneChecked) return;
    // Null for a tree rebuilt from the store, whose groups therefore keep their state.
    if (const auto* list = flatGroups())
        for (const auto& group : *list)
            if (group) group->setClassState(state);
}

void MISMasterSchoolGroup::readWithJSONObject(const nlohmann::json& object) {
    schoolId = BDSafe::longlongValueForKey(object, "groupId");
    schoolName = Utils::stringValueFromObj(object, "groupName");
    isMaster = Utils::intValueFromObj(object, "isMaster");
    senderName = Utils::stringValueFromObj(object, "senderName");
    MISMasterClassGroupList list;
    if (auto elements = Utils::arrayFromObj(object, "groups")) {
        for (const auto& element : *elements) {
            auto group = MISMasterClassGroup::create();
            group->readWithJSONObject(element);
            list.push_back(std::move(group));
        }
    }
    // The assignment replaces the earlier content, SortedGroups included, so a second read does
    // not append to the first.
    groups = std::move(list);
}

void MISMasterSchoolGroup::readWithPacket(MISMessagePacket& packet) {
    schoolId = packet.readLong();
    schoolName = packet.readUTF8String().value_or("");
    // The reads must keep this order, because each one starts where the previous one ended.
    isMaster = packet.readInt();
    senderName = packet.readUTF8String().value_or("");
    // Drops the old content and makes the variant flat; the reference holds as long as `groups` is
    // not assigned again.
    auto& list = groups.emplace<MISMasterClassGroupList>();
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        auto group = MISMasterClassGroup::create();
        group->readWithPacket(packet);
        list.push_back(std::move(group));
    }
}

std::string MISMasterSchoolGroup::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string shape;
    // Three groups in a flat list give "3 groups"; a rebuilt tree with two and five gives "2
    // teacher groups, 5 classes".
    if (const auto* flat = flatGroups()) {
        shape = std::to_string(flat->size()) + " groups";
    } else if (const auto* sorted = sortedGroups()) {
        shape = std::to_string(sorted->teacherGroups.size()) + " teacher groups, " +
                std::to_string(sorted->classes.size()) + " classes";
    }
    return std::string("<MISMasterSchoolGroup: ") + address + "> schoolId: " + std::to_string(schoolId) +
           ", schoolName: " + schoolName + ", isMaster: " + std::to_string(isMaster) + ", senderName: " +
           senderName + ", groups: " + shape + ", schoolState: " + std::to_string(schoolState_);
}
