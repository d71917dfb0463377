/*
 * Checks the local SDK classes that record what the app asks of them: WeChat, sharing, analytics,
 * crash reporting and the URL cache. They are reached through static calls, so their state is
 * shared by the whole process, and the tests count on finding it empty, since they compare exact
 * numbers of registrations, URLs and log entries. A pay result travels as a URL into
 * WXApi::handleOpenURL(), directly or by way of SocialShare, and reaches the delegate as a PayResp
 * before the call returns. Singletons::resetAll() clears what the calls left behind.
 */
#include "support/AppFixture.h"

#include "Platform/Singletons.h"
#include "Platform/net/URLCache.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/sdk/CallLog.h"
#include "Platform/sdk/CrashReporter.h"
#include "Platform/sdk/SocialShare.h"
#include "Platform/sdk/WXApi.h"

#include <typeindex>

using namespace platform;
using namespace platform::sdk;

namespace {
// The id doubles as the URL scheme of the links that come back, so the literal URLs below have to
// begin with it to be understood.
constexpr const char* kAppId = "wx0123456789abcdef";

struct RecordingDelegate : WXApiDelegate {
    std::vector<std::shared_ptr<BaseResp>> responses;
    void onResp(const std::shared_ptr<BaseResp>& resp) override { responses.push_back(resp); }
};
} // namespace

class SDKStandInTest : public testsupport::AppFixture {};

TEST_F(SDKStandInTest, WeChatReadsAPayResultFromItsReturnURL) {
    WXApi::registerApp(kAppId, "QLTeacherPVL");
    // Each row gives a URL and the result read from it. The second row goes through payResultURL()
    // and back, which works only if the "&" in its message is escaped, or the query would split
    // there. Parameters need not start with ret: the fourth row puts returnKey first. ret has to
    // be a whole number in range, so "12abc" and a number of twenty digits, too large for 64 bits,
    // both give -1, the same as an empty or absent one.
    const struct {
        std::string url;
        int errCode;
        std::string errStr;
        std::string returnKey;
    } cases[] = {
        {WXApi::payResultURL(0), 0, "", ""},
        {WXApi::payResultURL(-2, "用户取消 & 返回", "k1"), -2, "用户取消 & 返回", "k1"},
        {"WX0123456789ABCDEF://pay/?ret=-1", -1, "", ""},          // schemes are case-blind
        {"wx0123456789abcdef://pay?returnKey=&ret=7&errStr=a%2", 7, "a%2", ""}, // a lone "%" stays
        {"wx0123456789abcdef://pay/?ret=", -1, "", ""},             // unreadable codes are the common error
        {"wx0123456789abcdef://pay/?ret=12abc", -1, "", ""},
        {"wx0123456789abcdef://pay/?ret=99999999999999999999", -1, "", ""},
        {"wx0123456789abcdef://pay/", -1, "", ""},
    };
    for (const auto& c : cases) {
        auto delegate = std::make_shared<RecordingDelegate>();
        EXPECT_TRUE(WXApi::handleOpenURL(c.url, delegate)) << c.url;
        ASSERT_EQ(delegate->responses.size(), 1u) << c.url;
        auto pay = std::dynamic_pointer_cast<PayResp>(delegate->responses[0]);
        ASSERT_TRUE(pay) << c.url;
        EXPECT_EQ(pay->errCode, c.errCode) << c.url;
        EXPECT_EQ(pay->errStr, c.errStr) << c.url;
        EXPECT_EQ(pay->returnKey, c.returnKey) << c.url;
    }
    // Each handled URL is recorded once, which makes eight for the eight rows.
    EXPECT_EQ(WXApi::handledURLs().size(), std::size(cases));
}

