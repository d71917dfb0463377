// The classes and custom groups of the teacher's contact book with their members.
// Member rows hold contact user ids.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"
#include "Store/MISStoredKeys.h"

#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"

namespace {

// ---- Row writers: an update of the stored row or an insert, as `stored` says ----

void writeClass(MISDatabase &db, int64_t classId, const std::string &className, bool stored) {
    // Both branches write logic_delete as 0, so storing a class again brings back a row that was
    // marked deleted. `stored` has to be right: a wrong true updates no row and the class is lost,
    // a wrong false asks for a second row.
    if (stored)
        db.executeUpdate("update class_table set class_name = ?, logic_delete = ? where class_id = ?",
                         {className, 0, classId});
    else
        db.executeUpdate("insert into class_table (class_id, class_name, logic_delete) values (?,?,?)",
                         {classId, className, 0});
}

// The pair of class and member is the key, so an existing row has nothing to update but its delete
// mark.
void writeClassMember(MISDatabase &db, int64_t classId, int64_t contactId, bool stored) {
    if (stored)
        db.executeUpdate("update class_member_table set logic_delete = ? where class_id = ? and class_member_id = ?",
                         {0, classId, contactId});
    else
        db.executeUpdate("insert into class_member_table (class_id, class_member_id, logic_delete) values (?,?,?)",
                         {classId, contactId, 0});
}

// Works as writeClass does, clearing the delete mark in both branches. The update binds the id
// last and the insert binds it first.
void writeGroup(MISDatabase &db, int64_t groupId, const std::string &groupName, bool stored) {
    if (stored)
        db.executeUpdate("update group_table set group_name = ?, logic_delete = ? where group_id =?",
                         {groupName, 0, groupId});
    else
        db.executeUpdate("insert into group_table (group_id, group_name, logic_delete) values (?,?,?)",
                         {groupId, groupName, 0});
}

// The same contact may be in several groups, so the update needs both ids to touch the right row.
void writeGroupMember(MISDatabase &db, int64_t groupId, int64_t contactId, bool stored) {
    if (stored)
        db.executeUpdate("update group_member_table set logic_delete = ? where group_id = ? and group_member_id = ?",
                         {0, groupId, contactId});
    else
        db.executeUpdate("insert into group_member_table (group_id, group_member_id, logic_delete) values (?,?,?)",
                         {groupId, contactId, 0});
}

// The member rows of one class, in the order given.
void writeClassMembers(const std::shared_ptr<MISDatabase> &db, int64_t classId, const std::vector<int64_t> &members) {
    // The batches further down hand over db_ unchecked, so the test for null belongs here.
    if (!db)
        return;
    // The first statement lists the stored members of this class and the second asks for a single
    // one. The class id is bound first in both, so the class condition has to stay ahead of the
    // member in the second.
    MISStoredKeys stored(db, members.size(), "select class_member_id from class_member_table where class_id = ?",
                         "select 1 from class_member_table where class_id = ? and class_member_id = ?", {classId});
    // Whether a row is stored is asked per member just before its write. With 9 already stored,
    // the list 5, 9, 5 gives an insert, an update and another update, not two rows for 5. Members
    // missing from the list are not removed.
    for (int64_t member : members)
        writeClassMember(*db, classId, member, stored.take(member));
}

// The group form of writeClassMembers, with the same rule: listed members are added or revived,
// and the others stay.
void writeGroupMembers(const std::shared_ptr<MISDatabase> &db, int64_t groupId, const std::vector<int64_t> &members) {
    if (!db)
        return;
    MISStoredKeys stored(db, members.size(), "select group_member_id from group_member_table where group_id = ?",
                         "select 1 from group_member_table where group_id = ? and group_member_id = ?", {groupId});
    for (int64_t member : members)
        writeGroupMember(*db, groupId, member, stored.take(member));
}

} // namespace

// ---- Classes ---------------------------------------------------------------------------

void MISSQLiteHandler::insertClassWithContactTeacherProtocolClasses(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolClass>> &classes) {
    // Stores the classes of a reply with their members in one batch. Classes that the reply
    // doesn't list stay stored, so a full replacement needs deleteAllClasses and
    // deleteAllClasseMembers first.
    runBatch([&] {
        if (!db_)
            return;
        // One look-up serves all classes of the list, while writeClassMembers makes its own for
        // each class because its keys are bound to that class.
        MISStoredKeys stored(db_, classes.size(), "select class_id from class_table",
                             "select 1 from class_table where class_id = ?");
        for (const auto &r : classes) {
            if (!r)
                continue;
            writeClass(*db_, r->classID, r->className, stored.take(r->classID));
            // The member list may be absent from the record. An absent list and an empty one have
            // the same effect: the stored members stay.
            if (r->classUserIDs)
                writeClassMembers(db_, r->classID, *r->classUserIDs);
        }
    });
}

// For a single class one query for its row decides between update and insert, using the same id
// that the write uses.
void MISSQLiteHandler::insertClassWithClassId(int64_t classId, const std::string &className) {
    if (db_)
        writeClass(*db_, classId, className,
                   MISStoredKeys::hasRow(query("select * from class_table where class_id = ?", {classId})));
}

// Looks for the pair and not just the member, since a contact stored for another class still needs
// a row here.
void MISSQLiteHandler::insertClassMemberWithClassId(int64_t classId, int64_t contactId) {
    if (db_)
        writeClassMember(*db_, classId, contactId,
                         MISStoredKeys::hasRow(query(
                             "select * from class_member_table where class_id = ? and class_member_id = ?",
                             {classId, contactId})));
}

void MISSQLiteHandler::insertClassMemberWithClassId(int64_t classId, const std::vector<int64_t> &contactIds) {
    runBatch([&] { writeClassMembers(db_, classId, contactIds); });
}

