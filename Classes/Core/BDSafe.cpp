/*
 * Reads typed values out of a JSON dictionary. A getter finds its key through
 * TolerantValue::lookup and leaves the conversion to the matching TolerantValue function, so the
 * rules for odd input live there. The whole-number getters share one template, the float and time
 * getters go through doubleValueForKey, and the container getters check the kind themselves.
 */
#include "Core/BDSafe.h"

#include "Core/TolerantValue.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace BDSafe {
using nlohmann::json;

namespace {
template <class T>
T integer(const json& dict, std::string_view key, bool acceptText) {
    // The limits of T go into the conversion, for int8_t -128 and 127, so the range is dealt with
    // before the cast narrows the result.
    return static_cast<T>(TolerantValue::integerValue(TolerantValue::lookup(dict, key), std::numeric_limits<T>::min(),
                                                      std::numeric_limits<T>::max(), acceptText));
}
} // namespace

std::string stringValueForKey(const json& dict, std::string_view key) {
    return TolerantValue::stringValue(TolerantValue::lookup(dict, key));
}

int8_t charValueForKey(const json& dict, std::string_view key) { return integer<int8_t>(dict, key, false); }
int16_t shortValueForKey(const json& dict, std::string_view key) { return integer<int16_t>(dict, key, false); }
// Differs from longlongValueForKey only in the flag: here a text is not accepted as a number.
int64_t longValueForKey(const json& dict, std::string_view key) { return integer<int64_t>(dict, key, false); }
int32_t intValueForKey(const json& dict, std::string_view key) { return integer<int32_t>(dict, key, true); }
int64_t integerValueForKey(const json& dict, std::string_view key) { return integer<int64_t>(dict, key, true); }
int64_t longlongValueForKey(const json& dict, std::string_view key) { return integer<int64_t>(dict, key, true); }

bool boolValueForKey(const json& dict, std::string_view key) {
    return TolerantValue::boolValue(TolerantValue::lookup(dict, key));
}

// Takes the double route first, so a text is accepted here just as it is there.
float floatValueForKey(const json& dict, std::string_view key) {
    return TolerantValue::floatFromDouble(doubleValueForKey(dict, key));
}

double doubleValueForKey(const json& dict, std::string_view key) {
    return TolerantValue::doubleValue(TolerantValue::lookup(dict, key), true);
}

double timeIntervalValueForKey(const json& dict, std::string_view key) { return doubleValueForKey(dict, key); }

json arrayValueForKey(const json& dict, std::string_view key) {
    const json* v = TolerantValue::lookup(dict, key);
    // The null check must come first, as lookup may give no value. The result is a deep copy, so
    // changing it leaves dict alone; the fallback is an empty array, not a JSON null.
    return v && v->is_array() ? *v : json::array();
}

json dictValueForKey(const json& dict, std::string_view key) {
    const json* v = TolerantValue::lookup(dict, key);
    return v && v->is_object() ? *v : json::object();
}

} // namespace BDSafe
