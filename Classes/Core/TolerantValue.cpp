/*
 * Reads loosely typed JSON as plain C++ numbers, booleans and strings. A caller finds a member
 * with lookup and hands the pointer, null included, to one of the readers, which switch on the
 * type stored in the JSON value. Strings go on to the text scanners, which read a prefix and
 * ignore whatever follows it; the number readers do so only when acceptText is set, boolValue in
 * every case. Nothing is kept between calls, so they need no order.
 */
#include "Core/TolerantValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace TolerantValue {
using nlohmann::json;

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipSpaces(std::string_view t, size_t i) {
    while (i < t.size() && isSpace(t[i])) ++i;
    return i;
}

// NaN has to go first: it compares false with both bounds and would reach the cast, which is
// undefined for it.
int64_t clampDouble(double d, int64_t lo, int64_t hi) {
    if (std::isnan(d)) return 0;
    // Drops the fraction towards zero, so -3.7 gives -3.
    d = std::trunc(d);
    // Compare in double space: hi as a double may round up (2^63), so >= is the safe test.
    if (d >= static_cast<double>(hi)) return hi;
    if (d <= static_cast<double>(lo)) return lo;
    // Both bounds are ruled out here, so the value fits and the cast is defined.
    return static_cast<int64_t>(d);
}
} // namespace

// The pointer leads into obj and is valid only while obj keeps that member. A member holding JSON
// null gives a non-null pointer, which the readers handle in their default case.
const json* lookup(const json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

int64_t integerFromText(std::string_view t, int64_t lo, int64_t hi) {
    size_t i = skipSpaces(t, 0);
    bool negative = false;
    // Takes one sign at most, so "+-5" has no digits where they are expected and reads as 0.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Accumulate towards the sign so that the most negative value is reachable.
    int64_t value = 0;
    for (; i < t.size() && isDigit(t[i]); ++i) {
        int digit = t[i] - '0';
        if (!negative) {
            // Tests before multiplying, so value never overflows. With hi 127, "128" arrives here
            // with value 12 and digit 8: (127 - 8) / 10 is 11, so 127 is returned. "127" gives 12
            // and passes.
            if (value > (hi - digit) / 10) return hi;
            value = value * 10 + digit;
        } else {
            if (value < (lo + digit) / 10) return lo;
            value = value * 10 - digit;
        }
    }
    // The loop test alone is not enough for narrow ranges: with hi 1 and the text "5", (1 - 5) /
    // 10 truncates to 0 and lets the 5 through.
    if (value > hi) return hi;
    if (value < lo) return lo;
    return value;
}

// Marks out the number by hand and gives only that stretch to std::from_chars, which accepts
// neither leading spaces nor a plus sign. Because a digit is required, words such as "inf" and
// "nan" read as 0. The sign is left out of the stretch and applied at the end.
double doubleFromText(std::string_view t) {
    size_t i = skipSpaces(t, 0);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const size_t start = i;
    size_t intDigits = 0, fracDigits = 0;
    size_t significantIntDigits = 0; // integer digits after leading zeros
    for (; i < t.size() && isDigit(t[i]); ++i) {
        ++intDigits;
        if (significantIntDigits || t[i] != '0') ++significantIntDigits;
    }
    if (i < t.size() && t[i] == '.') {
        size_t j = i + 1;
        while (j < t.size() && isDigit(t[j])) ++j, ++fracDigits;
        // The point belongs to the number only with a digit on either side: "5." and ".5" are
        // read, a lone "." is not.
        if (intDigits || fracDigits) i = j;
    }
    if (intDigits + fracDigits == 0) return 0;
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        // Looks ahead with j and moves i only once an exponent digit is found, so "2e+" still
        // reads as 2.
        size_t j = i + 1;
        bool expNegative = false;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) expNegative = t[j++] == '-';
        if (j < t.size() && isDigit(t[j])) {
            // Every digit is consumed, but the exponent stops growing at 100000 and so stays below
            // 1000000, which fits a long.
            for (; j < t.size() && isDigit(t[j]); ++j)
                if (exponent < 100000) exponent = exponent * 10 + (t[j] - '0');
            if (expNegative) exponent = -exponent;
            i = j;
        }
    }
    std::string_view number = t.substr(start, i - start);
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the magnitude decides.
        long magnitude = static_cast<long>(significantIntDigits) + exponent;
        // from_chars leaves value untouched when out of range, so it is set here. "1e400" has
        // magnitude 1 + 400 and gives infinity; "1e-400" has 1 - 400 and gives 0.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