TEST_F(SDKStandInTest, WeChatLeavesOtherURLsAlone) {
    auto delegate = std::make_shared<RecordingDelegate>();
    EXPECT_FALSE(WXApi::handleOpenURL("wx0123456789abcdef://pay/?ret=0", delegate)); // nothing registered
    WXApi::registerApp(kAppId, "QLTeacherPVL");
    // These miss in different ways: another scheme, another host, no "://" part or nothing at all.
    // "payment" shows that the host must match whole and not just begin with "pay".
    for (const char* url : {"zuq://?sid=abc", "wx0123456789abcdef://oauth?code=1", "wx0123456789abcdef", "",
                            "wx0123456789abcdef://payment?ret=0", "other://pay/?ret=0"})
        EXPECT_FALSE(WXApi::handleOpenURL(url, delegate)) << url;
    EXPECT_TRUE(delegate->responses.empty());
    EXPECT_TRUE(WXApi::handleOpenURL(WXApi::payResultURL(0), nullptr)); // understood, nobody to tell
}

TEST_F(SDKStandInTest, WeChatRecordsRegistrationsAndRequestsAndOpensOnlyWhenInstalled) {
    auto req = std::make_shared<PayReq>();
    EXPECT_FALSE(WXApi::sendReq(req)); // not registered
    EXPECT_FALSE(WXApi::registerApp("", "x"));
    EXPECT_TRUE(WXApi::registerApp(kAppId, "QLTeacherPVL"));
    ASSERT_EQ(WXApi::registrations().size(), 1u);
    EXPECT_EQ(WXApi::registrations()[0].appId, kAppId);
    EXPECT_EQ(WXApi::registrations()[0].description, "QLTeacherPVL");
    EXPECT_TRUE(WXApi::isWXAppInstalled());
    EXPECT_TRUE(WXApi::isWXAppSupportApi());
    EXPECT_TRUE(WXApi::sendReq(req));

    WXApi::setWXAppSupportApi(false);
    EXPECT_FALSE(WXApi::isWXAppSupportApi());
    WXApi::setWXAppInstalled(false);
    EXPECT_FALSE(WXApi::isWXAppInstalled());
    EXPECT_FALSE(WXApi::sendReq(req));
    // Refused requests are recorded too: one before the registration, one that was sent and one
    // after the app was taken away.
    EXPECT_EQ(WXApi::sentRequests().size(), 3u);
}

TEST_F(SDKStandInTest, TheSharingSDKPassesWeChatsReturnsOnOnlyWithWeChatConnectedAndImported) {
    WXApi::registerApp(kAppId, "QLTeacherPVL");
    auto delegate = std::make_shared<RecordingDelegate>();
    const std::string payURL = WXApi::payResultURL(0);

    EXPECT_FALSE(SocialShare::handleOpenURL(payURL, delegate));
    SocialShare::registerApp("d5dd7f12b88a");
    SocialShare::connectWeChatWithAppId(kAppId, "secret", typeid(WXApi));
    EXPECT_FALSE(SocialShare::handleOpenURL(payURL, "com.tencent.xin", {}, delegate)); // not imported yet
    SocialShare::importWeChatClass(typeid(WXApi));
    EXPECT_TRUE(SocialShare::handleOpenURL(payURL, "com.tencent.xin", std::any(1), delegate));
    EXPECT_FALSE(SocialShare::handleOpenURL("zuq://?sid=1", "com.partner", {}, delegate));
    EXPECT_EQ(delegate->responses.size(), 1u);

    EXPECT_EQ(SocialShare::appKey(), "d5dd7f12b88a");
    ASSERT_TRUE(SocialShare::weChatConnection());
    EXPECT_EQ(SocialShare::weChatConnection()->appId, kAppId);
    EXPECT_EQ(SocialShare::weChatConnection()->appSecret, "secret");
    EXPECT_EQ(SocialShare::weChatConnection()->apiClass, std::type_index(typeid(WXApi)));
    EXPECT_EQ(SocialShare::importedClasses(), std::vector<std::type_index>{typeid(WXApi)});
    const auto handled = SocialShare::handledURLs();
    // The four calls are recorded in order, refused ones included. Entry 0 used the short form
    // without a source application, 1 came before the import, 2 was passed on and 3 had a foreign
    // scheme. An empty std::any, as in entry 1, counts as no annotation.
    ASSERT_EQ(handled.size(), 4u);
    EXPECT_EQ(handled[0].sourceApplication, std::nullopt);
    EXPECT_EQ(handled[2].sourceApplication, "com.tencent.xin");
    EXPECT_TRUE(handled[2].hasAnnotation);
    EXPECT_FALSE(handled[1].hasAnnotation);
    EXPECT_TRUE(handled[2].hasWeChatDelegate);
}

