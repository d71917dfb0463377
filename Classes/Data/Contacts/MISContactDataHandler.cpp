/*
 * Answers lookups in the contact caches, empties the handler's memory at sign-out, arranges person
 * lists for display, and resets or counts the pickers' marks. It works on memory alone and makes
 * no store call itself. Lists, groups and caches share the same person objects, so a mark set
 * through one list is seen through every other. The display methods return new vectors of the same
 * pointers and leave their input as it was.
 */
#include "Data/Contacts/MISContactDataHandler.h"

#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"

#include "Core/Utils.h"
#include "Platform/Singletons.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace {

// Uses find rather than operator[], so a miss adds no entry and the lookups can stay const. A
// missing key and a stored null pointer both come back as null.
template <class Map> typename Map::mapped_type findIn(const Map &map, int64_t key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

// The section of a pinyin name: its first UTF-16 unit cut to the low byte and
// upper-cased in ASCII; "#" and "A" to "Z" stand, everything else is "*".
char sectionOf(const std::u16string &name) {
    if (name.empty())
        return '*';
    // The cut drops the high byte, so a name starting with U+0141 gives 0x41 and lands under "A",
    // while U+4E2D gives 0x2D and falls to "*".
    auto c = static_cast<unsigned char>(name.front() & 0xFF);
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c == '#' || (c >= 'A' && c <= 'Z'))
        return static_cast<char>(c);
    return '*';
}

} // namespace

std::shared_ptr<MISContactDataHandler> MISContactDataHandler::handler() {
    return platform::Singletons::get<MISContactDataHandler>([] { return std::make_shared<MISContactDataHandler>(); });
}

// ---- Loading and sign-out ------------------------------------------------------------

bool MISContactDataHandler::isAvailable() const { return !contacts.empty(); }

// Drops only the handler's own references: a screen still holding a person or group keeps a live
// object. The class list and its flag are reset together, since an empty list with the flag set
// would mean a user without classes.
void MISContactDataHandler::logout() {
    classes.clear();
    hasClassList_ = false;
    groups.clear();
    contacts.clear();
    publicAccounts.clear();
    applyContacts.clear();
    contactCache.clear();
    contactCacheWithRelayId.clear();
    groupCache.clear();
    classCache.clear();
    currentContact.reset();
    contactName.clear();
    newFriendReqCount = 0;
}

// ---- Lookups ---------------------------------------------------------------------------

std::shared_ptr<MISContactUser> MISContactDataHandler::getContact(int64_t contactId) const {
    return findIn(contactCache, contactId);
}

std::shared_ptr<MISContactUser> MISContactDataHandler::getContactByRelaID(int64_t relaId) const {
    return findIn(contactCacheWithRelayId, relaId);
}

// Tests the cache, not `contacts`, so a person taken out by removeContact still counts as existing
// until the next rebuild.
bool MISContactDataHandler::isExistedContact(int64_t contactId) const { return getContact(contactId) != nullptr; }

std::shared_ptr<MISContactGroupClass> MISContactDataHandler::getClass(int64_t classId) const {
    return findIn(classCache, classId);
}

std::shared_ptr<MISContactGroupCustom> MISContactDataHandler::getGroup(int64_t groupId) const {
    return findIn(groupCache, groupId);
}

std::shared_ptr<MISContactGroup> MISContactDataHandler::getGroup(int64_t groupId, int32_t type) const {
    // The type is a raw number, and a value matching no case leaves the switch for the null return
    // below.
    switch (static_cast<MISContactGroupType>(type)) {
    case MISContactGroupType::Custom:
        return getGroup(groupId);
    case MISContactGroupType::Class:
        return getClass(groupId);
    }
    return nullptr;
}

std::shared_ptr<MISContactGroup> MISContactDataHandler::getGroupWithGroupId(int64_t groupId) const {
    // A class hides a custom group with the same id; a caller that knows the kind should use the
    // overload with a type.
    if (auto found = getClass(groupId))
        return found;
    return getGroup(groupId);
}

// ---- Lists for display --------------------------------------------------------------------

