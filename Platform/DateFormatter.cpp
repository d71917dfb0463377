/*
 * Turns dates into text and back through one ICU formatter, which is built from the stored
 * pattern, zone and locale when a conversion first needs it. Later pattern and zone changes are
 * applied to that formatter in place, while a locale change drops it, so the next conversion
 * builds another.
 */
#include "Platform/DateFormatter.h"

#include "Platform/Bundle.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace platform {

struct DateFormatter::Impl {
    std::string pattern;
    std::string zone = Device::timeZone();
    std::string locale = Device::localeIdentifier();
    std::unique_ptr<icu::SimpleDateFormat> format; // made on first use, after every change of zone or locale

    icu::SimpleDateFormat* get() {
        if (format) return format.get();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale loc(locale.c_str());
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), loc, status);
        if (U_FAILURE(status)) {
            // Dropped, so the next call tries to build again instead of returning a formatter
            // whose setup failed.
            format.reset();
            return nullptr;
        }
        // The formatter takes ownership of the zone object, so nothing here deletes it.
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
        // With leniency off, 2024-02-30 is refused instead of rolling over to March 1.
        format->setLenient(false);
        return format.get();
    }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {}
DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(std::string_view pattern) {
    if (pattern == impl_->pattern) return;
    impl_->pattern = std::string(pattern);
    if (impl_->format) impl_->format->applyPattern(icu::UnicodeString::fromUTF8(impl_->pattern));
}

const std::string& DateFormatter::dateFormat() const { return impl_->pattern; }

void DateFormatter::setTimeZone(const std::string& name) {
    if (name == impl_->zone) return;
    impl_->zone = name;
    if (impl_->format) impl_->format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
}

const std::string& DateFormatter::timeZone() const { return impl_->zone; }

void DateFormatter::setLocale(const std::string& identifier) {
    if (identifier == impl_->locale) return;
    impl_->locale = identifier;
    impl_->format.reset();
}

const std::string& DateFormatter::locale() const { return impl_->locale; }

std::string DateFormatter::stringFromDate(Date date) {
    if (impl_->pattern.empty()) return {};
    auto* f = impl_->get();
    if (!f) return {};
    icu::UnicodeString text;
    // ICU counts milliseconds since 1970: 1.5 seconds becomes 1500.
    f->format(static_cast<UDate>(date.seconds * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) {
    if (impl_->pattern.empty()) return std::nullopt;
    auto* f = impl_->get();
    if (!f) return std::nullopt;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition pos(0);
    const UDate ms = f->parse(input, pos);
    // The parser stops where the pattern ends, so its position is compared with the text's length:
    // "2024-01-05x" against yyyy-MM-dd stops at 10 of 11 and gives nullopt.
    if (pos.getErrorIndex() != -1 || pos.getIndex() != input.length()) return std::nullopt;
    return Date{ms / 1000.0};
}

} // namespace platform
