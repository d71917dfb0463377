#pragma once
// WeChat Pay from a web page: the pages of web apps and of the mall hand a payment to
// the app by going to "…wxpay/callAppPay.action?prepay_id=<id>&<out-trade part>…";
// the app sends the signed pay request to WeChat instead of loading that address, and
// once WeChat reports the outcome (MISWXPayStateNotify) the page loads the web app's
// pay result page. The web-app browser, the pay-only browser and the score mall each
// keep one of these.
//
// Only a page that is waiting for the outcome of its own hand-off loads a result page,
// and only once: a pay result is posted to every live pay page, and a page that never
// handed off a payment (or was already answered) must not load a result page for an
// order it knows nothing of. WeChat's result names no order, so it belongs to the
// newest hand-off of the app: a new hand-off ends the wait of every earlier one (a
// payment that WeChat never answered must not take the next payment's result).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
struct Notification;
namespace ui {
class UIViewController;
}
} // namespace platform

// The pay scene of a hand-off, from the pay URL (Utils::judgeWXPaySceneTypeWith).
enum MISWXPaySceneType : int64_t {
    MISWXPaySceneTypeGeneral = 0,
    MISWXPaySceneTypeMall = 1,
    MISWXPaySceneTypeMeal = 2,
};

struct MISWXPayHandOff {
    // The prepay id of the last hand-off.
    std::string wxPrepayid;
    // The second "&"-separated part after the marker, key and value together.
    std::string wxOutTradeNO;
    // The pay URL holds "app_type=1".
    bool isScoreMall = false;
    // MISWXPaySceneType of the pay URL.
    int64_t wxPaySceneType = MISWXPaySceneTypeGeneral;
    // A pay request went to WeChat, its outcome has not come yet and no later hand-off
    // (of this page or another) has been made since.
    bool awaitsResult() const;

    static constexpr std::string_view kMarker = "wxpay/callAppPay.action?prepay_id=";

    // Whether the page may load the URL: yes unless it is a pay hand-off. A hand-off
    // without WeChat ("您还没有微信App，请下载安装") or with a WeChat that cannot pay
    // ("您当前的微信版本不支持支付功能") shows the toast on the screen and sends nothing;
    // otherwise the fields take the hand-off and, with a prepay id, the pay request goes.
    bool allowsLoad(const std::string& url, platform::ui::UIViewController& screen);

    // The result page for WeChat's result code, on the education-cloud web server, by
    // the scene: "/mealWXpay/…" (meal), "/mallWXpay/…" (mall) or "/wxpay/…" (general),
    // then "prepay_id=<id>&<out-trade part>&order_status=<code>". Nullopt when no
    // hand-off waits for its outcome; the waiting ends here.
    std::optional<std::string> takeResultURL(int64_t scene, int errCode);
    // The same for WeChat's pay result notification (its object the pay response);
    // nullopt, and the waiting kept, for a notification without one.
    std::optional<std::string> takeResultURL(int64_t scene, const platform::Notification& notification);

    // The path of the result page of a scene.
    static std::string resultPath(int64_t scene);

private:
    // The app-wide number of this page's last pay request; 0 while none is waiting.
    uint64_t handOff_ = 0;
};
