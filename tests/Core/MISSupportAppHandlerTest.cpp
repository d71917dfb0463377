/*
 * Sends partner-app URLs through ZUQClientApi and checks what the handler asks the authorisation
 * server and which URL it opens in reply. A delivered request stays pending in handler->request
 * until a login is announced or, in a ready session, a second has passed; then a loopback HTTP
 * server plays the authorisation endpoint. A null handler->request means answered or refused, a
 * non-null one means still waiting. Most tests keep one order: script the HTTP reply, make the
 * user known, deliver the URL, announce the login. Absent traffic can't be waited for, so it is
 * checked after settleIO.
 */
#include "Core/ZUQPartnerSide.h"
#include "Protocol/SessionTestSupport.h"
#include "support/LoopbackHttpServer.h"

#include "Core/MISConfig.h"
#include "Core/MISSupportAppHandler.h"
#include "Core/Utils.h"
#include "Core/ZUQClientApi.h"
#include "Core/ZUQClientApiDelegate.h"
#include "Core/ZUQRequest.h"
#include "Core/ZUQResponse.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/ui/UIAlertView.h"
#include "Shell/MISMainViewController.h"

#include <nlohmann/json.hpp>

using namespace sessiontest;
using testsupport::LoopbackHttpServer;

namespace {

// Scripted replies and request counts are both keyed by this path, so a question sent to another
// path would show up as a count of zero.
constexpr char kAuthPath[] = "/thirdPartyApp/authentication.do";
// The mobile token of kTeacherPhone, made with the command line:
//   key=$(printf '%s' 6A1F0C93D27E4B58A0E3F96C1D742B85 | md5sum | cut -c1-32)
//   printf '%s' 13800000001 | openssl enc -aes-128-cbc -K $key -iv $key | base64 -w0 | md5sum
constexpr char kTeacherMobileToken[] = "a3baf8422c85f587219e6fbe487ece9a";

// Hands every incoming request to the partner-app handler, as the app delegate does.
struct Forwarder : ZUQClientApiDelegate {
    // Looks the handler up again instead of using the fixture's pointer. Checks on
    // handler->request therefore rely on handler() returning the same object both times.
    void onRequest(const std::shared_ptr<ZUQRequest>& request) override {
        MISSupportAppHandler::handler()->retainRequest(request);
    }
};

using partnerside::requestURL;

class MISSupportAppHandlerTest : public SessionFixture {
protected:
    // The API address must point at the loopback server before the first delivery, or the
    // authorisation question would go to whatever address was configured before.
    void SetUp() override {
        SessionFixture::SetUp();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
        // An answer is opened as a URL of the asking app's own scheme, so these schemes are marked
        // as openable. A missing answer then can't be blamed on the scheme.
        for (const char* scheme : {"partnerapp", "firstapp", "secondapp"})
            platform::ui::UIApplication::sharedApplication()->setCanOpenScheme(scheme, true);
        handler = MISSupportAppHandler::handler();
    }

    void TearDown() override {
        handler.reset();
        SessionFixture::TearDown();
    }

    // ASSERT_TRUE leaves only this helper: a URL that is not accepted fails the test, but the
    // caller carries on. Even a URL with an unreadable sid has to be accepted here, as one of the
    // cases below delivers it.
    void deliver(const std::string& url) { ASSERT_TRUE(ZUQClientApi::handleOpenURL(url, forwarder)); }

    // Signed in as far as the handler can tell: the user is known and a login was announced.
    void userKnown() {
        setting->userId = kTeacherId;
        setting->phoneNumber = kTeacherPhone;
    }
    // Posts the notification without any socket traffic, so a test chooses the exact moment at
    // which the pending request is looked at.
    static void announceLogin() {
        platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyLoginSucess);
    }

    size_t opened() const { return driver.openedURLs().size(); }

