// The contacts of the teacher's contact book: one contact_table row per person or
// public account, and the details of each kind in its own table.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"
#include "Store/MISStoredKeys.h"

#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactParentProtocolTeacher.h"
#include "Protocol/Contacts/MISContactStudentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"

#include <algorithm>
#include <string>
#include <variant>

namespace {

// The stored form of a list of texts: each item followed by "||"; "" for none.
std::string joinedList(const std::vector<std::string> &items) {
    // The items "a" and "b" become "a||b||". The separator also ends the last item, so a reader
    // that splits the text must drop the empty piece at the end, and an item must not contain "||"
    // itself.
    std::string text;
    for (const auto &item : items)
        text += item + "||";
    return text;
}

// A list that is absent and one that is empty are both stored as "", so the difference can't be
// read back. Having both overloads lets the row builders below take records with either kind of
// field.
std::string joinedList(const std::optional<std::vector<std::string>> &items) {
    return items ? joinedList(*items) : std::string();
}

// The friend state a person record is stored with. A pushed friend (state 1) that is
// not preset and not already a live friend in memory is stored as 3, so the next
// rebuild greets it once. Memory, not the store, decides: it holds the contacts as of
// the last rebuild, which runs only after every batch of a reply is written.
int32_t storedFriendState(int8_t serverState, bool isPush, int8_t preset, int64_t userId) {
    // The rule for new friends applies only to a pushed, non-preset record in the friend state.
    // Anything else keeps the state the server sent.
    if (serverState != static_cast<int32_t>(MISContactFriendState::Friend) || !isPush || preset != 0)
        return serverState;
    auto held = MISContactDataHandler::handler()->getContact(userId);
    // All three conditions are needed. A contact held in memory but marked deleted, or held in
    // another state, counts as a new friend. A pushed state 1 is thus stored as 1 if memory holds
    // a live friend, and as 3 if it holds the contact as pending or not at all.
    bool live = held && held->isLogicDelete == 0 &&
                held->contactFriendState == static_cast<int32_t>(MISContactFriendState::Friend);
    return live ? serverState : static_cast<int32_t>(MISContactFriendState::PushAccepted);
}

// Gives the contact its plain type. The sign matters: updateAllContactsAsOld makes stored types
// negative, and writing a contact made here puts the plain value back.
std::shared_ptr<MISContactUser> newContact(MISContactType type) {
    auto contact = MISContactUser::create();
    contact->contactType = static_cast<int8_t>(type);
    contact->isLogicDelete = 0;
    return contact;
}

// The values a record of a person or public account gives its contact row, in the
// order a person's record has them.
struct RecordValues {
    // Two ids of the same type side by side: first the one stored as contact_server_id, then the
    // user id that is the key of all contact tables. The compiler won't notice if they are
    // swapped.
    int64_t relaId, id;
    // The texts are references into the record, so this struct is good only while the record
    // lives. The functions below build it as a temporary within the call to contactOfRecord; don't
    // keep one for later.
    const std::string &avatar, &name;
    int8_t sex;
    const std::string &birthday;
    int32_t level;
    const std::string &signature, &alias, &pinyin;
    int8_t friendState, preset;
    const std::string &verify, &phone;
};

// The single place where record values become a contact, so the three kinds of person and the
// public accounts are all filled alike.
std::shared_ptr<MISContactUser> contactOfRecord(MISContactType type, const RecordValues &v, bool isPush) {
    auto c = newContact(type);
    c->contactID = v.id;
    c->contactRelaID = v.relaId;
    c->contactName = v.name;
    c->pinyinName = v.pinyin;
    c->sex = v.sex;
    c->alias = v.alias;
    c->isPreset = v.preset != 0;
    c->verifyText = v.verify;
    c->level = v.level;
    c->phonenumber = v.phone;
    c->signature = v.signature;
    c->birthday = v.birthday;
    c->avatarAdress = v.avatar;
    // The one value that is not taken over directly. It depends on the push flag and on the
    // contact held in memory, so the same record can give different states at different times.
    c->contactFriendState = storedFriendState(v.friendState, isPush, v.preset, v.id);
    return c;
}

// A template because the teacher records of the two protocols are separate types with the same
// field names. The values are given by position and many neighbours are texts, so a wrong order
// would still compile; check it against RecordValues when changing either.
template <class Teacher> std::shared_ptr<MISContactUser> contactOfTeacher(const Teacher &r, bool isPush) {
    return contactOfRecord(MISContactType::Teacher,
                           {r.teacherContactID, r.teacherID, r.teacherAvatarURL, r.teacherName, r.teacherSex,
                            r.teacherBirthday, r.teacherLevel, r.teacherSignature, r.teacherAliase, r.teacherAliasesPY,
                            r.teacherFriendState, r.teacherPreset, r.teacherVerifyText, r.teacherPhone},
                           isPush);
}

// A parent is shown with the child's picture.
template <class Parent> std::shared_ptr<MISContactUser> contactOfParent(const Parent &r, bool isPush) {
    // The third value is the child's picture, which also goes to child_avatar in the details row;
    // the other values are the parent's own.
    return contactOfRecord(MISContactType::Parent,
                           {r.parentContactID, r.parentID, r.childAvatarURL, r.parentName, r.parentSex,
                            r.parentBirthday, r.parentLevel, r.parentSignature, r.parentAliase, r.parentAliasesPY,
                            r.parentFriendState, r.parentPreset, r.parentVerifyText, r.parentPhone},
                           isPush);
}

// Serves the student records of both the parent and the student protocol, which share their field
// names.
template <class Student> std::shared_ptr<MISContactUser> contactOfStudent(const Student &r, bool isPush) {
    return contactOfRecord(MISContactType::Student,
                           {r.studentContactID, r.studentID, r.studentAvatarURL, r.studentName, r.studentSex,
                            r.studentBirthday, r.studentLevel, r.studentSignature, r.studentAliase, r.studentAliasesPY,
                            r.studentFriendState, r.studentPreset, r.studentVerifyText, r.studentPhone},
                           isPush);
}

// A public account has no sex, birthday, level, verify text or phone, and its name is
// its alias as well. It is stored as pending: the friend-state rule keeps state 0.
template <class PubAccount> std::shared_ptr<MISContactUser> contactOfPubAccount(const PubAccount &r) {
    // A named variable because RecordValues keeps references: the empty text has to last until
    // contactOfRecord returns. It stands in for birthday, verify text and phone.
    const std::string none;
    return contactOfRecord(MISContactType::PublicAccount,
                           {r.pubAccountContactID, r.pubAccountID, r.pubAccountAvatarURL, r.pubAccountName, 0, none, 0,
                            r.pubAccountSignature, r.pubAccountName, r.pubAccountNamePY,
                            static_cast<int8_t>(MISContactFriendState::Pending), r.pubAccountPreset, none, none},
                           false);
}

// The separator goes before each column but the first, told by the text still being empty. Columns
// a and b with suffix " = ?" and separator ", " give "a = ?, b = ?".
std::string joinedColumns(const std::vector<std::string> &columns, const char *suffix, const char *separator) {
    std::string text;
    for (const auto &column : columns)
        text += (text.empty() ? "" : separator) + column + suffix;
    return text;
}

// A table of contact data with its columns in the order their values are given, the
// key (a contact's user id) first. A row is written by an update of the stored row
// ("update T set a = ?, b = ? where key = ?") or an insert ("insert into T (key, a, b)
// values (?,?,?)"), as the caller knows the row stored or not.
class ContactsTable {
public:
    // Needs at least one column, since the first is taken as the key. The key is copied here,
    // before the body removes it from the list.
    ContactsTable(const std::string &name, std::vector<std::string> columns) : name_(name), key_(columns.front()) {
        // The insert names all columns, so it has to be built while the key is still in the list.
        // The question marks come from a list of the same length, which keeps their number equal
        // to the columns.
        insert_ = "insert into " + name + " (" + joinedColumns(columns, "", ", ") + ") values (" +
                  joinedColumns(std::vector<std::string>(columns.size(), "?"), "", ",") + ")";
        // With the key gone the rest are the columns to set. For the public accounts this gives
        // "update pubaccount_info_table set pubaccount_info_visible = ? where contact_id = ?".
        columns.erase(columns.begin());
        update_ = "update " + name + " set " + joinedColumns(columns, " = ?", ", ") + " where " + key_ + " = ?";
    }

