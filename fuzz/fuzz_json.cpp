// Outside JSON (HTTP replies, data from web pages) parsed and read through the
// tolerant getters: no input may crash, hang or read out of bounds. The cut read (lists
// kept to their first entries) reads what the whole read reads, no more and no less:
// the same value with every list cut, refused where the whole read refuses.
#include "Core/BDSafe.h"
#include "Core/MISJSON.h"
#include "Core/Utils.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {
// The value with every list cut to its first `entries` (the depth is bounded by the read).
nlohmann::json cutLists(const nlohmann::json& value, size_t entries, bool& cut) {
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (size_t i = 0; i < value.size(); ++i) {
            if (i == entries) {
                cut = true;
                break;
            }
            out.push_back(cutLists(value[i], entries, cut));
        }
        return out;
    }
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = cutLists(it.value(), entries, cut);
        return out;
    }
    return value;
}

void checkCutRead(std::string_view bytes) {
    const auto whole = MISJSON::JSONValue(bytes);
    bool cut = false;
    const auto read = MISJSON::JSONValue(bytes, 2, &cut);
    if (whole.is_discarded() != read.is_discarded()) __builtin_trap();
    if (whole.is_discarded()) return;
    bool expectedCut = false;
    if (cutLists(whole, 2, expectedCut) != read || cut != expectedCut) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkCutRead(bytes);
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
