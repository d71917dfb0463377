// Outside JSON (HTTP replies, data from web pages) parsed and read through the
// tolerant getters: no input may crash, hang or read out of bounds.
#include "Core/BDSafe.h"
#include "Core/MISJSON.h"
#include "Core/Utils.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = MISJSON::JSONObject(bytes);
    if (!value) return 0;
    const nlohmann::json& root = value->is_array() && !value->empty() ? (*value)[0] : *value;
    if (root.is_object()) {
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& key = it.key();
            (void)Utils::intValueFromObj(root, key);
            (void)Utils::boolValueFromObj(root, key);
            (void)Utils::stringValueFromObj(root, key);
            (void)Utils::doubleValueFromObj(root, key);
            (void)Utils::floatValueFromObj(root, key);
            (void)Utils::arrayFromObj(root, key);
            (void)Utils::dictFromObj(root, key);
            (void)BDSafe::charValueForKey(root, key);
            (void)BDSafe::longlongValueForKey(root, key);
        }
    }
    (void)MISJSON::JSONString(*value);
    return 0;
}
