// The main API's answer to a partner app's authorisation ("status" 0 authorises), and a
// partner request's parameters ("requestString") read for the app id and key. No input
// may crash; only a JSON reply whose "status" is the number 0 or the whole-number text
// "0" authorises.
#include "Core/MISJSON.h"
#include "Core/MISSupportAppHandler.h"
#include "Core/ZUQRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (MISSupportAppHandler::isAuthorisedReply(text)) {
        const auto reply = MISJSON::JSONObject(text);
        if (!reply || !reply->is_object() || !reply->contains("status")) std::abort();
    }
    auto request = ZUQRequest::create();
    request->requestString = text;
    (void)MISSupportAppHandler::authorisedAppID(*request);
    (void)MISSupportAppHandler::requestParameter(*request, "appKey");
    return 0;
}
