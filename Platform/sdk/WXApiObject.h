#pragma once
// The request and response objects of WeChat's app SDK, as far as the app uses them.
// Requests go from the app to WeChat (WXApi::sendReq) or come from WeChat to the app
// (WXApiDelegate::onReq); responses come back from WeChat through a URL that the
// app hands to WXApi::handleOpenURL. Their class tells them apart.
#include <cstdint>
#include <memory>
#include <string>

namespace platform::sdk {

// Result codes of a response.
enum WXErrCode : int {
    WXSuccess = 0,
    WXErrCodeCommon = -1,
    WXErrCodeUserCancel = -2,
    WXErrCodeSentFail = -3,
    WXErrCodeAuthDeny = -4,
    WXErrCodeUnsupport = -5,
};

class BaseReq {
public:
    virtual ~BaseReq() = default;
    int type = 0;
    std::string openID;
};

class BaseResp {
public:
    virtual ~BaseResp() = default;
    int errCode = WXSuccess;
    std::string errStr;
    int type = 0;
};

// A payment to be made in WeChat; `sign` signs the other fields with the merchant's key.
class PayReq : public BaseReq {
public:
    std::string partnerId;
    std::string prepayId;
    std::string nonceStr;
    uint32_t timeStamp = 0;
    std::string package;
    std::string sign;
};

class PayResp : public BaseResp {
public:
    std::string returnKey;
};

class SendMessageToWXResp : public BaseResp {
public:
    std::string lang;
    std::string country;
};

class SendAuthResp : public BaseResp {
public:
    std::string code;
    std::string state;
    std::string lang;
    std::string country;
};

class AddCardToWXCardPackageResp : public BaseResp {};

// Where a shared message goes in WeChat.
enum WXScene : int {
    WXSceneSession = 0,  // a chat
    WXSceneTimeline = 1, // the moments
    WXSceneFavorite = 2,
};

// The content object of a media message; the kind of object is the kind of share.
class WXMediaObject {
public:
    virtual ~WXMediaObject() = default;
};

// A link to a web page.
class WXWebpageObject : public WXMediaObject {
public:
    static std::shared_ptr<WXWebpageObject> object() { return std::make_shared<WXWebpageObject>(); }
    std::string webpageUrl;
};

// A message with a title, a description, a thumbnail picture (its file bytes) and a
// content object.
class WXMediaMessage {
public:
    static std::shared_ptr<WXMediaMessage> message() { return std::make_shared<WXMediaMessage>(); }
    std::string title;
    std::string description;
    std::string thumbData;
    std::string mediaTagName;
    std::string messageExt;
    std::string messageAction;
    std::shared_ptr<WXMediaObject> mediaObject;
};

// A message the app shares into WeChat: a plain text (bText) or a media message.
class SendMessageToWXReq : public BaseReq {
public:
    std::string text;
    std::shared_ptr<WXMediaMessage> message;
    bool bText = false;
    int scene = WXSceneSession;
};

// Requests WeChat sends to the app.
class GetMessageFromWXReq : public BaseReq {
public:
    std::string lang;
    std::string country;
};

class ShowMessageFromWXReq : public BaseReq {
public:
    std::string lang;
    std::string country;
};

class LaunchFromWXReq : public BaseReq {
public:
    std::string lang;
    std::string country;
};

} // namespace platform::sdk
