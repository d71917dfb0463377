#pragma once
// WeChat's app SDK stand-in. There is no WeChat app on this platform: the stand-in
// records what the app asks of it (registrations, URLs, requests sent) for tests to
// read back, and lets them script the answers (whether WeChat is installed and
// supports the API). WeChat returns to the app by opening a URL with the app id as its
// scheme; handleOpenURL reads a pay result from such a URL, "<app id>://pay/?ret=<code>"
// with the optional "returnKey" and percent-encoded "errStr", and hands the delegate a
// PayResp. payResultURL builds one, so a test or the driver can play WeChat's part.
#include "Platform/sdk/WXApiObject.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::sdk {

// WeChat's callbacks into the app.
class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onReq(const std::shared_ptr<BaseReq>& req) { (void)req; }
    virtual void onResp(const std::shared_ptr<BaseResp>& resp) { (void)resp; }
};

class WXApi {
public:
    // The app's registration; the last one counts. False for an empty app id.
    static bool registerApp(const std::string& appid, const std::string& appdesc);
    // True when the URL is WeChat's return to the registered app and was understood;
    // a pay result then reaches the delegate (when there is one) before this returns.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate);
    // Hands a request to WeChat: true when WeChat opens, which needs a registration
    // and an installed WeChat. Every request is recorded either way.
    static bool sendReq(const std::shared_ptr<BaseReq>& req);
    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();

    // ---- The stand-in's side ----
    struct Registration {
        std::string appId;
        std::string description;
    };
    static std::vector<Registration> registrations();
    static std::vector<std::string> handledURLs();
    static std::vector<std::shared_ptr<BaseReq>> sentRequests();
    // Both true until a test says otherwise (and again after a reset).
    static void setWXAppInstalled(bool installed);
    static void setWXAppSupportApi(bool supported);
    // The URL WeChat opens after a payment for the registered app id.
    static std::string payResultURL(int errCode, const std::string& errStr = {}, const std::string& returnKey = {});
};

} // namespace platform::sdk
