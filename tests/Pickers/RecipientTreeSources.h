#pragma once
// Notice recipient trees for the picker tests: schools sorted into their two lists, as
// the notice handler rebuilds them from the store, and a look at a selection's rows.
#include "Data/Notices/MISContactTreeItem.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Pickers/MISRecipientTreeSelection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recipienttree {

struct Member {
    int64_t userId;
    int64_t childrenId;
    std::string name;
    std::string avatar = "";
};

inline std::shared_ptr<MISMasterClassGroup> group(int64_t id, const std::string& name, bool isClass,
                                                  const std::vector<Member>& members) {
    auto g = MISMasterClassGroup::create();
    g->classId = id;
    g->className = name;
    g->classType = isClass ? 1 : 3;
    for (const auto& m : members) {
        auto c = MISMasterContact::create();
        c->userId = m.userId;
        c->childrenId = m.childrenId;
        c->userName = m.name;
        c->avatar = m.avatar;
        g->members.push_back(c);
    }
    return g;
}

inline std::shared_ptr<MISMasterSchoolGroup> school(int64_t id, MISMasterClassGroupList teacherGroups,
                                                    MISMasterClassGroupList classes) {
    auto s = MISMasterSchoolGroup::create();
    s->schoolId = id;
    s->groups = MISMasterSchoolGroup::SortedGroups{std::move(teacherGroups), std::move(classes)};
    return s;
}

// School 3301: teacher groups 语文组 (王芳 10001, 李明 10002) and 数学组 (赵强 10003);
// classes 一班 501 (three parents of children 3001…3003) and 二班 502 (two parents; 张丽
// 20001 stands there for a second child, 3004).
inline std::shared_ptr<MISMasterSchoolGroup> sunnySchool() {
    return school(3301,
                  {group(401, "语文组", false, {{10001, 0, "王芳"}, {10002, 0, "李明"}}),
                   group(402, "数学组", false, {{10003, 0, "赵强"}})},
                  {group(501, "一班", true, {{20001, 3001, "张丽"}, {20002, 3002, "刘强"}, {20003, 3003, "陈静"}}),
                   group(502, "二班", true, {{20001, 3004, "张丽"}, {20004, 3005, "王磊"}})});
}

// A selection built and flattened from the schools for the kind.
inline std::shared_ptr<MISRecipientTreeSelection> built(std::vector<std::shared_ptr<MISMasterSchoolGroup>> schools,
                                                        int64_t kind = 1) {
    auto s = MISRecipientTreeSelection::create();
    s->schools = std::move(schools);
    s->modelType = kind;
    s->prepareData();
    s->reloadItems();
    return s;
}

inline std::vector<std::string> rowTitles(const MISRecipientTreeSelection& s) {
    std::vector<std::string> titles;
    for (const auto& item : s.items) titles.push_back(item->title);
    return titles;
}

// The row of the first node with the title, -1 when none shows.
inline int64_t rowOf(const MISRecipientTreeSelection& s, const std::string& title) {
    for (size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i]->title == title) return static_cast<int64_t>(i);
    return -1;
}

// The first node with the title anywhere in the tree (shown or not), by a walk of the
// top nodes; `nth` counts further matches.
inline std::shared_ptr<MISContactTreeItem> node(const MISRecipientTreeSelection& s, const std::string& title,
                                                size_t nth = 0) {
    std::vector<std::shared_ptr<MISContactTreeItem>> pending(s.topItems().rbegin(), s.topItems().rend());
    while (!pending.empty()) {
        auto n = pending.back();
        pending.pop_back();
        if (n->title == title && nth-- == 0) return n;
        for (auto it = n->subItems.rbegin(); it != n->subItems.rend(); ++it) pending.push_back(*it);
    }
    return nullptr;
}

} // namespace recipienttree
