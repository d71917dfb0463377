#pragma once
// One class (its members are parents) or teacher group of the notice recipient
// tree, with its members.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class MISMasterContact;
class MISMessagePacket;

class MISMasterClassGroup {
public:
    static std::shared_ptr<MISMasterClassGroup> create() { return std::make_shared<MISMasterClassGroup>(); }

    // The selection states a picker gives a group.
    static constexpr uint64_t kStateNoneChecked = 1;
    static constexpr uint64_t kStateAllChecked = 3;

    int64_t classId = 0;
    std::string className;
    int32_t classType = 0; // 1: a class of parents; any other value: a teacher group
    // In the order received; empty when the source lists no member.
    std::vector<std::shared_ptr<MISMasterContact>> members;
    bool isExpand = false; // expanded in a list
    int64_t schoolId = 0;  // the owning school; set only when the tree is rebuilt from the store

    bool isClass() const { return classType == 1; }

    uint64_t classState() const { return classState_; }
    // Stores the state; kStateAllChecked checks every member, kStateNoneChecked
    // unchecks them, any other state is only stored.
    void setClassState(uint64_t state);

    // One group object of the notice-contacts JSON: "groupId" (the id, read whole
    // as a 64-bit number), "groupName", "groupType", and "members", one member per
    // element in order; a missing, empty or non-array "members" gives none.
    void readWithJSONObject(const nlohmann::json& object);
    // At the packet's cursor: int64 classId, string className, int32 classType,
    // int32 member count, then that many members (none for a count of 0 or less).
    // A member cut short by the end of the packet is not added.
    void readWithPacket(MISMessagePacket& packet);

    // Debugging text: the class, the object's address and the main fields.
    std::string description() const;

private:
    uint64_t classState_ = 0;
};
