/*
 * Builds the app's requests, signs them and sends them through one shared engine. A request method
 * collects its parameters, some from the current settings and identity, and a signing step works
 * on a copy of them. Everything then leaves through requestWithParams. Which signature applies
 * depends on the route: postWithParams without a server address signs for the main API, the
 * overload with one signs for services, and partner requests call appSignWithParams themselves.
 * The password login also stores a ticket in the shared state, which the two SMS code requests
 * read later.
 */
#include "Core/MISHttpEngine.h"

#include "Core/MISConfig.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/Clock.h"
#include "Platform/Singletons.h"
#include "Platform/net/HTTPEngine.h"

#include <nlohmann/json.hpp>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The one request engine and the kept ticket. Registered as a singleton so that a
// fresh app (a test) starts with a new engine and no ticket.
struct SharedHttpState {
    SharedHttpState() {
        // Every request here carries the signature, and many the password, the ticket
        // or the session id: none of them is handed on to a host the app did not ask.
        engine->setRedirectPolicy(platform::net::HTTPEngine::RedirectPolicy::SameOrigin);
    }
    // The member initialiser runs before the constructor body, so the engine already exists when
    // its redirect policy is set.
    std::shared_ptr<platform::net::HTTPEngine> engine = platform::net::HTTPEngine::create();
    std::optional<std::string> ticket;
};

SharedHttpState& httpState() {
    return *platform::Singletons::get<SharedHttpState>([] { return std::make_shared<SharedHttpState>(); });
}

// Seconds since 1970 with six decimals.
std::string timeText() {
    // A time of 0.5 gives "0.500000"; a present-day time has ten digits before the point and fits
    // the buffer easily.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", platform::Clock::now());
    return buffer;
}

// Keys in plain string order, compared code unit by code unit in UTF-16.
std::vector<std::string> sortedKeys(const MISHttpEngine::Params& params) {
    // The map's own order cannot be used, because it compares UTF-8 bytes. U+FF21 comes before
    // U+1F600 there, but after it in UTF-16, where the latter starts with the unit D83D. Each key
    // keeps its original text beside the UTF-16 form, so the result can be looked up in the map
    // again.
    std::vector<std::pair<icu::UnicodeString, std::string>> keys;
    keys.reserve(params.size());
    for (const auto& [key, value] : params) keys.emplace_back(icu::UnicodeString::fromUTF8(key), key);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (auto& k : keys) out.push_back(std::move(k.second));
    return out;
}

// Shared by the main API and the partner requests, which differ only in what is put into the map
// beforehand.
std::string mainAPISign(const MISHttpEngine::Params& params) {
    return Utils::stringWithZUQEncrypt(MISHttpEngine::signatureString(params));
}

std::string lowercase(std::string text) {
    // Changes only A to Z, by adding 32 ('A' 65 becomes 'a' 97), whatever the locale. Taking the
    // byte as unsigned keeps values above 127 from turning negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// The text form of a value kept from a reply: a text as it is, a number in decimal,
// anything else (missing, null) the empty text.
std::string textOf(const std::shared_ptr<const nlohmann::json>& value) {
    return TolerantValue::stringValue(value.get());
}

std::string currentPhoneNumber() { return MISSetting::sharedSetting()->phoneNumber; }

std::shared_ptr<MISMutiIdentifyModel> currentIdentity() { return MISSetting::sharedSetting()->mutiIdentifyModel; }

// Read from the settings at each call, so a request carries the identity chosen at that moment.
// Without an identity the text is empty and the parameter is still sent.
std::string currentSchoolId() {
    auto identity = currentIdentity();
    return identity ? textOf(identity->schoolId) : std::string();
}

std::string currentZuqUserId() {
    auto identity = currentIdentity();
    return identity ? textOf(identity->zuq_userId) : std::string();
}

// With no ticket yet this is the empty text, so the "ticket" parameter is still sent and covered
// by the signature.
std::string keptTicket() { return httpState().ticket.value_or(std::string()); }

void sendNoticeQuery(const std::string& apiName, int8_t mode, int64_t msgId, int64_t count,
                     MISHttpEngine::CompletionHandler completion, MISHttpEngine::ErrorHandler error) {
    // The mode and the role are int8_t. MISHttpValue writes them with std::to_string, which takes
    // them as int, so role 1 goes out as the digit "1" and not as a character with code 1.
    MISHttpEngine::Params params = {
        {"mode", mode},
        {"msgId", msgId},
        {"count", count},
        {"mobile", currentPhoneNumber()},
        {"appType", 4},
        {"schoolId", currentSchoolId()},
        {"role", int8_t{1}},
    };
    // The server argument selects the overload with the service signature.
    MISHttpEngine::postWithParams(params, apiName, MISConfig::httpServerURL(MISConfig::HttpServer::NoticeQuery),
                                  std::move(completion), std::move(error));
}

} // namespace

