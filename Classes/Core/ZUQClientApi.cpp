#include "Core/ZUQClientApi.h"

#include "Core/ZUQApiUtil.h"
#include "Core/ZUQClientApiDelegate.h"
#include "Core/ZUQRequest.h"
#include "Core/ZUQResponse.h"
#include "Platform/Log.h"
#include "Platform/ui/UIApplication.h"

namespace {
constexpr std::string_view kClientApiLogTag = "ZUQApi";

bool refuse(std::string_view reason) {
    platform::log::warning(kClientApiLogTag, std::string("SendResponse Error: ") + std::string(reason));
    return false;
}

bool isASCIIAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// A URL scheme: a letter, then letters, digits, "+", "-" and ".". The appID becomes the
// scheme of the answer's URL, so anything else (a whole "http://host/" for instance)
// would send the user's data somewhere the server never authorised.
bool isURLScheme(std::string_view text) {
    if (text.empty() || !isASCIIAlpha(text.front())) return false;
    for (char c : text)
        if (!isASCIIAlpha(c) && !isASCIIDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}
} // namespace

std::string ZUQClientApi::apiVersion() { return "1.1"; }

bool ZUQClientApi::handleOpenURL(const std::string& url, const std::shared_ptr<ZUQClientApiDelegate>& delegate) {
    const std::string sid = sidWithURL(url);
    if (sid.empty()) return false;
    auto request = ZUQRequest::create();
    request->setSid(sid);
    platform::log::info(kClientApiLogTag, "request of type " + std::to_string(request->type) +
                                     (request->appID.empty() ? std::string() : " from " + request->appID) +
                                     " read from the URL");
    if (delegate) delegate->onRequest(request);
    return true;
}

std::string ZUQClientApi::sidWithURL(std::string_view url) {
    // The fragment begins at the first "#"; the query is what lies between the first
    // "?" before it and the fragment.
    const std::string_view beforeFragment = url.substr(0, url.find('#'));
    const size_t question = beforeFragment.find('?');
    if (question == std::string_view::npos) return {};
    const std::string_view query = beforeFragment.substr(question + 1);
    const size_t sid = query.find("sid=");
    if (sid == std::string_view::npos) return {};
    return std::string(query.substr(sid + 4));
}

bool ZUQClientApi::sendResponse(const std::shared_ptr<ZUQResponse>& response) {
    if (!response || response->appID.empty()) return refuse("appID 不能为空");
    if (response->zuqAppID.empty()) return refuse("zuqAppID 不能为空");
    if (response->type == 0) return refuse("type 没有指定");
    if (!isURLScheme(response->appID)) return refuse("appID 不是合法的URL scheme");
    const std::string sid = response->sid();
    if (sid.empty()) return refuse("sid 无法生成");
    if (!platform::ui::UIApplication::sharedApplication()->openURL(response->appID + "://?sid=" + sid))
        return refuse("接收方app不存在");
    return true;
}

bool ZUQClientApi::isAppInstalledWithAppID(const std::string& appID) {
    return platform::ui::UIApplication::sharedApplication()->canOpenURL(appID + ":");
}
