// App-centre replies: one app's detail, or a list of them, read into app detail models
// (the pictures' "appPicUrl" split into a list among them). No input may crash.
#include "Core/MISAppDetailModel.h"
#include "Core/MISJSON.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = MISJSON::JSONObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reply) return 0;
    if (reply->is_array()) {
        for (const auto& element : *reply) (void)MISAppDetailModel::initWithObj(element);
    } else {
        (void)MISAppDetailModel::initWithObj(*reply);
    }
    return 0;
}