std::vector<std::shared_ptr<MISContactBase>>
MISContactDataHandler::GetSortedContacts(const std::vector<std::shared_ptr<MISContactBase>> &array) const {
    // Each element's key is worked out once; (section, name) is a strict weak order,
    // and the stable sort keeps equal names in their input order.
    struct Key {
        char section;
        std::u16string name;
    };
    std::vector<Key> keys;
    keys.reserve(array.size());
    for (const auto &item : array) {
        // A null element gets an empty name, so it sorts under "*" and stays in the result.
        std::u16string name = item ? Utils::utf16Units(item->pinyinName) : std::u16string();
        char section = sectionOf(name);
        // The section is worked out before this line because the move leaves `name` without a
        // dependable value.
        keys.push_back({section, std::move(name)});
    }
    // Sorts positions instead of pointers, so keys[i] keeps belonging to array[i] during the sort.
    std::vector<size_t> order(array.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // "bob", "Bea" and "adam" come out as adam, Bea, bob: section A precedes B, then "B"
        // (0x42) precedes "b" (0x62).
        if (keys[a].section != keys[b].section)
            return keys[a].section < keys[b].section;
        return keys[a].name < keys[b].name;
    });
    std::vector<std::shared_ptr<MISContactBase>> sorted;
    sorted.reserve(array.size());
    for (size_t i : order)
        sorted.push_back(array[i]);
    return sorted;
}

std::vector<std::vector<std::shared_ptr<MISContactUser>>>
MISContactDataHandler::contactsClassifyWithContacts(const std::vector<std::shared_ptr<MISContactUser>> &array) const {
    std::vector<std::vector<std::shared_ptr<MISContactUser>>> teacherRows, parentRows, studentRows;
    // The row of each child id in parentRows; rows come in the order their child first appears.
    std::unordered_map<int64_t, size_t> childRows;
    for (const auto &person : array) {
        // The cast of a null element gives null in all three tests, so null entries are dropped.
        if (std::dynamic_pointer_cast<MISContactTeacher>(person)) {
            teacherRows.push_back({person});
        } else if (auto parent = std::dynamic_pointer_cast<MISContactParent>(person)) {
            // Child id 0 stays out of the map; otherwise unrelated parents would share one row.
            if (parent->childId == 0) {
                parentRows.push_back({person});
                continue;
            }
            // The size before the push is the index of the new row. Child ids 7, 0, 7, 9 give the
            // rows {7, 7}, {0}, {9}, with 7 mapped to 0 and 9 to 2.
            auto [row, added] = childRows.try_emplace(parent->childId, parentRows.size());
            if (added)
                parentRows.push_back({person});
            else
                parentRows[row->second].push_back(person);
        } else if (std::dynamic_pointer_cast<MISContactStudent>(person)) {
            studentRows.push_back({person});
        }
    }
    auto rows = std::move(teacherRows);
    for (auto *part : {&parentRows, &studentRows})
        for (auto &row : *part)
            rows.push_back(std::move(row));
    return rows;
}

// ---- Selection marks of the pickers ------------------------------------------------------

void MISContactDataHandler::clearCheckedAll() {
    for (const auto &person : contacts)
        if (person)
            person->checked = false;
    for (const auto &group : classes) {
        if (!group)
            continue;
        group->checked = false;
        // Group members need not be friends, so the loop over `contacts` alone could leave some of
        // them checked.
        group->setGroupState(1);
        group->isExpand = false;
    }
    for (const auto &group : groups) {
        if (!group)
            continue;
        group->checked = false;
        group->setGroupState(1);
    }
}

void MISContactDataHandler::checkGroup() {
    for (const auto &group : classes) {
        if (!group)
            continue;
        // Derived from the persons' marks, so call it after those have changed. A null member
        // keeps its class unchecked.
        group->checked = std::all_of(group->users.begin(), group->users.end(),
                                     [](const auto &user) { return user && user->checked; });
    }
}

int64_t MISContactDataHandler::getCheckedUserCount() const {
    return std::count_if(contacts.begin(), contacts.end(),
                         [](const auto &person) { return person && person->checked; });
}

int64_t MISContactDataHandler::getAllCheckedUserCountWithArray(
    const std::vector<std::shared_ptr<MISContactGroup>> &array) const {
    std::vector<std::shared_ptr<MISContactGroup>> all;
    // An empty argument means everything, not nothing. `all` is declared outside this block
    // because `chosen` refers to it without copying.
    if (array.empty()) {
        all.insert(all.end(), classes.begin(), classes.end());
        all.insert(all.end(), groups.begin(), groups.end());
    }
    const auto &chosen = array.empty() ? all : array;
    // A person may be a member of several groups: count each object once.
    std::unordered_set<const MISContactUser *> checked;
    // Compares objects, not ids: a checked person in one class and two custom groups adds 1.
    for (const auto &group : chosen) {
        if (!group)
            continue;
        for (const auto &user : group->users)
            if (user && user->checked)
                checked.insert(user.get());
    }
    return static_cast<int64_t>(checked.size());
}