    // The answer opened last, as the partner app reads it.
    nlohmann::json lastAnswer() const {
        // Needs at least one opened URL, since back() on an empty list is undefined; callers first
        // wait for opened() to reach 1. An answer that isn't valid JSON makes parse() throw, which
        // fails the test.
        const std::string url = driver.openedURLs().back();
        const std::string sid = ZUQClientApi::sidWithURL(url);
        return nlohmann::json::parse(partnerside::decryptSid(sid).value());
    }

    LoopbackHttpServer http;
    std::shared_ptr<MISSupportAppHandler> handler;
    std::shared_ptr<Forwarder> forwarder = std::make_shared<Forwarder>();
};

} // namespace

// ---- Waiting for a session ----------------------------------------------------------------

TEST_F(MISSupportAppHandlerTest, ARequestBeforeSignInIsAnsweredOnceRightAfterTheFirstLogin) {
    http.answer(kAuthPath, 200, R"({"status":0})");
    signedInTeacher();
    setting->userName = "王老师";
    deliver(requestURL("partnerapp"));
    settleIO(0.1);
    // The user is already stored, but no login has completed, so the request has to stay pending.
    EXPECT_EQ(http.requestCount(kAuthPath), 0u);

    // This login comes from a scripted exchange with the socket server, not from announceLogin(),
    // so the whole way from connecting to the answer is covered.
    contacts->available = true;
    sessions->stored = true;
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    connect();
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));

    // The server was asked about the partner named in the request's own parameters,
    // for the signed-in user.
    ASSERT_EQ(http.requestCount(kAuthPath), 1u);
    const auto params = http.requestsTo(kAuthPath)[0].params;
    EXPECT_EQ(params.at("appId"), "partnerapp");
    EXPECT_EQ(params.at("appKey"), "pk-partnerapp");
    EXPECT_EQ(params.at("zuqId"), "42");
    EXPECT_EQ(params.at("source"), "ios");

    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with"; otherwise it gives npos.
    EXPECT_EQ(driver.openedURLs()[0].rfind("partnerapp://?sid=", 0), 0u);
    const auto answer = lastAnswer();
    EXPECT_EQ(answer.at("type"), 2);
    EXPECT_EQ(answer.at("errorCode"), 0);
    EXPECT_EQ(answer.at("errorMessage"), "");
    EXPECT_EQ(answer.at("apiVersion"), "");
    EXPECT_EQ(answer.at("appID"), "partnerapp");
    EXPECT_EQ(answer.at("zuqAppID"), "9001");
    // The responseString is JSON carried as text inside the outer JSON. It is compared byte for
    // byte, so key order and quoting count too. The user id is the text "42", and mobile holds the
    // token in place of the phone number.
    EXPECT_EQ(answer.at("responseString"),
              std::string(R"({"user_name":"王老师","userId":"42","mobile":")") + kTeacherMobileToken +
                  R"(","xxx_app_name":"教师版"})");
    EXPECT_EQ(handler->request, nullptr);

    // A reconnection logs in again, once the first login's loading is through, with
    // nothing left to answer.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 1; }));
    // Counted before the connections are closed, so that a status change posted at once is not
    // missed by the wait below.
    const size_t statusChanges = postedCount(MISNotifySocketConnectStatusChange);
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) > statusChanges; }));
    // A timer here means that a reconnection is scheduled. Advancing the clock by one second is
    // enough to fire it, and the second 0x1271 request shows that the new login got through.
    ASSERT_NE(session->tryTimer(), nullptr);
    driver.advance(1.0);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 2; }));
    settleIO(0.2);
    EXPECT_EQ(http.requestCount(kAuthPath), 1u);
    EXPECT_EQ(opened(), 1u);
}

TEST_F(MISSupportAppHandlerTest, ARequestDuringAReadySessionIsHandledOneSecondLater) {
    http.answer(kAuthPath, 200, R"({"status":"0"})");
    signedInOnTheMainPage();
    ASSERT_TRUE(session->isConnected());
    deliver(requestURL("partnerapp"));
    // The delay is checked from both sides: nothing is asked at 0.9 s, and the question goes out
    // at 0.9 + 0.1 = 1.0 s. No login is announced, so the delay alone must trigger it.
    driver.advance(0.9);
    settleIO(0.1);
    EXPECT_EQ(http.requestCount(kAuthPath), 0u);
    driver.advance(0.1);
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));
    EXPECT_EQ(http.requestCount(kAuthPath), 1u);
    EXPECT_EQ(lastAnswer().at("appID"), "partnerapp");
}

