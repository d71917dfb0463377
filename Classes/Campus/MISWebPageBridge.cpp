/*
 * Turns the shared settings into what web pages receive, namely encrypted profile tokens and
 * requests that carry a session id or a token, and reads a page's share answer back into fields.
 * Nothing is cached here, so a change of user shows in the next call. The token functions differ
 * in the JSON they assemble, and they share sealedToken() for writing and encrypting it. Its
 * nullopt becomes empty text in the plain token functions, while checkInURLForm() passes it on as
 * a missing request.
 */
#include "Campus/MISWebPageBridge.h"

#include "Core/BDSafe.h"
#include "Core/MISConfig.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace MISWebPageBridge {
namespace {

constexpr const char* kSidPath = "/sid/platform:ios";

std::shared_ptr<MISSetting> bridgeSetting() { return MISSetting::sharedSetting(); }

// A stored sid counts for nothing while signed out: callers see "" in both cases and pick their
// own fallback.
std::string sidOrEmpty() {
    auto setting = bridgeSetting();
    return isSignedIn() ? setting->sid : std::string();
}

// The chosen identity's service user id as text, whatever the login reply gave: a
// number as its decimal text, "" without one (also for a null), as the pages read it.
json serviceUserId() {
    auto identity = bridgeSetting()->mutiIdentifyModel;
    if (!identity) return "";
    return TolerantValue::stringValue(identity->zuq_userId.get());
}

// The object as pretty-printed JSON, encrypted and encoded; nullopt when it cannot be
// written (a text that is no UTF-8) or encrypted.
std::optional<std::string> sealedToken(const json& object) {
    std::string text;
    // The strict handler makes dump() throw on invalid UTF-8 instead of replacing or dropping
    // bytes, so a token never carries silently altered text.
    try {
        text = object.dump(2, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return std::nullopt;
    }
    return Utils::webSafeAES256EncryptWithPlainText(text, MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
}

json basicObject() {
    auto setting = bridgeSetting();
    // Each inner pair starts with a string, which is what makes the library read the outer braces
    // as an object and not as an array.
    return json{{"province", MISConfig::kProvinceAreaCode}, {"role", 1},
                {"platform", "ios"},  {"mobile", setting->phoneNumber},
                {"uid", setting->userId}, {"avatarurl", setting->avatarURL.get()}};
}

platform::net::URLRequest getRequest(const std::string& url) { return platform::net::URLRequest::requestWithURL(url); }

} // namespace

bool isSignedIn() { return bridgeSetting()->userId >= 1; }

std::string fullToken(const std::string& appId) {
    json object = basicObject();
    // The library keeps object keys sorted, so adding these two afterwards does not decide where
    // they stand in the written text.
    object["zuq_userid"] = serviceUserId();
    object["appId"] = appId;
    return sealedToken(object).value_or("");
}

std::string basicToken() { return sealedToken(basicObject()).value_or(""); }

std::optional<std::string> checkInTokenIfWritable() {
    auto setting = bridgeSetting();
    // Not built on basicObject(): two keys have other names, and the role and uid are text here,
    // so a userId of 42 is written as "42" and not as 42.
    const json object{{"province", MISConfig::kProvinceAreaCode}, {"userRole", "1"},
                      {"platform", "ios"},  {"userMobile", setting->phoneNumber},
                      {"uid", std::to_string(setting->userId)}, {"avatarurl", setting->avatarURL.get()}};
    return sealedToken(object);
}

std::string checkInToken() { return checkInTokenIfWritable().value_or(""); }

platform::net::URLRequest sidURLForm(const std::string& url) {
    const std::string sid = sidOrEmpty();
    return getRequest(sid.empty() ? url + kSidPath : url + kSidPath + "/" + sid);
}

platform::net::URLRequest tabURLForm(const std::string& url) {
    const std::string sid = sidOrEmpty();
    return getRequest(url + kSidPath + "/" + (sid.empty() ? std::string("client") : sid));
}

platform::net::URLRequest tokenURLForm(const std::string& url, const std::string& appId) {
    // Decided by the sign-in alone; unlike the two forms above, it does not look at the sid.
    return getRequest(url + kSidPath + "/" + (isSignedIn() ? fullToken(appId) : std::string("client")));
}

std::optional<platform::net::URLRequest> checkInURLForm(const std::string& urlText) {
    auto token = checkInTokenIfWritable();
    // A token that cannot be made stops the request here, so the page is never asked for with an
    // empty data value.
    if (!token) return std::nullopt;
    return getRequest(urlText + "data=" + *token);
}

platform::net::URLRequest headerForm(const std::string& url) {
    auto request = getRequest(url);
    request.httpMethod = "POST";
    request.setValueForHTTPHeaderField(sidOrEmpty(), "sid");
    request.setValueForHTTPHeaderField("ios", "platform");
    return request;
}

platform::net::URLRequest plainRequest(const std::string& url) { return getRequest(url); }

ShareInfo shareInfoFromShareToWeChatAnswer(const std::string& answer) {
    auto parsed = MISJSON::JSONObject(answer);
    // An array answer has no keys to read: no share information, as for no answer.
    if (!parsed || !parsed->is_object()) return {};
    return ShareInfo{BDSafe::stringValueForKey(*parsed, "title"), BDSafe::stringValueForKey(*parsed, "url"),
                     BDSafe::stringValueForKey(*parsed, "desp")};
}

ShareInfo shareInfoFromShareInfoAnswer(const std::string& answer) {
    // A failed parse becomes a JSON null and goes through the same reader as a real answer, where
    // the function above returns early with its fields unset.
    const json parsed = MISJSON::JSONObject(answer).value_or(json());
    return ShareInfo{Utils::stringValueFromObj(parsed, "title"), Utils::stringValueFromObj(parsed, "url"),
                     Utils::stringValueFromObj(parsed, "desp")};
}

} // namespace MISWebPageBridge
