#pragma once
// The phone-book day: the day stamp that limits the phone books to one download and a
// person to one invitation per day, and the download days the store keeps per book.
//
// The stamp is the text "yyyyMMdd" of the current time plus eight hours, formatted in
// the device's time zone: on a device eight hours ahead of UTC the day turns at 16:00.
//
// The store keys a book's download day by a class id: 0 the class list, 1 the school
// book, 2 the parent-side class book, and a class's own id for its entries. A class
// whose id is one of those three would read another book's day as its own (and
// overwrite it), so such a class never counts as downloaded today and stamps nothing.
#include <any>
#include <cstdint>
#include <string>

namespace MISPhoneBookDay {

inline constexpr int64_t kClassListKey = 0;
inline constexpr int64_t kSchoolBookKey = 1;
inline constexpr int64_t kParentBookKey = 2;

// Today's stamp.
std::string today();

// Whether the book under `key` was downloaded on the day `day` (the key's stored day
// equals it). A class's entries go through the class forms below.
bool isBookOfDay(int64_t key, const std::string& day);
// Stores `day` as the book's download day.
void stampBook(int64_t key, const std::string& day);

// The entries of the class: never of the day for a class id that is a book key.
bool isClassOfDay(int64_t classId, const std::string& day);
// Stores the class's download day; nothing for a class id that is a book key.
void stampClass(int64_t classId, const std::string& day);

// Stamps the book a fetch reply holds (the object of MISTeacherClassPhoneBookNotify,
// MISTeacherSchoolPhoneBookNotify or MISParentClassPhoneBookNotify): the class list,
// the class its entries were filed under, the school book or the parent-side book.
// Any other object stamps nothing. The store holds the reply's book once it is
// announced, whichever page hears it.
void stampReply(const std::any& reply, const std::string& day);

} // namespace MISPhoneBookDay
