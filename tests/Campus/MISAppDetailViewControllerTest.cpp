// The app detail page against a loopback app-centre server, with held picture loads:
// its header by the record's order state and installation, the buttons' requests and
// URLs, the screenshot strip laid out by the first screenshot's size.
#include "support/LoopbackHttpServer.h"
#include "support/Pictures.h"
#include "support/UIFixture.h"

#include "Campus/MISAppDetailViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Core/MISAppDetailModel.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Shell/MISNavigationViewController.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {

// Builds the JSON text of one app's record. The order state is the text "0" or "1", and pictures
// holds screenshot addresses separated by semicolons, with an empty string for none. The
// appPackage value doubles as the URL scheme that the installation check and the open button use.
std::string appRecord(const std::string& ordered, const std::string& pictures = "",
                      const std::string& name = "口算练习") {
    return nlohmann::json{{"appId", "A1"},        {"appName", name},
                          {"appPackage", "kousuan"}, {"iconUrl", "http://apps.test/icon.png"},
                          {"itunsUrl", "itms-apps://itunes.example/app/kousuan"},
                          {"ordered", ordered},   {"appDesc", "每天十道口算题。"},
                          {"appPicUrl", pictures}}
        .dump();
}

} // namespace

// Gives the page a signed-in user with a chosen identity and a server for its requests. The server
// is a member, so it is already listening when SetUp asks for its address.
class MISAppDetailViewControllerTest : public testsupport::UIFixture {
protected:
    using LoopbackRequest = testsupport::LoopbackHttpServer::Request;
    void SetUp() override {
        UIFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
        MISConfig::setHttpServerURL(MISConfig::HttpServer::AppScore, http.baseURL());
        // The order page is checked by its address alone, so this base URL is a fixed name and not
        // the loopback server.
        MISConfig::setHttpServerURL(MISConfig::HttpServer::EduCloudWeb, "http://edu.test");
        http.answer("/thirdPartyAppIntegral/save.do", 200, R"({"status":0})");
        auto setting = MISSetting::sharedSetting();
        setting->userId = 10002;
        setting->phoneNumber = "13800000002";
        auto identity = MISMutiIdentifyModel::create();
        identity->zuq_userId = MISMutiIdentifyModel::textValue("900001");
        setting->mutiIdentifyModel = identity;
    }
    // The page as the first page of a presented stack, its first reply shown.
    void open(const std::string& reply) {
        // The answer has to be in place before the page is shown, because showing it sends the
        // request.
        http.answer("/thirdPartyApp/searchAppInfo.do", 200, reply);
        auto model = MISAppDetailModel::create();
        // The model starts with nothing but the app's id; the name, addresses and order state
        // arrive with the reply.
        model->appId = "A1";
        detail = MISAppDetailViewController::initWithAppDetailModel(model);
        nav = MISNavigationViewController::initWithRootViewController(detail);
        show(nav);
        // The header does not exist until a record has been accepted, which makes it the sign that
        // the reply was handled. A reply that is no record would keep this waiting until it fails.
        ASSERT_TRUE(runUntil([&] { return detail->headerView() != nullptr; }));
        driver.settle();
    }
    // Keeps the order of arrival, so index 1 is the second request to that path.
    std::vector<LoopbackRequest> requestsTo(const std::string& path) const {
        std::vector<LoopbackRequest> found;
        for (const auto& r : http.requests())
            if (r.path == path) found.push_back(r);
        return found;
    }
    double contentHeight() const { return detail->contentScrollView()->contentSize().height; }
    // The height depends on how the text is measured, so the sums below use the label's own value
    // instead of a fixed number.
    double describeHeight() const { return detail->describeLabel()->frame().height(); }

    testsupport::LoopbackHttpServer http;
    std::shared_ptr<MISAppDetailViewController> detail;
    std::shared_ptr<MISNavigationViewController> nav;
};

TEST_F(MISAppDetailViewControllerTest, TheRecordIsAskedForWithTheAppAndTheChosenIdentity) {
    open(appRecord("0"));
    const auto asked = requestsTo("/thirdPartyApp/searchAppInfo.do");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params.at("appId"), "A1");
    EXPECT_EQ(asked[0].params.at("zuqId"), "900001");
    EXPECT_EQ(asked[0].params.at("source"), "ios");
    EXPECT_EQ(detail->title(), "应用详情");
    EXPECT_EQ(detail->appModel->appName, "口算练习");
}

