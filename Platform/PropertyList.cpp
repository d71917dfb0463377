#include "Platform/PropertyList.h"

#include "Platform/Log.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>

namespace platform::plist {
using nlohmann::json;

namespace {
// How deep the XML nests its arrays and dictionaries, counted in one pass over the
// bytes before libplist sees them: its reader and its free both recurse, so a file
// nested deep enough would exhaust the stack. Counting stops once past `limit`. Tags
// in comments and character data nest nothing (text cannot hold a bare '<'), and a
// tag left open counts as open.
size_t xmlNestingDepth(std::string_view xml, size_t limit) {
    size_t depth = 0;
    size_t deepest = 0;
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--") || rest.starts_with("<![CDATA[")) {
            const std::string_view end = rest.starts_with("<!--") ? "-->" : "]]>";
            const size_t after = xml.find(end, at + 4);
            if (after == std::string_view::npos) break;
            at = after + end.size();
            continue;
        }
        const size_t close = xml.find('>', at);
        if (close == std::string_view::npos) break;
        std::string_view tag = xml.substr(at + 1, close - at - 1);
        at = close + 1;
        const bool closing = tag.starts_with('/');
        if (closing) tag.remove_prefix(1);
        const bool empty = tag.ends_with('/');
        const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        if (name != "array" && name != "dict") continue;
        if (closing) {
            if (depth > 0) --depth;
        } else if (!empty) {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) break;
        }
    }
    return deepest;
}

// How deep a value nests its arrays and objects, counting stops once past `limit`
// (so this recursion is bounded as well).
size_t valueNestingDepth(const json& v, size_t limit) {
    if (!v.is_structured()) return 0;
    size_t deepest = 0;
    for (const auto& item : v) {
        deepest = std::max(deepest, valueNestingDepth(item, limit));
        if (deepest >= limit) break;
    }
    return deepest + 1;
}

plist_t toNode(const json& v) {
    switch (v.type()) {
    case json::value_t::object: {
        plist_t d = plist_new_dict();
        for (auto it = v.begin(); it != v.end(); ++it) plist_dict_set_item(d, it.key().c_str(), toNode(*it));
        return d;
    }
    case json::value_t::array: {
        plist_t a = plist_new_array();
        for (auto& item : v) plist_array_append_item(a, toNode(item));
        return a;
    }
    case json::value_t::string: return plist_new_string(v.get_ref<const std::string&>().c_str());
    case json::value_t::boolean: return plist_new_bool(v.get<bool>() ? 1 : 0);
    case json::value_t::number_integer: return plist_new_uint(static_cast<uint64_t>(v.get<int64_t>()));
    case json::value_t::number_unsigned: return plist_new_uint(v.get<uint64_t>());
    case json::value_t::number_float: return plist_new_real(v.get<double>());
    case json::value_t::binary: {
        auto& b = v.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    default: return plist_new_string(""); // null has no plist form
    }
}

json fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        json obj = json::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) break;
            obj[key ? key : ""] = fromNode(val);
            std::free(key);
        }
        std::free(it);
        return obj;
    }
    case PLIST_ARRAY: {
        json arr = json::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) arr.push_back(fromNode(plist_array_get_item(node, i)));
        return arr;
    }
    case PLIST_STRING: {
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return std::string(s ? s : "", len);
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return b != 0;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return static_cast<int64_t>(u); // written from int64, so read back the same bits
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return 978307200.0 + sec + usec / 1e6; // plist dates count from 2001
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        return json::binary(std::vector<uint8_t>(p, p + len));
    }
    default: return nullptr;
    }
}
} // namespace

std::string toXML(const json& value) {
    plist_t node = toNode(value);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(node, &xml, &len);
    std::string out(xml ? xml : "", len);
    plist_to_xml_free(xml);
    plist_free(node);
    return out;
}

std::optional<json> fromBytes(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    // XML only, the form every file here is written in. libplist's binary reader makes
    // dictionary keys with a zero byte inside, and reading such a key stops the process
    // (an assertion in libplist), so a damaged binary file would crash the app at launch.
    if (xmlNestingDepth(bytes, kMaxNesting) > kMaxNesting) return std::nullopt;
    plist_t node = nullptr;
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    if (!node) return std::nullopt;
    json out = fromNode(node);
    plist_free(node);
    return out;
}

std::optional<json> readFile(const std::string& path) {
    auto file = ownfile::read(path, ownfile::kMaxSettingsBytes);
    if (!file.bytes) return std::nullopt;
    return fromBytes(*file.bytes);
}

OwnDictionary readOwnDictionary(const std::string& path, std::string_view what) {
    OwnDictionary out;
    auto file = ownfile::read(path, ownfile::kMaxSettingsBytes);
    if (file.refusal == ownfile::Refusal::Missing) {
        // Missing from a folder that stood there as a folder: there is none yet. Missing
        // because a folder on its way was something else (set aside at launch) or could
        // not be made: whatever the file held is out of reach, which is damage.
        const auto damage = paths::damageOnTheWayTo(path);
        if (!damage) return out;
        out.state = OwnDictionary::State::Unreadable;
        out.problem = "the folder " + damage->folder + " on its way " +
                      (damage->found.empty()      ? std::string("could not be made")
                       : damage->movedTo.empty() ? damage->found + ", and could not be set aside"
                                                 : damage->found + ", and was set aside");
        log::error("PropertyList", std::string(what) + " could not be read (" + out.problem + "); the data is kept");
        return out;
    }
    if (file.bytes) {
        auto value = fromBytes(*file.bytes);
        if (value && value->is_object()) {
            out.state = OwnDictionary::State::Read;
            out.values = std::move(*value);
            // Left readable by others by an earlier run, it is this user's alone from now
            // on, not only once it is written again; changed on the file itself.
            if (ownfile::makePrivate(path) == ownfile::ModeRepair::Repaired)
                log::info("PropertyList", std::string(what) + " was open to other users; it is closed to them: " + path);
            return out;
        }
        out.problem = value ? "holds no dictionary" : "is no property list";
    } else {
        out.problem = file.reason;
    }
    out.state = OwnDictionary::State::Unreadable;
    out.movedTo = ownfile::setAside(path);
    log::error("PropertyList", std::string(what) + " could not be read (" + out.problem + "); the data is kept" +
                                   (out.movedTo.empty() ? ", and it cannot be moved aside: " + path
                                                        : ": it was moved to " + out.movedTo));
    return out;
}

bool writeFile(const std::string& path, const json& value) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // A file this could not read back is not written: the one there stays.
    if (valueNestingDepth(value, kMaxNesting) > kMaxNesting) return false;
    // Its folders as the app keeps every folder: a link or a file in the place of one is
    // set aside, never followed, and the folder made.
    if (target.has_parent_path()) paths::makePrivateFolders(target.parent_path().string());
    const std::string xml = toXML(value);
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        // Made new: never written through a link or a second name left at the temporary
        // name, nor held by a pipe there.
        auto out = ownfile::makeNew(tmp, O_WRONLY, 0600);
        if (out.fd < 0) return false;
        // The preferences and flags are this user's alone, like the rest of the data.
        ::fchmod(out.fd, 0600);
        if (!platform::ownfile::writeAllAndClose(out.fd, xml)) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    // What stands at the list's own name and is no file of one name (a link, a folder,
    // a pipe, a file with a second name, left there since it was read) is set aside,
    // neither replaced by the rename nor kept from being written.
    if (!ownfile::makeWayFor(path, "PropertyList")) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace platform::plist