TEST_F(SDKStandInTest, TheSharingSDKsAnswerCanBeScripted) {
    SocialShare::setHandleOpenURLResult(true);
    EXPECT_TRUE(SocialShare::handleOpenURL("anything://", nullptr));
    SocialShare::setHandleOpenURLResult(false);
    EXPECT_FALSE(SocialShare::handleOpenURL("anything://", "app", {}, nullptr));
    // Takes the scripted answer away; the URL is refused again, as nothing is connected or
    // imported in this test.
    SocialShare::setHandleOpenURLResult(std::nullopt);
    EXPECT_FALSE(SocialShare::handleOpenURL("anything://", nullptr));
}

TEST_F(SDKStandInTest, OneLogHoldsTheCallsOfEveryServiceInOrderAndAResetEmptiesEverything) {
    net::URLCache::sharedURLCache()->removeAllCachedResponses();
    Analytics::startWithAppkey("1ee9315706fe87046b483b1b");
    CrashReporter::startWithAppId("1762230fe2");
    SocialShare::registerApp("d5dd7f12b88a");
    WXApi::registerApp(kAppId, "QLTeacherPVL");
    Analytics::event("event_teacher_login");
    // The whole list is compared, so the log must be empty when the test starts and hold nothing
    // but these calls: class and method, then the arguments separated by spaces.
    EXPECT_EQ(CallLog::entries(), (std::vector<std::string>{
                                      "URLCache.removeAllCachedResponses",
                                      "Analytics.startWithAppkey 1ee9315706fe87046b483b1b",
                                      "CrashReporter.startWithAppId 1762230fe2",
                                      "SocialShare.registerApp d5dd7f12b88a",
                                      "WXApi.registerApp wx0123456789abcdef QLTeacherPVL",
                                      "Analytics.event event_teacher_login",
                                  }));
    EXPECT_EQ(Analytics::appKey(), "1ee9315706fe87046b483b1b");
    EXPECT_EQ(Analytics::events(), std::vector<std::string>{"event_teacher_login"});
    EXPECT_EQ(CrashReporter::appId(), "1762230fe2");

    Singletons::resetAll();
    EXPECT_TRUE(CallLog::entries().empty());
    EXPECT_FALSE(Analytics::appKey());
    EXPECT_FALSE(CrashReporter::appId());
    EXPECT_FALSE(SocialShare::appKey());
    EXPECT_TRUE(WXApi::registrations().empty());
    // The cache is fetched anew, since a pointer taken before the reset might refer to an earlier
    // object.
    EXPECT_EQ(net::URLCache::sharedURLCache()->removeAllCount(), 0);
}

TEST_F(SDKStandInTest, TheURLCacheForgetsEveryResponseOnRemoveAll) {
    auto cache = net::URLCache::sharedURLCache();
    cache->storeCachedResponse("http://a.example/1", "abc");
    cache->storeCachedResponse("http://a.example/2", "defg");
    cache->storeCachedResponse("http://a.example/1", "xy"); // replaced
    EXPECT_EQ(cache->cachedResponseForURL("http://a.example/1"), "xy");
    // Only the bodies count, not the URLs: "defg" is 4 and "xy" is 2. Had the replaced "abc"
    // stayed in the sum, it would be 9.
    EXPECT_EQ(cache->currentMemoryUsage(), 6u);
    cache->removeAllCachedResponses();
    EXPECT_FALSE(cache->cachedResponseForURL("http://a.example/1"));
    EXPECT_FALSE(cache->cachedResponseForURL("http://a.example/2"));
    EXPECT_EQ(cache->currentMemoryUsage(), 0u);
    EXPECT_EQ(cache->removeAllCount(), 1);
}
