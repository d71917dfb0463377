/*
 * Answers the demo school's campus web requests from constant tables and HTML strings put together
 * on request. start() must come first: it takes the host's callbacks, which the other methods
 * call, then draws the pictures and hands them over to be served. After that page() compares the
 * request's path with the ones it knows and gives nothing when none fits, while campusBanners()
 * and appInfo() answer with JSON. The set of ordered app ids is the state that changes between
 * requests: start() fills it from the table, the order page adds to it and appInfo() reports from
 * it.
 */
#include "support/DemoSchoolCampus.h"

#include "support/DemoArtwork.h"
#include "support/DemoWebPages.h"

#include "Core/MISConfig.h"
#include "Core/Utils.h"

#include "Platform/ui/UIImage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <vector>

namespace testsupport {
namespace {

// The session part that follows a page's path. isSessionPage() compares it literally, so a path
// with another session text is none of these pages.
constexpr const char* kCampusSession = "/sid/platform:ios";

// The app centre's partner apps: each with an icon (120 × 120) and two screenshots
// (300 × 500) under "/media/app-<id>-…", and whether the school has it ordered already.
struct PartnerApp {
    // The id ties the parts together: it is the key in ordered_, a piece of the media paths and
    // the value inside the sealed link that the order page opens.
    const char* id;
    const char* name;
    const char* package; // its URL scheme
    const char* description;
    bool orderedAtStart;
    // Red, green, blue. The two screenshots have a top colour each and share the bottom one.
    uint8_t iconTop[3], iconBottom[3], shotTop[2][3], shotBottom[3];
};
constexpr PartnerApp kPartnerApps[] = {
    {"3001", "口算天天练", "kousuantiantianlian", "每天十分钟口算练习，自动批改，错题自动收集，帮助孩子打牢计算基础。", false,
     {0x4C, 0xA7, 0xFA}, {0x49, 0xB9, 0x53}, {{0xFF, 0xE0, 0x9E}, {0x4C, 0xA7, 0xFA}}, {0xF0, 0x8A, 0x4B}},
    {"3002", "英语绘本屋", "yingyuhuibenwu", "三百本英文绘本，外教原声朗读，跟读打分，陪孩子爱上英语阅读。", true,
     {0xF5, 0x6C, 0x8C}, {0xF5, 0xB8, 0x2E}, {{0xD8, 0xEE, 0xC9}, {0xFC, 0xE4, 0xEC}}, {0x8E, 0x6C, 0xC8}},
};

// Gives a pointer into the constant table, so it stays valid for the whole run. It is null for an
// unknown or empty id, and callers must test for that.
const PartnerApp* partnerApp(const std::string& id) {
    for (const PartnerApp& app : kPartnerApps)
        if (id == app.id) return &app;
    return nullptr;
}

// App "3001" with "icon.png" gives "/media/app-3001-icon.png". start() serves under this path and
// appInfo() announces it, so both must go on building it here.
std::string partnerAppMedia(const PartnerApp& app, const std::string& what) {
    return std::string("/media/app-") + app.id + "-" + what;
}
// The care page's one banner: its picture and the page a tap opens.
constexpr const char* kCareBannerPicture = "/media/care-banner.png";
// Matched exactly by page(), without a session path, unlike the pages of the campus tab's banners.
constexpr const char* kCareBannerPage = "/demo/care/banner";

// The campus tab's banners: a picture (twice the carousel's 375 × 120, with its mark and
// title) and a page each.
struct CampusBanner {
    // The path serves twice: start() serves the picture under it and campusBanners() turns it into
    // an address.
    const char* picture;
    const char* page;
    const char* title;
    const char* text;
    const char* glyph;
    const char* top;
    const char* bottom;
};
// The page paths stand here without the session path, and campusBanners() sends them that way, but
// page() answers them only with it: "/demo/banner/sports/sid/platform:ios" is found,
// "/demo/banner/sports" is not.
constexpr CampusBanner kCampusBanners[] = {
    {"/media/banner-sports.png", "/demo/banner/sports", "春季运动会", "四月二十日全校春季运动会，欢迎家长到场加油。",
     "U+F1E3", "#49B953", "#2E7D32"},
    {"/media/banner-reading.png", "/demo/banner/reading", "读书月", "本月共读《小王子》，每周五下午开放图书角。",
     "U+F02D", "#4CA7FA", "#1E5AA8"},
};

// A banner of the carousel's size drawn with its mark and title.
std::string campusBannerPNG(const char* glyph, const char* top, const char* bottom, const char* title) {
    DemoArtwork banner{375, 120, glyph, top, bottom, title};
    banner.glyphSize = 0.5;
    banner.captionSize = 0.22;
    return demoArtworkPNG(banner);
}

// A picture of the app: a vertical wash between two colours.
std::shared_ptr<platform::ui::UIImage> campusPicture(int width, int height, const uint8_t top[3],
                                                     const uint8_t bottom[3]) {
    // Four bytes a pixel, so a 120 × 120 icon takes 57,600 bytes. The factors are widened before
    // they are multiplied, which keeps the product out of int.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom row. The lower bound of 1 keeps a picture
        // one row high from dividing by zero.
        const double t = static_cast<double>(y) / std::max(1, height - 1);
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            // The bytes are promoted to int before the subtraction, so a colour may also fall:
            // from 0x4C (76) to 0x49 (73) the difference is -3 and the last row gets 73.
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(top[c] + (bottom[c] - top[c]) * t);
            // The buffer starts as zeros, which would leave the pixels fully transparent without
            // this.
            px[3] = 255;
        }
    }
    // The pixels are moved into the picture. start() tests the result and leaves a path unserved
    // when there is no picture.
    return platform::ui::UIImage::imageWithBitmap(width, height, std::move(rgba));
}