    // `row` holds the values in column order, the key first.
    void write(MISDatabase &db, std::vector<MISSQLValue> row, bool stored) const {
        // The insert lists the key first, just as the row does, so the values can be bound as they
        // are.
        if (!stored) {
            db.executeUpdate(insert_, row);
            return;
        }
        // Moves the first value to the end and keeps the others in order: 7, "x", 1 becomes "x",
        // 1, 7. The row was passed by value, so the caller's copy isn't disturbed.
        std::rotate(row.begin(), row.begin() + 1, row.end()); // the key binds last
        db.executeUpdate(update_, row);
    }

    // The rows of a batch of records, `rowOf` giving the values of each; records that
    // are null are passed over, and a key listed twice leaves one row with the later
    // values.
    template <class Records, class RowOf>
    void writeAll(const std::shared_ptr<MISDatabase> &db, const Records &records, RowOf rowOf) const {
        if (!db)
            return;
        // Both look-up statements are built from the name and key of this table, so a new details
        // table needs no look-up code of its own.
        MISStoredKeys stored(db, records.size(), "select " + key_ + " from " + name_,
                             "select 1 from " + name_ + " where " + key_ + " = ?");
        for (const auto &r : records) {
            if (!r)
                continue;
            // `rowOf` must give as many values as the table has columns, in the same order;
            // nothing here compares the two.
            std::vector<MISSQLValue> row = rowOf(*r);
            // The first value must have been stored as a 64-bit integer: std::get throws
            // std::bad_variant_access for any other type, a 32-bit one included. The key is copied
            // out now because the next line moves the row away.
            const int64_t key = std::get<int64_t>(row.front().storage()); // an id, never NULL
            // Asked and written record by record. If id 42 is listed twice and not stored, the
            // first record is inserted and the second updates that row.
            write(*db, std::move(row), stored.take(key));
        }
    }

private:
    // Name and key are kept for the look-ups in writeAll; write itself uses only the finished
    // statements.
    std::string name_;
    std::string key_;
    // Both statements are built once by the constructor and then reused for each row, since the
    // columns of a table are fixed.
    std::string insert_;
    std::string update_;
};

// These sixteen columns and the values of contactRow must stay in step, position by position. The
// birthday column has "student" in its name but takes the birthday of any kind of contact.
const ContactsTable kContactsContactTable{
    "contact_table",
    {"contact_id", "contact_server_id", "contact_name", "contact_pinyin_name", "contact_sex", "contact_aliass",
     "contact_friend_state", "contact_preset", "contact_verify", "contact_level", "contact_phone_number",
     "contact_signature", "contact_student_birthday", "contact_avatar", "contact_type", "logic_delete"}};

// The closing 0 is the delete mark. It is written whatever isLogicDelete says, so storing a
// contact revives a row that was marked deleted.
std::vector<MISSQLValue> contactRow(const MISContactUser &c) {
    return {c.contactID, c.contactRelaID, c.contactName, c.pinyinName, c.sex, c.alias, c.contactFriendState,
            c.isPreset, c.verifyText, c.level, c.phonenumber, c.signature, c.birthday, c.avatarAdress, c.contactType,
            0};
}

// The contact rows of a batch of records, each made by `contactOf`.
template <class Records, class Make>
void writeContacts(const std::shared_ptr<MISDatabase> &db, const Records &records, Make contactOf) {
    // Two steps per record: `contactOf` makes the contact, where the friend state is settled, and
    // contactRow lays it out in column order. The contact lives until its row is built.
    kContactsContactTable.writeAll(db, records, [&](const auto &r) { return contactRow(*contactOf(r)); });
}

// The details tables share the key of contact_table, the user id, which is what lets
// deleteDetailsOfAbsentContacts match them.
const ContactsTable kContactsTeacherInfoTable{
    "teacher_info_table", {"contact_id", "teacher_honor", "teacher_class_info", "teacher_info_visible"}};

// Generic, so that one builder serves the teacher records of both protocols. The visibility is
// reduced to a yes or no, whatever non-zero number was sent.
const auto teacherInfoRowOf = [](const auto &r) -> std::vector<MISSQLValue> {
    return {r.teacherID, r.teacherHonorInfo, joinedList(r.teacherClassInfos), r.teacherVisible != 0};
};

// The key is the parent and not the child, so there is one child per parent: if a parent is
// written again with another child, the later one replaces the earlier.
const ContactsTable kContactsParentInfoTable{
    "parent_info_table",
    {"contact_id", "child_id", "child_avatar", "child_name", "child_sex", "child_birthday", "child_class_info",
     "child_info_visible"}};

// The child's picture is stored here as well as in the parent's contact row, so a new picture has
// to reach both tables.
const auto parentInfoRowOf = [](const auto &r) -> std::vector<MISSQLValue> {
    return {r.parentID, r.childID, r.childAvatarURL, r.childName, r.childSex, r.childBirthday,
            joinedList(r.childClassInfos), r.childVisible != 0};
};

const ContactsTable kContactsStudentInfoTable{
    "student_info_table",
    {"contact_id", "student_id", "student_avatar", "student_name", "student_sex", "student_birthday",
     "student_class_info", "student_info_visible", "student_honorInfo"}};

// `studentID` is both the contact id and the student id of the row.
const auto studentInfoRowOf = [](const auto &r) -> std::vector<MISSQLValue> {
    return {r.studentID, r.studentID, r.studentAvatarURL, r.studentName, r.studentSex, r.studentBirthday,
            joinedList(r.studentClassInfos), r.studentVisible, r.studentHonorInfo};
};

// The shortest table, a key and one flag, because a public account has no other details to store.
const ContactsTable kContactsPubInfoTable{"pubaccount_info_table", {"contact_id", "pubaccount_info_visible"}};

// Reduces the visibility to 1 or 0, while insertPubInfoWithPubAccountID stores the number it is
// given.
const auto pubInfoRowOf = [](const auto &r) -> std::vector<MISSQLValue> {
    return {r.pubAccountID, r.pubAccountVisible ? 1 : 0};
};

} // namespace

