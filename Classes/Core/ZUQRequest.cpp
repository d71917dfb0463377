/*
 * Moves a request between its fields and its encrypted text. sid and setSid use the same eight key
 * names, so a field added to one must be added to the other or it is lost on the way. The cipher
 * and the JSON text are left to ZUQApiUtil.
 */
#include "Core/ZUQRequest.h"

#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Core/ZUQApiUtil.h"

#include <limits>
#include <nlohmann/json.hpp>

std::shared_ptr<ZUQRequest> ZUQRequest::create() { return std::shared_ptr<ZUQRequest>(new ZUQRequest()); }

std::string ZUQRequest::sid() const {
    // nlohmann/json makes an object of this list because every entry is a pair starting with a
    // string. One entry of another shape would make the whole an array, which decrptDictFromString
    // refuses.
    const nlohmann::json dict = {
        {"type", type},         {"apiVersion", apiVersion}, {"appID", appID},
        {"appKey", appKey},     {"appName", appName},       {"zuqAppID", zuqAppID},
        {"desp", desp},         {"requestString", requestString},
    };
    return ZUQApiUtil::encrptStringFromDict(dict).value_or("");
}

void ZUQRequest::setSid(const std::string& sid) {
    // A failed decryption continues with a null JSON value instead of returning, so the
    // assignments below still run and a reused request keeps nothing from an earlier sid.
    const nlohmann::json dict = ZUQApiUtil::decrptDictFromString(sid).value_or(nlohmann::json());
    type = TolerantValue::integerValue(TolerantValue::lookup(dict, "type"), std::numeric_limits<int64_t>::min(),
                                       std::numeric_limits<int64_t>::max(), true);
    apiVersion = Utils::stringValueFromObj(dict, "apiVersion");
    appID = Utils::stringValueFromObj(dict, "appID");
    appKey = Utils::stringValueFromObj(dict, "appKey");
    appName = Utils::stringValueFromObj(dict, "appName");
    zuqAppID = Utils::stringValueFromObj(dict, "zuqAppID");
    desp = Utils::stringValueFromObj(dict, "desp");
    requestString = Utils::stringValueFromObj(dict, "requestString");
}

std::string ZUQRequest::description() const {
    return "<ZUQRequest type=" + std::to_string(type) + " apiVersion=" + apiVersion + " appID=" + appID +
           " appKey=" + appKey + " appName=" + appName + " zuqAppID=" + zuqAppID + " desp=" + desp +
           " requestString=" + requestString + ">";
}
