#pragma once
// Date helpers around one shared formatter and one shared Gregorian calendar, made
// at first use in the device's locale and time zone of that moment. Main thread only:
// every call replaces the shared formatter's pattern.
#include "Platform/Clock.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

class MISDateUtils {
public:
    // The empty text for a missing date or pattern.
    static std::string stringFromDate(std::optional<platform::Date> date, std::string_view fmt);
    static std::string stringFromTimeInterval(double seconds, std::string_view fmt);
    static std::string stringFromNowFmt(std::string_view fmt);
    // nullopt for an empty text or pattern, or a text that does not match.
    static std::optional<platform::Date> dateFromString(std::string_view text, std::string_view fmt);
    // Seconds since 1970 of dateFromString; 0 when it gives no date.
    static double timeIntervalFromString(std::string_view text, std::string_view fmt);

    static platform::Date now();
    static double nowTimeInterval();
    static platform::Date dateWithMS(double ms);
    // Milliseconds, fraction dropped: 0 below 1970 and all bits set for a missing date.
    static uint64_t msWithDate(std::optional<platform::Date> date);
    // A text or number read as milliseconds; any other value counts as 0.
    static platform::Date dateWithMSString(const nlohmann::json& value);

    // These count n in hours (n × 3600 s), whatever the name says.
    static platform::Date dateAfterNowDay(int64_t day);
    static platform::Date dateBeforeNowDay(int64_t day);
    static platform::Date dateBeforeDate(platform::Date date, int64_t day);
    static platform::Date dateAfterDate(platform::Date date, int64_t day);

    // 1 Sunday to 7 Saturday, in the shared calendar.
    static int64_t weekdayFromDate(platform::Date date);
    static int64_t weekDayFromNow();
    // "星期日" to "星期六"; the empty text for another weekday value.
    static std::string weekNameFromDate(platform::Date date);
    static std::string weekNameFromNow();

    static int64_t yearFromDate(platform::Date date);
    static int64_t monthFromDate(platform::Date date);
    static int64_t dayFromDate(platform::Date date);
    static int64_t hourFromDate(platform::Date date);
    static int64_t minuteFromDate(platform::Date date);
    static int64_t secondFromDate(platform::Date date);
    static int64_t nowYear();
    static int64_t nowMonth();
    static int64_t nowDay();
    static int64_t nowHour();
    static int64_t nowMinute();
    static int64_t nowSecond();
};
