/*
 * Reads the phone books from the store and writes invitation days back to it. Each getter runs one
 * query, turns its rows into new objects and closes the result set; nothing is kept here between
 * calls, so a later read queries the store again. The three contact books share one row reader,
 * and an update picks its table by the phone-book type.
 */
#include "Data/Contacts/MISPhonebookHandler.h"

#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Platform/Singletons.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

namespace {

// The entries of a phone-book query, one per row in row order; `withRole` for the
// parent class book, the only one with a role column.
std::vector<std::shared_ptr<MISPhoneBookContact>> entriesOf(const std::shared_ptr<MISResultSet>& rs, bool withRole) {
    std::vector<std::shared_ptr<MISPhoneBookContact>> entries;
    // A null result set counts as no rows, so callers get an empty list and cannot tell it from an
    // empty book.
    while (rs && rs->next()) {
        auto entry = MISPhoneBookContact::create();
        entry->userId = rs->longLongIntForColumn("user_Id");
        entry->username = rs->stringForColumn("user_name").value_or("");
        entry->mobile = rs->stringForColumn("mobile").value_or("");
        entry->flag = rs->intForColumn("flag");
        entry->pinyin = rs->stringForColumn("pinyin").value_or("");
        entry->thumb = rs->stringForColumn("thumb").value_or("");
        // Taken over without a default, unlike the texts above, so a NULL column stays distinct
        // from an empty text.
        entry->inviteTime = rs->stringForColumn("inviteTime");
        // Entries of the other books keep role 0, and the column is not asked for in their rows.
        if (withRole) entry->role = static_cast<int8_t>(rs->intForColumn("role"));
        entries.push_back(std::move(entry));
    }
    if (rs) rs->close();
    return entries;
}

} // namespace

std::shared_ptr<MISPhonebookHandler> MISPhonebookHandler::handler() {
    return platform::Singletons::get<MISPhonebookHandler>([] { return std::make_shared<MISPhonebookHandler>(); });
}

std::vector<std::shared_ptr<MISClassInfo>> MISPhonebookHandler::getAllTeacherPBClasses() {
    std::vector<std::shared_ptr<MISClassInfo>> classes;
    auto rs = MISSQLiteHandler::handler()->queryAllTeacherClassesPB();
    while (rs && rs->next()) {
        auto info = MISClassInfo::create();
        info->classId = rs->longLongIntForColumn("class_Id");
        info->className = rs->stringForColumn("class_name").value_or("");
        classes.push_back(std::move(info));
    }
    if (rs) rs->close();
    return classes;
}

std::vector<std::shared_ptr<MISPhoneBookContact>>
MISPhonebookHandler::getAllTeacherClassPBContactsWithClassId(int64_t classId) {
    return entriesOf(MISSQLiteHandler::handler()->queryTeacherClassPBContactsWithClassId(classId), false);
}

std::vector<std::shared_ptr<MISPhoneBookContact>> MISPhonebookHandler::getAllTeacherSchoolPBContacts() {
    return entriesOf(MISSQLiteHandler::handler()->queryAllTeacherCampusPB(), false);
}

std::vector<std::shared_ptr<MISPhoneBookContact>> MISPhonebookHandler::getAllParentClassPBContacts() {
    return entriesOf(MISSQLiteHandler::handler()->queryAllParentClassPB(), true);
}

// Writes to the store only: `contact` supplies the user id and keeps its old `inviteTime`, so a
// caller that goes on showing it has to set the day itself or read the book again.
void MISPhonebookHandler::updateInviteTimeWithContact(const std::shared_ptr<MISPhoneBookContact>& contact,
                                                      int64_t classId, const std::string& inviteTime,
                                                      int64_t phonebookType) {
    if (!contact) return;
    auto store = MISSQLiteHandler::handler();
    // A type code that matches no case writes nothing and reports nothing.
    switch (static_cast<MISPhonebookTypeCode>(phonebookType)) {
    case MISPhonebookTypeCode::TeacherClass:
        // Only this book needs the class beside the user id; the other two cases ignore `classId`.
        store->updateTeacherClassPBClassId(classId, contact->userId, inviteTime);
        break;
    case MISPhonebookTypeCode::School:
        store->updateTeacherCampusPBContactId(contact->userId, inviteTime);
        break;
    case MISPhonebookTypeCode::ParentClass:
        store->updatePatentClassPBContactId(contact->userId, inviteTime);
        break;
    }
}

void MISPhonebookHandler::logout() {}
