// The demo school's campus web over real HTTP: the titled pages of the web tabs, the web
// app and the pay results, and the partner app whose order page orders it.
#include "support/AppFixture.h"
#include "support/DemoSchool.h"
#include "support/FakeMessageServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/Pixels.h"

#include "Campus/MISWXWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/Utils.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/WebDocument.h"
#include "Platform/ui/WebPages.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

class DemoSchoolCampusTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        school.setLog([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
        school.serve(messages, http);
    }
    httplib::Result get(const std::string& path) {
        httplib::Client client("127.0.0.1", http.port());
        return client.Get(path);
    }
    std::string titleOf(const httplib::Result& result) {
        return result ? platform::ui::WebPages::titleOfHTML(result->body) : "(no answer)";
    }
    json appInfo(const std::string& appId) {
        httplib::Client client("127.0.0.1", http.port());
        auto result = client.Post("/thirdPartyApp/searchAppInfo.do", httplib::Params{{"appId", appId}, {"zuqId", "900001"}});
        return result ? json::parse(result->body, nullptr, false) : json();
    }

    testsupport::FakeMessageServer messages;
    testsupport::LoopbackHttpServer http;
    testsupport::DemoSchool school;
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(DemoSchoolCampusTest, TheWebTabsAndTheWebAppArePagesWithTitles) {
    httplib::Client client("127.0.0.1", http.port());
    httplib::Headers headers{{"sid", "S1"}, {"platform", "ios"}};
    EXPECT_EQ(titleOf(client.Post("/", headers, "", "text/plain")), "精选");
    const std::pair<const char*, const char*> pages[] = {
        {"/appcenter/ziyuanyun/sid/platform:ios/S1", "学习"},
        {"/appcenter/ziyuanyun/sid/platform:ios/client", "学习"},
        {"/productShow/getPudcts/sid/platform:ios/S1", "积分商城"},
        {"/demo/apps", "校园订餐"},
        {"/demo/mall/pencils", "彩色铅笔一盒"},
        {"/mealWXpay/clientReturn.action?prepay_id=P&out_trade_no=T&order_status=0", "支付成功"},
        {"/mallWXpay/clientReturn.action?prepay_id=P&&order_status=-2", "支付未完成"},
        {"/wxpay/clientReturn.action?prepay_id=P&&order_status=0", "支付成功"},
    };
    for (const auto& [path, title] : pages) EXPECT_EQ(titleOf(get(path)), title) << path;
    auto other = get("/appcenter/nothing");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

// A link of a page by what it shows; a block that is no link when there is none.
platform::ui::WebPageBlock linkShowing(const std::string& html, const std::string& shown) {
    for (const auto& block : platform::ui::WebDocument::blocksOfHTML(html))
        if (block.kind == platform::ui::WebPageBlock::Kind::Link && block.text == shown) return block;
    return {};
}

TEST_F(DemoSchoolCampusTest, ThePagesLinksLeadWhereTheAppsPagesLead) {
    httplib::Client client("127.0.0.1", http.port());
    auto featured = client.Post("/", httplib::Headers{{"sid", "S1"}, {"platform", "ios"}}, "", "text/plain");
    ASSERT_TRUE(featured);
    // The featured page's script asks for the class circle and hands a news item over.
    const auto circle = linkShowing(featured->body, "班级圈");
    EXPECT_TRUE(circle.scripted);
    EXPECT_NE(circle.target.find("call_news_bj"), std::string::npos);
    const auto share = linkShowing(featured->body, "分享这篇文章");
    EXPECT_TRUE(share.scripted);
    ASSERT_TRUE(share.target.starts_with("iossharenewsto:")) << share.target;
    const json news = json::parse(httplib::detail::decode_url(share.target.substr(15), false), nullptr, false);
    EXPECT_EQ(news.value("title", ""), "期末复习计划这样排");
    EXPECT_EQ(news.value("url", ""), "http://edu.example/news/7");
    const auto webApp = linkShowing(featured->body, "校园订餐");
    EXPECT_FALSE(webApp.scripted);
    EXPECT_EQ(titleOf(get(webApp.target)), "校园订餐");
    EXPECT_EQ(titleOf(get(linkShowing(featured->body, "如何陪孩子读好一本书").target)), "如何陪孩子读好一本书");

    // The web app pays for a meal and opens the partner app; so does the study page.
    auto app = get("/demo/apps");
    ASSERT_TRUE(app);
    EXPECT_EQ(linkShowing(app->body, "支付12元").target,
              "/wxpay/callAppPay.action?prepay_id=demo-prepay-1&out_trade_no=T1001&app_type=2");
    for (const auto& page : {app->body, get("/appcenter/ziyuanyun/sid/platform:ios/S1")->body}) {
        const auto partner = linkShowing(page, "口算天天练");
        EXPECT_EQ(MISWXWebViewController::openAppIdFromURL("http://127.0.0.1" + partner.target), "3001") << partner.target;
    }
    // The mall's own page hands its payment over by script: a mall payment (app type 1).
    const auto pay = linkShowing(get("/productShow/getPudcts/sid/platform:ios/S1")->body, "立即兑换");
    EXPECT_TRUE(pay.scripted);
    EXPECT_EQ(pay.target, "/wxpay/callAppPay.action?prepay_id=demo-mall-1&out_trade_no=M2001&app_type=1");
    // Its second product is a page of its own, opened by a plain link, with its own payment
    // (another order, a mall payment too).
    const auto pencils = linkShowing(get("/productShow/getPudcts/sid/platform:ios/S1")->body, "查看彩色铅笔");
    EXPECT_FALSE(pencils.scripted);
    auto product = get(pencils.target);
    ASSERT_TRUE(product);
    EXPECT_EQ(titleOf(product), "彩色铅笔一盒");
    const auto productPay = linkShowing(product->body, "支付3元");
    EXPECT_FALSE(productPay.scripted);
    EXPECT_EQ(productPay.target, "/wxpay/callAppPay.action?prepay_id=demo-mall-2&out_trade_no=M2002&app_type=1");
}

// The order page's address as the app's order button writes it: the sealed token names the app.
std::string orderPagePath(const std::string& appId) {
    const std::string token =
        Utils::webSafeAES256EncryptWithPlainText(json{{"appId", appId}, {"uid", 10001}}.dump(2), MISConfig::kWebPageAESKey,
                                                 MISConfig::kWebPageAESKey)
            .value_or("");
    return "/appcenter/appOrder/sid/platform:ios/" + token;
}

TEST_F(DemoSchoolCampusTest, ThePartnerAppsComeWithTheirPicturesAndTheOneNotOrderedIsOrderedByItsOrderPage) {
    const std::string prefix = http.baseURL();
    struct App {
        const char* id;
        const char* name;
        const char* package;
        const char* ordered;
    };
    for (const App& app : {App{"3001", "口算天天练", "kousuantiantianlian", "0"}, App{"3002", "英语绘本屋", "yingyuhuibenwu", "1"}}) {
        SCOPED_TRACE(app.id);
        auto record = appInfo(app.id);
        EXPECT_EQ(record.value("appId", ""), app.id);
        EXPECT_EQ(record.value("appName", ""), app.name);
        EXPECT_EQ(record.value("appPackage", ""), app.package);
        EXPECT_EQ(record.value("ordered", ""), app.ordered);
        EXPECT_EQ(record.value("itunsUrl", ""), std::string("itms-apps://store.example/app/id") + app.id);
        const std::string media = std::string("/media/app-") + app.id;
        EXPECT_EQ(record.value("iconUrl", ""), prefix + media + "-icon.png");
        const std::string shots = record.value("appPicUrl", "");
        ASSERT_EQ(shots, prefix + media + "-shot-1.jpg;" + prefix + media + "-shot-2.jpg");
        for (const std::string& shot : {media + "-shot-1.jpg", media + "-shot-2.jpg"}) {
            auto picture = get(shot);
            ASSERT_TRUE(picture) << shot;
            auto image = platform::ui::UIImage::imageWithData(picture->body);
            ASSERT_TRUE(image) << shot;
            EXPECT_EQ(image->pixelWidth(), 300);
            EXPECT_EQ(image->pixelHeight(), 500);
        }
        ASSERT_TRUE(platform::ui::UIImage::imageWithData(get(media + "-icon.png")->body));
    }

    // An order page whose token names no app the school knows orders nothing.
    EXPECT_EQ(titleOf(get("/appcenter/appOrder/sid/platform:ios/TOKEN")), "订购应用");
    EXPECT_EQ(appInfo("3001").value("ordered", ""), "0");
    EXPECT_EQ(titleOf(get(orderPagePath("3001"))), "订购应用");
    EXPECT_EQ(appInfo("3001").value("ordered", ""), "1");
    EXPECT_EQ(appInfo("3002").value("ordered", ""), "1");
    EXPECT_EQ(appInfo("42").value("status", 0), 1); // no such app
}

TEST_F(DemoSchoolCampusTest, TheStudyPageLinksEachPartnerAppByItsOpenAppLink) {
    auto study = get("/appcenter/ziyuanyun/sid/platform:ios/S1");
    ASSERT_TRUE(study);
    for (const auto& [name, id] : {std::pair{"口算天天练", "3001"}, std::pair{"英语绘本屋", "3002"}}) {
        const auto link = linkShowing(study->body, name);
        EXPECT_FALSE(link.scripted);
        EXPECT_EQ(MISWXWebViewController::openAppIdFromURL("http://127.0.0.1" + link.target), id) << link.target;
    }
}

TEST_F(DemoSchoolCampusTest, TheWalksOpenAppLinkNamesThePartnerApp) {
    // The fixed payload of scripts/pictures-walk.txt.
    EXPECT_EQ(MISWXWebViewController::openAppIdFromURL(
                  "http://127.0.0.1/demo/zuq_open_app?eiz8W1OMDNKAxI-nAp92iUVZaueIHYdRjQGcrK1S3hs="),
              "3001");
}

TEST_F(DemoSchoolCampusTest, TheCarePagesBannerListHoldsOneBannerWithItsPictureAndPage) {
    httplib::Client client("127.0.0.1", http.port());
    auto result = client.Post("/getAd4", httplib::Params{{"Operate", "QlClient.getAd4"}});
    ASSERT_TRUE(result);
    const json reply = json::parse(result->body, nullptr, false);
    EXPECT_EQ(reply.value("status", 0), 1);
    ASSERT_TRUE(reply.contains("data") && reply["data"].is_array());
    ASSERT_EQ(reply["data"].size(), 1u);
    const json& banner = reply["data"][0];
    const std::string prefix = http.baseURL();
    const std::string picture = banner.value("atturl", "");
    const std::string page = banner.value("url", "");
    ASSERT_TRUE(picture.starts_with(prefix + "/media/")) << picture;
    ASSERT_TRUE(page.starts_with(prefix + "/")) << page;
    auto image = platform::ui::UIImage::imageWithData(get(picture.substr(prefix.size()))->body);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 240);
    EXPECT_EQ(titleOf(get(page.substr(prefix.size()))), "平安上学路");
}

namespace demoschoolcampusinvitations {
// The class-invitation page counts the parents each class of the school holds, as the
// notice tree counts them: the seed's 三年级二班 has three parents among its six members.
TEST_F(DemoSchoolCampusTest, TheClassInvitationPageCountsTheParentsTheClassHolds) {
    auto page = get("/classInfo/getUserClassList/sid/platform:ios/S1");
    ASSERT_TRUE(page);
    EXPECT_EQ(titleOf(page), "班级邀请");
    EXPECT_NE(page->body.find("<li>三年级二班：已加入 3 位家长</li>"), std::string::npos) << page->body;

    // Another school: a class with one parent more, and a second class, named with
    // markup that stays text.
    json seed = json::parse(testsupport::DemoSchool::seedText());
    seed["classes"][0]["members"].push_back(20004);
    seed["classes"].push_back({{"id", 3002}, {"name", "四年级<一>班"}, {"members", {20006, 30001}}});
    testsupport::DemoSchool other(seed.dump());
    testsupport::FakeMessageServer otherMessages;
    testsupport::LoopbackHttpServer otherHttp;
    other.serve(otherMessages, otherHttp);
    httplib::Client client("127.0.0.1", otherHttp.port());
    auto counted = client.Get("/classInfo/getUserClassList/sid/platform:ios/S1");
    ASSERT_TRUE(counted);
    EXPECT_NE(counted->body.find("<li>三年级二班：已加入 4 位家长</li>"), std::string::npos) << counted->body;
    EXPECT_NE(counted->body.find("<li>四年级&lt;一&gt;班：已加入 1 位家长</li>"), std::string::npos) << counted->body;
}
} // namespace demoschoolcampusinvitations

namespace demoschoolcampusbanners {
// The campus tab's banners are finished pictures: their colours, a mark on the left and
// the title in the rest, in white.
TEST_F(DemoSchoolCampusTest, TheCampusBannersShowAMarkAndTheirTitle) {
    httplib::Client client("127.0.0.1", http.port());
    auto result = client.Post("/getAd2", httplib::Params{{"Operate", "QlClient.getAd2"}});
    ASSERT_TRUE(result);
    const json reply = json::parse(result->body, nullptr, false);
    ASSERT_TRUE(reply.contains("data") && reply["data"].is_array());
    ASSERT_EQ(reply["data"].size(), 2u);
    const std::string prefix = http.baseURL();
    for (const auto& banner : reply["data"]) {
        const std::string picture = banner.value("atturl", "");
        SCOPED_TRACE(picture);
        ASSERT_TRUE(picture.starts_with(prefix + "/media/"));
        auto image = platform::ui::UIImage::imageWithData(get(picture.substr(prefix.size()))->body);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 750);
        EXPECT_EQ(image->pixelHeight(), 240);
        EXPECT_EQ(testsupport::pixelAt(*image, 2, 2)[3], 255); // no clear corner: a banner fills its place
        // The mark in the left part, the title in the rest.
        size_t markInk = 0, titleInk = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 750; ++x) {
                const auto p = testsupport::pixelAt(*image, x, y);
                if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++(x < 220 ? markInk : titleInk);
            }
        EXPECT_GT(markInk, 1000u);
        EXPECT_GT(titleInk, 1000u);
    }
}
} // namespace demoschoolcampusbanners

