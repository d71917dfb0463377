#pragma once
// A node of the selectable recipient tree that the notice recipient pickers build
// from the notice handler's tree and show as an expandable list: a list of groups
// of one school (level 0), a group (level 1) or a member (level 2).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISContactTreeItem {
public:
    static std::shared_ptr<MISContactTreeItem> create() { return std::make_shared<MISContactTreeItem>(); }

    // Levels (`type`).
    static constexpr int64_t kTypeGroupList = 0;
    static constexpr int64_t kTypeGroup = 1;
    static constexpr int64_t kTypeMember = 2;
    // The list a node belongs to (`itemType`).
    static constexpr int64_t kItemTypeTeacherGroups = 1;
    static constexpr int64_t kItemTypeClasses = 2;

    int64_t type = 0;     // level
    int64_t itemType = 0; // 1 the teacher-group list, 2 the class list; groups and members carry their list's
    std::string title;    // row text
    int64_t ID = 0;       // school id (level 0), group id (level 1), user id (level 2)
    int64_t childrenID = 0;
    std::string avatarURLString;
    std::vector<std::shared_ptr<MISContactTreeItem>> subItems;
    std::weak_ptr<MISContactTreeItem> superItem;
    // The child nodes currently selected.
    std::vector<std::shared_ptr<MISContactTreeItem>> selectedSubItems;
    bool isExpand = false;
    bool isChecked = false;
};
