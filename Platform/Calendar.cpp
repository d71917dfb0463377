/*
 * Splits a moment into calendar fields and finds the start of its day, in one time zone fixed at
 * construction. Both methods load the moment into the same ICU calendar, so one object must not be
 * used by two threads at once.
 */
#include "Platform/Calendar.h"

#include "Platform/Bundle.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace platform {

struct Calendar::Impl {
    std::string zone;
    std::unique_ptr<icu::GregorianCalendar> calendar;

    explicit Impl(std::string z) : zone(std::move(z)) {
        UErrorCode status = U_ZERO_ERROR;
        // The calendar takes ownership of the zone. ICU answers an unknown name with GMT, while
        // `zone` keeps the name as given.
        calendar = std::make_unique<icu::GregorianCalendar>(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), status);
        // A null calendar marks the failure: components then returns default fields and startOfDay
        // its argument.
        if (U_FAILURE(status)) calendar.reset();
    }
};

Calendar::Calendar() : Calendar(Device::timeZone()) {}
Calendar::Calendar(const std::string& timeZone) : impl_(std::make_unique<Impl>(timeZone)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Calendar::~Calendar() = default;

const std::string& Calendar::timeZone() const { return impl_->zone; }

DateComponents Calendar::components(Date date) {
    DateComponents c;
    auto* cal = impl_->calendar.get();
    if (!cal) return c;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(static_cast<UDate>(date.seconds * 1000.0), status);
    c.year = cal->get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0, so January becomes 1.
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal->get(UCAL_MINUTE, status);
    c.second = cal->get(UCAL_SECOND, status);
    c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status)) return DateComponents{};
    return c;
}

Date Calendar::startOfDay(Date date) {
    auto* cal = impl_->calendar.get();
    if (!cal) return date;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(static_cast<UDate>(date.seconds * 1000.0), status);
    const int year = cal->get(UCAL_EXTENDED_YEAR, status);
    const int month = cal->get(UCAL_MONTH, status);
    const int day = cal->get(UCAL_DATE, status);
    // Drops the time of day, so only the three date fields set below count.
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, year);
    cal->set(UCAL_MONTH, month);
    cal->set(UCAL_DATE, day);
    // Where a time-zone change skips midnight, the first existing moment of the day.
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    const UDate ms = cal->getTime(status);
    if (U_FAILURE(status)) return date;
    return Date{ms / 1000.0};
}

} // namespace platform
