// The phone books: the teacher's classes with the entries of each, the school book,
// the parent class book, and the download day of each.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"

#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"

namespace {

// The text of the first row's only column: no text for NULL, the empty text when
// there is no row (or no database).
std::optional<std::string> firstText(const std::shared_ptr<MISResultSet>& rs) {
    // Starts as a present but empty text, so a missing result set or an empty result gives "".
    // Only a row that was read can turn it into nullopt, when its column is NULL.
    std::optional<std::string> text = std::string();
    if (rs && rs->next()) text = rs->stringForColumnIndex(0);
    if (rs) rs->close();
    return text;
}

} // namespace

// ---- The teacher's class books -------------------------------------------------------------

void MISSQLiteHandler::insertTeacherPBWithClassesInfo(const std::vector<std::shared_ptr<MISClassInfo>>& classes) {
    // Only the class rows are written here; the entries of each class go in through
    // insertTeacherPBWithClassWithWithClassId.
    runBatch([&] {
        for (size_t i = 0; i < classes.size(); ++i)
            if (const auto& info = classes[i]) handler()->insertTeacherPBClassWithClassId(info->classId, info->className);
    });
}

// class_id is the primary key, so storing a class again replaces its name and adds no second row.
// Its entries and memberships are in other tables and stay as they are.
void MISSQLiteHandler::insertTeacherPBClassWithClassId(int64_t classId, const std::string& className) {
    update("replace into teacher_class_phonebook (class_id, class_name) values (?,?)", {classId, className});
}

// This adds to a class and takes nobody out: a person absent from contacts keeps the membership
// stored earlier. To replace a whole list, call deleteTeacherClassPBContactWithClassId(classId)
// first.
void MISSQLiteHandler::insertTeacherPBWithClassWithWithClassId(
    int64_t classId, const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts) {
    runBatch([&] {
        for (const auto& contact : contacts) insertTeacherPBClassMemberWithClassId(classId, contact);
    });
}

// Writes two rows: the entry, keyed by user_id alone, and the membership, keyed by class and
// person. If person 7 is stored for class 1 and then for class 2, one entry remains, with class_id
// 2 and the values of the second call, beside the memberships (1,7) and (2,7). Name, mobile and
// inviteTime are therefore shared by both classes, and the last write wins.
void MISSQLiteHandler::insertTeacherPBClassMemberWithClassId(int64_t classId,
                                                            const std::shared_ptr<MISPhoneBookContact>& contact) {
    if (!contact) return;
    update("replace into teacher_class_phonebook_contacts (class_id, user_id, user_name, mobile, flag, pinyin, "
           "thumb, inviteTime) values (?,?,?,?,?,?,?,?)",
           {classId, contact->userId, contact->username, contact->mobile, contact->flag, contact->pinyin,
            contact->thumb, contact->inviteTime});
    // The pair is the primary key, so storing the same person in the same class again leaves the
    // existing membership in place.
    update("insert or ignore into teacher_class_phonebook_members (class_id, user_id) values (?,?)",
           {classId, contact->userId});
}

// The membership check makes this a no-op when the person is not listed in classId. When it does
// apply, the new time shows in every class that lists the person, as they share one entry.
void MISSQLiteHandler::updateTeacherClassPBClassId(int64_t classId, int64_t contactId, const std::string& inviteTime) {
    update("update teacher_class_phonebook_contacts set inviteTime = ? where user_id = ? and user_id in "
           "(select user_id from teacher_class_phonebook_members where class_id = ?)",
           {inviteTime, contactId, classId});
}

// The class id is not used, because a person has a single entry and so a single invite time. The
// result is "" when there is no entry and nullopt when the stored time is NULL.
std::optional<std::string> MISSQLiteHandler::getInviteTimeTeacherClassPBClassId(int64_t, int64_t contactId) {
    return firstText(query("select inviteTime from teacher_class_phonebook_contacts where user_id = ?", {contactId}));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllTeacherClassesPB() {
    return query("select * from teacher_class_phonebook");
}

// class_id must come from the membership: the entry names only the class stored last. With person
// 7 in classes 1 and 2, the entry says 2, yet a query for class 1 has to return 1.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryTeacherClassPBContactsWithClassId(int64_t classId) {
    return query("select m.class_id as class_id, c.user_id, c.user_name, c.mobile, c.flag, c.pinyin, c.thumb, "
                 "c.inviteTime from teacher_class_phonebook_members m join teacher_class_phonebook_contacts c "
                 "on c.user_id = m.user_id where m.class_id = ? order by c.user_id",
                 {classId});
}

// Removes the class row alone; the memberships and entries go with
// deleteTeacherClassPBContactWithClassId(classId).
void MISSQLiteHandler::deleteTeacherClassPBClassWithClassId(int64_t classId) {
    update("delete from teacher_class_phonebook where class_id = ?", {classId});
}

// The membership has to go first, since the second statement keeps an entry while any membership
// names its person. Taking 7 out of class 1 keeps the entry if (2,7) exists and deletes it
// otherwise.
void MISSQLiteHandler::deleteTeacherClassPBContactWithClassId(int64_t classId, int64_t contactId) {
    update("delete from teacher_class_phonebook_members where class_id = ? and user_id = ?", {classId, contactId});
    update("delete from teacher_class_phonebook_contacts where user_id = ? and user_id not in "
           "(select user_id from teacher_class_phonebook_members)",
           {contactId});
}

