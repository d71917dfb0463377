#include "Core/MISJSON.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace MISJSON {
using nlohmann::json;

namespace {
// Whether every value can be written as JSON; walks with an explicit stack so that
// a deeply nested value cannot exhaust the call stack.
template <class Json>
bool representable(const Json& root) {
    std::vector<const Json*> pending{&root};
    while (!pending.empty()) {
        const Json* v = pending.back();
        pending.pop_back();
        switch (v->type()) {
        case json::value_t::binary:
        case json::value_t::discarded: return false;
        case json::value_t::number_float:
            if (!std::isfinite(v->template get<double>())) return false;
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

// Compact text of either kind of dictionary: sorted keys (json) or keys in their
// given order (ordered_json).
template <class Json>
std::optional<std::string> compactText(const Json& dictionary) {
    if (!dictionary.is_object() && !dictionary.is_array()) return std::nullopt;
    if (!representable(dictionary)) return std::nullopt;
    try {
        // Strict: a text that is not valid UTF-8 is refused, not repaired.
        return dictionary.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}
} // namespace

std::optional<std::string> JSONData(const json& dictionary) { return compactText(dictionary); }

std::optional<std::string> JSONString(const json& dictionary) { return JSONData(dictionary); }

std::optional<std::string> JSONString(const nlohmann::ordered_json& dictionary) { return compactText(dictionary); }

json JSONValue(std::string_view text) {
    // The reader itself keeps its levels on the heap; the callback sees each container
    // start with the number of containers around it, so the first one too deep is noticed
    // there, and nothing below it is built (the rest is only read through to the end).
    bool tooDeep = false;
    const json::parser_callback_t bounded = [&tooDeep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxNestingDepth)
            tooDeep = true;
        return !tooDeep;
    };
    json value = json::parse(text.begin(), text.end(), bounded, /*allow_exceptions=*/false);
    if (tooDeep) return json(json::value_t::discarded);
    return value;
}

std::optional<json> JSONObject(std::string_view bytes) {
    json value = JSONValue(bytes);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

std::optional<json> mutableJSONObject(std::string_view bytes) { return JSONObject(bytes); }

} // namespace MISJSON
