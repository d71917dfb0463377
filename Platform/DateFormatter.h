#pragma once
// NSDateFormatter stand-in on ICU: Unicode date patterns ("yyyy-MM-dd HH:mm:ss";
// characters that are not ASCII letters, such as 今天, are literal text) in a time
// zone and a locale, the device's at creation unless set. Parsing is strict: the
// whole text must match the pattern. One formatter must not be used by two threads
// at once.
#include "Platform/Clock.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    void setDateFormat(std::string_view pattern);
    const std::string& dateFormat() const;
    void setTimeZone(const std::string& name);
    const std::string& timeZone() const;
    void setLocale(const std::string& identifier);
    const std::string& locale() const;

    // The empty text when the pattern is empty or the formatter cannot be made.
    std::string stringFromDate(Date date);
    // nullopt when the text does not match the pattern as a whole.
    std::optional<Date> dateFromString(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