TEST_F(MISAppDetailViewControllerTest, TheHeaderShowsOneLineOfANameOf64KB) {
    std::string name = "A";
    // Each of these characters takes three bytes in UTF-8, so the name has 1 + 21800 * 3 = 65401
    // bytes, just under 64 KB.
    for (size_t i = 0; i < 21800; ++i) name += "张";
    open(appRecord("1", "", name));
    // The model keeps the whole name; shortening happens where the label's text is set.
    EXPECT_EQ(detail->appModel->appName, name);
    const auto& views = detail->headerView()->subviews();
    std::vector<std::string> texts;
    for (const auto& v : views)
        if (auto label = std::dynamic_pointer_cast<UILabel>(v)) texts.push_back(label->text());
    // Comparing the whole list also shows that the header has exactly one label.
    EXPECT_EQ(texts, std::vector<std::string>{Utils::shownText(name, Utils::kShownLineLength)});
}

TEST_F(MISAppDetailViewControllerTest, AnOrderedAppHasNoOrderButtonAndAShortHeader) {
    open(appRecord("1"));
    EXPECT_FALSE(detail->isShowOrderButton);
    EXPECT_TRUE(detail->orderedButton()->isHidden());
    EXPECT_EQ(detail->headerView()->frame().height(), 90);
    EXPECT_GT(describeHeight(), 0);
    // The content height is the header, the description and the screenshot strip plus a fixed 111.
    // The strip adds 0 here because the record names no pictures.
    EXPECT_EQ(contentHeight(), 90 + describeHeight() + 0 + 111);
    EXPECT_EQ(detail->screenshotScrollView()->frame().height(), 0); // no screenshots
}

TEST_F(MISAppDetailViewControllerTest, AnAppNotOrderedOffersGetUnderTheIconAndATallHeader) {
    open(appRecord("0"));
    EXPECT_TRUE(detail->isShowOrderButton);
    EXPECT_FALSE(detail->orderedButton()->isHidden());
    EXPECT_EQ(detail->orderedButton()->titleForState(UIControlStateNormal), "获取");
    // The button ends at 90 + 30 = 120, inside the header of 140 but outside the one of 90. Its
    // visibility and the header's height therefore have to change together.
    EXPECT_EQ(detail->orderedButton()->frame(), (CGRect{{10, 90}, {50, 30}}));
    EXPECT_EQ(detail->headerView()->frame().height(), 140);
    EXPECT_EQ(contentHeight(), 140 + describeHeight() + 111);
}

TEST_F(MISAppDetailViewControllerTest, AReplyThatSaysOrderedLaterShrinksTheHeader) {
    open(appRecord("0"));
    // Replaces the answer before the page comes back, so that the second visit sees the new order
    // state.
    http.answer("/thirdPartyApp/searchAppInfo.do", 200, appRecord("1"));
    nav->pushViewController(UIViewController::create(), false);
    driver.settle();
    // Coming back to the page makes it ask for the record again; the count of 2 below is one
    // request for each visit.
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(runUntil([&] { return !detail->isShowOrderButton; }));
    driver.settle();
    EXPECT_EQ(requestsTo("/thirdPartyApp/searchAppInfo.do").size(), 2u);
    EXPECT_TRUE(detail->orderedButton()->isHidden());
    EXPECT_EQ(detail->headerView()->frame().height(), 90);
    EXPECT_EQ(detail->orderedButton()->titleForState(UIControlStateNormal), "获取"); // built from the first reply
}

TEST_F(MISAppDetailViewControllerTest, ARepliesThatAreNoRecordChangeNothing) {
    open(appRecord("0"));
    // Holds the model itself, so the comparison below shows that it was not replaced, even by one
    // with equal contents.
    const auto before = detail->appModel;
    // The first five carry no record: not JSON, an array, an empty body, a bare string and an
    // error object. The last two look like records but have another app's id or an empty one, so
    // the id must match the page's app.
    for (const char* reply : {"<html>502</html>", "[1,2]", "", "\"A1\"", R"({"status":1,"message":"应用不存在"})",
                              R"({"appId":"B2","appName":"别的应用"})", R"({"appId":"","appName":"别的应用"})"}) {
        detail->appDetailReceived(reply);
        EXPECT_EQ(detail->appModel, before) << reply;
        EXPECT_EQ(detail->appModel->appName, "口算练习");
        EXPECT_EQ(detail->headerView()->frame().height(), 140);
    }
}

