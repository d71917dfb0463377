// URLs that partner apps open this app with: outside bytes through the sid reading,
// Base64, AES and JSON of the app-to-app exchange. No input may crash or read out of
// bounds; a URL is taken exactly when it carries a sid, and every request read from it
// survives a round trip through its own sid form unchanged.
#include "Core/ZUQApiUtil.h"
#include "Core/ZUQClientApi.h"
#include "Core/ZUQClientApiDelegate.h"
#include "Core/ZUQRequest.h"
#include "Core/ZUQResponse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
struct Keeper : ZUQClientApiDelegate {
    std::shared_ptr<ZUQRequest> request;
    void onRequest(const std::shared_ptr<ZUQRequest>& r) override { request = r; }
};

bool sameFields(const ZUQRequest& a, const ZUQRequest& b) {
    return a.type == b.type && a.apiVersion == b.apiVersion && a.appID == b.appID && a.appKey == b.appKey &&
           a.appName == b.appName && a.zuqAppID == b.zuqAppID && a.desp == b.desp &&
           a.requestString == b.requestString;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Even first byte: the bytes are the URL. Odd: they are the plain text of a sid
    // made with the shared key, so the JSON reading sees arbitrary decrypted text.
    std::string url;
    if (data[0] % 2 == 0) {
        url = rest;
    } else {
        const auto sid = ZUQApiUtil::encrypt(rest);
        if (!sid) std::abort();
        url = "partnerapp://?sid=" + *sid;
    }

    auto keeper = std::make_shared<Keeper>();
    const bool taken = ZUQClientApi::handleOpenURL(url, keeper);
    if (taken != !ZUQClientApi::sidWithURL(url).empty()) std::abort();
    if (taken != (keeper->request != nullptr)) std::abort();
    if (!taken) return 0;

    const auto& request = *keeper->request;
    auto again = ZUQRequest::create();
    again->setSid(request.sid());
    if (!sameFields(request, *again)) std::abort();

    auto response = ZUQResponse::create();
    response->setSid(ZUQClientApi::sidWithURL(url));
    response->appID = request.appID;
    response->zuqAppID = request.zuqAppID;
    response->type = request.type;
    response->responseString = request.requestString;
    (void)ZUQClientApi::sendResponse(response);
    return 0;
}
