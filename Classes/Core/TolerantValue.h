#pragma once
// Readings of loosely typed JSON values shared by the tolerant getters (Utils,
// BDSafe), the flag file and the date helpers. Numbers (booleans included) and
// texts are read; everything else gives the caller's missing value. Never throws.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace TolerantValue {

// The value under `key` when `obj` is a dictionary holding it; nullptr otherwise.
const nlohmann::json* lookup(const nlohmann::json& obj, std::string_view key);

// Leading decimal integer of a text: white space, an optional sign, digits up to
// the first other character; 0 without digits; saturates at [lo, hi].
int64_t integerFromText(std::string_view text, int64_t lo, int64_t hi);
// Leading decimal number of a text, with fraction and exponent; 0 without digits;
// ±infinity when it overflows a double.
double doubleFromText(std::string_view text);
// Boolean reading of a text: after white space, a sign and leading zeros, YES when
// the next character is Y, y, T, t or a digit 1 to 9.
bool boolFromText(std::string_view text);

// A number converted to [lo, hi], fraction dropped (saturating; NaN gives 0); a
// text read by integerFromText when `acceptText`; 0 for anything else or nullptr.
int64_t integerValue(const nlohmann::json* v, int64_t lo, int64_t hi, bool acceptText);
double doubleValue(const nlohmann::json* v, bool acceptText);
// A double narrowed to float; beyond the float range it becomes ±infinity.
float floatFromDouble(double d);
// Non-zero number → true; a text by boolFromText; anything else false.
bool boolValue(const nlohmann::json* v);
// A text as it is; a number as its decimal text (a boolean as 1 or 0); else "".
std::string stringValue(const nlohmann::json* v);

} // namespace TolerantValue