// ---- Sending and signing ------------------------------------------------------

void MISHttpEngine::requestWithParams(const Params& params, const std::string& apiName,
                                      const std::string& httpMethod, const std::string& serverIP,
                                      CompletionHandler completion, ErrorHandler error) {
    // The parameters go out in the map's order, which may differ from the signed order;
    // signatureString does its own sorting and does not depend on it.
    platform::net::HTTPEngine::Parameters parameters;
    parameters.reserve(params.size());
    for (const auto& [key, value] : params) parameters.emplace_back(key, value.text);
    httpState().engine->request(
        httpMethod, serverIP + apiName, parameters,
        [completion = std::move(completion)](std::string body) {
            // Calling an empty std::function throws, so this test lets a caller pass no
            // completion; the error block below is guarded the same way.
            if (completion) completion(std::move(body));
        },
        [error = std::move(error)](const platform::net::HTTPError& e) {
            if (error) error(e);
        });
}

std::string MISHttpEngine::signatureString(const Params& params) {
    // Parameters b=2 and a=1 give "a=1&b=2", and an empty map gives the empty text. A value
    // containing "&" or "=" goes in as it is.
    std::string s;
    const auto keys = sortedKeys(params);
    for (size_t i = 0; i < keys.size(); ++i) {
        s += keys[i];
        s += '=';
        s += params.at(keys[i]).text;
        if (i + 1 < keys.size()) s += '&';
    }
    return s;
}

namespace {
MISHttpEngine::Params mainAPISigned(const MISHttpEngine::Params& params) {
    // Working on a copy leaves the caller's map alone. insert_or_assign makes the values set here
    // win over entries the caller passed under the same names.
    MISHttpEngine::Params signedParams = params;
    signedParams.insert_or_assign("app_key", MISConfig::kMainAPIAppKey);
    signedParams.insert_or_assign("version", MISConfig::kHttpSignVersion);
    signedParams.insert_or_assign("time", timeText());
    // Must come last: the signature covers the three entries above. The time is made once and
    // stored, so the text that is signed is also the text that is sent.
    signedParams.insert_or_assign("sign", mainAPISign(signedParams));
    return signedParams;
}
} // namespace

void MISHttpEngine::postWithParams(const Params& params, const std::string& apiName, CompletionHandler completion,
                                   ErrorHandler error) {
    requestWithParams(mainAPISigned(params), apiName, "POST", MISConfig::httpServerURL(MISConfig::HttpServer::MainAPI),
                      std::move(completion), std::move(error));
}

void MISHttpEngine::getWithParams(const Params& params, const std::string& apiName, CompletionHandler completion,
                                  ErrorHandler error) {
    requestWithParams(mainAPISigned(params), apiName, "GET", MISConfig::httpServerURL(MISConfig::HttpServer::MainAPI),
                      std::move(completion), std::move(error));
}

void MISHttpEngine::postWithParams(const Params& params, const std::string& apiName, const std::string& serverIP,
                                   CompletionHandler completion, ErrorHandler error) {
    Params signedParams = params;
    // The capitals matter: these are different keys from "version" and "time", and upper-case
    // letters sort before lower-case ones. With a single parameter zuqId=7 the signed text starts
    // with "Time=", then has "Version=" and ends in "zuqId=7".
    signedParams.insert_or_assign("Version", MISConfig::kHttpSignVersion);
    signedParams.insert_or_assign("Time", timeText());
    // The secret is added to the digest input only; it never enters the parameters and so is not
    // sent by this call.
    const std::string digestInput = signatureString(signedParams) + "&" + MISConfig::kServiceSignSecret;
    signedParams.insert_or_assign("Sign", lowercase(Utils::md5(digestInput)));
    requestWithParams(signedParams, apiName, "POST", serverIP, std::move(completion), std::move(error));
}

