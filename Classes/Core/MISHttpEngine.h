#pragma once
// The system's only HTTP client. It has no instances: each class method builds a
// parameter dictionary, signs it in one of three ways and hands it to the one
// shared request engine, which later calls exactly one of two blocks on the main
// thread: the completion with the reply body (whatever it says), or the error.
// Replies are parsed by the callers; only the password login looks into its own
// reply, to keep the SMS ticket.
//
// The three signatures, each over the text S of the parameters sorted by key (UTF-16
// code unit by code unit, case-sensitive), written key=value and joined with "&",
// nothing escaped:
// - main API: "app_key", "version" 2.0 and "time" (now, "%f") are set first;
//   "sign" = Base64 HMAC-SHA1 of S (Utils::stringWithZUQEncrypt);
// - services: "Version" 2.0 and "Time" are set first; "Sign" = lower-case MD5 of
//   S + "&" + the service secret;
// - partner apps: nothing is added; "sign" as for the main API.
// Main thread only.
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform::net {
struct HTTPError;
}

// A parameter value by its text form: a text as it stands, a number in decimal.
struct MISHttpValue {
    std::string text;

    MISHttpValue(std::string t) : text(std::move(t)) {}
    MISHttpValue(const char* t) : text(t ? t : "") {}
    template <std::integral T>
    MISHttpValue(T number) : text(std::to_string(number)) {}
    bool operator==(const MISHttpValue&) const = default;
};

class MISHttpEngine {
public:
    using Params = std::map<std::string, MISHttpValue>;
    // The reply body, possibly empty, handed over (a completion may keep it without a copy).
    using CompletionHandler = std::function<void(std::string data)>;
    using ErrorHandler = std::function<void(const platform::net::HTTPError& error)>;

    // ---- Sending and signing --------------------------------------------------
    // Sends one request exactly as given to serverIP + apiName (no separator added).
    static void requestWithParams(const Params& params, const std::string& apiName, const std::string& httpMethod,
                                  const std::string& serverIP, CompletionHandler completion, ErrorHandler error);
    // Main-API signature, then POST (GET) to the main API server.
    static void postWithParams(const Params& params, const std::string& apiName, CompletionHandler completion,
                               ErrorHandler error);
    static void getWithParams(const Params& params, const std::string& apiName, CompletionHandler completion,
                              ErrorHandler error);
    // Service signature, then POST to the given server.
    static void postWithParams(const Params& params, const std::string& apiName, const std::string& serverIP,
                               CompletionHandler completion, ErrorHandler error);
    // A signed copy for a partner-app request; the argument is left unchanged.
    static Params appSignWithParams(const Params& params);

    // The signed text S of a parameter dictionary (exposed for the signatures' tests).
    static std::string signatureString(const Params& params);

    // ---- Main API -------------------------------------------------------------
    // Password login, "/user/login.do". Keeps the reply's "ticket" when "error_code"
    // is 0 and "isCode" is true, then hands the unchanged body on.
    static void loginWithMoblie(const std::string& mobile, int64_t role, const std::string& password,
                                CompletionHandler completion, ErrorHandler error);
    // The password login's reading of its own reply: keeps "ticket" when "error_code" is
    // 0 and "isCode" is true; anything else (no JSON dictionary too) keeps nothing.
    static void loginReplyReceived(const std::string& data);
    // Second login with the chosen identity, "/sid/updateInfo.do".
    static void loginWithMoblie(const std::string& mobile, int64_t role, const std::string& schoolName,
                                const std::string& zuq_userid, const std::string& platform, const std::string& name,
                                const std::string& ticket, CompletionHandler completion, ErrorHandler error);
    // The web session id, "/sid/searchInfo.do".
    static void getSidWithMoblie(const std::string& mobile, int64_t role, CompletionHandler completion,
                                 ErrorHandler error);
    // SMS code, with the kept ticket: "/user/getVerifyCode.do", "/user/checkVerifyCode.do".
    static void getVerifyCodeWithMoblie(const std::string& mobile, CompletionHandler completion, ErrorHandler error);
    static void checkVerifyCodeWithCode(const std::string& code, CompletionHandler completion, ErrorHandler error);
    // The pop-up ad, "/api/ad.do".
    static void getAdWithUserId(int64_t userId, CompletionHandler completion, ErrorHandler error);

    // ---- Service-signed requests -------------------------------------------------
    // The splash picture, "/si/startoverImage.do" on the main API server.
    static void getSplashScreenInfoWithCompletionHandler(CompletionHandler completion, ErrorHandler error);
    // Banners: the caller's parameters to the caller's open API server and path.
    static void getScrollViewWithParams(const Params& params, const std::string& apiName, const std::string& severIP,
                                        CompletionHandler completion, ErrorHandler error);
    // Text notices of the current identity on the notice query server.
    static void getSendedNoticeMessageWithMode(int8_t mode, int64_t msgId, int64_t count,
                                               CompletionHandler completion, ErrorHandler error);
    static void getReceivedNoticeMessageWithMode(int8_t mode, int64_t msgId, int64_t count,
                                                 CompletionHandler completion, ErrorHandler error);
    // The notice recipients, "/getContactList" on the notice-contacts server.
    static void getNoticeContactsWithZuqId(int64_t zuqId, CompletionHandler completion, ErrorHandler error);

    // ---- Partner-app requests -----------------------------------------------------
    static void getAppDetailWithAppId(const std::string& appId, const std::string& zuqId,
                                      CompletionHandler completion, ErrorHandler error);
    // Always sends "version" 1.0.0 and "province" QL.
    static void getAppAuthWithAppId(const std::string& appId, const std::string& zuqId, const std::string& appKey,
                                    CompletionHandler completion, ErrorHandler error);
    // Records the current user's use of a partner app on the app-score server.
    static void startAppRecordScoresWithCompletionHandler(CompletionHandler completion, ErrorHandler error);

    // The ticket kept from the last password login that asked for an SMS code;
    // none before. It is never cleared.
    static std::optional<std::string> ticket();
};
