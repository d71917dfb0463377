#pragma once
// One argument bound to a "?" placeholder: NULL, a 64-bit integer, a real or a text.
// Integers of any width and booleans (1 or 0) become 64-bit integers, so a caller
// narrows a value to the width its column is written at before handing it over;
// a date becomes its seconds since 1970 as a real; an absent optional becomes NULL.
#include "Platform/Clock.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class MISSQLValue {
public:
    using Storage = std::variant<std::monostate, int64_t, double, std::string>;

    MISSQLValue() = default;
    MISSQLValue(std::nullptr_t) {}
    template <std::integral I>
    MISSQLValue(I v) : value_(static_cast<int64_t>(v)) {}
    MISSQLValue(double v) : value_(v) {}
    MISSQLValue(float v) : value_(static_cast<double>(v)) {}
    MISSQLValue(std::string v) : value_(std::move(v)) {}
    MISSQLValue(std::string_view v) : value_(std::string(v)) {}
    MISSQLValue(const char* v) {
        if (v) value_ = std::string(v);
    }
    MISSQLValue(platform::Date d) : value_(d.timeIntervalSince1970()) {}
    MISSQLValue(const std::optional<std::string>& v) {
        if (v) value_ = *v;
    }
    MISSQLValue(const std::optional<platform::Date>& d) {
        if (d) value_ = d->timeIntervalSince1970();
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    const Storage& storage() const { return value_; }

private:
    Storage value_;
};
