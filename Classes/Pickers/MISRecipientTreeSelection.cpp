/*
 * Turns a school's groups into a tree of top nodes, groups and members, and keeps three things in
 * step with it: the flat list of visible rows, the check marks, and the result made of ids, names
 * and a receiver count. prepareData builds the tree and reloadItems must follow it to fill the
 * rows. Expanding and collapsing then edit the rows in place, while a check runs down and up the
 * tree before the result is worked out anew. The delegate is told after the state has changed, so
 * it can read the new rows and result.
 */
#include "Pickers/MISRecipientTreeSelection.h"

#include "Core/MISJSON.h"
#include "Data/Notices/MISContactTreeItem.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISNoticeCodes.h"

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace {

// The top node of one list of groups, its groups and their members below it: top nodes
// start expanded, groups collapsed, nothing checked.
MISRecipientTreeSelection::Item recipientTreeTopItem(const MISMasterClassGroupList& groups, int64_t schoolId, int64_t kind,
                          const std::string& title) {
    auto top = MISContactTreeItem::create();
    top->type = MISRecipientTreeSelection::kLevelTop;
    top->itemType = kind;
    top->ID = schoolId;
    top->title = title;
    top->isExpand = true;
    top->subItems.reserve(groups.size());
    for (const auto& group : groups) {
        // Null groups and members are left out here, so the walks over the tree can use its nodes
        // without a check.
        if (!group) continue;
        auto node = MISContactTreeItem::create();
        node->type = MISRecipientTreeSelection::kLevelGroup;
        node->itemType = kind;
        node->ID = group->classId;
        node->title = group->className;
        // The link upwards is weak and the one downwards strong: the top node owns its groups and
        // they own their members, without a cycle.
        node->superItem = top;
        node->subItems.reserve(group->members.size());
        for (const auto& member : group->members) {
            if (!member) continue;
            auto leaf = MISContactTreeItem::create();
            leaf->type = MISRecipientTreeSelection::kLevelMember;
            leaf->itemType = kind;
            leaf->ID = member->userId;
            leaf->childrenID = member->childrenId;
            leaf->title = member->userName;
            leaf->avatarURLString = member->avatar;
            leaf->superItem = node;
            node->subItems.push_back(std::move(leaf));
        }
        top->subItems.push_back(std::move(node));
    }
    return top;
}

// The rows a node shows below itself (its walk less the node), counted while its
// expanded descendants are collapsed.
size_t recipientTreeCollapseBelow(const MISRecipientTreeSelection::Item& item) {
    size_t rows = 0;
    for (const auto& child : item->subItems) {
        ++rows;
        // The flag must be read before it is cleared below, or the open child's rows would not be
        // counted. A top node with 3 groups, one of them open with 4 members, gives 3 + 4 = 7.
        if (child->isExpand && !child->subItems.empty()) rows += recipientTreeCollapseBelow(child);
        child->isExpand = false;
    }
    return rows;
}

std::vector<int64_t> recipientTreeRowRange(int64_t first, size_t count) {
    std::vector<int64_t> rows(count);
    for (size_t i = 0; i < count; ++i) rows[i] = first + static_cast<int64_t>(i);
    return rows;
}

} // namespace

// ---- MISReceiverIDsJSON ----------------------------------------------------------------------

std::string MISReceiverIDsJSON::JSONString() const {
    // The order of the keys carries no meaning to the server, but the text is compared
    // as written wherever it is kept, so it is always written the same way.
    nlohmann::ordered_json object;
    // members and childrens run in parallel: the entry at one position in childrens belongs to the
    // member at the same position. An ordered_json keeps the keys in the order they are set here.
    object["classIds"] = classIds;
    object["members"] = members;
    object["childrens"] = childrens;
    object["groupIds"] = groupIds;
    return MISJSON::JSONString(object).value_or("");
}

// ---- Building ----------------------------------------------------------------------------------

const MISRecipientTreeSelection::ItemList& MISRecipientTreeSelection::topItems() const {
    // The empty list is static because a reference is returned. It stands in until prepareData has
    // replaced the school groups with the tree.
    static const ItemList kNoTopItems;
    const auto* built = std::get_if<ItemList>(&schools);
    return built ? *built : kNoTopItems;
}

