#pragma once
// WeChat's callback object: WeChat returns to the app through a URL that the
// application delegate hands to WXApi with this manager as delegate. A pay result
// becomes the notification MISWXPayStateNotify (object: the PayResp, for the pay pages)
// and an alert with the outcome; other responses and requests go to the delegate.
#include "Platform/sdk/WXApi.h"
#include "Platform/ui/UIAlertView.h"

#include <memory>
#include <string>
#include <string_view>

inline constexpr std::string_view MISWXPayStateNotify = "MISWXPayStateNotify";

class WXApiManagerDelegate {
public:
    virtual ~WXApiManagerDelegate() = default;
    virtual void managerDidRecvMessageResponse(const std::shared_ptr<platform::sdk::SendMessageToWXResp>&) {}
    virtual void managerDidRecvAuthResponse(const std::shared_ptr<platform::sdk::SendAuthResp>&) {}
    virtual void managerDidRecvAddCardResponse(const std::shared_ptr<platform::sdk::AddCardToWXCardPackageResp>&) {}
    virtual void managerDidRecvGetMessageReq(const std::shared_ptr<platform::sdk::GetMessageFromWXReq>&) {}
    virtual void managerDidRecvShowMessageReq(const std::shared_ptr<platform::sdk::ShowMessageFromWXReq>&) {}
    virtual void managerDidRecvLaunchFromWXReq(const std::shared_ptr<platform::sdk::LaunchFromWXReq>&) {}
};

class WXApiManager : public platform::sdk::WXApiDelegate,
                     public platform::ui::UIAlertViewDelegate,
                     public std::enable_shared_from_this<WXApiManager> {
public:
    static std::shared_ptr<WXApiManager> sharedManager();

    // Not retained.
    std::weak_ptr<WXApiManagerDelegate> delegate;

    void onResp(const std::shared_ptr<platform::sdk::BaseResp>& resp) override;
    void onReq(const std::shared_ptr<platform::sdk::BaseReq>& req) override;

    // The alert's message for a pay result.
    static std::string payResultMessage(int errCode, const std::string& errStr);

private:
    WXApiManager() = default;
};
