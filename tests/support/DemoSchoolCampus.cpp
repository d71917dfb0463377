#include "support/DemoSchoolCampus.h"

#include "support/DemoWebPages.h"

#include "Core/MISConfig.h"
#include "Core/Utils.h"

#include "Platform/ui/UIImage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace testsupport {
namespace {

constexpr const char* kCampusSession = "/sid/platform:ios";
constexpr const char* kAppIcon = "/media/app-3001-icon.png";
constexpr const char* kAppShots[] = {"/media/app-3001-shot-1.jpg", "/media/app-3001-shot-2.jpg"};
// The care page's one banner: its picture and the page a tap opens.
constexpr const char* kCareBannerPicture = "/media/care-banner.png";
constexpr const char* kCareBannerPage = "/demo/care/banner";

// The campus tab's banners: a picture (twice the carousel's 375 × 120) and a page each.
struct CampusBanner {
    const char* picture;
    const char* page;
    const char* title;
    const char* text;
    uint8_t top[3], bottom[3];
};
constexpr CampusBanner kCampusBanners[] = {
    {"/media/banner-sports.jpg", "/demo/banner/sports", "春季运动会", "四月二十日全校春季运动会，欢迎家长到场加油。",
     {0x49, 0xB9, 0x53}, {0x2E, 0x7D, 0x32}},
    {"/media/banner-reading.jpg", "/demo/banner/reading", "读书月", "本月共读《小王子》，每周五下午开放图书角。",
     {0x4C, 0xA7, 0xFA}, {0x1E, 0x5A, 0xA8}},
};

// A picture of the app: a vertical wash between two colours.
std::shared_ptr<platform::ui::UIImage> campusPicture(int width, int height, const uint8_t top[3],
                                                     const uint8_t bottom[3]) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const double t = static_cast<double>(y) / std::max(1, height - 1);
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(top[c] + (bottom[c] - top[c]) * t);
            px[3] = 255;
        }
    }
    return platform::ui::UIImage::imageWithBitmap(width, height, std::move(rgba));
}

LoopbackHttpServer::Reply campusPage(std::string_view title, std::string_view text) {
    return LoopbackHttpServer::Reply{200, demoHTMLPage(title, text), "text/html; charset=utf-8", {}};
}

// The path is the page's, with the user's session path and anything after it.
bool isSessionPage(const std::string& path, const std::string& page) {
    const std::string start = page + kCampusSession;
    return path == start || path.starts_with(start + "/");
}

std::string campusParam(const LoopbackHttpServer::Request& request, const char* key) {
    auto found = request.params.find(key);
    return found == request.params.end() ? std::string() : found->second;
}

} // namespace

void DemoSchoolCampus::start(Host host) {
    host_ = std::move(host);
    static const uint8_t sky[3] = {0x4C, 0xA7, 0xFA}, grass[3] = {0x49, 0xB9, 0x53};
    static const uint8_t sand[3] = {0xFF, 0xE0, 0x9E}, clay[3] = {0xF0, 0x8A, 0x4B};
    if (auto icon = campusPicture(120, 120, sky, grass))
        host_.serve(kAppIcon, platform::ui::UIImagePNGRepresentation(icon).value_or(""), "image/png");
    for (const char* shot : kAppShots)
        if (auto picture = campusPicture(300, 500, shot == kAppShots[0] ? sand : sky, clay))
            host_.serve(shot, platform::ui::UIImageJPEGRepresentation(picture, 0.8).value_or(""), "image/jpeg");
    if (auto banner = campusPicture(750, 240, grass, sky))
        host_.serve(kCareBannerPicture, platform::ui::UIImagePNGRepresentation(banner).value_or(""), "image/png");
    for (const auto& banner : kCampusBanners)
        if (auto picture = campusPicture(750, 240, banner.top, banner.bottom))
            host_.serve(banner.picture, platform::ui::UIImageJPEGRepresentation(picture, 0.8).value_or(""),
                        "image/jpeg");
}

LoopbackHttpServer::Reply DemoSchoolCampus::campusBanners(const LoopbackHttpServer::Request& request) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& banner : kCampusBanners)
        data.push_back({{"atturl", host_.address(banner.picture)}, {"url", host_.address(banner.page)}});
    host_.say(request.method + " " + request.path + " (" + campusParam(request, "Operate") + "): " +
              std::to_string(data.size()) + " banners");
    return LoopbackHttpServer::Reply{200, nlohmann::json{{"status", 1}, {"data", data}}.dump(), "application/json",
                                     {}};
}

