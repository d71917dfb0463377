// A sent-notice list reply from the notice query server: outside JSON read into
// notices and receivers. No input may crash, hang or read out of bounds.
#include "Core/MISJSON.h"
#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reply = MISJSON::JSONObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reply) return 0;
    (void)Utils::intValueFromObj(*reply, "status");
    // The elements themselves too, so a bare array exercises the notice reader.
    const nlohmann::json elements = reply->is_array() ? *reply : Utils::arrayFromObj(*reply, "result").value_or(nlohmann::json());
    if (!elements.is_array()) return 0;
    for (const auto& element : elements) {
        auto message = MISTipsMessage::initWithDictionary(element, 4);
        if (message && message->sessionType != 4) __builtin_trap();
    }
    return 0;
}