void MISSQLiteHandler::deleteTeacherClassPBContactWithClassId(int64_t classId) {
    update("delete from teacher_class_phonebook_members where class_id = ?", {classId});
    // An entry left without a membership would be given one again by
    // createTableTeacherClassPhoneBookMembers at the next opening, and the person would reappear
    // in the class.
    update("delete from teacher_class_phonebook_contacts where user_id not in "
           "(select user_id from teacher_class_phonebook_members)");
}

// The download days in phonebook_updateTime are not touched by this.
void MISSQLiteHandler::deleteTeacherClassPB() {
    deleteTeacherClassPBAllClasses();
    deleteTeacherClassPBAllClassContacts();
}

void MISSQLiteHandler::deleteTeacherClassPBAllClasses() { update("delete from teacher_class_phonebook"); }

// Both tables are emptied together. A leftover membership (1,7) would list person 7 in class 1
// again as soon as 7 was stored for any other class.
void MISSQLiteHandler::deleteTeacherClassPBAllClassContacts() {
    update("delete from teacher_class_phonebook_contacts");
    update("delete from teacher_class_phonebook_members");
}

// ---- The school book -------------------------------------------------------------------------

void MISSQLiteHandler::insertTeacherCampusPBWithSchoolContacts(
    const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts) {
    runBatch([&] {
        for (const auto& contact : contacts) insertTeacherCampusPBWithContact(contact);
    });
}

// The whole row is replaced, inviteTime included, so a time set through
// updateTeacherCampusPBContactId is overwritten by the one the contact carries.
void MISSQLiteHandler::insertTeacherCampusPBWithContact(const std::shared_ptr<MISPhoneBookContact>& contact) {
    if (!contact) return;
    update("replace into teacher_school_phonebook (user_Id, user_name, mobile, flag, pinyin, thumb, inviteTime) "
           "values (?,?,?,?,?,?,?)",
           {contact->userId, contact->username, contact->mobile, contact->flag, contact->pinyin, contact->thumb,
            contact->inviteTime});
}

void MISSQLiteHandler::updateTeacherCampusPBContactId(int64_t contactId, const std::string& inviteTime) {
    update("update teacher_school_phonebook set inviteTime = ? where  user_id = ?", {inviteTime, contactId});
}

std::optional<std::string> MISSQLiteHandler::getInviteTimeTeacherCampusPBWithContactId(int64_t contactId) {
    return firstText(query("select inviteTime from teacher_school_phonebook where user_id = ?", {contactId}));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllTeacherCampusPB() {
    return query("select * from teacher_school_phonebook");
}

void MISSQLiteHandler::deleteTeacherCampusPBContactWithContactId(int64_t contactId) {
    update("delete from teacher_school_phonebook where user_id = ?", {contactId});
}

void MISSQLiteHandler::deleteTeacherCampusPB() { update("delete from teacher_school_phonebook"); }

// ---- The parent class book ---------------------------------------------------------------------

void MISSQLiteHandler::insertPatentClassPBWithContacts(const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts) {
    // Entries already stored but absent from contacts remain; deleteParentClassPB clears the book.
    runBatch([&] {
        for (const auto& contact : contacts) insertParentClassPBWithContactId(contact);
    });
}

void MISSQLiteHandler::insertParentClassPBWithContactId(const std::shared_ptr<MISPhoneBookContact>& contact) {
    if (!contact) return;
    update("replace into parent_class_phonebook ( user_Id, user_name, mobile, flag, pinyin, thumb, inviteTime,role) "
           "values (?,?,?,?,?,?,?,?)",
           {contact->userId, contact->username, contact->mobile, contact->flag, contact->pinyin, contact->thumb,
            contact->inviteTime, contact->role});
}

void MISSQLiteHandler::updatePatentClassPBContactId(int64_t contactId, const std::string& inviteTime) {
    update("update parent_class_phonebook set inviteTime = ? where  user_id = ?", {inviteTime, contactId});
}

std::optional<std::string> MISSQLiteHandler::getInviteTimePatentClassPBWithContactId(int64_t contactId) {
    return firstText(query("select inviteTime from parent_class_phonebook where user_id = ?", {contactId}));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllParentClassPB() {
    return query("select * from parent_class_phonebook");
}

void MISSQLiteHandler::deleteParentClassPBContactWithContactId(int64_t contactId) {
    update("delete from parent_class_phonebook where user_id = ?", {contactId});
}

void MISSQLiteHandler::deleteParentClassPB() { update("delete from parent_class_phonebook"); }

// ---- Download days -------------------------------------------------------------------------------

void MISSQLiteHandler::updatePhonebookWithClassId(int64_t classId, const std::string& updateTime) {
    update("replace into phonebook_updateTime ( class_id, updateTime) values (?,?)", {classId, updateTime});
}

// A class without a row, a NULL day and an empty day all come back as "", so the caller can't tell
// them apart.
std::string MISSQLiteHandler::getUpdateTimeWithClassId(int64_t classId) {
    return firstText(query("select updateTime from phonebook_updateTime where class_id = ?", {classId})).value_or("");
}
