/*
 * Converts between dates, milliseconds and display text, and answers small calendar questions.
 * Formatting and parsing go through one formatter per thread and day arithmetic through one
 * calendar per thread, both following the device's current time zone. Results can therefore change
 * when the user changes the zone or, for formatted text, the locale.
 */
#include "Core/Utils.h"

#include "Platform/Bundle.h"
#include "Platform/Calendar.h"
#include "Platform/DateFormatter.h"

#include <cmath>
#include <limits>

using platform::Date;

namespace {
// Each call works as with a new formatter in the device's current zone and locale;
// the ICU formatter behind it is kept per thread because making one is costly.
platform::DateFormatter& formatter(std::string_view fmt) {
    // The returned reference is shared by all calls on this thread, and the next call changes its
    // format, so it must be used at once and not kept.
    thread_local std::unique_ptr<platform::DateFormatter> f;
    const std::string zone = platform::Device::timeZone();
    const std::string locale = platform::Device::localeIdentifier();
    if (!f) f = std::make_unique<platform::DateFormatter>();
    f->setTimeZone(zone);
    f->setLocale(locale);
    f->setDateFormat(fmt);
    return *f;
}

platform::Calendar& calendar() {
    thread_local std::unique_ptr<platform::Calendar> c;
    const std::string zone = platform::Device::timeZone();
    if (!c || c->timeZone() != zone) c = std::make_unique<platform::Calendar>(zone);
    return *c;
}
} // namespace

std::string Utils::stringFromDate(std::optional<Date> date, std::string_view fmt) {
    if (!date) return {};
    return formatter(fmt).stringFromDate(*date);
}

std::optional<Date> Utils::dateFromString(std::string_view text, std::string_view fmt) {
    if (text.empty()) return std::nullopt;
    return formatter(fmt).dateFromString(text);
}

Date Utils::dateFromMS(int64_t ms) { return Date{static_cast<double>(ms) / 1000.0}; }

int64_t Utils::date2MS(Date date) {
    // Cuts towards zero, so 1.2349 s gives 1234. The checks that follow are needed because
    // converting a NaN or an out-of-range double to int64_t is undefined.
    const double ms = std::trunc(date.seconds * 1000.0);
    if (std::isnan(ms)) return 0;
    if (ms >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (ms <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ms);
}

// Counts from today's midnight, not from now, in days of 86400 seconds: 06:00 tomorrow is normally
// 1.25 and noon yesterday -0.5.
double Utils::dayIntervalSinceToday(Date date) {
    const Date midnight = calendar().startOfDay(Date::now());
    return date.timeIntervalSinceDate(midnight) / 86400.0;
}

std::string Utils::timeStrFromDate(Date date) { return timeStrFrom(date.timeIntervalSince1970()); }

std::string Utils::timeStrFrom(double seconds) {
    const Date date{seconds};
    const Date now = Date::now();
    const double d = std::fabs(date.timeIntervalSinceDate(now));
    const std::optional<Date> midnight = dateFromString(stringFromDate(now, "yyyyMMdd"), "yyyyMMdd");
    // Must come before the checks on d: at 00:01 a time two minutes back belongs to yesterday and
    // gets its date, not a count of minutes. Later today, 300 seconds back gives 300 / 60 = 5
    // minutes.
    if (midnight && date <= *midnight) return stringFromDate(date, "MM-dd HH:mm");
    if (d < 60) return "刚刚";
    if (d < 3600) return std::to_string(static_cast<int>(d / 60)) + "分钟前";
    if (d < 86400) return stringFromDate(date, "今天HH:mm");
    return {};
}

std::string Utils::timeStart2end(double start, double end) {
    return stringFromDate(Date{start}, "yyyy/MM/dd") + "-" + stringFromDate(Date{end}, "yyyy/MM/dd");
}

std::string Utils::mothStart2end(double start, double end) {
    return stringFromDate(Date{start}, "MM/dd") + "-" + stringFromDate(Date{end}, "MM/dd");
}

std::string Utils::weekNameFromDate(Date date) {
    // The week is the same in every calendar, so the Gregorian one gives the weekday.
    switch (calendar().components(date).weekday) {
    case 1: return "星期日";
    case 3: return "星期二";
    case 4: return "星期三";
    case 5: return "星期四";
    case 6: return "星期五";
    case 7: return "星期六";
    default: return "星期一";
    }
}

int64_t Utils::getDateCountInMonth(int64_t year, int64_t month) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    // Century years are leap years only when divisible by 400: 2000 has 29 days, 1900 has 28. A
    // month outside 1 to 12 gives 0.
    case 2: return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default: return 0;
    }
}