// The charset is named because the texts are Chinese in UTF-8, and a client left to guess could
// show them garbled.
LoopbackHttpServer::Reply campusPage(std::string_view title, std::string_view text) {
    return LoopbackHttpServer::Reply{200, demoHTMLPage(title, text), "text/html; charset=utf-8", {}};
}

// The body goes in as markup, so whoever builds it has to escape text that comes from the school's
// data, as the class list does with its names.
LoopbackHttpServer::Reply campusPageWithBody(std::string_view title, std::string_view body) {
    return LoopbackHttpServer::Reply{200, demoHTMLPageWithBody(title, body), "text/html; charset=utf-8", {}};
}

// Works byte by byte: "本" is E6 9C AC in UTF-8 and becomes "%E6%9C%AC". Both kinds of quotes are
// encoded too, which lets the result stand inside the quoted script of an HTML attribute without
// ending it.
std::string campusPercentEncoded(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char is no valid argument for isalnum, and its shift
    // would give an index outside the hex digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// The app centre's open-app link of a partner app: {"appId": "<id>"} sealed with the page
// key, as the app centre's pages write it.
std::string campusOpenAppLink(const char* appId = DemoSchoolCampus::kAppId) {
    // For the default app the text that gets sealed is {"appId":"3001"}.
    const std::string payload = nlohmann::json{{"appId", appId}}.dump();
    // page() opens its tokens with the same pair of key arguments, so the two places must change
    // together. If sealing fails, the link ends after the question mark.
    return "/demo/zuq_open_app?" +
           Utils::webSafeAES256EncryptWithPlainText(payload, MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey)
               .value_or("");
}

// The featured page: this week's reading, a news item handed to the app to share (its
// script asks for the share sheet), the class circle (its script asks the app for the
// list of forums) and the school's web app.
std::string featuredPageBody() {
    // The JSON is percent-encoded as a whole into the share link below, so the receiver has to
    // decode it before parsing it.
    const nlohmann::json news{{"title", "期末复习计划这样排"}, {"url", "http://edu.example/news/7"},
                              {"desp", "三步排好复习，孩子不慌"}};
    // The class circle's href does nothing by itself; its onclick sets the location instead. The
    // share button works the same way, through a location with a scheme of its own.
    return "<p>本周推荐：如何陪孩子读好一本书。</p>"
           "<p><a href=\"/demo/featured/reading\">如何陪孩子读好一本书</a></p>"
           "<p>期末复习计划这样排：三步排好复习，孩子不慌。</p>"
           "<p><button onclick=\"location.href='iossharenewsto:" +
           campusPercentEncoded(news.dump()) +
           "'\">分享这篇文章</button></p>"
           "<p><a href=\"javascript:void(0)\" onclick=\"window.location.href='/call_news_bj'\">班级圈</a></p>"
           "<p><a href=\"/demo/apps\">校园订餐</a></p>";
}

// The study page: the app centre's partner apps and the school's web app.
std::string studyPageBody() {
    // Each entry has its own sealed link, so a tap names the app by the id in the table and not by
    // the shown name.
    std::string apps;
    for (const PartnerApp& app : kPartnerApps)
        apps += "<li><a href=\"" + campusOpenAppLink(app.id) + "\">" + app.name + "</a></li>";
    return "<p>语文、数学、英语同步课件与微课视频。</p>"
           "<ul>" + apps + "<li><a href=\"/demo/apps\">校园订餐</a></li></ul>";
}

// The score mall: a book for points and a little money, paid through WeChat from the
// mall's own page (its script hands the payment over), and a box of pencils whose own
// page (a plain link) holds its payment.
std::string mallPageBody() {
    // The "&amp;" in the button's script is HTML escaping: the browser turns it into "&" before
    // the script runs, so the payment path has ordinary query parameters.
    return "<p>用积分兑换图书、文具和学习卡。</p>"
           "<p>《小王子》图书：200 积分 + 5 元</p>"
           "<p><button onclick=\"location.href='/wxpay/callAppPay.action?prepay_id=demo-mall-1&amp;"
           "out_trade_no=M2001&amp;app_type=1'\">立即兑换</button></p>"
           "<p>彩色铅笔一盒：100 积分 + 3 元</p>"
           "<p><a href=\"/demo/mall/pencils\">查看彩色铅笔</a></p>";
}

// The mall's pencils: paid through WeChat from their page, an order of their own.
std::string mallPencilsPageBody() {
    return "<p>二十四色彩色铅笔一盒，附卷笔刀。</p>"
           "<p>100 积分 + 3 元</p>"
           "<p><a href=\"/wxpay/callAppPay.action?prepay_id=demo-mall-2&amp;out_trade_no=M2002&amp;app_type=1\">"
           "支付3元</a></p>";
}

// The school's web app: today's lunch, paid through WeChat, and the partner app.
std::string webAppPageBody() {
    // This payment has app_type 2 while the mall's two have 1, and its prepay_id and out_trade_no
    // differ from theirs as well, so the three can be told apart. The link to the partner app
    // takes campusOpenAppLink()'s default id.
    return "<p>今日午餐：番茄炒蛋、清炒时蔬、米饭，12 元。</p>"
           "<p><a href=\"/wxpay/callAppPay.action?prepay_id=demo-prepay-1&amp;out_trade_no=T1001&amp;app_type=2\">"
           "支付12元</a></p>"
           "<p>推荐应用：<a href=\"" + campusOpenAppLink() + "\">口算天天练</a></p>";
}

// The path is the page's, with the user's session path and anything after it.
bool isSessionPage(const std::string& path, const std::string& page) {
    // The slash in the second test keeps a longer word from matching: ".../sid/platform:ios/abc"
    // passes, ".../sid/platform:ios2" does not. The page without its session path does not pass
    // either.
    const std::string start = page + kCampusSession;
    return path == start || path.starts_with(start + "/");
}

// A missing parameter and an empty one look the same to the caller: both are "".
std::string campusParam(const LoopbackHttpServer::Request& request, const char* key) {
    auto found = request.params.find(key);
    return found == request.params.end() ? std::string() : found->second;
}

} // namespace

