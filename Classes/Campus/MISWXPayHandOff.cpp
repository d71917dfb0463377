/*
 * Spots a WeChat Pay hand-off in a URL, sends the pay request and later turns the reported result
 * code into a result page address. allowsLoad stores the ids and takes the next number from a
 * counter shared by the whole app. takeResultURL answers only while the instance's number equals
 * that counter, then resets it, so a hand-off gives at most one address.
 */
#include "Campus/MISWXPayHandOff.h"

#include "Core/MISConfig.h"
#include "Core/MISWXHandler.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/sdk/WXApiObject.h"
#include "Shell/MISHUD.h"

#include <algorithm>
#include <cctype>

namespace {

// Where the marker starts in the URL text, found without regard to case.
size_t findWithoutCase(std::string_view text, std::string_view marker) {
    // std::tolower is defined only for unsigned char values and EOF, so a negative char, as in
    // UTF-8 text, must be converted first.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    auto it = std::search(text.begin(), text.end(), marker.begin(), marker.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

// The number of the newest pay request sent to WeChat by any page of the app.
uint64_t newestWXPayHandOff = 0;

} // namespace

// If page A takes number 1 and page B then takes 2, A stops waiting because 1 is no longer the
// newest. The test for 0 keeps a fresh instance from matching the counter's initial 0.
bool MISWXPayHandOff::awaitsResult() const { return handOff_ != 0 && handOff_ == newestWXPayHandOff; }

bool MISWXPayHandOff::allowsLoad(const std::string& url, platform::ui::UIViewController& screen) {
    const size_t at = findWithoutCase(url, kMarker);
    if (at == std::string_view::npos) return true;
    using platform::sdk::WXApi;
    if (!WXApi::isWXAppInstalled()) {
        MISHUD::showErrorMessage(screen, "您还没有微信App，请下载安装");
        return false;
    }
    if (!WXApi::isWXAppSupportApi()) {
        MISHUD::showErrorMessage(screen, "您当前的微信版本不支持支付功能");
        return false;
    }
    isScoreMall = url.find("app_type=1") != std::string::npos;
    wxPaySceneType = Utils::judgeWXPaySceneTypeWith(url);
    // For "wx12&out_trade_no=7&x=1" the separators are at 4 and 19, giving the prepay id "wx12"
    // and the 14 characters "out_trade_no=7"; the remainder is dropped.
    const std::string rest = url.substr(at + kMarker.size());
    const size_t firstAmp = rest.find('&');
    wxPrepayid = rest.substr(0, firstAmp);
    // Cleared first, so a URL without a second part does not keep the previous hand-off's value.
    wxOutTradeNO.clear();
    if (firstAmp != std::string::npos) {
        const size_t secondAmp = rest.find('&', firstAmp + 1);
        wxOutTradeNO = rest.substr(firstAmp + 1, secondAmp == std::string::npos ? std::string::npos
                                                                                  : secondAmp - firstAmp - 1);
    }
    if (!wxPrepayid.empty()) {
        MISWXHandler::handler()->appOrderWithPrePayId(wxPrepayid);
        // Incrementing before the assignment makes the first number 1 and leaves 0 free to mean
        // that nothing is waiting.
        handOff_ = ++newestWXPayHandOff;
    }
    return false;
}

std::string MISWXPayHandOff::resultPath(int64_t scene) {
    switch (scene) {
    case MISWXPaySceneTypeMeal: return "/mealWXpay/clientReturn.action?";
    case MISWXPaySceneTypeMall: return "/mallWXpay/clientReturn.action?";
    default: return "/wxpay/clientReturn.action?";
    }
}

std::optional<std::string> MISWXPayHandOff::takeResultURL(int64_t scene, int errCode) {
    if (!awaitsResult()) return std::nullopt;
    // The wait ends before the address is built, so a repeated result finds nothing to take.
    handOff_ = 0;
    return MISConfig::httpServerURL(MISConfig::HttpServer::EduCloudWeb) + resultPath(scene) + "prepay_id=" +
           wxPrepayid + "&" + wxOutTradeNO + "&order_status=" + std::to_string(errCode);
}

std::optional<std::string> MISWXPayHandOff::takeResultURL(int64_t scene, const platform::Notification& notification) {
    // The pointer form of any_cast yields null for another type instead of throwing; the second
    // test covers an empty shared pointer.
    const auto* resp = std::any_cast<std::shared_ptr<platform::sdk::PayResp>>(&notification.object);
    if (!resp || !*resp) return std::nullopt;
    return takeResultURL(scene, (*resp)->errCode);
}
