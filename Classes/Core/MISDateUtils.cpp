/*
 * Converts between dates, text, milliseconds and calendar fields. Text conversions run through
 * stringFromDate and dateFromString, which share one formatter and set its pattern right before
 * each use. Weekday, year and the other fields come from one shared calendar. The variants for the
 * present moment read the clock and hand that date to the function that takes one.
 */
#include "Core/MISDateUtils.h"

#include "Core/TolerantValue.h"
#include "Platform/Calendar.h"
#include "Platform/DateFormatter.h"
#include "Platform/Singletons.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

using platform::Date;

namespace {
// The formatter and calendar shared for the life of the app (a fresh app in each test).
struct SharedDateTools {
    platform::DateFormatter formatter;
    platform::Calendar calendar;
};

SharedDateTools& shared() {
    return *platform::Singletons::get<SharedDateTools>([] { return std::make_shared<SharedDateTools>(); });
}

// The numbering starts at 1, so the index is one less: 1 gives 星期日 and 7 gives 星期六. The range is
// tested before the table is read, so 0 or 8 never indexes outside it.
const char* weekName(int64_t weekday) {
    static const char* const kNames[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return weekday >= 1 && weekday <= 7 ? kNames[weekday - 1] : "";
}
} // namespace

std::string MISDateUtils::stringFromDate(std::optional<Date> date, std::string_view fmt) {
    // Only a missing date gives the empty text here; a date of 0 seconds is a real date and is
    // formatted.
    if (!date || fmt.empty()) return {};
    auto& f = shared().formatter;
    // Must precede the call below: the formatter still holds the pattern of whichever call used it
    // last.
    f.setDateFormat(fmt);
    return f.stringFromDate(*date);
}

std::string MISDateUtils::stringFromTimeInterval(double seconds, std::string_view fmt) {
    return stringFromDate(Date{seconds}, fmt);
}

std::string MISDateUtils::stringFromNowFmt(std::string_view fmt) { return stringFromDate(now(), fmt); }

std::optional<Date> MISDateUtils::dateFromString(std::string_view text, std::string_view fmt) {
    if (text.empty() || fmt.empty()) return std::nullopt;
    auto& f = shared().formatter;
    f.setDateFormat(fmt);
    return f.dateFromString(text);
}

double MISDateUtils::timeIntervalFromString(std::string_view text, std::string_view fmt) {
    auto date = dateFromString(text, fmt);
    // The start of 1970 also gives 0, so a caller that must tell it from a failed parse needs
    // dateFromString.
    return date ? date->timeIntervalSince1970() : 0;
}

Date MISDateUtils::now() { return Date::now(); }
double MISDateUtils::nowTimeInterval() { return platform::Clock::now(); }
Date MISDateUtils::dateWithMS(double ms) { return Date{ms / 1000.0}; }

uint64_t MISDateUtils::msWithDate(std::optional<Date> date) {
    if (!date) return std::numeric_limits<uint64_t>::max();
    // 1.2345 s becomes 1234.5 and then 1234.
    const double ms = std::trunc(date->seconds * 1000.0);
    // Every comparison with NaN is false, so the negated test catches it; ms <= 0 would let it
    // through to the cast, which is undefined for NaN.
    if (!(ms > 0)) return 0; // before 1970, or not a number
    // As a double this literal is 2^64, the first value that no longer fits, hence >= and not >.
    if (ms >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(ms);
}

Date MISDateUtils::dateWithMSString(const nlohmann::json& value) {
    return dateWithMS(TolerantValue::doubleValue(&value, true));
}

Date MISDateUtils::dateAfterNowDay(int64_t day) { return dateAfterDate(now(), day); }
Date MISDateUtils::dateBeforeNowDay(int64_t day) { return dateBeforeDate(now(), day); }
Date MISDateUtils::dateBeforeDate(Date date, int64_t day) {
    return date.dateByAddingTimeInterval(-static_cast<double>(day) * 3600);
}
Date MISDateUtils::dateAfterDate(Date date, int64_t day) {
    return date.dateByAddingTimeInterval(static_cast<double>(day) * 3600);
}

int64_t MISDateUtils::weekdayFromDate(Date date) { return shared().calendar.components(date).weekday; }
int64_t MISDateUtils::weekDayFromNow() { return weekdayFromDate(now()); }
std::string MISDateUtils::weekNameFromDate(Date date) { return weekName(weekdayFromDate(date)); }
std::string MISDateUtils::weekNameFromNow() { return weekNameFromDate(now()); }

int64_t MISDateUtils::yearFromDate(Date date) { return shared().calendar.components(date).year; }
int64_t MISDateUtils::monthFromDate(Date date) { return shared().calendar.components(date).month; }
int64_t MISDateUtils::dayFromDate(Date date) { return shared().calendar.components(date).day; }
int64_t MISDateUtils::hourFromDate(Date date) { return shared().calendar.components(date).hour; }
int64_t MISDateUtils::minuteFromDate(Date date) { return shared().calendar.components(date).minute; }
int64_t MISDateUtils::secondFromDate(Date date) { return shared().calendar.components(date).second; }
// Each of these reads the clock anew. Around ten o'clock nowHour may give 9 and nowMinute then 0,
// so fields that belong together should come from one now() passed to the functions above.
int64_t MISDateUtils::nowYear() { return yearFromDate(now()); }
int64_t MISDateUtils::nowMonth() { return monthFromDate(now()); }
int64_t MISDateUtils::nowDay() { return dayFromDate(now()); }
int64_t MISDateUtils::nowHour() { return hourFromDate(now()); }
int64_t MISDateUtils::nowMinute() { return minuteFromDate(now()); }
int64_t MISDateUtils::nowSecond() { return secondFromDate(now()); }
