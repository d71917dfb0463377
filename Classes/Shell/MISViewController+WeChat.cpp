// The link shares of every screen: a WeChat media message whose object is the web page.
#include "Shell/MISViewController.h"

#include "Core/Utils.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/sdk/WXApiObject.h"

using namespace platform::sdk;

namespace {

// The app icon the shared link shows: the bundle's "TeacherAppIcon60x60@2x.png" as it is.
std::string weChatShareThumbnail() {
    auto path = Utils::resourceFilePath("TeacherAppIcon60x60@2x", "png");
    return path ? Utils::contentsOfFile(*path).value_or("") : std::string();
}

void sendWeChatLink(int scene, const std::string& title, const std::string& urlString, const std::string& description) {
    auto message = WXMediaMessage::message();
    message->title = title;
    message->description = description;
    message->thumbData = weChatShareThumbnail();
    message->mediaTagName = "";
    auto page = WXWebpageObject::object();
    page->webpageUrl = urlString;
    message->mediaObject = page;

    auto request = std::make_shared<SendMessageToWXReq>();
    request->bText = false;
    request->message = message;
    request->scene = scene;
    // Whether WeChat takes it is not followed.
    WXApi::sendReq(request);
}

} // namespace

bool MISViewController::canShareToWX() {
    if (WXApi::isWXAppInstalled()) return true;
    Utils::showAlert("您尚未安装微信，不可使用此功能");
    return false;
}

void MISViewController::shareToWXSessionTitle(const std::string& title, const std::string& urlString,
                                              const std::string& description) {
    if (canShareToWX()) sendWeChatLink(WXSceneSession, title, urlString, description);
}

void MISViewController::shareToWXTimeLineTitle(const std::string& title, const std::string& urlString,
                                               const std::string& description) {
    if (canShareToWX()) sendWeChatLink(WXSceneTimeline, title, urlString, description);
}
