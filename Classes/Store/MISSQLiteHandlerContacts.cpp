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

namespace {

const std::vector<std::string> kNoItems;

// The stored form of a list of texts: each item followed by "||"; "" for none.
std::string joinedList(const std::vector<std::string> &items) {
    std::string text;
    for (const auto &item : items)
        text += item + "||";
    return text;
}

const std::vector<std::string> &itemsOf(const std::optional<std::vector<std::string>> &list) {
    return list ? *list : kNoItems;
}

// The friend state a person record is stored with. A pushed friend (state 1) that is
// not preset and not already a live friend in memory is stored as 3, so the next
// rebuild greets it once. Memory, not the store, decides: it holds the contacts as of
// the last rebuild, which runs only after every batch of a reply is written.
int32_t storedFriendState(int8_t serverState, bool isPush, int8_t preset, int64_t userId) {
    if (serverState != static_cast<int32_t>(MISContactFriendState::Friend) || !isPush || preset != 0)
        return serverState;
    auto held = MISContactDataHandler::handler()->getContact(userId);
    bool live = held && held->isLogicDelete == 0 &&
                held->contactFriendState == static_cast<int32_t>(MISContactFriendState::Friend);
    return live ? serverState : static_cast<int32_t>(MISContactFriendState::PushAccepted);
}

std::shared_ptr<MISContactUser> newContact(MISContactType type) {
    auto contact = MISContactUser::create();
    contact->contactType = static_cast<int8_t>(type);
    contact->isLogicDelete = 0;
    return contact;
}

template <class Teacher> std::shared_ptr<MISContactUser> contactOfTeacher(const Teacher &r, bool isPush) {
    auto c = newContact(MISContactType::Teacher);
    c->contactID = r.teacherID;
    c->contactRelaID = r.teacherContactID;
    c->contactName = r.teacherName;
    c->pinyinName = r.teacherAliasesPY;
    c->sex = r.teacherSex;
    c->alias = r.teacherAliase;
    c->isPreset = r.teacherPreset != 0;
    c->verifyText = r.teacherVerifyText;
    c->level = r.teacherLevel;
    c->phonenumber = r.teacherPhone;
    c->signature = r.teacherSignature;
    c->birthday = r.teacherBirthday;
    c->avatarAdress = r.teacherAvatarURL;
    c->contactFriendState = storedFriendState(r.teacherFriendState, isPush, r.teacherPreset, r.teacherID);
    return c;
}

template <class Parent> std::shared_ptr<MISContactUser> contactOfParent(const Parent &r, bool isPush) {
    auto c = newContact(MISContactType::Parent);
    c->contactID = r.parentID;
    c->contactRelaID = r.parentContactID;
    c->contactName = r.parentName;
    c->pinyinName = r.parentAliasesPY;
    c->sex = r.parentSex;
    c->alias = r.parentAliase;
    c->isPreset = r.parentPreset != 0;
    c->verifyText = r.parentVerifyText;
    c->level = r.parentLevel;
    c->phonenumber = r.parentPhone;
    c->signature = r.parentSignature;
    c->birthday = r.parentBirthday;
    c->avatarAdress = r.childAvatarURL; // a parent is shown with the child's picture
    c->contactFriendState = storedFriendState(r.parentFriendState, isPush, r.parentPreset, r.parentID);
    return c;
}

template <class Student> std::shared_ptr<MISContactUser> contactOfStudent(const Student &r, bool isPush) {
    auto c = newContact(MISContactType::Student);
    c->contactID = r.studentID;
    c->contactRelaID = r.studentContactID;
    c->contactName = r.studentName;
    c->pinyinName = r.studentAliasesPY;
    c->sex = r.studentSex;
    c->alias = r.studentAliase;
    c->isPreset = r.studentPreset != 0;
    c->verifyText = r.studentVerifyText;
    c->level = r.studentLevel;
    c->phonenumber = r.studentPhone;
    c->signature = r.studentSignature;
    c->birthday = r.studentBirthday;
    c->avatarAdress = r.studentAvatarURL;
    c->contactFriendState = storedFriendState(r.studentFriendState, isPush, r.studentPreset, r.studentID);
    return c;
}

template <class PubAccount> std::shared_ptr<MISContactUser> contactOfPubAccount(const PubAccount &r) {
    auto c = newContact(MISContactType::PublicAccount);
    c->contactID = r.pubAccountID;
    c->contactRelaID = r.pubAccountContactID;
    c->contactName = r.pubAccountName;
    c->pinyinName = r.pubAccountNamePY;
    c->alias = r.pubAccountName;
    c->isPreset = r.pubAccountPreset != 0;
    c->signature = r.pubAccountSignature;
    c->avatarAdress = r.pubAccountAvatarURL;
    c->contactFriendState = static_cast<int32_t>(MISContactFriendState::Pending);
    return c;
}

// True when the query yields a first row; the rows are let go at once.
bool hasRow(const std::shared_ptr<MISResultSet> &rs) {
    bool found = rs && rs->next();
    if (rs)
        rs->close();
    return found;
}

// ---- Row writers: an update of the stored row or an insert, as `stored` says ----

void writeContact(MISDatabase &db, const MISContactUser &c, bool stored) {
    if (stored)
        db.executeUpdate("update contact_table set contact_server_id = ?, contact_name = ?, contact_pinyin_name = ?, "
                         "contact_sex = ?, contact_aliass = ?, contact_friend_state = ?, contact_preset = ?, "
                         "contact_verify = ?, contact_level = ?, contact_phone_number = ?, contact_signature = ?, "
                         "contact_student_birthday = ?, contact_avatar = ?, contact_type = ?, logic_delete = ? "
                         "where contact_id = ?",
                         {c.contactRelaID, c.contactName, c.pinyinName, c.sex, c.alias, c.contactFriendState,
                          c.isPreset, c.verifyText, c.level, c.phonenumber, c.signature, c.birthday, c.avatarAdress,
                          c.contactType, 0, c.contactID});
    else
        db.executeUpdate("insert into contact_table (contact_id, contact_server_id, contact_name, contact_pinyin_name, "
                         "contact_sex, contact_aliass, contact_friend_state, contact_preset, contact_verify, "
                         "contact_level, contact_phone_number, contact_signature, contact_student_birthday, "
                         "contact_avatar, contact_type, logic_delete) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                         {c.contactID, c.contactRelaID, c.contactName, c.pinyinName, c.sex, c.alias,
                          c.contactFriendState, c.isPreset, c.verifyText, c.level, c.phonenumber, c.signature,
                          c.birthday, c.avatarAdress, c.contactType, 0});
}