// Each value takes away one condition for handling a request without waiting for a login:
// automatic login switched on, the main page shown, the socket connected.
enum class NotReady { AutoLoginOff, MainPageNotShown, Disconnected };
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages in
// place of a bare value.
void PrintTo(NotReady n, std::ostream* os) {
    *os << (n == NotReady::AutoLoginOff ? "AutoLoginOff" : n == NotReady::MainPageNotShown ? "MainPageNotShown"
                                                                                            : "Disconnected");
}

class MISSupportAppHandlerNotReadyTest : public MISSupportAppHandlerTest,
                                         public ::testing::WithParamInterface<NotReady> {};

TEST_P(MISSupportAppHandlerNotReadyTest, ARequestWaitsForTheNextLogin) {
    http.answer(kAuthPath, 200, R"({"status":0})");
    signedInOnTheMainPage();
    ASSERT_TRUE(session->isConnected());
    // The session starts out ready, as in the one-second test, and each case breaks a single
    // condition. If a request goes out, the failing case names the condition that was ignored.
    switch (GetParam()) {
    case NotReady::AutoLoginOff: setting->isAutoLogin = false; break;
    case NotReady::MainPageNotShown: show(platform::ui::UIViewController::create()); break;
    case NotReady::Disconnected: session->disconnect(); break;
    }
    deliver(requestURL("partnerapp"));
    // Five seconds is well past the one-second delay, so a count of zero means that the request is
    // waiting and not merely late.
    driver.advance(5);
    settleIO(0.2);
    EXPECT_EQ(http.requestCount(kAuthPath), 0u);
    ASSERT_NE(handler->request, nullptr);

    // The broken condition is not restored: the announced login is enough by itself to get the
    // request handled.
    announceLogin();
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Sessions, MISSupportAppHandlerNotReadyTest,
                         ::testing::Values(NotReady::AutoLoginOff, NotReady::MainPageNotShown, NotReady::Disconnected),
                         [](const auto& info) {
                             // There is no default label, so a compiler can warn when an
                             // enumerator is added without a name. The return after the switch
                             // gives the lambda a value on every path.
                             switch (info.param) {
                             case NotReady::AutoLoginOff: return std::string("AutoLoginOff");
                             case NotReady::MainPageNotShown: return std::string("MainPageNotShown");
                             case NotReady::Disconnected: break;
                             }
                             return std::string("Disconnected");
                         });

TEST_F(MISSupportAppHandlerTest, ALoginWhileTheServerIsAskedAsksNothingMoreAndAnswersOnce) {
    http.answer(kAuthPath, 200, R"({"status":0})");
    signedInOnTheMainPage();
    ASSERT_TRUE(session->isConnected());
    // Holding the reply keeps the question open for as long as the test needs, so the overlap with
    // the login is certain and not a matter of timing.
    http.hold();
    deliver(requestURL("partnerapp"));
    driver.advance(1.0);
    ASSERT_TRUE(runUntil([&] { return http.requestCount(kAuthPath) == 1; }));
    // A reconnection's login arrives before the server has answered.
    announceLogin();
    settleIO(0.2);
    EXPECT_EQ(http.requestCount(kAuthPath), 1u);

    http.release();
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));
    // The request has been answered by now, so this login must find nothing pending.
    announceLogin();
    settleIO(0.2);
    EXPECT_EQ(http.requestCount(kAuthPath), 1u);
    EXPECT_EQ(opened(), 1u);
}

