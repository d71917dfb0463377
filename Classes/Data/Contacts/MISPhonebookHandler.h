#pragma once
// The phone books as the store keeps them, read back as records: the teacher's
// classes with the members of each, the school book and the parent class book. The
// messaging session merges each fetched book into the store and reads the stored one
// through here first; the phone-book screens show what is read here. It holds no
// data of its own, so nothing is dropped at sign-out: the books live in the user's
// own database.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISClassInfo;
class MISPhoneBookContact;

// The kinds of phone book.
enum class MISPhonebookTypeCode : int64_t { TeacherClass = 1, School = 2, ParentClass = 3 };

class MISPhonebookHandler {
public:
    // The shared instance, created on first use.
    static std::shared_ptr<MISPhonebookHandler> handler();
    virtual ~MISPhonebookHandler() = default;

    // Every reader answers its records in store order; an empty table gives an empty
    // array. Ids are read at their full 64 bits, the width the replies carry, so a
    // merge that compares stored ids with a reply's matches every stored entry.
    std::vector<std::shared_ptr<MISClassInfo>> getAllTeacherPBClasses();
    // The stored members of the class (classId stays 0 on each).
    std::vector<std::shared_ptr<MISPhoneBookContact>> getAllTeacherClassPBContactsWithClassId(int64_t classId);
    std::vector<std::shared_ptr<MISPhoneBookContact>> getAllTeacherSchoolPBContacts();
    // With `role`.
    std::vector<std::shared_ptr<MISPhoneBookContact>> getAllParentClassPBContacts();

    // Writes the entry's invitation day in the book of that kind: the class's (kind 1,
    // the class id naming it), the school's (2) or the parent class book (3); any
    // other kind writes nothing.
    void updateInviteTimeWithContact(const std::shared_ptr<MISPhoneBookContact>& contact, int64_t classId,
                                     const std::string& inviteTime, int64_t phonebookType);

    // Nothing to drop.
    void logout();
};
