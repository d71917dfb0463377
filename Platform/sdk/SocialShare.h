#pragma once
// The social-sharing SDK stand-in: registered at launch under the app's key, with
// WeChat connected (app id, secret and WeChat's API class) and WeChat's API class
// imported. Incoming URLs are offered to it; it passes WeChat's returns to WeChat's SDK
// with the WeChat delegate given and answers whether it handled the URL. Everything it
// is asked is recorded; a test can script the answer to the URL hand-off.
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace platform::sdk {

class WXApiDelegate;

class SocialShare {
public:
    static void registerApp(const std::string& appKey);
    static void connectWeChatWithAppId(const std::string& appId, const std::string& appSecret,
                                       std::type_index wechatApiClass);
    static void importWeChatClass(std::type_index wechatApiClass);
    // True when WeChat is connected and imported and WeChat's SDK handled the URL (or
    // the scripted answer).
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& wxDelegate);
    static bool handleOpenURL(const std::string& url, const std::string& sourceApplication, const std::any& annotation,
                              const std::shared_ptr<WXApiDelegate>& wxDelegate);

    // ---- The stand-in's side ----
    struct WeChatConnection {
        std::string appId;
        std::string appSecret;
        std::type_index apiClass;
    };
    struct HandledURL {
        std::string url;
        std::optional<std::string> sourceApplication; // nullopt for the older hand-off without it
        bool hasAnnotation = false;
        bool hasWeChatDelegate = false;
    };
    static std::optional<std::string> appKey();
    static std::optional<WeChatConnection> weChatConnection();
    static std::vector<std::type_index> importedClasses();
    static std::vector<HandledURL> handledURLs();
    // A fixed answer for every later URL hand-off; nullopt goes back to the SDK's own.
    static void setHandleOpenURLResult(std::optional<bool> result);
};

} // namespace platform::sdk