// There is one pending place, not a queue: after two deliveries, a single login gives one question
// and one answer, both for secondapp.
TEST_F(MISSupportAppHandlerTest, ASecondRequestBeforeTheFirstIsHandledReplacesIt) {
    http.answer(kAuthPath, 200, R"({"status":0})");
    userKnown();
    deliver(requestURL("firstapp"));
    deliver(requestURL("secondapp"));
    announceLogin();
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));
    ASSERT_EQ(http.requestCount(kAuthPath), 1u);
    EXPECT_EQ(http.requestsTo(kAuthPath)[0].params.at("appId"), "secondapp");
    EXPECT_EQ(driver.openedURLs()[0].rfind("secondapp://", 0), 0u);
}

TEST_F(MISSupportAppHandlerTest, ARequestReplacedWhileTheServerIsAskedIsNotAnsweredInItsPlace) {
    http.answer(kAuthPath, 200, R"({"status":0})");
    userKnown();
    http.hold();
    deliver(requestURL("firstapp"));
    announceLogin();
    ASSERT_TRUE(runUntil([&] { return http.requestCount(kAuthPath) == 1; }));
    // Replaces the request while firstapp's question is still open. The reply released next
    // belongs to a request that is no longer pending, so it must neither open a URL nor clear
    // secondapp's request.
    deliver(requestURL("secondapp"));
    http.release();
    settleIO(0.3);
    // The first one's authorisation answers neither app; the second waits for its own.
    EXPECT_EQ(opened(), 0u);
    ASSERT_NE(handler->request, nullptr);
    EXPECT_EQ(handler->request->appID, "secondapp");

    announceLogin();
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));
    // Index 0 is firstapp's question from the first login; index 1 is the one asked after the
    // second login.
    EXPECT_EQ(http.requestsTo(kAuthPath)[1].params.at("appId"), "secondapp");
    EXPECT_EQ(driver.openedURLs()[0].rfind("secondapp://", 0), 0u);
}

TEST_F(MISSupportAppHandlerTest, ARequestThatAsksForNoAuthorisationNeverReachesTheServer) {
    struct Case {
        const char* name;
        std::string url;
    };
    // Type 1 is the value that does reach the server in the test with two app names. The cases
    // share one fixture: each delivery replaces the request left by the case before, and the
    // request count has to stay at zero throughout.
    const std::vector<Case> cases = {
        {"unreadable sid", "partnerapp-in://?sid=XsRkfe232xCU6WyTveK7Ww=="},
        {"type 0", requestURL("partnerapp", 0)},
        {"type 2", requestURL("partnerapp", 2)},
    };
    userKnown();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deliver(c.url);
        announceLogin();
        settleIO(0.1);
        EXPECT_EQ(http.requestCount(kAuthPath), 0u);
        // It stays until a newer request replaces it.
        ASSERT_NE(handler->request, nullptr);
    }
    EXPECT_EQ(opened(), 0u);
}

// ---- The server's answer --------------------------------------------------------------------