// Only the first character after the zeros counts: "-007" is true, while "0.5" stops at the point
// and is false.
bool boolFromText(std::string_view t) {
    size_t i = skipSpaces(t, 0);
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] == '0') ++i;
    if (i >= t.size()) return false;
    char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t integerValue(const json* v, int64_t lo, int64_t hi, bool acceptText) {
    if (!v) return 0;
    switch (v->type()) {
    case json::value_t::boolean: return v->get<bool>() ? std::min<int64_t>(1, hi) : 0;
    case json::value_t::number_integer: return std::clamp(v->get<int64_t>(), lo, hi);
    case json::value_t::number_unsigned: {
        uint64_t u = v->get<uint64_t>();
        // Compares as unsigned so that values above the int64_t maximum saturate instead of
        // turning negative. This needs hi to be zero or more; lo is not consulted.
        return u > static_cast<uint64_t>(hi) ? hi : static_cast<int64_t>(u);
    }
    case json::value_t::number_float: return clampDouble(v->get<double>(), lo, hi);
    case json::value_t::string:
        return acceptText ? integerFromText(v->get_ref<const std::string&>(), lo, hi) : 0;
    default: return 0;
    }
}

double doubleValue(const json* v, bool acceptText) {
    if (!v) return 0;
    switch (v->type()) {
    case json::value_t::boolean: return v->get<bool>() ? 1.0 : 0.0;
    case json::value_t::number_integer: return static_cast<double>(v->get<int64_t>());
    case json::value_t::number_unsigned: return static_cast<double>(v->get<uint64_t>());
    case json::value_t::number_float: return v->get<double>();
    case json::value_t::string: return acceptText ? doubleFromText(v->get_ref<const std::string&>()) : 0;
    default: return 0;
    }
}

float floatFromDouble(double d) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Narrowing a finite double beyond the float range is undefined, so both ends are caught
    // before the cast; 1e39 becomes infinity.
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d); // NaN and in-range values convert as they are
}

bool boolValue(const json* v) {
    if (!v) return false;
    switch (v->type()) {
    case json::value_t::boolean: return v->get<bool>();
    case json::value_t::number_integer: return v->get<int64_t>() != 0;
    case json::value_t::number_unsigned: return v->get<uint64_t>() != 0;
    // No truncation here: 0.5 is true although integerValue reads it as 0, and NaN is true because
    // it differs from 0.
    case json::value_t::number_float: return v->get<double>() != 0.0;
    case json::value_t::string: return boolFromText(v->get_ref<const std::string&>());
    default: return false;
    }
}

std::string stringValue(const json* v) {
    if (!v) return {};
    switch (v->type()) {
    case json::value_t::string: return v->get<std::string>();
    case json::value_t::boolean: return v->get<bool>() ? "1" : "0";
    case json::value_t::number_integer: return std::to_string(v->get<int64_t>());
    case json::value_t::number_unsigned: return std::to_string(v->get<uint64_t>());
    case json::value_t::number_float: {
        // Shortest digits that read back as the same double (3.7 stays "3.7", 12.0 gives
        // "12"), written plainly in the range where %g would, else with an exponent.
        const double d = v->get<double>();
        const double a = std::fabs(d);
        const bool plain = a == 0 || (a >= 1e-4 && a < 1e16);
        char buf[400];
        auto [end, ec] = plain ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                               : std::to_chars(buf, buf + sizeof buf, d);
        // to_chars writes no terminating zero, so the string is built from the end pointer. 1e15
        // comes out as "1000000000000000", 1e16 as "1e+16".
        return ec == std::errc() ? std::string(buf, end) : std::string();
    }
    default: return {};
    }
}

} // namespace TolerantValue
