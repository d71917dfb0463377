/*
 * Keeps one download day per phone book in the store and tells whether a book is already of today.
 * A page takes the text from today(), compares it with the stored one through isBookOfDay, and
 * after a reply has stampReply write it back. Class entries go through the class forms, which turn
 * away ids that double as book keys.
 */
#include "Contacts/MISPhoneBookDay.h"

#include "Core/Utils.h"
#include "Platform/Clock.h"
#include "Protocol/PhoneBook/MISParentPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherSchoolPhoneBookProtocol.h"
#include "Store/MISSQLiteHandler.h"

namespace {
// Eight hours: the stamp's day is the one in UTC+16 on a UTC+8 device.
constexpr double kPhoneBookDayShift = 28800;
// The kind of a class-book reply that holds the class list.
constexpr int64_t kPhoneBookDayClassListType = 1;

bool isBookKey(int64_t classId) {
    return classId == MISPhoneBookDay::kClassListKey || classId == MISPhoneBookDay::kSchoolBookKey ||
           classId == MISPhoneBookDay::kParentBookKey;
}
} // namespace

namespace MISPhoneBookDay {

std::string today() {
    // The shift comes before formatting, so month and year roll over too: 15:59 on 31 December
    // still gives 1231, while 16:00 gives 0101 of the next year.
    return Utils::stringFromDate(platform::Date::now().dateByAddingTimeInterval(kPhoneBookDayShift), "yyyyMMdd");
}

bool isBookOfDay(int64_t key, const std::string& day) {
    return MISSQLiteHandler::handler()->getUpdateTimeWithClassId(key) == day;
}

void stampBook(int64_t key, const std::string& day) { MISSQLiteHandler::handler()->updatePhonebookWithClassId(key, day); }

bool isClassOfDay(int64_t classId, const std::string& day) { return !isBookKey(classId) && isBookOfDay(classId, day); }

void stampClass(int64_t classId, const std::string& day) {
    if (!isBookKey(classId)) stampBook(classId, day);
}

void stampReply(const std::any& reply, const std::string& day) {
    // The pointer form of any_cast yields null on another type instead of throwing, so each branch
    // doubles as a type test. A matching but null reply stamps nothing.
    if (const auto* classBook = std::any_cast<std::shared_ptr<MISTeacherClassPhoneBookProtocol>>(&reply)) {
        if (!*classBook) return;
        if ((*classBook)->type == kPhoneBookDayClassListType)
            stampBook(kClassListKey, day);
        else
            stampClass((*classBook)->classId, day);
    } else if (const auto* school = std::any_cast<std::shared_ptr<MISTeacherSchoolPhoneBookProtocol>>(&reply)) {
        if (*school) stampBook(kSchoolBookKey, day);
    } else if (const auto* parent = std::any_cast<std::shared_ptr<MISParentPhoneBookProtocol>>(&reply)) {
        if (*parent) stampBook(kParentBookKey, day);
    }
}

} // namespace MISPhoneBookDay