struct ReplyCase {
    // Also becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    std::string body;
    const char* contentType;
    // Says only whether a URL is opened; the request is dropped in both cases.
    bool answered;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class MISSupportAppHandlerReplyTest : public MISSupportAppHandlerTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(MISSupportAppHandlerReplyTest, OnlyAStatusOfZeroAuthorisesAndTheRequestIsDroppedEitherWay) {
    const ReplyCase& c = GetParam();
    // Every case is sent with HTTP status 200, so the body alone decides. A failed HTTP request is
    // treated differently: there the request stays pending.
    http.answer(kAuthPath, 200, c.body, c.contentType);
    userKnown();
    deliver(requestURL("partnerapp"));
    announceLogin();
    // A cleared request marks the end of both outcomes, whereas waiting for an opened URL would
    // never finish for a refusal. The settle that follows lets a URL opening still under way be
    // counted.
    ASSERT_TRUE(runUntil([&] { return handler->request == nullptr; }));
    driver.settle();
    EXPECT_EQ(opened(), c.answered ? 1u : 0u);
    // Dropped: the next login asks nothing.
    announceLogin();
    settleIO(0.1);
    EXPECT_EQ(http.requestCount(kAuthPath), 1u);
}

// Zero counts both as a number and as text. The text "ok" must not slip through as 0, as it would
// with a lenient conversion like atoi, and neither may null or a missing status. A zero inside an
// array doesn't count either, because the reply has to be an object.
INSTANTIATE_TEST_SUITE_P(
    Replies, MISSupportAppHandlerReplyTest,
    ::testing::Values(ReplyCase{"NumberZero", R"({"status":0,"msg":"ok"})", "application/json", true},
                      ReplyCase{"TextZero", R"({"status":"0"})", "application/json", true},
                      ReplyCase{"NumberOne", R"({"status":1})", "application/json", false},
                      ReplyCase{"TextOne", R"({"status":"1"})", "application/json", false},
                      ReplyCase{"TextThatIsNoNumber", R"({"status":"ok"})", "application/json", false},
                      ReplyCase{"Null", R"({"status":null})", "application/json", false},
                      ReplyCase{"NoStatus", R"({"msg":"ok"})", "application/json", false},
                      ReplyCase{"EmptyBody", "", "application/json", false},
                      ReplyCase{"Html", "<html><body>502 Bad Gateway</body></html>", "text/html", false},
                      ReplyCase{"Array", R"([{"status":0}])", "application/json", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISSupportAppHandlerTest, AnAnswerGoesOnlyToTheAppTheServerAuthorised) {
    http.answer(kAuthPath, 200, R"({"status":0})");
    // The scheme can be opened, so the missing answer below must come from the handler's refusal.
    platform::ui::UIApplication::sharedApplication()->setCanOpenScheme("evilapp", true);
    platform::log::Capture log;
    userKnown();
    // Opened by one app, naming another, legitimate one for the server.
    deliver(requestURL("evilapp", 1, "partnerapp"));
    announceLogin();
    ASSERT_TRUE(runUntil([&] { return handler->request == nullptr; }));
    driver.settle();
    ASSERT_EQ(http.requestCount(kAuthPath), 1u);
    // The server does authorise, but it was asked about partnerapp while the answer would go to
    // evilapp. Its consent doesn't carry over to a different app.
    EXPECT_EQ(http.requestsTo(kAuthPath)[0].params.at("appId"), "partnerapp");
    EXPECT_EQ(opened(), 0u);
    EXPECT_TRUE(log.contains("authentication refused for appID evilapp"));
    // Refused for good, like an app the server does not authorise.
    announceLogin();
    settleIO(0.1);
    EXPECT_EQ(http.requestCount(kAuthPath), 1u);
    EXPECT_EQ(opened(), 0u);
}

TEST_F(MISSupportAppHandlerTest, AFailedRequestStaysAndIsAskedAgainAfterTheNextLogin) {
    int calls = 0;
    // The counter is 1 on the first call, which gets a 500, and 2 on the next, which gets the
    // authorisation. It is captured by reference, so no request may arrive after the test body has
    // ended.
    http.onRequest(kAuthPath, [&calls](const LoopbackHttpServer::Request&) {
        return ++calls == 1 ? LoopbackHttpServer::Reply{500, "", "text/plain", {}}
                            : LoopbackHttpServer::Reply{200, R"({"status":0})", "application/json", {}};
    });
    userKnown();
    deliver(requestURL("partnerapp"));
    announceLogin();
    ASSERT_TRUE(runUntil([&] { return http.requestCount(kAuthPath) == 1; }));
    // Gives the failure time to reach the handler. A login announced while the question is still
    // open asks nothing, so without this pause the second question might never be sent.
    settleIO(0.2);
    EXPECT_EQ(opened(), 0u);
    ASSERT_NE(handler->request, nullptr);

    announceLogin();
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));
    EXPECT_EQ(http.requestCount(kAuthPath), 2u);
}

// ---- The answer's content -------------------------------------------------------------------

TEST_F(MISSupportAppHandlerTest, TheAnswerTextKeepsEveryNameOneStringValue) {
    struct Case {
        const char* name;
        std::string userName;
        std::string readBack;
    };
    // Pasted in unescaped, the second name would close its own string and add an admin key and
    // another userId. Escaped, it stays one value and the object keeps its four keys. In the last
    // case neither byte can occur in UTF-8, so each is replaced by one U+FFFD.
    const std::vector<Case> cases = {
        {"quote and backslash", "王\"老\\师", "王\"老\\师"},
        {"an attempt to add a key", R"(x","userId":"1","admin":"yes)", R"(x","userId":"1","admin":"yes)"},
        {"line break and control", "a\nb\x01", "a\nb\x01"},
        {"bytes that are no UTF-8", "\xff\xfe", "\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = MISSupportAppHandler::responseStringWith(c.userName, 42, "m", "教师版");
        // ordered_json keeps the keys in the order of the text, while plain nlohmann::json sorts
        // them and would hide a changed order.
        const auto json = nlohmann::ordered_json::parse(text);
        ASSERT_EQ(json.size(), 4u) << text;
        std::vector<std::string> keys;
        for (const auto& item : json.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"user_name", "userId", "mobile", "xxx_app_name"}));
        EXPECT_EQ(json.at("user_name"), c.readBack);
        EXPECT_EQ(json.at("userId"), "42");
    }
    // Parsing would accept other spellings of the same value, so one case also pins the exact
    // text, with the quote and the backslash each escaped once.
    EXPECT_EQ(MISSupportAppHandler::responseStringWith("王\"老\\师", 42, "m", "教师版"),
              R"({"user_name":"王\"老\\师","userId":"42","mobile":"m","xxx_app_name":"教师版"})");
}

