/*
 * Receives what WeChat sends back and routes it by its runtime type. onResp and onReq try one
 * dynamic cast after another, and the first that fits decides which delegate method gets the
 * object; a type none of them fits is dropped. Pay results take their own path: they are broadcast
 * and shown in an alert, so they work with no delegate set.
 */
#include "Core/WXApiManager.h"

#include "Core/Utils.h"

#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"

using namespace platform::sdk;

std::shared_ptr<WXApiManager> WXApiManager::sharedManager() {
    return platform::Singletons::get<WXApiManager>([] { return std::shared_ptr<WXApiManager>(new WXApiManager()); });
}

// errStr shows up only for a code without a case of its own: 7 with "busy" ends in "retcode = 7,
// retstr = busy", while a listed code drops the text.
std::string WXApiManager::payResultMessage(int errCode, const std::string& errStr) {
    switch (errCode) {
    case WXSuccess: return "支付结果：成功！";
    case WXErrCodeCommon: return "支付结果：失败！普通错误类型";
    case WXErrCodeUserCancel: return "支付结果：失败！用户点击取消";
    case WXErrCodeSentFail: return "支付结果：失败！发送失败";
    case WXErrCodeAuthDeny: return "支付结果：失败！授权失败";
    case WXErrCodeUnsupport: return "支付结果：失败！微信不支持";
    default: return "支付结果：失败！retcode = " + std::to_string(errCode) + ", retstr = " + errStr;
    }
}

void WXApiManager::onResp(const std::shared_ptr<BaseResp>& resp) {
    // Locked once, so the delegate cannot be destroyed in the middle of the call; an expired one
    // leaves target null.
    auto target = delegate.lock();
    if (auto message = std::dynamic_pointer_cast<SendMessageToWXResp>(resp)) {
        if (target) target->managerDidRecvMessageResponse(message);
    } else if (auto auth = std::dynamic_pointer_cast<SendAuthResp>(resp)) {
        if (target) target->managerDidRecvAuthResponse(auth);
    } else if (auto card = std::dynamic_pointer_cast<AddCardToWXCardPackageResp>(resp)) {
        if (target) target->managerDidRecvAddCardResponse(card);
    } else if (auto pay = std::dynamic_pointer_cast<PayResp>(resp)) {
        platform::NotificationCenter::defaultCenter().postNotificationName(MISWXPayStateNotify, pay);
        // shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the manager,
        // which sharedManager provides. The pointer built from it below shares that ownership
        // while pointing at the alert-delegate base.
        auto self = shared_from_this();
        Utils::alertWithTitle("支付结果", payResultMessage(pay->errCode, pay->errStr),
                              std::shared_ptr<platform::ui::UIAlertViewDelegate>(self, this),
                              std::string("OK"))
            ->show();
    }
}

void WXApiManager::onReq(const std::shared_ptr<BaseReq>& req) {
    auto target = delegate.lock();
    if (!target) return;
    if (auto get = std::dynamic_pointer_cast<GetMessageFromWXReq>(req))
        target->managerDidRecvGetMessageReq(get);
    else if (auto show = std::dynamic_pointer_cast<ShowMessageFromWXReq>(req))
        target->managerDidRecvShowMessageReq(show);
    else if (auto launch = std::dynamic_pointer_cast<LaunchFromWXReq>(req))
        target->managerDidRecvLaunchFromWXReq(launch);
}
