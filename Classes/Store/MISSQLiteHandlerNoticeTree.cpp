// The notice recipient tree: schools, their classes and teacher groups, and the
// groups' members, as the notice handler writes it whole and rebuilds it.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"

// Writes the notice recipient tree into three tables, one level each for schools, classes and
// contacts, and offers the queries that read it back level by level. A write runs as one batch
// that first empties all three tables, for every zuqId, and then descends from school to class to
// member, each level handing its own id down as the key of the next. A null tree therefore leaves
// the tables empty. Readers go the same way, taking school_id from a school row to find its
// classes and class_id from a class row to find its contacts.
void MISSQLiteHandler::insertMasterContacts(const std::shared_ptr<MISMasterContactProtocol>& contacts, int64_t zuqId) {
    runBatch([&] {
        deleteNoticeContactsTable();
        if (!contacts) return;
        for (const auto& school : contacts->groups) insertMasterSchoolWithSchool(school, zuqId);
    });
}

void MISSQLiteHandler::insertMasterSchoolWithSchool(const std::shared_ptr<MISMasterSchoolGroup>& school,
                                                    int64_t zuqId) {
    // A null school is skipped together with everything below it, and the rest of the tree is
    // still written.
    if (!school) return;
    update("replace into master_school_table (zuqId, school_id, school_name, isMaster, senderName,logic_delete) "
           "values (?,?,?,?,?,?)",
           {zuqId, school->schoolId, school->schoolName, school->isMaster, school->senderName, 0});
    // A tree read from the server is one flat list. A rebuilt one keeps its two lists
    // in their order, so its positions count on from the teacher groups to the classes.
    int64_t index = 0;
    // Captures index by reference, so a second call counts on where the first stopped: two teacher
    // groups take 0 and 1, and three classes after them take 2, 3 and 4. A null group uses up a
    // number without writing a row, which leaves a gap but keeps the order.
    auto insertAll = [&](const MISMasterClassGroupList& list) {
        for (const auto& group : list) insertMasterClass(group, school->schoolId, zuqId, index++);
    };
    // A school with neither kind of list gets its own row and no classes.
    if (const auto* flat = school->flatGroups()) {
        insertAll(*flat);
    } else if (const auto* sorted = school->sortedGroups()) {
        insertAll(sorted->teacherGroups);
        insertAll(sorted->classes);
    }
}

void MISSQLiteHandler::insertMasterClass(const std::shared_ptr<MISMasterClassGroup>& group, int64_t schoolId,
                                         int64_t zuqId, int64_t index) {
    if (!group) return;
    update("replace into master_class_table (zuqId, school_id, class_id, class_name, class_type, class_index, "
           "logic_delete) values (?,?,?,?,?,?,?)",
           {zuqId, schoolId, group->classId, group->className, group->classType, index, 0});
    // Contact rows carry the class id but no school id, so they can only be found again through
    // their class.
    for (const auto& member : group->members) insertMasterContact(member, group->classId, zuqId);
}

void MISSQLiteHandler::insertMasterContact(const std::shared_ptr<MISMasterContact>& contact, int64_t classId,
                                           int64_t zuqId) {
    if (!contact) return;
    // A plain insert, unlike the replace used for schools and classes: it never takes the place of
    // an earlier row and counts on the table having been emptied first.
    update("insert into master_contact_table (zuqId, class_id, contact_id, children_id, contact_name, contact_role, "
           "contact_avatar, contact_pinyin_name) values (?,?,?,?,?,?,?,?)",
           {zuqId, classId, contact->userId, contact->childrenId, contact->userName, contact->role, contact->avatar,
            contact->pinyin});
}

void MISSQLiteHandler::deleteNoticeContactsTable() {
    deleteMasterSchool();
    deleteMasterClasses();
    deleteMasterContacts();
}

void MISSQLiteHandler::deleteMasterSchool() { update("delete from master_school_table"); }

void MISSQLiteHandler::deleteMasterClasses() { update("delete from master_class_table"); }

void MISSQLiteHandler::deleteMasterContacts() { update("delete from master_contact_table"); }

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllMasterSchoolsWithZUQId(int64_t zuqId) {
    return query("select * from master_school_table where zuqId = ?", {zuqId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllMasterClassesWithSchoolId(int64_t schoolId, int64_t zuqId) {
    // Sorting by class_index brings the groups back in the order in which
    // insertMasterSchoolWithSchool numbered them.
    return query("select * from master_class_table where school_id = ? and zuqId = ? order by class_index asc",
                 {schoolId, zuqId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllMasterContactsWithClassId(int64_t classId, int64_t zuqId) {
    return query("select * from master_contact_table where class_id = ? and zuqId = ?", {classId, zuqId});
}

// Takes the name from the first school row the query yields. The result is empty when the account
// has no school row or the column is null.
std::string MISSQLiteHandler::masterNoticeSenderName(int64_t zuqId) {
    auto rs = query("select *from master_school_table where  zuqId  = ?", {zuqId});
    std::string name;
    if (rs && rs->next()) name = rs->stringForColumn("senderName").value_or("");
    // At most one row is read, so the result set is closed by hand instead of being run to its
    // end.
    if (rs) rs->close();
    return name;
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryMasterSchoolMembersWithSchoolId(int64_t schoolId, int64_t zuqId) {
    return query("select * from master_school_table where school_id = ? and zuqId = ?", {schoolId, zuqId});
}