TEST_F(MISSupportAppHandlerTest, AUserNameWithAQuoteAndABackslashReachesThePartnerIntact) {
    http.answer(kAuthPath, 200, R"({"status":0})");
    userKnown();
    setting->userName = "王\"老\\师";
    // With no display name in the bundle, xxx_app_name is expected to be present and empty, not
    // left out.
    platform::Bundle::removeInfoValue("CFBundleDisplayName");
    deliver(requestURL("partnerapp"));
    announceLogin();
    ASSERT_TRUE(runUntil([&] { return opened() == 1; }));
    // The text is unpacked twice, first the outer answer and then the JSON inside responseString,
    // so escaping has to survive both layers. Key order plays no part in this comparison.
    const auto answer = nlohmann::json::parse(lastAnswer().at("responseString").get<std::string>());
    EXPECT_EQ(answer, (nlohmann::json{{"user_name", "王\"老\\师"},
                                      {"userId", "42"},
                                      {"mobile", kTeacherMobileToken},
                                      {"xxx_app_name", ""}}));
}

TEST_F(MISSupportAppHandlerTest, TheMobileTokenIsAStableOneWayValuePerNumber) {
    EXPECT_EQ(MISSupportAppHandler::mobileTokenWith(kTeacherPhone), kTeacherMobileToken);
    // A different number must give a different token, again as 32 lowercase hex digits and without
    // the number itself readable in it. The fixed value above shows that the same number gives the
    // same token on every run.
    const std::string other = MISSupportAppHandler::mobileTokenWith("13800000002");
    EXPECT_NE(other, kTeacherMobileToken);
    EXPECT_EQ(other.size(), 32u);
    EXPECT_EQ(other.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(other.find("13800000002"), std::string::npos);
}

// ---- A failed login -------------------------------------------------------------------------

TEST_F(MISSupportAppHandlerTest, AFailedLoginHidesTheWaitAndShowsTheServersText) {
    // Puts up a real wait overlay first and confirms it is there; otherwise the later check for no
    // overlays would pass without anything having been hidden.
    Utils::showWait();
    driver.settle();
    ASSERT_EQ(driver.overlays().size(), 1u);
    // The server's text travels with the notification as a std::string and has to appear unchanged
    // as the alert's message, under a fixed title and button.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyLoginFailed, std::string("密码错误"));
    driver.settle();
    EXPECT_TRUE(driver.overlays().empty());
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), "密码错误");
    EXPECT_EQ(driver.topAlert()->buttonTitleAtIndex(0), "确定");
}
