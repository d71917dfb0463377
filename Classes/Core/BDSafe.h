#pragma once
// NSDictionary(BDSafe): getters on a JSON dictionary that never fail. A missing
// key, a null or a value of another kind gives 0, false, "" or an empty container.
// charValueForKey, shortValueForKey and longValueForKey read numbers only (a text
// gives 0); the other number getters also read the leading number of a text.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace BDSafe {

// A text as it is; a number as its decimal text; else "".
std::string stringValueForKey(const nlohmann::json& dict, std::string_view key);
int8_t charValueForKey(const nlohmann::json& dict, std::string_view key);
int16_t shortValueForKey(const nlohmann::json& dict, std::string_view key);
int64_t longValueForKey(const nlohmann::json& dict, std::string_view key);
int32_t intValueForKey(const nlohmann::json& dict, std::string_view key);
int64_t integerValueForKey(const nlohmann::json& dict, std::string_view key);
int64_t longlongValueForKey(const nlohmann::json& dict, std::string_view key);
bool boolValueForKey(const nlohmann::json& dict, std::string_view key);
float floatValueForKey(const nlohmann::json& dict, std::string_view key);
double doubleValueForKey(const nlohmann::json& dict, std::string_view key);
// Seconds, read as doubleValueForKey.
double timeIntervalValueForKey(const nlohmann::json& dict, std::string_view key);
// The array (dictionary) value unchanged; an empty array (dictionary) otherwise.
nlohmann::json arrayValueForKey(const nlohmann::json& dict, std::string_view key);
nlohmann::json dictValueForKey(const nlohmann::json& dict, std::string_view key);

} // namespace BDSafe