void MISRecipientTreeSelection::prepareData() {
    // schools holds either the raw groups or the finished tree. Once the tree is there, a further
    // call finds no groups and returns, so existing checks and expanded rows survive it.
    const auto* groups = std::get_if<SchoolGroupList>(&schools);
    if (!groups || groups->empty()) return;
    // Only the first school is offered.
    const auto& school = groups->front();
    ItemList tops;
    const auto* sorted = school ? school->sortedGroups() : nullptr;
    if (sorted) {
        // Homework and evaluation notices go to classes only, so the teacher groups are not
        // offered for them.
        const bool classesOnly = modelType == static_cast<int64_t>(MISNoticeKindCode::Homework) ||
                                 modelType == static_cast<int64_t>(MISNoticeKindCode::Evaluation);
        std::vector<const MISMasterClassGroupList*> lists;
        if (!classesOnly) lists.push_back(&sorted->teacherGroups);
        lists.push_back(&sorted->classes);
        for (size_t i = 0; i < lists.size(); ++i) {
            // The first list holds teachers only when both lists are present. For homework there
            // is one list, so position 0 is the classes and gets the parents' kind.
            const bool teachers = lists.size() >= 2 && i == 0;
            auto top = recipientTreeTopItem(*lists[i], school->schoolId, teachers ? kKindTeachers : kKindParents,
                                            teachers ? kTeacherGroupsTitle : kClassesTitle);
            // An empty list offers no row; an empty group stays.
            if (!top->subItems.empty()) tops.push_back(std::move(top));
        }
    }
    // This comes last because school refers into the groups that the assignment destroys. A
    // missing school or missing sorted groups leaves an empty tree.
    schools = std::move(tops);
}

void MISRecipientTreeSelection::reloadItems() {
    ItemList rows;
    for (const auto& top : topItems()) recursiveAddItem(top, rows);
    items = std::move(rows);
}

// Adds the node and then, if it is expanded, its children depth first, so a parent stands directly
// above its subtree. This order lets expanding and collapsing treat a subtree as one unbroken run
// of rows.
void MISRecipientTreeSelection::recursiveAddItem(const Item& item, ItemList& inToArray) {
    if (!item) return;
    inToArray.push_back(item);
    if (!item->isExpand) return;
    for (const auto& child : item->subItems) recursiveAddItem(child, inToArray);
}

// ---- Rows ----------------------------------------------------------------------------------------

void MISRecipientTreeSelection::operateItemAtIndexPath(int64_t row) {
    if (row < 0 || row >= static_cast<int64_t>(items.size())) return;
    // A member or an empty group is normally not expanded, so it goes to expandItemAtIndexPath,
    // which does nothing for a node without children.
    if (items[static_cast<size_t>(row)]->isExpand)
        collapsItemAtIndexPath(row);
    else
        expandItemAtIndexPath(row);
}

void MISRecipientTreeSelection::expandItemAtIndexPath(int64_t row) {
    if (row < 0 || row >= static_cast<int64_t>(items.size())) return;
    const Item item = items[static_cast<size_t>(row)];
    if (item->isExpand || item->subItems.empty()) return;
    item->isExpand = true;
    // The children of a collapsed node are collapsed themselves, so this is the list of
    // its direct children; walking them keeps the rows right for any nodes handed in.
    ItemList shown;
    for (const auto& child : item->subItems) recursiveAddItem(child, shown);
    // The rows are in place before the delegate hears of them, so that a table asking for its row
    // count gets the new one. Opening row 2 with 3 children reports rows 3, 4 and 5, and then row
    // 2 itself is redrawn.
    items.insert(items.begin() + row + 1, shown.begin(), shown.end());
    if (auto d = delegateOrNull()) {
        d->insertRowsAtIndexes(*this, recipientTreeRowRange(row + 1, shown.size()));
        d->reloadRowAtIndex(*this, row);
    }
}

void MISRecipientTreeSelection::collapsItemAtIndexPath(int64_t row) {
    if (row < 0 || row >= static_cast<int64_t>(items.size())) return;
    const Item item = items[static_cast<size_t>(row)];
    if (!item->isExpand || item->subItems.empty()) return;
    item->isExpand = false;
    // The count comes from the expand flags, not from the rows, so the two must agree: a flag
    // changed elsewhere without reloadItems would make the erase below take the wrong range.
    // Descendants are collapsed too, so reopening the node shows only its direct children.
    const size_t below = recipientTreeCollapseBelow(item);
    items.erase(items.begin() + row + 1, items.begin() + row + 1 + static_cast<int64_t>(below));
    if (auto d = delegateOrNull()) {
        d->deleteRowsAtIndexes(*this, recipientTreeRowRange(row + 1, below));
        d->reloadRowAtIndex(*this, row);
    }
}