// The contact rows of a batch of records, each made by `contactOf`.
template <class Records, class Make>
void writeContacts(const std::shared_ptr<MISDatabase> &db, const Records &records, Make contactOf) {
    if (!db)
        return;
    MISStoredKeys stored(db, records.size(), "select contact_id from contact_table",
                         "select 1 from contact_table where contact_id = ?");
    for (const auto &r : records) {
        if (!r)
            continue;
        auto contact = contactOf(*r);
        writeContact(*db, *contact, stored.take(contact->contactID));
    }
}

void writeTeacherInfo(MISDatabase &db, int64_t contactId, const std::optional<std::string> &honorInfo,
                      const std::vector<std::string> &classInfos, bool visible, bool stored) {
    const std::string classInfo = joinedList(classInfos);
    if (stored)
        db.executeUpdate("update teacher_info_table set teacher_honor = ?, teacher_class_info = ?, "
                         "teacher_info_visible = ? where contact_id = ?",
                         {honorInfo, classInfo, visible, contactId});
    else
        db.executeUpdate("insert into teacher_info_table (contact_id, teacher_honor, teacher_class_info, "
                         "teacher_info_visible) values (?,?,?,?)",
                         {contactId, honorInfo, classInfo, visible});
}

template <class Teachers>
void writeTeacherInfos(const std::shared_ptr<MISDatabase> &db, const Teachers &teachers) {
    if (!db)
        return;
    MISStoredKeys stored(db, teachers.size(), "select contact_id from teacher_info_table",
                         "select 1 from teacher_info_table where contact_id = ?");
    for (const auto &r : teachers)
        if (r)
            writeTeacherInfo(*db, r->teacherID, r->teacherHonorInfo, itemsOf(r->teacherClassInfos),
                             r->teacherVisible != 0, stored.take(r->teacherID));
}

