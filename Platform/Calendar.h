#pragma once
// NSCalendar stand-in on ICU: the Gregorian calendar in a time zone (the device's
// at creation unless given), splitting dates into their components and finding
// the start of a day. One calendar must not be used by two threads at once.
#include "Platform/Clock.h"

#include <memory>
#include <string>

namespace platform {

struct DateComponents {
    int year = 0;
    int month = 0;   // 1 to 12
    int day = 0;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;
    int second = 0;
    int weekday = 0; // 1 Sunday to 7 Saturday
};

class Calendar {
public:
    Calendar();
    explicit Calendar(const std::string& timeZone);
    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    const std::string& timeZone() const;
    DateComponents components(Date date);
    // Hour 0 of the date's day (the first moment of the day where midnight is skipped).
    Date startOfDay(Date date);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
