#pragma once
// NSDictionary(MISJSON), NSData(MISJSON), NSString(MISJSON): JSON text from a
// dictionary and JSON values from bytes or text. Bytes travel in std::string.
#include <nlohmann/json_fwd.hpp>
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

// The parsed value of JSON bytes (or UTF-8 text); its top level must be an array
// or a dictionary. nullopt on any parse error or another top level.
std::optional<nlohmann::json> JSONObject(std::string_view bytes);
// As JSONObject; every parsed container can be changed by the caller.
std::optional<nlohmann::json> mutableJSONObject(std::string_view bytes);

} // namespace MISJSON