TEST_F(MISAppDetailViewControllerTest, AfterAnErrorReplyTheNextVisitAsksForTheAppAndDownloadStillOpensItsStorePage) {
    open(appRecord("1"));
    // The error object has no appId. Were it taken as the new model, the next request would lose
    // its id and the download button its store address.
    detail->appDetailReceived(R"({"status":1,"message":"应用不存在"})"); // what the server says of an unknown app
    nav->pushViewController(UIViewController::create(), false);
    driver.settle();
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(runUntil([&] { return requestsTo("/thirdPartyApp/searchAppInfo.do").size() == 2; }));
    EXPECT_EQ(requestsTo("/thirdPartyApp/searchAppInfo.do")[1].params.at("appId"), "A1");
    driver.tap(detail->operateButtonView());
    // The list is checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(driver.openedURLs().empty());
    EXPECT_EQ(driver.openedURLs().back(), "itms-apps://itunes.example/app/kousuan");
}

TEST_F(MISAppDetailViewControllerTest, BeforeAnyRecordABadReplyLeavesThePageEmpty) {
    auto model = MISAppDetailModel::create();
    model->appId = "A1";
    detail = MISAppDetailViewController::initWithAppDetailModel(model);
    // This test does not use open(), which waits for a header that must not appear here.
    show(MISNavigationViewController::initWithRootViewController(detail));
    detail->appDetailReceived("not json");
    EXPECT_EQ(detail->headerView(), nullptr);
    EXPECT_EQ(detail->appModel->appId, "A1");
}

TEST_F(MISAppDetailViewControllerTest, AnInstalledAppOpensAfterItsScoreIsSent) {
    // Set before the page opens, because isOpen and the button's title are worked out while the
    // record is being shown.
    UIApplication::sharedApplication()->setCanOpenScheme("kousuan", true);
    open(appRecord("1"));
    EXPECT_TRUE(detail->isOpen);
    EXPECT_EQ(detail->operateButtonView()->titleForState(UIControlStateNormal), "打开");
    driver.tap(detail->operateButtonView());
    EXPECT_EQ(driver.openedURLs().back(), "kousuan://");
    // The opened URL can be read as soon as the tap returns, but the score has to travel to the
    // server, so it is waited for.
    ASSERT_TRUE(runUntil([&] { return !requestsTo("/thirdPartyAppIntegral/save.do").empty(); }));
    const auto score = requestsTo("/thirdPartyAppIntegral/save.do")[0];
    EXPECT_EQ(score.method, "POST");
    EXPECT_EQ(score.params.at("zuqId"), "900001");
    EXPECT_EQ(score.params.at("userId"), "10002");
    EXPECT_EQ(score.params.at("mobile"), "13800000002");
    EXPECT_EQ(score.params.at("role"), "1");
}

TEST_F(MISAppDetailViewControllerTest, AnAppNotInstalledOpensItsStorePageAndSendsNoScore) {
    open(appRecord("1"));
    EXPECT_FALSE(detail->isOpen);
    EXPECT_EQ(detail->operateButtonView()->titleForState(UIControlStateNormal), "下载");
    driver.tap(detail->operateButtonView());
    // Without the scheme registered, the button falls back to the record's itunsUrl, opened
    // exactly as the record gives it.
    EXPECT_EQ(driver.openedURLs().back(), "itms-apps://itunes.example/app/kousuan");
    // The page again: its request is answered after any the tap sent.
    open(appRecord("1"));
    EXPECT_TRUE(requestsTo("/thirdPartyAppIntegral/save.do").empty());
}

TEST_F(MISAppDetailViewControllerTest, TheOrderButtonPushesTheOrderPageWithTheUsersToken) {
    open(appRecord("0"));
    driver.tap(detail->orderedButton());
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back());
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
    const std::string prefix = "http://edu.test/appcenter/appOrder/sid/platform:ios/";
    const std::string url = browser->request()->url;
    // The prefix is asserted before it is cut off, since substr throws when the start lies beyond
    // the end of the string.
    ASSERT_TRUE(url.starts_with(prefix)) << url;
    // What follows the prefix is the encrypted token. It decrypts to JSON with the same constant
    // passed for both of the last two arguments.
    const auto token = Utils::webSafeAES256DecryptWithCipherText(url.substr(prefix.size()), MISConfig::kWebPageAESKey,
                                                                 MISConfig::kWebPageAESKey);
    ASSERT_TRUE(token);
    const auto object = nlohmann::json::parse(*token);
    EXPECT_EQ(object.at("appId"), "A1");
    EXPECT_EQ(object.at("zuq_userid"), "900001");
    // The user id is a JSON number in the token, while the identity's id beside it is text.
    EXPECT_EQ(object.at("uid"), 10002);
}