// Takes over the callbacks and must run before the other methods. It draws the pictures once, so
// later requests only have to name their paths.
void DemoSchoolCampus::start(Host host) {
    host_ = std::move(host);
    for (const PartnerApp& app : kPartnerApps) {
        if (app.orderedAtStart) ordered_.insert(app.id);
        if (auto icon = campusPicture(120, 120, app.iconTop, app.iconBottom))
            host_.serve(partnerAppMedia(app, "icon.png"), platform::ui::UIImagePNGRepresentation(icon).value_or(""),
                        "image/png");
        // The loop counts from 0 for the colours while the names count from 1: "shot-1.jpg" and
        // "shot-2.jpg", the two names appInfo() sends.
        for (int shot = 0; shot < 2; ++shot)
            if (auto picture = campusPicture(300, 500, app.shotTop[shot], app.shotBottom))
                host_.serve(partnerAppMedia(app, "shot-" + std::to_string(shot + 1) + ".jpg"),
                            platform::ui::UIImageJPEGRepresentation(picture, 0.8).value_or(""), "image/jpeg");
    }
    host_.serve(kCareBannerPicture, campusBannerPNG("U+F132", "#49B953", "#4CA7FA", "平安上学路"), "image/png");
    for (const auto& banner : kCampusBanners)
        host_.serve(banner.picture, campusBannerPNG(banner.glyph, banner.top, banner.bottom, banner.title), "image/png");
}

