#pragma once
// NSDictionary(MISJSON), NSData(MISJSON), NSString(MISJSON): JSON text from a
// dictionary and JSON values from bytes or text. Bytes travel in std::string.
#include <nlohmann/json_fwd.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace MISJSON {

// Compact UTF-8 JSON (no spaces or line breaks, non-ASCII written as it is) of a
// dictionary (or array); nullopt when it holds something JSON cannot represent
// (binary data, a non-finite number, text that is not UTF-8) or is no container.
std::optional<std::string> JSONData(const nlohmann::json& dictionary);
// The same text; nullopt whenever JSONData is.
std::optional<std::string> JSONString(const nlohmann::json& dictionary);
// The same text of a dictionary that keeps its keys in the order they were put in:
// for texts whose readers compare them as written, key order included.
std::optional<std::string> JSONString(const nlohmann::ordered_json& dictionary);

// The deepest nesting of arrays and dictionaries that JSON from outside may have. No
// real reply comes near it; deeper ones would make every copy, walk and dump of the
// value recurse once per level until the stack runs out.
inline constexpr int kMaxNestingDepth = 256;

// The one reader of JSON from outside (replies, stored messages, pages' data): the
// parsed value, of any kind at its top level. A discarded value (is_discarded()) when
// the text is no JSON or nests arrays and dictionaries deeper than kMaxNestingDepth:
// such a text is malformed, and is refused before it is read, so nothing deep is built.
nlohmann::json JSONValue(std::string_view text);
// As JSONValue, and every array keeps only its first maxEntries entries: the others are
// read past without being built, so a list of millions costs the time of reading its
// text and nothing more. `cut`, when given, tells whether an entry was left out. For
// lists that become views one per entry, whose bound no real reply comes near.
nlohmann::json JSONValue(std::string_view text, size_t maxEntries, bool* cut = nullptr);

// The parsed value of JSON bytes (or UTF-8 text), read as JSONValue; its top level
// must be an array or a dictionary. nullopt on any parse error, nesting too deep or
// another top level.
std::optional<nlohmann::json> JSONObject(std::string_view bytes);
// As JSONObject; every parsed container can be changed by the caller.
std::optional<nlohmann::json> mutableJSONObject(std::string_view bytes);

} // namespace MISJSON