MISHttpEngine::Params MISHttpEngine::appSignWithParams(const Params& params) {
    Params signedParams = params;
    // Signs the argument as it came, so whatever the request has to carry must be in the map
    // before this call.
    signedParams.insert_or_assign("sign", mainAPISign(params));
    return signedParams;
}

// ---- Main API ------------------------------------------------------------------

void MISHttpEngine::loginWithMoblie(const std::string& mobile, int64_t role, const std::string& password,
                                    CompletionHandler completion, ErrorHandler error) {
    Params params = {
        {"mobile", mobile},
        {"role", std::to_string(role)},
        {"password", password},
        {"currentDeviceId", Utils::UUID()},
    };
    postWithParams(
        params, "/user/login.do",
        [completion = std::move(completion)](std::string data) {
            // The ticket is stored before the completion runs, so the completion can ask for an
            // SMS code at once. The reading must also come first because the next line moves the
            // body away.
            loginReplyReceived(data);
            if (completion) completion(std::move(data));
        },
        std::move(error));
}

void MISHttpEngine::loginReplyReceived(const std::string& data) {
    // A reply that is no JSON dictionary reads as error 0 without "isCode": no ticket.
    // Only its top level is read: its lists (the identities) are read past.
    auto reply = MISJSON::JSONValue(data, 0);
    // An array or a plain value becomes null here, so the lookups below see either a dictionary or
    // nothing.
    if (!reply.is_object()) reply = nlohmann::json();
    // Both tests are needed: a reply without a dictionary passes the first as error 0, and only
    // the missing "isCode" stops it. When the condition fails, a ticket from an earlier login
    // stays.
    if (Utils::intValueFromObj(reply, "error_code") == 0 && Utils::boolValueFromObj(reply, "isCode"))
        httpState().ticket = Utils::stringValueFromObj(reply, "ticket");
}

void MISHttpEngine::loginWithMoblie(const std::string& mobile, int64_t role, const std::string& schoolName,
                                    const std::string& zuq_userid, const std::string& platform,
                                    const std::string& name, const std::string& ticket, CompletionHandler completion,
                                    ErrorHandler error) {
    // The phone number goes under "phonenumber" here and in the session id request, but under
    // "mobile" in the password login. The ticket is the caller's argument, not the one kept in the
    // shared state.
    Params params = {
        {"phonenumber", mobile},
        {"role", std::to_string(role)},
        {"schoolName", schoolName},
        {"name", name},
        {"ticket", ticket},
        {"zuq_userid", zuq_userid},
        {"platform", platform},
        {"currentDeviceId", Utils::UUID()},
    };
    postWithParams(params, "/sid/updateInfo.do", std::move(completion), std::move(error));
}

void MISHttpEngine::getSidWithMoblie(const std::string& mobile, int64_t role, CompletionHandler completion,
                                     ErrorHandler error) {
    Params params = {{"phonenumber", mobile}, {"role", std::to_string(role)}};
    postWithParams(params, "/sid/searchInfo.do", std::move(completion), std::move(error));
}

void MISHttpEngine::getVerifyCodeWithMoblie(const std::string& mobile, CompletionHandler completion,
                                            ErrorHandler error) {
    Params params = {{"mobile", mobile}, {"ticket", keptTicket()}};
    postWithParams(params, "/user/getVerifyCode.do", std::move(completion), std::move(error));
}

void MISHttpEngine::checkVerifyCodeWithCode(const std::string& code, CompletionHandler completion,
                                            ErrorHandler error) {
    Params params = {{"code", code}, {"ticket", keptTicket()}};
    postWithParams(params, "/user/checkVerifyCode.do", std::move(completion), std::move(error));
}

void MISHttpEngine::getAdWithUserId(int64_t userId, CompletionHandler completion, ErrorHandler error) {
    // No server address is given, so this takes the overload with the main API signature.
    postWithParams(Params{{"userId", userId}}, "/api/ad.do", std::move(completion), std::move(error));
}