// Builds the real banners as JSON and splices the extra entries into the finished text, so a count
// of millions needs no JSON object for each of them.
LoopbackHttpServer::Reply DemoSchoolCampus::campusBanners(const LoopbackHttpServer::Request& request,
                                                          size_t extraEntries) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& banner : kCampusBanners)
        data.push_back({{"atturl", host_.address(banner.picture)}, {"url", host_.address(banner.page)}});
    host_.say(request.method + " " + request.path + " (" + campusParam(request, "Operate") + "): " +
              std::to_string(data.size()) + " banners" +
              (extraEntries ? " and " + std::to_string(extraEntries) + " empty entries" : ""));
    std::string body = nlohmann::json{{"status", 1}, {"data", data}}.dump();
    if (extraEntries > 0) {
        // The json type writes an object's keys in alphabetical order, so the text is
        // {"data":[...],"status":1} and the last "]" closes the list. A new key sorted after
        // "data" whose value holds a "]" would break this.
        const size_t end = body.rfind(']'); // the end of "data"
        std::string extra;
        // Each entry is the three bytes ",{}", so a million of them take 3,000,000 bytes in one
        // allocation.
        extra.reserve(extraEntries * 3);
        // The leading comma is right only because the list already holds the real banners. Two
        // extra entries turn "...}]" into "...},{},{}]".
        for (size_t i = 0; i < extraEntries; ++i) extra += ",{}";
        body.insert(end, extra);
    }
    return LoopbackHttpServer::Reply{200, std::move(body), "application/json", {}};
}

