#pragma once
// One school of the notice recipient tree: the schools in which the teacher's
// current identity may send notices, each with its classes and teacher groups.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>
#include <vector>

class MISMasterClassGroup;
class MISMessagePacket;

using MISMasterClassGroupList = std::vector<std::shared_ptr<MISMasterClassGroup>>;

class MISMasterSchoolGroup {
public:
    static std::shared_ptr<MISMasterSchoolGroup> create() { return std::make_shared<MISMasterSchoolGroup>(); }

    // The tree as the notice handler rebuilds it from the store: exactly two lists.
    struct SortedGroups {
        MISMasterClassGroupList teacherGroups;
        MISMasterClassGroupList classes;
    };

    int64_t schoolId = 0;
    std::string schoolName;
    int32_t isMaster = 0;   // as the server sends it; stored, interpreted nowhere
    std::string senderName; // the teacher's sender name in this school, as the server sends it
    // Read from JSON or a packet: one flat list in the order received (empty when
    // the source lists none). Rebuilt from the store: SortedGroups.
    std::variant<MISMasterClassGroupList, SortedGroups> groups;

    // The flat list as read; nullptr for a rebuilt tree.
    const MISMasterClassGroupList* flatGroups() const { return std::get_if<MISMasterClassGroupList>(&groups); }
    // The two lists of a rebuilt tree; nullptr for a flat one.
    const SortedGroups* sortedGroups() const { return std::get_if<SortedGroups>(&groups); }

    uint64_t schoolState() const { return schoolState_; }
    // Stores the state; the states that check or uncheck a whole group are passed
    // on to every group of a flat list (MISMasterClassGroup::setClassState).
    void setSchoolState(uint64_t state);

    // One school object of the notice-contacts JSON: "groupId" (the school id, read
    // whole as a 64-bit number), "groupName", "isMaster", "senderName", and
    // "groups", one group per element in order; a missing, empty or non-array
    // "groups" gives none.
    void readWithJSONObject(const nlohmann::json& object);
    // At the packet's cursor: int64 schoolId, string schoolName, int32 isMaster,
    // string senderName, int32 group count, then that many groups (none for a
    // count of 0 or less). A group cut short by the end of the packet is not added.
    void readWithPacket(MISMessagePacket& packet);

    // Debugging text: the class, the object's address and the main fields.
    std::string description() const;

private:
    uint64_t schoolState_ = 0;
};