// ---- Contact rows -----------------------------------------------------------------

void MISSQLiteHandler::insertContactWithContact(const std::shared_ptr<MISContactUser> &contact) {
    // Stores a contact that is already built. Its friend state is written as it stands, since the
    // push rule in storedFriendState applies to records and not to finished contacts.
    if (!contact || !db_)
        return;
    kContactsContactTable.write(*db_, contactRow(*contact),
                                MISStoredKeys::hasRow(queryContactWithContactId(contact->contactID)));
}

// `isPush` reaches as far as storedFriendState and matters only there: true lets a new friend be
// stored as 3. Only contact rows are written; the details need
// insertTeacherInfosWithContactTeacherProtocolTeachers.
void MISSQLiteHandler::insertContactWithContactTeacherProtocolTeachers(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>> &teachers, bool isPush) {
    runBatch([&] { writeContacts(db_, teachers, [&](const auto &r) { return contactOfTeacher(r, isPush); }); });
}

// The same work for the teacher records of the parent protocol; only the record type differs.
void MISSQLiteHandler::insertContactWithContactTeacherProtocolTeachers(
    const std::vector<std::shared_ptr<MISContactParentProtocolTeacher>> &teachers, bool isPush) {
    runBatch([&] { writeContacts(db_, teachers, [&](const auto &r) { return contactOfTeacher(r, isPush); }); });
}

