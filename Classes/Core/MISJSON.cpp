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
// Builds the value as the reader's own tree builder does, but an array that holds
// maxEntries entries takes no more: a further scalar is dropped, a further array or
// dictionary is read past (skipDepth counts the levels opened inside it).
class CutBuilder {
public:
    CutBuilder(json& root, size_t maxEntries) : root_(root), maxEntries_(maxEntries) {}
    bool cut = false;

    bool null() { return scalar(nullptr); }
    bool boolean(bool v) { return scalar(v); }
    bool number_integer(json::number_integer_t v) { return scalar(v); }
    bool number_unsigned(json::number_unsigned_t v) { return scalar(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return scalar(v); }
    bool string(json::string_t& v) { return scalar(std::move(v)); }
    bool binary(json::binary_t& v) { return scalar(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& k) {
        if (skipDepth_ == 0) key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Where the next value goes; nullptr when its array is full.
    json* place(json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            if (parent.size() >= maxEntries_) {
                cut = true;
                return nullptr;
            }
            parent.push_back(std::move(value));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }
    template <class T>
    bool scalar(T&& v) {
        if (skipDepth_ == 0) place(json(std::forward<T>(v)));
        return true;
    }
    bool open(json::value_t kind) {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        if (json* slot = place(json(kind))) stack_.push_back(slot);
        else skipDepth_ = 1;
        return true;
    }
    bool close() {
        if (skipDepth_ > 0) --skipDepth_;
        else if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    json& root_;
    size_t maxEntries_;
    std::vector<json*> stack_;
    json::string_t key_;
    size_t skipDepth_ = 0;
};
} // namespace

std::optional<std::string> JSONData(const json& dictionary) { return compactText(dictionary); }

std::optional<std::string> JSONString(const json& dictionary) { return JSONData(dictionary); }

std::optional<std::string> JSONString(const nlohmann::ordered_json& dictionary) { return compactText(dictionary); }

json JSONValue(std::string_view text) {
    if (nestsTooDeep(text)) return json(json::value_t::discarded);
    return json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

json JSONValue(std::string_view text, size_t maxEntries, bool* cut) {
    if (cut) *cut = false;
    if (nestsTooDeep(text)) return json(json::value_t::discarded);
    json value;
    CutBuilder builder(value, maxEntries);
    if (!json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, /*strict=*/true))
        return json(json::value_t::discarded);
    if (cut) *cut = builder.cut;
    return value;
}

std::optional<json> JSONObject(std::string_view bytes) {
    json value = JSONValue(bytes);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

std::optional<json> mutableJSONObject(std::string_view bytes) { return JSONObject(bytes); }

} // namespace MISJSON