void writeParentInfo(MISDatabase &db, int64_t contactId, int64_t childId, const std::string &childAvatarURL,
                     const std::optional<std::string> &childName, int8_t childSex,
                     const std::optional<std::string> &childBirthday, const std::vector<std::string> &childClassInfos,
                     bool childVisible, bool stored) {
    const std::string classInfo = joinedList(childClassInfos);
    if (stored)
        db.executeUpdate("update parent_info_table set child_id = ?, child_avatar = ?, child_name = ?, child_sex = ?, "
                         "child_birthday = ?, child_class_info = ?, child_info_visible = ? where contact_id = ?",
                         {childId, childAvatarURL, childName, childSex, childBirthday, classInfo, childVisible,
                          contactId});
    else
        db.executeUpdate("insert into parent_info_table (contact_id, child_id, child_avatar, child_name, child_sex, "
                         "child_birthday, child_class_info, child_info_visible) values (?,?,?,?,?,?,?,?)",
                         {contactId, childId, childAvatarURL, childName, childSex, childBirthday, classInfo,
                          childVisible});
}

template <class Parents>
void writeParentInfos(const std::shared_ptr<MISDatabase> &db, const Parents &parents) {
    if (!db)
        return;
    MISStoredKeys stored(db, parents.size(), "select contact_id from parent_info_table",
                         "select 1 from parent_info_table where contact_id = ?");
    for (const auto &r : parents)
        if (r)
            writeParentInfo(*db, r->parentID, r->childID, r->childAvatarURL, r->childName, r->childSex,
                            r->childBirthday, itemsOf(r->childClassInfos), r->childVisible != 0,
                            stored.take(r->parentID));
}

void writeStudentInfo(MISDatabase &db, int64_t contactId, int64_t studentId, const std::string &studentAvatarURL,
                      const std::string &studentName, int8_t studentSex, const std::string &studentBirthday,
                      const std::vector<std::string> &studentClassInfos, bool studentVisible,
                      const std::optional<std::string> &studentHonorInfo, bool stored) {
    const std::string classInfo = joinedList(studentClassInfos);
    if (stored)
        db.executeUpdate("update student_info_table set student_id = ?, student_avatar = ?, student_name = ?, "
                         "student_sex = ?, student_birthday = ?, student_class_info = ?, student_info_visible = ?, "
                         "student_honorInfo = ? where contact_id = ?",
                         {studentId, studentAvatarURL, studentName, studentSex, studentBirthday, classInfo,
                          studentVisible, studentHonorInfo, contactId});
    else
        db.executeUpdate("insert into student_info_table (contact_id, student_id, student_avatar, student_name, "
                         "student_sex, student_birthday, student_class_info, student_info_visible, "
                         "student_honorInfo) values (?,?,?,?,?,?,?,?,?)",
                         {contactId, studentId, studentAvatarURL, studentName, studentSex, studentBirthday,
                          classInfo, studentVisible, studentHonorInfo});
}

// `studentID` is both the contact id and the student id of the row.
template <class Students>
void writeStudentInfos(const std::shared_ptr<MISDatabase> &db, const Students &students) {
    if (!db)
        return;
    MISStoredKeys stored(db, students.size(), "select contact_id from student_info_table",
                         "select 1 from student_info_table where contact_id = ?");
    for (const auto &r : students)
        if (r)
            writeStudentInfo(*db, r->studentID, r->studentID, r->studentAvatarURL, r->studentName, r->studentSex,
                             r->studentBirthday, itemsOf(r->studentClassInfos), r->studentVisible,
                             r->studentHonorInfo, stored.take(r->studentID));
}

void writePubInfo(MISDatabase &db, int64_t pubAccountID, int8_t visible, bool stored) {
    if (stored)
        db.executeUpdate("update pubaccount_info_table set pubaccount_info_visible = ? where contact_id = ?",
                         {visible, pubAccountID});
    else
        db.executeUpdate("insert into pubaccount_info_table (contact_id, pubaccount_info_visible) values (?,?)",
                         {pubAccountID, visible});
}