// No condition on logic_delete, so rows marked deleted come back too and the caller has to look at
// the mark.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllClass() { return query("select * from class_table"); }

// The member queries read through the (id, member) index, which would hand the rows
// back sorted by member id; "order by rowid" keeps them in the order they were
// stored, the server's order, as a scan of the table gives them.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryClassMembersWithClassId(int64_t classId) {
    // An update keeps the row id. If members 5 and 9 are stored and later sent as 9, 5, they still
    // come back as 5, 9; the new order takes effect only if the rows were deleted in between.
    return query("select * from class_member_table where class_id = ? order by rowid", {classId});
}

// Names class_table alone; the member rows are in a table of their own.
void MISSQLiteHandler::deleteClassWithClassId(int64_t classId) {
    update("delete from class_table where class_id = ?", {classId});
}

// Clears the classes but not their members; deleteAllClasseMembers does the other half.
void MISSQLiteHandler::deleteAllClasses() { update("delete from class_table"); }

void MISSQLiteHandler::deleteAllClasseMembers() { update("delete from class_member_table"); }

// ---- Custom groups -----------------------------------------------------------------------

void MISSQLiteHandler::insertGroupWithContactTeacherProtocolGroups(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolGroup>> &groups) {
    // The groups follow the same path as the classes: one look-up for the group ids, then the
    // group row and its members, with null records passed over.
    runBatch([&] {
        if (!db_)
            return;
        MISStoredKeys stored(db_, groups.size(), "select group_id from group_table",
                             "select 1 from group_table where group_id = ?");
        for (const auto &r : groups) {
            if (!r)
                continue;
            writeGroup(*db_, r->groupID, r->groupName, stored.take(r->groupID));
            // Without a member list in the record, the stored members of the group stay as they
            // are.
            if (r->groupUserIDs)
                writeGroupMembers(db_, r->groupID, *r->groupUserIDs);
        }
    });
}

// Adds the group or renames the stored one and clears its delete mark. Use updateGroupWithGroupId
// to rename without either side effect.
void MISSQLiteHandler::insertGroupWithGroupId(int64_t groupId, const std::string &groupName) {
    if (db_)
        writeGroup(*db_, groupId, groupName,
                   MISStoredKeys::hasRow(query("select * from group_table where group_id = ?", {groupId})));
}

void MISSQLiteHandler::insertGroupMemberWithGroupId(int64_t groupId, int64_t contactId) {
    if (db_)
        writeGroupMember(*db_, groupId, contactId,
                         MISStoredKeys::hasRow(query(
                             "select * from group_member_table where group_id = ? and group_member_id = ?",
                             {groupId, contactId})));
}

void MISSQLiteHandler::insertGroupMemberWithGroupId(int64_t groupId,
                                                    const std::vector<std::shared_ptr<MISContactUser>> &users) {
    // Reduces the contacts to their user ids, passing over null ones. The member tables hold
    // contactID and not contactRelaID, so the two must not be exchanged here.
    std::vector<int64_t> contactIds;
    for (const auto &user : users)
        if (user)
            contactIds.push_back(user->contactID);
    runBatch([&] { writeGroupMembers(db_, groupId, contactIds); });
}

// For callers that already have the ids; duplicates in the list are handled by writeGroupMembers.
void MISSQLiteHandler::insertGroupMemberWithGroupId(int64_t groupId, const std::vector<int64_t> &contactIds) {
    runBatch([&] { writeGroupMembers(db_, groupId, contactIds); });
}

// Renames and nothing more: an unknown group is not added, and a group marked deleted stays
// marked.
void MISSQLiteHandler::updateGroupWithGroupId(int64_t groupId, const std::string &groupName) {
    update("update group_table set group_name = ? where group_id =?", {groupName, groupId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllGroups() { return query("select * from group_table"); }

// Sorted by row id for the same reason as the class members, to keep the order in which they were
// stored.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryGroupMembersWithGroupId(int64_t groupId) {
    return query("select * from group_member_table where group_id = ? order by rowid", {groupId});
}

// Starts from the contact and gives one row for each group it belongs to.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryGroupMemberWithUserId(int64_t contactId) {
    return query("select * from group_member_table where group_member_id =?", {contactId});
}

// Returns a new object with id and name only, or null when the group isn't stored; the members
// have to be read with queryGroupMembersWithGroupId. A NULL name becomes an empty one.
std::shared_ptr<MISContactGroup> MISSQLiteHandler::qureyGroupWithGroupId(int64_t groupId) {
    auto rs = query("select * from group_table where group_id = ?", {groupId});
    if (!rs || !rs->next())
        return nullptr;
    auto group = MISContactGroup::create();
    group->groupId = rs->longLongIntForColumn("group_id");
    group->groupName = rs->stringForColumn("group_name").value_or("");
    rs->close();
    return group;
}

// Takes the contact out of every group, for instance once the contact itself is gone.
void MISSQLiteHandler::deleteGroupMemberwithContactId(int64_t contactId) {
    update("delete from group_member_table where group_member_id = ?", {contactId});
}

// Empties one group but keeps its row; deleteGroupWithGroupId removes the row and leaves the
// members, so removing a group altogether takes both calls.
void MISSQLiteHandler::deleteGroupMemberwithGroupId(int64_t groupId) {
    update("delete from group_member_table where group_id = ?", {groupId});
}

void MISSQLiteHandler::deleteGroupWithGroupId(int64_t groupId) {
    update("delete from group_table where group_id = ?", {groupId});
}

// Clears the group rows only, so deleteAllGroupMembers has to follow if the members are to go as
// well.
void MISSQLiteHandler::deleteAllGroups() { update("delete from group_table"); }

void MISSQLiteHandler::deleteAllGroupMembers() { update("delete from group_member_table"); }