TEST_F(MISAppDetailViewControllerTest, TheOrderPagesTokenCarriesTheServiceUserIdAsText) {
    // Pairs of the stored value and the text expected in the token: a string stays as it is, the
    // number 900001 becomes "900001", and null or an object becomes an empty string.
    const std::pair<nlohmann::json, const char*> ids[] = {
        {"900001", "900001"}, {900001, "900001"}, {nullptr, ""}, {nlohmann::json::object(), ""}};
    open(appRecord("0"));
    for (const auto& [id, text] : ids) {
        SCOPED_TRACE(id.dump());
        // The identity is changed while the page is open. The token is built on the tap, so each
        // round sees the value set here.
        MISSetting::sharedSetting()->mutiIdentifyModel->zuq_userId = std::make_shared<const nlohmann::json>(id);
        driver.tap(detail->orderedButton());
        driver.settle();
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        auto browser = std::dynamic_pointer_cast<MISWXWebViewController>(nav->viewControllers().back());
        ASSERT_TRUE(browser);
        const std::string prefix = "http://edu.test/appcenter/appOrder/sid/platform:ios/";
        const std::string url = browser->request()->url;
        ASSERT_TRUE(url.starts_with(prefix)) << url;
        const auto token = Utils::webSafeAES256DecryptWithCipherText(url.substr(prefix.size()),
                                                                     MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
        ASSERT_TRUE(token);
        const auto object = nlohmann::json::parse(*token);
        EXPECT_EQ(object.at("zuq_userid"), text);
        EXPECT_TRUE(object.at("zuq_userid").is_string());
        // Goes back to the detail page so that the next round's tap finds its button and the stack
        // holds two pages again.
        nav->popViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(MISAppDetailViewControllerTest, SignedOutTheOrderPageIsTheClientForm) {
    open(appRecord("0"));
    // A user id of 0 counts as signed out, and "client" takes the token's place in the address. It
    // is set after the page has opened, so getURLRequest reads it when called.
    MISSetting::sharedSetting()->userId = 0;
    EXPECT_EQ(detail->getURLRequest().url, "http://edu.test/appcenter/appOrder/sid/platform:ios/client");
}

TEST_F(MISAppDetailViewControllerTest, TheStripIsLaidOutWithTheFirstScreenshotsSize) {
    open(appRecord("1", "http://apps.test/s1.png;http://apps.test/s2.png"));
    // Both addresses are known by now, but the strip has no height and no image views until a
    // picture gives it a size.
    EXPECT_EQ(detail->screenShotViewHeight, 0); // not before the first screenshot
    EXPECT_TRUE(detail->screenshotScrollView()->subviews().empty());
    // The second picture stays held, yet both frames are laid out below, so the first picture's
    // size is used for the two of them.
    ASSERT_TRUE(ImageLoader::completeLoad("http://apps.test/s1.png", testsupport::redPNG(300, 500)));
    driver.settle();
    EXPECT_EQ(detail->screenShotViewHeight, 500);
    const auto shots = detail->screenshotScrollView()->subviews();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]->frame(), (CGRect{{0, 0}, {300, 500}}));
    // The second view starts after the first and a gap of 10: 300 + 10 = 310. The content width is
    // 2 * 300 + 10 = 610, with no gap after the last one.
    EXPECT_EQ(shots[1]->frame(), (CGRect{{310, 0}, {300, 500}}));
    EXPECT_EQ(detail->screenshotScrollView()->contentSize(), (CGSize{610, 500}));
    EXPECT_EQ(detail->screenshotScrollView()->frame().height(), 500);
    // The same sum as without screenshots, with the strip now adding 500.
    EXPECT_EQ(contentHeight(), 90 + describeHeight() + 500 + 111);
}

TEST_F(MISAppDetailViewControllerTest, AFirstScreenshotThatFailsLeavesTheStripEmpty) {
    open(appRecord("1", "http://apps.test/s1.png"));
    ASSERT_TRUE(ImageLoader::failLoad("http://apps.test/s1.png", "gone"));
    driver.settle();
    // With no size to go by, the strip keeps its height of 0 and gets no image views.
    EXPECT_EQ(detail->screenShotViewHeight, 0);
    EXPECT_TRUE(detail->screenshotScrollView()->subviews().empty());
}