template <class Accounts>
void writePubInfos(const std::shared_ptr<MISDatabase> &db, const Accounts &accounts) {
    if (!db)
        return;
    MISStoredKeys stored(db, accounts.size(), "select contact_id from pubaccount_info_table",
                         "select 1 from pubaccount_info_table where contact_id = ?");
    for (const auto &r : accounts)
        if (r)
            writePubInfo(*db, r->pubAccountID, r->pubAccountVisible ? 1 : 0, stored.take(r->pubAccountID));
}

} // namespace

// ---- Contact rows -----------------------------------------------------------------

void MISSQLiteHandler::insertContactWithContact(const std::shared_ptr<MISContactUser> &contact) {
    if (!contact || !db_)
        return;
    writeContact(*db_, *contact, hasRow(queryContactWithContactId(contact->contactID)));
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolTeachers(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>> &teachers, bool isPush) {
    runBatch([&] { writeContacts(db_, teachers, [&](const auto &r) { return contactOfTeacher(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolTeachers(
    const std::vector<std::shared_ptr<MISContactParentProtocolTeacher>> &teachers, bool isPush) {
    runBatch([&] { writeContacts(db_, teachers, [&](const auto &r) { return contactOfTeacher(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolParent>> &parents, bool isPush) {
    runBatch([&] { writeContacts(db_, parents, [&](const auto &r) { return contactOfParent(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactParentProtocolParent>> &parents, bool isPush) {
    runBatch([&] { writeContacts(db_, parents, [&](const auto &r) { return contactOfParent(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactParentProtocolStudent>> &students, bool isPush) {
    runBatch([&] { writeContacts(db_, students, [&](const auto &r) { return contactOfStudent(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactStudentProtocolStudent>> &students, bool isPush) {
    runBatch([&] { writeContacts(db_, students, [&](const auto &r) { return contactOfStudent(r, isPush); }); });
}

void MISSQLiteHandler::insertContactWithContactTeacherProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { writeContacts(db_, pubAccounts, [](const auto &r) { return contactOfPubAccount(r); }); });
}

void MISSQLiteHandler::insertContactWithContactParentProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { writeContacts(db_, pubAccounts, [](const auto &r) { return contactOfPubAccount(r); }); });
}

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

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryContactWithContactId(int64_t contactId) {
    return query("select * from contact_table where contact_id = ?", {contactId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryContactWithContactServerId(int64_t relaId) {
    return query("select * from contact_table where contact_server_id = ?", {relaId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllContact() { return query("select * from contact_table"); }

void MISSQLiteHandler::updateContactWithAlias(const std::string &alias, int64_t contactId) {
    update("update contact_table set contact_aliass = ? where contact_id = ?", {alias, contactId});
}

void MISSQLiteHandler::updateContactWithFriendState(int64_t state, int64_t contactId) {
    update("update contact_table set contact_friend_state = ? where contact_id = ?", {state, contactId});
}

void MISSQLiteHandler::deleteContactWithContactId(int64_t contactId) {
    update("delete from contact_table where contact_id = ?", {contactId});
}

void MISSQLiteHandler::deletePublicAccountWithContactId(int64_t contactId) {
    update("delete from contact_table where contact_id = ?", {contactId});
}

void MISSQLiteHandler::deleteAllContacts() { update("delete from contact_table"); }

void MISSQLiteHandler::updateContactAsOldWithContactId(int64_t contactId) {
    update("update contact_table set contact_type = -abs(contact_type) where contact_id = ?", {contactId});
}

void MISSQLiteHandler::updateAllContactsAsOld() {
    runBatch([&] { update("update contact_table set contact_type = -abs(contact_type)"); });
}

int64_t MISSQLiteHandler::queryContactIdWithMobile(const std::string &mobile, int64_t role) {
    auto rs = query("select contact_id from contact_table where contact_phone_number = ? and contact_type = ?",
                    {mobile, role});
    int64_t contactId = rs && rs->next() ? rs->longLongIntForColumn("contact_id") : 0;
    if (rs)
        rs->close();
    return contactId;
}

int64_t MISSQLiteHandler::queryContactIdWithMobile(const std::string &mobile) {
    return queryContactIdWithMobile(mobile, static_cast<int64_t>(MISContactType::Teacher));
}

std::optional<std::string> MISSQLiteHandler::queryContactAliassWithMobile(const std::string &mobile) {
    auto rs = query("select contact_aliass from contact_table where contact_phone_number = ?", {mobile});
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
    runBatch([&] { writeTeacherInfos(db_, teachers); });
}

void MISSQLiteHandler::insertTeacherInfosWithContactTeacherProtocolTeachers(
    const std::vector<std::shared_ptr<MISContactParentProtocolTeacher>> &teachers) {
    runBatch([&] { writeTeacherInfos(db_, teachers); });
}

void MISSQLiteHandler::insertTeacherInfoWithHonorInfo(const std::optional<std::string> &honorInfo,
                                                      const std::vector<std::string> &teacherClassInfos,
                                                      bool teacherVisible, int64_t contactId) {
    if (!db_)
        return;
    writeTeacherInfo(*db_, contactId, honorInfo, teacherClassInfos, teacherVisible,
                     hasRow(queryTeacherInfoWithContactId(contactId)));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryTeacherInfoWithContactId(int64_t contactId) {
    return query("select * from teacher_info_table where contact_id = ?", {contactId});
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryAllTeacherInfo() {
    return query("select * from teacher_info_table");
}

void MISSQLiteHandler::insertParentInfosWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolParent>> &parents) {
    runBatch([&] { writeParentInfos(db_, parents); });
}

void MISSQLiteHandler::insertParentInfosWithContactTeacherProtocolParents(
    const std::vector<std::shared_ptr<MISContactParentProtocolParent>> &parents) {
    runBatch([&] { writeParentInfos(db_, parents); });
}

void MISSQLiteHandler::insertParentInfoWithContactId(int64_t contactId, int64_t childId,
                                                     const std::string &childAvatarURL,
                                                     const std::optional<std::string> &childName, int8_t childSex,
                                                     const std::optional<std::string> &childBirthday,
                                                     const std::vector<std::string> &childClassInfos,
                                                     bool childVisible) {
    if (!db_)
        return;
    writeParentInfo(*db_, contactId, childId, childAvatarURL, childName, childSex, childBirthday, childClassInfos,
                    childVisible, hasRow(queryParentInfoWithContactId(contactId)));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryParentInfoWithContactId(int64_t contactId) {
    return query("select * from parent_info_table where contact_id = ?", {contactId});
}

void MISSQLiteHandler::insertStudentInfosWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactParentProtocolStudent>> &students) {
    runBatch([&] { writeStudentInfos(db_, students); });
}

void MISSQLiteHandler::insertStudentInfosWithContactTeacherProtocolStudents(
    const std::vector<std::shared_ptr<MISContactStudentProtocolStudent>> &students) {
    runBatch([&] { writeStudentInfos(db_, students); });
}

void MISSQLiteHandler::insertStudentInfoWithContactId(
    int64_t contactId, int64_t studentId, const std::string &studentAvatarURL, const std::string &studentName,
    int8_t studentSex, const std::string &studentBirthday, const std::vector<std::string> &studentClassInfos,
    bool studentVisible, const std::optional<std::string> &studentHonorInfo) {
    if (!db_)
        return;
    writeStudentInfo(*db_, contactId, studentId, studentAvatarURL, studentName, studentSex, studentBirthday,
                     studentClassInfos, studentVisible, studentHonorInfo,
                     hasRow(queryStudentInfoWithContactId(contactId)));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryStudentInfoWithContactId(int64_t contactId) {
    return query("select * from student_info_table where contact_id = ?", {contactId});
}

void MISSQLiteHandler::insertPubInfosWithContactParentProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { writePubInfos(db_, pubAccounts); });
}

void MISSQLiteHandler::insertPubInfosWithContactTeacherProtocolPubAccounts(
    const std::vector<std::shared_ptr<MISContactTeacherProtocolPubAccount>> &pubAccounts) {
    runBatch([&] { writePubInfos(db_, pubAccounts); });
}

void MISSQLiteHandler::insertPubInfoWithPubAccountID(int64_t pubAccountID, int8_t pubAccountVisible) {
    if (!db_)
        return;
    writePubInfo(*db_, pubAccountID, pubAccountVisible, hasRow(queryPublicAccountInfoWithContactId(pubAccountID)));
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryPublicAccountInfoWithContactId(int64_t contactId) {
    return query("select * from pubaccount_info_table where contact_id = ?", {contactId});
}
