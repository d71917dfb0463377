#include "Core/MISJSON.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace MISJSON {
using nlohmann::json;

namespace {
// Whether every value can be written as JSON; walks with an explicit stack so that
// a deeply nested value cannot exhaust the call stack.
bool representable(const json& root) {
    std::vector<const json*> pending{&root};
    while (!pending.empty()) {
        const json* v = pending.back();
        pending.pop_back();
        switch (v->type()) {
        case json::value_t::binary:
        case json::value_t::discarded: return false;
        case json::value_t::number_float:
            if (!std::isfinite(v->get<double>())) return false;
            break;
        case json::value_t::object:
        case json::value_t::array:
            for (const auto& child : *v) pending.push_back(&child);
            break;
        default: break;
        }
    }
    return true;
}
} // namespace

std::optional<std::string> JSONData(const json& dictionary) {
    if (!dictionary.is_object() && !dictionary.is_array()) return std::nullopt;
    if (!representable(dictionary)) return std::nullopt;
    try {
        // Strict: a text that is not valid UTF-8 is refused, not repaired.
        return dictionary.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> JSONString(const json& dictionary) { return JSONData(dictionary); }

std::optional<json> JSONObject(std::string_view bytes) {
    json value = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

std::optional<json> mutableJSONObject(std::string_view bytes) { return JSONObject(bytes); }

} // namespace MISJSON