// Writes the parents' contact rows. The children go into parent_info_table through the matching
// insertParentInfos method.
void MISSQLiteHandler::insertContactWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolParent>> &parents, bool isPush) {
    runBatch([&] { writeContacts(db_, parents, [&](const auto &r) { return contactOfParent(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactParentProtocolParent>> &parents, bool isPush) {
    runBatch([&] { writeContacts(db_, parents, [&](const auto &r) { return contactOfParent(r, isPush); }); });
}

// Writes the students' contact rows; class and honor details are stored by
// insertStudentInfosWithContactTeacherProtocolStudents.
void MISSQLiteHandler::insertContactWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactParentProtocolStudent>> &students, bool isPush) {
    runBatch([&] { writeContacts(db_, students, [&](const auto &r) { return contactOfStudent(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactStudentProtocolStudent>> &students, bool isPush) {
    runBatch([&] { writeContacts(db_, students, [&](const auto &r) { return contactOfStudent(r, isPush); }); });
}

// Takes no push flag because a public account is stored as pending, which the friend-state rule
// leaves alone.
void MISSQLiteHandler::insertContactWithContactTeacherProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { writeContacts(db_, pubAccounts, [](const auto &r) { return contactOfPubAccount(r); }); });
}

void MISSQLiteHandler::insertContactWithContactParentProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { writeContacts(db_, pubAccounts, [](const auto &r) { return contactOfPubAccount(r); }); });
}

// Stores a whole reply, for each kind first the contact rows and then the details. With the push
// flag false the friend states are kept as sent. The order matters for an id found in two lists: a
// user who is both teacher and parent gets both details rows, but the contact row ends up as a
// parent because the parents are written later.
void MISSQLiteHandler::insertContactWithContactParentProtocol(const MISContactParentProtocol &body) {
    insertContactWithContactParentProtocolPubAccounts(body.pubAccounts);
    insertPubInfosWithContactParentProtocolPubAccounts(body.pubAccounts);
    insertContactWithContactTeacherProtocolTeachers(body.teachers, false);
    insertTeacherInfosWithContactTeacherProtocolTeachers(body.teachers);
    insertContactWithContactTeacherProtocolParents(body.parents, false);
    insertParentInfosWithContactTeacherProtocolParents(body.parents);
    insertContactWithContactTeacherProtocolStudents(body.students, false);
    insertStudentInfosWithContactTeacherProtocolStudents(body.students);
}

// Looks up by user id, the key that the writers use to choose between update and insert. The next
// method takes the relation id instead, and the two are not interchangeable.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryContactWithContactId(int64_t contactId) {
    return query("select * from contact_table where contact_id = ?", {contactId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryContactWithContactServerId(int64_t relaId) {
    return query("select * from contact_table where contact_server_id = ?", {relaId});
}

// Returns every row, including those marked deleted and those whose type is negative because they
// were marked old.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllContact() { return query("select * from contact_table"); }

// Changes the local row only. The next record stored for this contact overwrites the alias with
// the one it carries.
void MISSQLiteHandler::updateContactWithAlias(const std::string &alias, int64_t contactId) {
    update("update contact_table set contact_aliass = ? where contact_id = ?", {alias, contactId});
}

// Writes the state as given, without the push rule. This makes it the way to move a contact on
// from state 3 once it has been dealt with.
void MISSQLiteHandler::updateContactWithFriendState(int64_t state, int64_t contactId) {
    update("update contact_table set contact_friend_state = ? where contact_id = ?", {state, contactId});
}

void MISSQLiteHandler::deleteContactWithContactId(int64_t contactId) {
    update("delete from contact_table where contact_id = ?", {contactId});
}

// Runs the same statement as deleteContactWithContactId: the id alone decides, and the type of the
// row is not looked at.
void MISSQLiteHandler::deletePublicAccountWithContactId(int64_t contactId) {
    update("delete from contact_table where contact_id = ?", {contactId});
}

// The details rows stay behind until deleteDetailsOfAbsentContacts is called. Called directly
// after this, that method would empty the four details tables.
void MISSQLiteHandler::deleteAllContacts() { update("delete from contact_table"); }

// Run this after the contacts have been brought up to date. With contacts 3 and 8 stored and
// details for 3 and 5, the row for 5 goes. A contact marked old or deleted still has its row and
// so keeps its details. Table names can't be bound as parameters, so they are put into the text
// from this fixed list.
void MISSQLiteHandler::deleteDetailsOfAbsentContacts() {
    // "not exists" rather than "not in": a contact row without a user id must not make
    // every comparison unknown and keep all the rows.
    for (const char *table : {"teacher_info_table", "parent_info_table", "student_info_table", "pubaccount_info_table"})
        update(std::string("delete from ") + table +
               " where not exists (select 1 from contact_table where contact_table.contact_id = " + table +
               ".contact_id)");
}

// The minus before abs makes the call repeatable: type 2 becomes -2, and -2 stays -2, where a
// plain change of sign would turn it back to 2. The kind can still be read from the number.
void MISSQLiteHandler::updateContactAsOldWithContactId(int64_t contactId) {
    update("update contact_table set contact_type = -abs(contact_type) where contact_id = ?", {contactId});
}

// Marks the whole table. Contacts stored afterwards get their plain type back from the write, so
// the rows that remain negative are those not written since.
void MISSQLiteHandler::updateAllContactsAsOld() {
    runBatch([&] { update("update contact_table set contact_type = -abs(contact_type)"); });
}

// Returns the user id, or 0 if there is none. The role is compared with the stored type, so a
// contact marked old is not found by its plain role: type -2 doesn't match 2. If several contacts
// share the number, the first row counts.
int64_t MISSQLiteHandler::queryContactIdWithMobile(const std::string &mobile, int64_t role) {
    auto rs = query("select contact_id from contact_table where contact_phone_number = ? and contact_type = ?",
                    {mobile, role});
    int64_t contactId = rs && rs->next() ? rs->longLongIntForColumn("contact_id") : 0;
    if (rs)
        rs->close();
    return contactId;
}

// Without a role, a teacher is looked for; a parent or student with this number is not found.
int64_t MISSQLiteHandler::queryContactIdWithMobile(const std::string &mobile) {
    return queryContactIdWithMobile(mobile, static_cast<int64_t>(MISContactType::Teacher));
}

std::optional<std::string> MISSQLiteHandler::queryContactAliassWithMobile(const std::string &mobile) {
    auto rs = query("select contact_aliass from contact_table where contact_phone_number = ?", {mobile});
    // Three outcomes: the alias of the first match, an empty text when no contact has the number,
    // and no value when the contact is stored with a NULL alias. Unlike the id look-up, the type
    // plays no part, so contacts marked old are found too.
    std::optional<std::string> alias = std::string();
    if (rs && rs->next())
        alias = rs->stringForColumn("contact_aliass");
    if (rs)
        rs->close();
    return alias;
}

// ---- Details rows ---------------------------------------------------------------------

void MISSQLiteHandler::insertTeacherInfosWithContactTeacherProtocolTeachers(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>> &teachers) {
    // Writes details without asking whether the contact has a row in contact_table, so this may
    // run before or after the contact rows. A later clean-up removes details that have no contact.
    runBatch([&] { kContactsTeacherInfoTable.writeAll(db_, teachers, teacherInfoRowOf); });
}

void MISSQLiteHandler::insertTeacherInfosWithContactTeacherProtocolTeachers(
    const std::vector<std::shared_ptr<MISContactParentProtocolTeacher>> &teachers) {
    runBatch([&] { kContactsTeacherInfoTable.writeAll(db_, teachers, teacherInfoRowOf); });
}

void MISSQLiteHandler::insertTeacherInfoWithHonorInfo(const std::optional<std::string> &honorInfo,
                                                      const std::vector<std::string> &teacherClassInfos,
                                                      bool teacherVisible, int64_t contactId) {
    // For values that don't come from a protocol record. The class list is joined just as in the
    // batch, so both ways of writing leave the same text format.
    if (!db_)
        return;
    kContactsTeacherInfoTable.write(*db_, {contactId, honorInfo, joinedList(teacherClassInfos), teacherVisible},
                                    MISStoredKeys::hasRow(queryTeacherInfoWithContactId(contactId)));
}

// Gives at most one row if the details were stored by the writers here, as they update a stored
// row and do not add a second. The class list comes back in its joined form.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryTeacherInfoWithContactId(int64_t contactId) {
    return query("select * from teacher_info_table where contact_id = ?", {contactId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllTeacherInfo() {
    return query("select * from teacher_info_table");
}

void MISSQLiteHandler::insertParentInfosWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolParent>> &parents) {
    // The records are passed as they are; parentInfoRowOf picks the fields, so a new column is
    // added there and in the table's column list, not here.
    runBatch([&] { kContactsParentInfoTable.writeAll(db_, parents, parentInfoRowOf); });
}

void MISSQLiteHandler::insertParentInfosWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactParentProtocolParent>> &parents) {
    runBatch([&] { kContactsParentInfoTable.writeAll(db_, parents, parentInfoRowOf); });
}

// The child id is an ordinary column and only contactId decides the row, so a call with another
// child replaces the one stored for this parent.
void MISSQLiteHandler::insertParentInfoWithContactId(int64_t contactId, int64_t childId,
                                                     const std::string &childAvatarURL,
                                                     const std::optional<std::string> &childName, int8_t childSex,
                                                     const std::optional<std::string> &childBirthday,
                                                     const std::vector<std::string> &childClassInfos,
                                                     bool childVisible) {
    if (!db_)
        return;
    kContactsParentInfoTable.write(*db_,
                                   {contactId, childId, childAvatarURL, childName, childSex, childBirthday,
                                    joinedList(childClassInfos), childVisible},
                                   MISStoredKeys::hasRow(queryParentInfoWithContactId(contactId)));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryParentInfoWithContactId(int64_t contactId) {
    return query("select * from parent_info_table where contact_id = ?", {contactId});
}

// In the rows written here and by the next method, contact id and student id are the same number,
// since studentInfoRowOf uses studentID for both.
void MISSQLiteHandler::insertStudentInfosWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactParentProtocolStudent>> &students) {
    runBatch([&] { kContactsStudentInfoTable.writeAll(db_, students, studentInfoRowOf); });
}

void MISSQLiteHandler::insertStudentInfosWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactStudentProtocolStudent>> &students) {
    runBatch([&] { kContactsStudentInfoTable.writeAll(db_, students, studentInfoRowOf); });
}

// Here the two ids come in separately and may differ. The row is looked up and updated by
// contactId; studentId is just stored.
void MISSQLiteHandler::insertStudentInfoWithContactId(
    int64_t contactId, int64_t studentId, const std::string &studentAvatarURL, const std::string &studentName,
    int8_t studentSex, const std::string &studentBirthday, const std::vector<std::string> &studentClassInfos,
    bool studentVisible, const std::optional<std::string> &studentHonorInfo) {
    if (!db_)
        return;
    kContactsStudentInfoTable.write(*db_,
                                    {contactId, studentId, studentAvatarURL, studentName, studentSex,
                                     studentBirthday, joinedList(studentClassInfos), studentVisible, studentHonorInfo},
                                    MISStoredKeys::hasRow(queryStudentInfoWithContactId(contactId)));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryStudentInfoWithContactId(int64_t contactId) {
    return query("select * from student_info_table where contact_id = ?", {contactId});
}

// Stores the visibility of each account. The name and picture are in contact_table, so both
// inserts are needed for a complete account.
void MISSQLiteHandler::insertPubInfosWithContactParentProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { kContactsPubInfoTable.writeAll(db_, pubAccounts, pubInfoRowOf); });
}

void MISSQLiteHandler::insertPubInfosWithContactTeacherProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { kContactsPubInfoTable.writeAll(db_, pubAccounts, pubInfoRowOf); });
}

// The account id serves as the contact_id of the row, which is why the look-up by contact id finds
// it.
void MISSQLiteHandler::insertPubInfoWithPubAccountID(int64_t pubAccountID, int8_t pubAccountVisible) {
    if (!db_)
        return;
    kContactsPubInfoTable.write(*db_, {pubAccountID, pubAccountVisible},
                                MISStoredKeys::hasRow(queryPublicAccountInfoWithContactId(pubAccountID)));
}

// Here too the contact id is the account id. The result holds the visibility alone; everything
// else about the account is in contact_table.
std::shared_ptr<MISResultSet> MISSQLiteHandler::queryPublicAccountInfoWithContactId(int64_t contactId) {
    return query("select * from pubaccount_info_table where contact_id = ?", {contactId});
}
