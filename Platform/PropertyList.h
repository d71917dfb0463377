#pragma once
// Property-list files (XML), read and written through libplist. Values travel as
// JSON values: dictionaries, arrays, strings, integers, reals, booleans; binary
// data as JSON binary. Dates are stored as reals (seconds since 1970).
#include <nlohmann/json.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::plist {

// The deepest nesting of arrays and dictionaries read; a file nested deeper is unreadable.
inline constexpr size_t kMaxNesting = 256;

// The file's top-level value, or nullopt when it is missing or unreadable. Only XML
// is read: a binary property list is unreadable here, and so is one nested deeper
// than kMaxNesting. The file is opened as the app's own (platform::ownfile): a link,
// a pipe, a folder or a file over ownfile::kMaxSettingsBytes is unreadable.
std::optional<nlohmann::json> readFile(const std::string& path);

// A dictionary the app keeps for itself (its settings, its keychain, its flags), as
// found at its path. What stands there but cannot be read (a pipe, a folder, a link, a
// file too large, damaged, or not a dictionary) is moved aside, never deleted, and
// logged: "<what> could not be read; the data is kept"; the values start empty, and the
// next write puts a sound file in its place. A file missing because a folder on its way
// was no folder at launch, or could not be made (paths::settleFolders), is unreadable
// too: its data is out of reach, which is no first start. A file read whole that others
// may read (left so by an earlier run) is closed to them (ownfile::makePrivate).
struct OwnDictionary {
    enum class State { Absent, Read, Unreadable } state = State::Absent;
    nlohmann::json values = nlohmann::json::object();
    std::string problem;  // why it could not be read
    std::string movedTo;  // where it was set aside; empty when it could not be moved
};
OwnDictionary readOwnDictionary(const std::string& path, std::string_view what);
// Writes atomically (a temporary file renamed over the old one). Returns false on
// failure, and for a value nested deeper than kMaxNesting (which could not be read back).
bool writeFile(const std::string& path, const nlohmann::json& value);

std::string toXML(const nlohmann::json& value);
std::optional<nlohmann::json> fromBytes(const std::string& bytes);

} // namespace platform::plist