// ---- Checks -----------------------------------------------------------------------------------------

void MISRecipientTreeSelection::checkItem(const Item& item) {
    if (!item || !checkIsSuitableWithItem(item)) return;
    const bool checked = !item->isChecked;
    recursiveSubCheckItem(item, checked);
    recursiveSupperCheckItem(item, checked);
    reloadItems();
    // The result comes before the redraw: the group rows show the counts it writes.
    calcCheckedResult();
    if (auto d = delegateOrNull()) d->reloadAllRows(*this);
    updateContactsFooterView();
}

// Lets only one kind of receiver be checked at a time. The first check fixes the kind in
// memberType, and it stays fixed until calcCheckedResult finds nothing selected. Unchecking always
// passes.
bool MISRecipientTreeSelection::checkIsSuitableWithItem(const Item& item) {
    if (item->isChecked) return true;
    if (memberType == 0) {
        memberType = static_cast<uint64_t>(item->itemType);
    } else if (memberType != static_cast<uint64_t>(item->itemType)) {
        if (auto d = delegateOrNull()) d->showErrorMessage(*this, kMixedKindsError);
        return false;
    }
    return true;
}

void MISRecipientTreeSelection::recursiveSubCheckItem(const Item& item, bool checked) {
    item->isChecked = checked;
    for (const auto& child : item->subItems) recursiveSubCheckItem(child, checked);
}

void MISRecipientTreeSelection::recursiveSupperCheckItem(const Item& item, bool checked) {
    // A top node has no parent and needs nothing here: its own mark was set by the downward pass
    // or is set by the caller after the recursion.
    auto parent = item->superItem.lock();
    if (!parent) return;
    // Set before the siblings are looked at, because the item is among them and its old mark would
    // spoil the answer.
    item->isChecked = checked;
    // A parent is checked only when all its children are. Checking the last open member of a group
    // checks the group, and the top node too if its other groups are checked. Unchecking one
    // member clears both but leaves the other members checked.
    bool all = checked;
    if (all)
        for (const auto& sibling : parent->subItems)
            if (!sibling->isChecked) {
                all = false;
                break;
            }
    recursiveSupperCheckItem(parent, all);
    parent->isChecked = all;
}

// ---- Result -------------------------------------------------------------------------------------------

void MISRecipientTreeSelection::calcCheckedResult() {
    MISReceiverIDsJSON ids;
    std::vector<std::string> names;
    std::unordered_set<int64_t> distinctUsers;
    size_t members = 0;
    for (const auto& top : topItems())
        for (const auto& group : top->subItems) members += group->subItems.size();
    distinctUsers.reserve(members);
    for (const auto& top : topItems()) {
        for (const auto& group : top->subItems) {
            // A fully checked group is sent as one id and one name, and its members are not listed
            // singly. They still go into the distinct set, so the count is of persons.
            if (group->isChecked) {
                (group->itemType == kKindTeachers ? ids.groupIds : ids.classIds).push_back(group->ID);
                names.push_back(group->title);
                group->selectedSubItems = group->subItems;
                for (const auto& member : group->subItems) distinctUsers.insert(member->ID);
                continue;
            }
            ItemList selected;
            for (const auto& member : group->subItems) {
                if (!member->isChecked) continue;
                // A user checked in two partly checked groups is listed twice, each time with that
                // entry's childrenID, but counts once in distinctUsers.
                ids.members.push_back(member->ID);
                ids.childrens.push_back(member->childrenID);
                names.push_back(member->title);
                selected.push_back(member);
                distinctUsers.insert(member->ID);
            }
            // Written for groups with nothing checked as well, so that the selection of an earlier
            // run does not linger.
            group->selectedSubItems = std::move(selected);
        }
    }
    // A checked group without members counts as one receiver.
    selectedUsersCount = static_cast<int64_t>(distinctUsers.empty() ? names.size() : distinctUsers.size());
    // With nothing selected the kind is free again, so the next check may be of either kind.
    if (selectedUsersCount == 0) memberType = 0;
    selectedIdsJSONString = ids.JSONString();
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        // The comma goes before each name but the first, so one name stands alone and no names
        // give an empty text.
        if (i) joined += ',';
        joined += names[i];
    }
    selectedNamesString = std::move(joined);
}

void MISRecipientTreeSelection::updateContactsFooterView() {
    // checkItem calls this last, when the count and the names are already up to date for the
    // footer.
    if (auto d = delegateOrNull()) d->updateContactsFooterView(*this);
}
