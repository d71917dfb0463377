/*
 * Reads typed values out of a JSON object by key. The scalar readers hand whatever
 * TolerantValue::lookup finds straight to a TolerantValue converter, so that code decides what a
 * missing key or a wrong type becomes. The array and object readers check the type here and answer
 * nullopt instead.
 */
#include "Core/TolerantValue.h"
#include "Core/Utils.h"

#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

int32_t Utils::intValueFromObj(const json& obj, std::string_view key) {
    return static_cast<int32_t>(TolerantValue::integerValue(TolerantValue::lookup(obj, key),
                                                            std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max(), true));
}

bool Utils::boolValueFromObj(const json& obj, std::string_view key) {
    return TolerantValue::boolValue(TolerantValue::lookup(obj, key));
}

std::string Utils::stringValueFromObj(const json& obj, std::string_view key) {
    return TolerantValue::stringValue(TolerantValue::lookup(obj, key));
}

// Returns a deep copy, so the result outlives obj and edits to it never reach obj. An empty array
// is still a value, unlike a missing key.
std::optional<json> Utils::arrayFromObj(const json& obj, std::string_view key) {
    const json* v = TolerantValue::lookup(obj, key);
    if (v && v->is_array()) return *v;
    return std::nullopt;
}

double Utils::doubleValueFromObj(const json& obj, std::string_view key) {
    return TolerantValue::doubleValue(TolerantValue::lookup(obj, key), true);
}

float Utils::floatValueFromObj(const json& obj, std::string_view key) {
    return TolerantValue::floatFromDouble(doubleValueFromObj(obj, key));
}

std::optional<json> Utils::dictFromObj(const json& obj, std::string_view key) {
    const json* v = TolerantValue::lookup(obj, key);
    if (v && v->is_object()) return *v;
    return std::nullopt;
}
