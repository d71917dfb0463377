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

// Whether the text opens more than kMaxNestingDepth arrays and dictionaries inside one
// another, counted outside strings as a JSON reader counts them (a backslash in a string
// takes the next character with it). One pass that stops at the first level too deep;
// the reader's own callbacks could tell the depth too, but they make a long list of
// dictionaries cost the square of its length.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNestingDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
} // namespace

std::optional<std::string> JSONData(const json& dictionary) { return compactText(dictionary); }

std::optional<std::string> JSONString(const json& dictionary) { return JSONData(dictionary); }

std::optional<std::string> JSONString(const nlohmann::ordered_json& dictionary) { return compactText(dictionary); }

json JSONValue(std::string_view text) {
    if (nestsTooDeep(text)) return json(json::value_t::discarded);
    return json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

std::optional<json> JSONObject(std::string_view bytes) {
    json value = JSONValue(bytes);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

std::optional<json> mutableJSONObject(std::string_view bytes) { return JSONObject(bytes); }

} // namespace MISJSON