// Tries the known paths one after the other, by exact comparison or with the session path, and
// notes each answer in the log. An empty result tells the caller that the path belongs to someone
// else.
std::optional<LoopbackHttpServer::Reply> DemoSchoolCampus::page(const LoopbackHttpServer::Request& request) {
    const std::string& path = request.path;
    const std::string who = request.method + " " + path;
    // A GET of the root is not answered here and runs through to the empty result at the end.
    if (path == "/" && request.method == "POST") {
        // The session id changes the log line only; a visitor gets the same page.
        const std::string sid = request.header("sid");
        host_.say(who + ": the featured page " + (sid.empty() ? "for a visitor" : "for the web session " + sid));
        return campusPageWithBody("精选", featuredPageBody());
    }
    if (path == "/demo/featured/reading") {
        host_.say(who + ": the featured article");
        return campusPage("如何陪孩子读好一本书", "每天睡前二十分钟，和孩子一起读，读完聊一聊书里的人物。");
    }
    if (isSessionPage(path, "/appcenter/ziyuanyun")) {
        host_.say(who + ": the study page");
        return campusPageWithBody("学习", studyPageBody());
    }
    if (isSessionPage(path, "/productShow/getPudcts")) {
        host_.say(who + ": the score mall");
        return campusPageWithBody("积分商城", mallPageBody());
    }
    if (path == "/demo/mall/pencils") {
        host_.say(who + ": the mall's pencils");
        return campusPageWithBody("彩色铅笔一盒", mallPencilsPageBody());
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
        // Parsing with exceptions off gives a discarded value for bad text, and that is no object.
        // A token that cannot be opened becomes "" first and so ends the same way.
        const auto fields = nlohmann::json::parse(token.value_or(""), nullptr, false);
        const std::string mobile = fields.is_object() ? fields.value("userMobile", std::string()) : std::string();
        host_.say(who + ": the check-in page for " + (mobile.empty() ? "an unreadable token" : mobile));
        return campusPage("考勤", "今日到校 42 人，请假 1 人，迟到 0 人。");
    }
    if (isSessionPage(path, "/classInfo/getUserClassList")) {
        host_.say(who + ": the class list");
        std::string list;
        // Without a classes callback the list is empty. Class names come from the school's data,
        // so they are escaped before they go into the markup.
        for (const auto& schoolClass : host_.classes ? host_.classes() : std::vector<Host::ClassParents>{})
            list += "<li>" + demoHTMLEscaped(schoolClass.name) + "：已加入 " + std::to_string(schoolClass.parents) +
                    " 位家长</li>";
        return campusPageWithBody("班级邀请", "<ul>" + list + "</ul><p>邀请家长加入班级，分享链接即可。</p>");
    }
    if (path == "/demo/apps") {
        host_.say(who + ": the web app");
        return campusPageWithBody("校园订餐", webAppPageBody());
    }
    if (isSessionPage(path, "/appcenter/appOrder")) {
        // The order page reads the app from its sealed token (after the session path).
        const std::string start = std::string("/appcenter/appOrder") + kCampusSession + "/";
        // What follows the session path and its slash is the token: ".../sid/platform:ios/XYZ"
        // gives "XYZ". The length is tested first because the path may end right after the
        // session, which counts as no token.
        const std::string sealed = path.size() > start.size() ? path.substr(start.size()) : "";
        const auto token = Utils::webSafeAES256DecryptWithCipherText(sealed, MISConfig::kWebPageAESKey,
                                                                     MISConfig::kWebPageAESKey);
        // As on the check-in page, an unreadable token gives a discarded value instead of an
        // exception. The type is tested as well, so an "appId" that is a number ends as "" and
        // thus as no known app.
        const auto fields = nlohmann::json::parse(token.value_or(""), nullptr, false);
        const std::string appId = fields.is_object() && fields.contains("appId") && fields["appId"].is_string()
                                      ? fields["appId"].get<std::string>()
                                      : std::string();
        const PartnerApp* app = partnerApp(appId);
        if (!app) {
            host_.say(who + ": the order page of no app the school knows");
            return campusPage("订购应用", "没有找到这个应用，请回到应用中心重新选择。");
        }
        // Asking for the page is what orders the app; there is no further step. The ids form a
        // set, so loading the page again changes nothing, and from here on appInfo() reports "1"
        // for it.
        ordered_.insert(app->id);
        host_.say(who + ": the order page of app " + app->id + ", now ordered");
        return campusPage("订购应用", std::string(app->name) + "已订购，回到应用详情即可打开。");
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
    // The result pages of the meal orders, the mall's exchanges and other payments.
    struct PayResult {
        // Compared as a whole with the request's path; the payment's data come in the query.
        const char* path;
        const char* order;
    };
    for (const PayResult& result : {PayResult{"/mealWXpay/clientReturn.action", "午餐订单"},
                                    PayResult{"/mallWXpay/clientReturn.action", "兑换订单"},
                                    PayResult{"/wxpay/clientReturn.action", "订单"}}) {
        if (path != result.path) continue;
        // Only "0" counts as paid. A missing status is "" and so gives the page of an unfinished
        // payment.
        const std::string status = campusParam(request, "order_status");
        host_.say(who + ": the pay result of " + campusParam(request, "prepay_id") + ", status " + status);
        // Made a std::string so that + joins it with the literals: "午餐订单" becomes "午餐订单已支付，感谢使用。".
        const std::string order = result.order;
        return campusPage(status == "0" ? "支付成功" : "支付未完成",
                          status == "0" ? order + "已支付，感谢使用。" : order + "尚未支付，可稍后在订单中继续支付。");
    }
    return std::nullopt;
}

LoopbackHttpServer::Reply DemoSchoolCampus::appInfo(const LoopbackHttpServer::Request& request) {
    const std::string appId = campusParam(request, "appId");
    const PartnerApp* app = partnerApp(appId);
    // An unknown app is still an HTTP 200; the client can tell it by the "message" and by the
    // absence of the record's fields.
    if (!app) {
        host_.say("/thirdPartyApp/searchAppInfo.do " + appId + ": no such app");
        return LoopbackHttpServer::Reply{200, nlohmann::json{{"status", 1}, {"message", "应用不存在"}}.dump(),
                                         "application/json", {}};
    }
    const bool ordered = ordered_.count(appId) != 0;
    host_.say("/thirdPartyApp/searchAppInfo.do " + appId + ": " + app->name + (ordered ? ", ordered" : ""));
    // "ordered" is sent as the text "1" or "0", not as a boolean, and the two screenshots share
    // one field, their addresses separated by ";".
    const nlohmann::json record{
        {"appId", app->id},
        {"appName", app->name},
        {"appPackage", app->package},
        {"iconUrl", host_.address(partnerAppMedia(*app, "icon.png"))},
        {"itunsUrl", std::string("itms-apps://store.example/app/id") + app->id},
        {"ordered", ordered ? "1" : "0"},
        {"appDesc", app->description},
        {"appPicUrl", host_.address(partnerAppMedia(*app, "shot-1.jpg")) + ";" +
                          host_.address(partnerAppMedia(*app, "shot-2.jpg"))},
        {"corp", "阳光教育"},
    };
    return LoopbackHttpServer::Reply{200, record.dump(), "application/json", {}};
}

} // namespace testsupport
