// The identities of a login reply (one dictionary per school account) read into
// identity models, and their debugging text. No input may crash.
#include "Core/MISJSON.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = MISJSON::JSONObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reply) return 0;
    auto read = [](const nlohmann::json& dictionary) {
        if (auto model = MISMutiIdentifyModel::initWithDictionary(dictionary)) (void)model->description();
    };
    if (reply->is_array()) {
        for (const auto& element : *reply) read(element);
    } else {
        read(*reply);
    }
    return 0;
}
