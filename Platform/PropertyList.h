#pragma once
// Property-list files (XML), read and written through libplist. Values travel as
// JSON values: dictionaries, arrays, strings, integers, reals, booleans; binary
// data as JSON binary. Dates are stored as reals (seconds since 1970).
#include <nlohmann/json_fwd.hpp>
#include <cstddef>
#include <optional>
#include <string>

namespace platform::plist {

// The deepest nesting of arrays and dictionaries read; a file nested deeper is unreadable.
inline constexpr size_t kMaxNesting = 256;

// The file's top-level value, or nullopt when it is missing or unreadable. Only XML
// is read: a binary property list is unreadable here, and so is one nested deeper
// than kMaxNesting.
std::optional<nlohmann::json> readFile(const std::string& path);
// Writes atomically (a temporary file renamed over the old one). Returns false on
// failure, and for a value nested deeper than kMaxNesting (which could not be read back).
bool writeFile(const std::string& path, const nlohmann::json& value);

std::string toXML(const nlohmann::json& value);
std::optional<nlohmann::json> fromBytes(const std::string& bytes);

} // namespace platform::plist
