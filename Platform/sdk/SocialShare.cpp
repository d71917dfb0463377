/*
 * Keeps the registration, the WeChat connection and the imported classes in one mutex-guarded
 * state, and uses them to decide whether an incoming URL goes on to WXApi. Both handleOpenURL
 * forms log the call and pass a record of it to hand(), which stores it, asks WXApi when WeChat is
 * ready and lets a scripted answer override the result.
 */
#include "Platform/sdk/SocialShare.h"

#include "Platform/Singletons.h"
#include "Platform/sdk/CallLog.h"
#include "Platform/sdk/WXApi.h"

#include <algorithm>
#include <mutex>

namespace platform::sdk {
namespace {

struct ShareState {
    std::mutex mutex;
    std::optional<std::string> appKey;
    std::optional<SocialShare::WeChatConnection> weChat;
    // Grows with each import, duplicates included; the readiness test only asks whether the
    // connected class is present.
    std::vector<std::type_index> imported;
    std::vector<SocialShare::HandledURL> handled;
    std::optional<bool> scriptedResult;
};

std::shared_ptr<ShareState> shareState() {
    return Singletons::get<ShareState>([] { return std::make_shared<ShareState>(); });
}

// Takes what it needs from the state in one locked step, then works on local copies. A script
// changes the answer but not the hand-off: with false scripted, a valid pay URL still reaches the
// delegate through WXApi, and the caller gets false.
bool hand(SocialShare::HandledURL call, const std::shared_ptr<WXApiDelegate>& wxDelegate) {
    bool weChatReady = false;
    std::optional<bool> scripted;
    {
        auto s = shareState();
        std::lock_guard<std::mutex> lock(s->mutex);
        s->handled.push_back(call);
        scripted = s->scriptedResult;
        // Readiness is worked out for each URL, so connecting and importing may come in either
        // order. The imported class must equal the one given when connecting; another class leaves
        // WeChat unasked.
        weChatReady = s->weChat && std::find(s->imported.begin(), s->imported.end(), s->weChat->apiClass) != s->imported.end();
    }
    // WeChat's SDK is called outside the lock: its delegate may come back here.
    const bool handled = weChatReady && WXApi::handleOpenURL(call.url, wxDelegate);
    // A scripted false counts as an answer; only nullopt falls back to WXApi's result.
    return scripted.value_or(handled);
}

} // namespace

void SocialShare::registerApp(const std::string& appKey) {
    CallLog::record("SocialShare.registerApp " + appKey);
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->appKey = appKey;
}

void SocialShare::connectWeChatWithAppId(const std::string& appId, const std::string& appSecret,
                                         std::type_index wechatApiClass) {
    CallLog::record("SocialShare.connectWeChat " + appId + " " + appSecret);
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    // A new connection replaces the earlier one whole, while the imported classes stay.
    s->weChat = WeChatConnection{appId, appSecret, wechatApiClass};
}

void SocialShare::importWeChatClass(std::type_index wechatApiClass) {
    CallLog::record("SocialShare.importWeChatClass");
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->imported.push_back(wechatApiClass);
}

bool SocialShare::handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& wxDelegate) {
    CallLog::record("SocialShare.handleOpenURL " + url);
    // nullopt marks the form without a source application, which keeps it distinct from a call
    // that passed an empty one.
    return hand({url, std::nullopt, false, wxDelegate != nullptr}, wxDelegate);
}

bool SocialShare::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                const std::any& annotation, const std::shared_ptr<WXApiDelegate>& wxDelegate) {
    CallLog::record("SocialShare.handleOpenURL " + url + " " + sourceApplication);
    // Only the presence of the annotation is recorded, not its content.
    return hand({url, sourceApplication, annotation.has_value(), wxDelegate != nullptr}, wxDelegate);
}

std::optional<std::string> SocialShare::appKey() {
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->appKey;
}

std::optional<SocialShare::WeChatConnection> SocialShare::weChatConnection() {
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->weChat;
}

std::vector<std::type_index> SocialShare::importedClasses() {
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->imported;
}

std::vector<SocialShare::HandledURL> SocialShare::handledURLs() {
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->handled;
}

void SocialShare::setHandleOpenURLResult(std::optional<bool> result) {
    auto s = shareState();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->scriptedResult = result;
}

} // namespace platform::sdk
