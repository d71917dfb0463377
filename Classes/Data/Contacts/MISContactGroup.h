#pragma once
// A group of persons: a class of the signed-in teacher or a custom group the
// teacher made (the two subclasses). Its member arrays hold the very person objects
// of the contact data handler's caches.
#include "Data/Contacts/MISContactBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISContactUser;

// `groupType` codes.
enum class MISContactGroupType : int32_t { Class = 0, Custom = 1 };

class MISContactGroup : public MISContactBase {
public:
    static std::shared_ptr<MISContactGroup> create() { return std::make_shared<MISContactGroup>(); }

    int64_t groupId = 0;
    std::string groupName;
    // The address of the group's picture.
    std::string avatarUrl;
    int32_t groupType = 0;
    // The active members: neither their membership row nor their contact is soft-deleted.
    std::vector<std::shared_ptr<MISContactUser>> users;
    // Every member found in the contact cache, soft-deleted ones included.
    std::vector<std::shared_ptr<MISContactUser>> allUsers;
    bool isExpand = false; // the group's section is open in a list

    // The selection state of the group. Setting 3 checks every active member, 1
    // unchecks them, any other value leaves the members as they are; `allUsers` is
    // never touched.
    uint64_t groupState() const { return groupState_; }
    void setGroupState(uint64_t state);

    // The group's name.
    std::optional<std::string> displayName() const override;

private:
    uint64_t groupState_ = 0;
};