// ---- Service-signed requests ----------------------------------------------------

void MISHttpEngine::getSplashScreenInfoWithCompletionHandler(CompletionHandler completion, ErrorHandler error) {
    // The address is the main API server's, yet passing it selects the service signature. Leaving
    // the argument out would still compile and reach the same server, but with the other
    // signature.
    postWithParams(Params{}, "/si/startoverImage.do", MISConfig::httpServerURL(MISConfig::HttpServer::MainAPI),
                   std::move(completion), std::move(error));
}

void MISHttpEngine::getScrollViewWithParams(const Params& params, const std::string& apiName,
                                            const std::string& severIP, CompletionHandler completion,
                                            ErrorHandler error) {
    postWithParams(params, apiName, severIP, std::move(completion), std::move(error));
}

void MISHttpEngine::getSendedNoticeMessageWithMode(int8_t mode, int64_t msgId, int64_t count,
                                                   CompletionHandler completion, ErrorHandler error) {
    sendNoticeQuery("/querySendedSms", mode, msgId, count, std::move(completion), std::move(error));
}

void MISHttpEngine::getReceivedNoticeMessageWithMode(int8_t mode, int64_t msgId, int64_t count,
                                                     CompletionHandler completion, ErrorHandler error) {
    sendNoticeQuery("/queryReceivedSms", mode, msgId, count, std::move(completion), std::move(error));
}

void MISHttpEngine::getNoticeContactsWithZuqId(int64_t zuqId, CompletionHandler completion, ErrorHandler error) {
    // The number is sent in decimal, the same text form in which the partner requests below take
    // their zuqId.
    postWithParams(Params{{"zuqId", zuqId}}, "/getContactList",
                   MISConfig::httpServerURL(MISConfig::HttpServer::NoticeContacts), std::move(completion),
                   std::move(error));
}

// ---- Partner-app requests -------------------------------------------------------

void MISHttpEngine::getAppDetailWithAppId(const std::string& appId, const std::string& zuqId,
                                          CompletionHandler completion, ErrorHandler error) {
    Params params = {{"appId", appId}, {"zuqId", zuqId}, {"source", "ios"}};
    // The path has no leading slash, unlike those of the main API, and requestWithParams adds
    // none, so the slash has to come from the partner server address.
    requestWithParams(appSignWithParams(params), "searchAppInfo.do", "POST", MISConfig::partnerAppServerURL(),
                      std::move(completion), std::move(error));
}

void MISHttpEngine::getAppAuthWithAppId(const std::string& appId, const std::string& zuqId,
                                        const std::string& appKey, CompletionHandler completion, ErrorHandler error) {
    // "version" here is an ordinary parameter of the request: appSignWithParams adds none of its
    // own, and the signature covers this one with the rest.
    Params params = {
        {"appId", appId}, {"zuqId", zuqId}, {"appKey", appKey},
        {"source", "ios"}, {"version", "1.0.0"}, {"province", "QL"},
    };
    requestWithParams(appSignWithParams(params), "authentication.do", "POST", MISConfig::partnerAppServerURL(),
                      std::move(completion), std::move(error));
}

void MISHttpEngine::startAppRecordScoresWithCompletionHandler(CompletionHandler completion, ErrorHandler error) {
    // Two different ids are sent: "zuqId" comes from the chosen identity and is empty without one,
    // while "userId" comes straight from the settings.
    Params params = {
        {"zuqId", currentZuqUserId()},
        {"userId", MISSetting::sharedSetting()->userId},
        {"mobile", currentPhoneNumber()},
        {"role", int8_t{1}},
    };
    // Signed like a partner request but sent to the app-score server, with a path that brings its
    // own leading slash.
    requestWithParams(appSignWithParams(params), "/thirdPartyAppIntegral/save.do", "POST",
                      MISConfig::httpServerURL(MISConfig::HttpServer::AppScore), std::move(completion),
                      std::move(error));
}

// Returns a copy, and unlike keptTicket it keeps a ticket never received apart from an empty one.
std::optional<std::string> MISHttpEngine::ticket() { return httpState().ticket; }
