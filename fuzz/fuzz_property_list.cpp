// Outside bytes as the flag file "appInfo.plist" (XML or binary property list): read
// as the app reads a flag, then updated and written back as the app writes one. No
// input may crash, hang or read out of bounds.
#include "Core/TolerantValue.h"
#include "Platform/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto flags = platform::plist::fromBytes(bytes);
    if (!flags) return 0;

    // Reading a flag: the value under its key, read as a boolean.
    (void)TolerantValue::boolValue(TolerantValue::lookup(*flags, "GuidePageHasShowed"));
    if (flags->is_object()) {
        for (auto it = flags->begin(); it != flags->end(); ++it) {
            (void)TolerantValue::boolValue(&*it);
            (void)TolerantValue::stringValue(&*it);
        }
    }

    // Writing a flag: set one key of the dictionary, write it out, read it back.
    nlohmann::json updated = flags->is_object() ? *flags : nlohmann::json::object();
    updated["GuidePageHasShowed"] = 1;
    const std::string xml = platform::plist::toXML(updated);
    (void)platform::plist::fromBytes(xml);
    return 0;
}