std::optional<LoopbackHttpServer::Reply> DemoSchoolCampus::page(const LoopbackHttpServer::Request& request) {
    const std::string& path = request.path;
    const std::string who = request.method + " " + path;
    if (path == "/" && request.method == "POST") {
        const std::string sid = request.header("sid");
        host_.say(who + ": the featured page " + (sid.empty() ? "for a visitor" : "for the web session " + sid));
        return campusPage("精选", "本周推荐：如何陪孩子读好一本书；期末复习计划这样排。");
    }
    if (isSessionPage(path, "/appcenter/ziyuanyun")) {
        host_.say(who + ": the study page");
        return campusPage("学习", "语文、数学、英语同步课件与微课视频。");
    }
    if (isSessionPage(path, "/productShow/getPudcts")) {
        host_.say(who + ": the score mall");
        return campusPage("积分商城", "用积分兑换图书、文具和学习卡。");
    }
    for (const auto& banner : kCampusBanners) {
        if (!isSessionPage(path, banner.page)) continue;
        host_.say(who + ": the banner page " + banner.title);
        return campusPage(banner.title, banner.text);
    }
    if (path == "/QlSendMesHtml5/webs/cinAction!in.action") {
        // The check-in page reads who is asking from its sealed token.
        const auto token = Utils::webSafeAES256DecryptWithCipherText(campusParam(request, "data"),
                                                                     MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
        const auto fields = nlohmann::json::parse(token.value_or(""), nullptr, false);
        const std::string mobile = fields.is_object() ? fields.value("userMobile", std::string()) : std::string();
        host_.say(who + ": the check-in page for " + (mobile.empty() ? "an unreadable token" : mobile));
        return campusPage("考勤", "今日到校 42 人，请假 1 人，迟到 0 人。");
    }
    if (isSessionPage(path, "/classInfo/getUserClassList")) {
        host_.say(who + ": the class list");
        return campusPage("班级邀请", "三年级二班：邀请家长加入班级，分享链接即可。");
    }
    if (path == "/demo/apps") {
        host_.say(who + ": the web app");
        return campusPage("校园订餐", "今日午餐：番茄炒蛋、清炒时蔬、米饭，12 元。");
    }
    if (isSessionPage(path, "/appcenter/appOrder")) {
        ordered_ = true;
        host_.say(who + ": the order page of app " + std::string(kAppId) + ", now ordered");
        return campusPage("订购应用", "口算天天练已订购，回到应用详情即可打开。");
    }
    if (path == "/getAd4") {
        host_.say(who + ": the care page's banner");
        const nlohmann::json banner{{"atturl", host_.address(kCareBannerPicture)},
                                    {"url", host_.address(kCareBannerPage)}};
        const nlohmann::json reply{{"status", 1}, {"data", nlohmann::json::array({banner})}};
        return LoopbackHttpServer::Reply{200, reply.dump(), "application/json", {}};
    }
    if (path == kCareBannerPage) {
        host_.say(who + ": the care page's banner page");
        return campusPage("平安上学路", "上学放学路上的安全提示，请和孩子一起读一读。");
    }
    for (const char* result : {"/mealWXpay/clientReturn.action", "/mallWXpay/clientReturn.action",
                               "/wxpay/clientReturn.action"}) {
        if (path != result) continue;
        const std::string status = campusParam(request, "order_status");
        host_.say(who + ": the pay result of " + campusParam(request, "prepay_id") + ", status " + status);
        return campusPage(status == "0" ? "支付成功" : "支付未完成",
                          status == "0" ? "订单已支付，感谢使用。" : "订单尚未支付，可稍后在订单中继续支付。");
    }
    return std::nullopt;
}

LoopbackHttpServer::Reply DemoSchoolCampus::appInfo(const LoopbackHttpServer::Request& request) {
    const std::string appId = campusParam(request, "appId");
    if (appId != kAppId) {
        host_.say("/thirdPartyApp/searchAppInfo.do " + appId + ": no such app");
        return LoopbackHttpServer::Reply{200, nlohmann::json{{"status", 1}, {"message", "应用不存在"}}.dump(),
                                         "application/json", {}};
    }
    host_.say("/thirdPartyApp/searchAppInfo.do " + appId + ": 口算天天练" + (ordered_ ? ", ordered" : ""));
    const nlohmann::json record{
        {"appId", kAppId},
        {"appName", "口算天天练"},
        {"appPackage", "kousuantiantianlian"},
        {"iconUrl", host_.address(kAppIcon)},
        {"itunsUrl", "itms-apps://store.example/app/id3001"},
        {"ordered", ordered_ ? "1" : "0"},
        {"appDesc", "每天十分钟口算练习，自动批改，错题自动收集，帮助孩子打牢计算基础。"},
        {"appPicUrl", host_.address(kAppShots[0]) + ";" + host_.address(kAppShots[1])},
        {"corp", "阳光教育"},
    };
    return LoopbackHttpServer::Reply{200, record.dump(), "application/json", {}};
}

} // namespace testsupport
