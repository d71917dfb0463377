/*
 * Moves a response between its fields and its encrypted text, with the same seven keys in both
 * directions. The numbers pass through integerReading and the texts through Utils, so a partner's
 * record is read field by field.
 */
#include "Core/ZUQResponse.h"

#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Core/ZUQApiUtil.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {
// The bounds are those of int64_t itself, so no value the fields can hold is ruled out by range.
int64_t integerReading(const nlohmann::json& dict, std::string_view key) {
    return TolerantValue::integerValue(TolerantValue::lookup(dict, key), std::numeric_limits<int64_t>::min(),
                                       std::numeric_limits<int64_t>::max(), true);
}
} // namespace

std::shared_ptr<ZUQResponse> ZUQResponse::create() { return std::shared_ptr<ZUQResponse>(new ZUQResponse()); }

std::string ZUQResponse::sid() const {
    const nlohmann::json dict = {
        {"type", type},
        {"errorCode", errorCode},
        {"apiVersion", apiVersion},
        {"errorMessage", errorMessage},
        {"appID", appID},
        {"zuqAppID", zuqAppID},
        {"responseString", responseString},
    };
    // The empty string stands for failure; ZUQClientApi::sendResponse tests for it and then opens
    // no URL.
    return ZUQApiUtil::encrptStringFromDict(dict).value_or("");
}

void ZUQResponse::setSid(const std::string& sid) {
    // On failure the null JSON value makes every field below be overwritten. errorCode then
    // becomes 0, the same as for success, so a caller has to look at type as well before relying
    // on it.
    const nlohmann::json dict = ZUQApiUtil::decrptDictFromString(sid).value_or(nlohmann::json());
    type = integerReading(dict, "type");
    errorCode = integerReading(dict, "errorCode");
    apiVersion = Utils::stringValueFromObj(dict, "apiVersion");
    errorMessage = Utils::stringValueFromObj(dict, "errorMessage");
    appID = Utils::stringValueFromObj(dict, "appID");
    zuqAppID = Utils::stringValueFromObj(dict, "zuqAppID");
    responseString = Utils::stringValueFromObj(dict, "responseString");
}

std::string ZUQResponse::description() const {
    return "<ZUQResponse type=" + std::to_string(type) + " errorCode=" + std::to_string(errorCode) +
           " apiVersion=" + apiVersion + " errorMessage=" + errorMessage + " appID=" + appID +
           " zuqAppID=" + zuqAppID + " responseString=" + responseString + ">";
}