namespace demoschoolcampusphotos {
// The school's photos (a news article's, a parent's in the chats, a notice's two) are
// small scenes of their own, not one coloured stripe each: a white mark in the middle over
// colours of each photo's own, so that a person tells one from another.
TEST_F(DemoSchoolCampusTest, TheSchoolsPhotosAreScenesEachOfItsOwn) {
    const char* const paths[] = {"/media/news-sports-day.jpg", "/media/news-open-day.jpg",
                                 "/media/xiaoyu-homework-thumb.jpg", "/notices/700001-1-thumb.jpg",
                                 "/notices/700001-2-thumb.jpg"};
    std::vector<testsupport::Pixel> corners;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto reply = get(path);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        auto image = platform::ui::UIImage::imageWithData(reply->body);
        ASSERT_TRUE(image);
        const int w = int(image->pixelWidth()), h = int(image->pixelHeight());
        size_t mark = 0;
        for (int y = h / 4; y < h * 3 / 4; ++y)
            for (int x = w / 3; x < w * 2 / 3; ++x) {
                const auto p = testsupport::pixelAt(*image, x, y);
                if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++mark;
            }
        EXPECT_GT(mark, size_t(w) * size_t(h) / 100);
        const auto corner = testsupport::pixelAt(*image, 2, 2);
        EXPECT_FALSE(corner[0] > 235 && corner[1] > 235 && corner[2] > 235);
        corners.push_back(corner);
    }
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j) {
            int apart = 0;
            for (int c = 0; c < 3; ++c) apart = std::max(apart, std::abs(corners[i][c] - corners[j][c]));
            EXPECT_GT(apart, 20) << paths[i] << " and " << paths[j];
        }
}
} // namespace demoschoolcampusphotos
