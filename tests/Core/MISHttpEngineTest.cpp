/*
 * Runs the HTTP engine against a loopback server and compares what arrives there with what each
 * call should send: path, parameters and signature. Most tests go through sendAndCapture(), which
 * starts a call, runs the app until the reply has been handled and returns the request the server
 * read. The manual clock fixes the time parameter, so whole signatures can be compared with
 * constants. Later tests follow the ticket that a password login may keep for the SMS code calls,
 * and count how often the completion and error blocks run.
 */
#include "Core/MISHttpEngine.h"

#include "support/AppFixture.h"
#include "support/LoopbackHttpServer.h"

#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/Clock.h"
#include "Platform/net/HTTPEngine.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using testsupport::LoopbackHttpServer;
using Wire = std::map<std::string, std::string>;

// The manual clock's start written with "%f".
constexpr const char* kTime = "1700000000.000000";

// Signatures computed independently with the openssl command line over the
// compiled-in keys, e.g. for the web-session-id request:
//   printf '%s' "app_key=sbWq00+x/h+fOpX+KSwsYR==&phonenumber=13800138000&role=1&time=1700000000.000000&version=2.0" |
//     openssl dgst -sha1 -hmac 'Vq7#kLm2Zt9!pWx4' -binary | base64
// and for the splash request:
//   printf '%s&%s' "Time=1700000000.000000&Version=2.0" 5a13a04dc9827102dd35ef4010244329079ed6d0 | openssl md5
constexpr const char* kSidSign = "96Ptw4emj2tIO3ndCIMyFcW0AcY=";
// This one is an MD5 written as 32 hex digits, while the HMAC-SHA1 signatures around it are Base64
// texts of 28 characters.
constexpr const char* kSplashSign = "05288b5b037d4d44fcb49254fe4335e5";
// HMAC of "app_key=…&time=1700000000.000000&version=2.0" (caller's time and version replaced).
constexpr const char* kFixedOnlySign = "ihiO7BJ02S1OsyVXywQ+qlIvKv8=";
// HMAC of "appId=a&b=c&source=ios&zuqId=x=y".
constexpr const char* kPartnerSign = "jxdAY8L/3q/PoCpqt4RpH9ajhxk=";
// MD5 of "API_KEY=e01ead219f2ff07518ff245a3c89aaac&Operate=getAd2&Time=1700000000.250000&Version=2.0&<secret>".
constexpr const char* kBannerSign = "36388334671b82e222ab799562b59e14";

// Points the engine's server addresses at a loopback server that lives as long as one test, so
// requests recorded by one test are not seen by the next.
class MISHttpEngineTest : public testsupport::AppFixture {
protected:
    // The base set-up runs first, so nothing it does can replace the addresses set after it. The
    // two notice addresses carry a path prefix, which comes back at the front of the expected
    // paths, as in /qlzuqclient/querySendedSms.
    void SetUp() override {
        AppFixture::SetUp();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, server.baseURL());
        MISConfig::setHttpServerURL(MISConfig::HttpServer::NoticeQuery, server.baseURL() + "/qlzuqclient");
        MISConfig::setHttpServerURL(MISConfig::HttpServer::NoticeContacts, server.baseURL() + "/vorn-rpc-server");
        MISConfig::setHttpServerURL(MISConfig::HttpServer::AppScore, server.baseURL());
    }

    // Sends through `call` and waits for the server to see it and for one block to run.
    LoopbackHttpServer::Request sendAndCapture(
        const std::function<void(MISHttpEngine::CompletionHandler, MISHttpEngine::ErrorHandler)>& call) {
        // Counting from the present number lets one test send several times, as the endpoint loop
        // does, and still wait for its own request.
        const size_t before = server.requestCount();
        bool done = false;
        // Either block ends the wait, so this helper does not tell success from failure; tests
        // that care about the outcome count the blocks themselves.
        call([&done](const std::string&) { done = true; }, [&done](const platform::net::HTTPError&) { done = true; });
        // Both conditions are needed: the server records the request before the reply has come
        // back and a block has run. The check is an EXPECT because ASSERT macros cannot be used in
        // a function that returns a value.
        EXPECT_TRUE(runUntil([&] { return done && server.requestCount() == before + 1; }));
        return server.requests().back();
    }

    // Supplies the values that the notice and score calls read from the shared setting instead of
    // taking them as arguments. The identity's id is a number here and is expected on the wire as
    // the text "90017". The role is not set, yet those calls are expected to send "1".
    void signInWithIdentity() {
        auto setting = MISSetting::sharedSetting();
        setting->phoneNumber = "13900000001";
        setting->userId = 4242;
        setting->mutiIdentifyModel = MISMutiIdentifyModel::initWithDictionary(
            nlohmann::json{{"schoolId", "S-77"}, {"zuq_userid", 90017}, {"schoolname", "一中"}});
    }

    LoopbackHttpServer server;
};

// Works on its own copy, so the captured request stays whole for later checks. Erasing a key that
// is not there does nothing, so a missing signature key has to be noticed by another check.
Wire without(Wire wire, std::initializer_list<const char*> keys) {
    for (const char* k : keys) wire.erase(k);
    return wire;
}

// ---- Signatures --------------------------------------------------------------

TEST_F(MISHttpEngineTest, MainApiSignatureMatchesAnIndependentHmac) {
    const auto request = sendAndCapture([](auto completion, auto error) {
        MISHttpEngine::getSidWithMoblie("13800138000", 1, completion, error);
    });
    const Wire expected = {
        {"app_key", MISConfig::kMainAPIAppKey}, {"phonenumber", "13800138000"}, {"role", "1"},
        {"time", kTime}, {"version", "2.0"}, {"sign", kSidSign},
    };
    // Comparing the whole map also catches a parameter too many, which single look-ups would miss.
    EXPECT_EQ(request.params, expected);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/sid/searchInfo.do");
}

// With no parameters from the caller, the signed text consists of Time and Version alone. This
// kind of signature spells its keys with capitals (Time, Version, Sign), unlike the main API's.
TEST_F(MISHttpEngineTest, ServiceSignatureWithoutParametersSignsTimeAndVersion) {
    const auto request = sendAndCapture([](auto completion, auto error) {
        MISHttpEngine::getSplashScreenInfoWithCompletionHandler(completion, error);
    });
    const Wire expected = {{"Version", "2.0"}, {"Time", kTime}, {"Sign", kSplashSign}};
    EXPECT_EQ(request.params, expected);
    EXPECT_EQ(request.path, "/si/startoverImage.do");
}

TEST_F(MISHttpEngineTest, ServiceSignatureSortsUpperCaseKeysBeforeTimeAndWritesSixDecimals) {
    // A quarter of a second is exact in binary, so the six decimals come out as .250000 with no
    // rounding to allow for. The clock has to be set before the call, which reads it while
    // building the parameters.
    platform::Clock::useManual(1700000000.25);
    // The fixture leaves this address alone, so the test sets it before reading it back through
    // httpServerURL() below.
    MISConfig::setHttpServerURL(MISConfig::HttpServer::OpenAPI, server.baseURL() + "/apps/openapi/QlClient");
    const auto request = sendAndCapture([](auto completion, auto error) {
        MISHttpEngine::getScrollViewWithParams({{"API_KEY", MISConfig::kOpenAPIKey}, {"Operate", "getAd2"}},
                                               "/getAd2",
                                               MISConfig::httpServerURL(MISConfig::HttpServer::OpenAPI),
                                               completion, error);
    });
    const Wire expected = {{"API_KEY", MISConfig::kOpenAPIKey}, {"Operate", "getAd2"},
                           {"Time", "1700000000.250000"}, {"Version", "2.0"}, {"Sign", kBannerSign}};
    EXPECT_EQ(request.params, expected);
    EXPECT_EQ(request.path, "/apps/openapi/QlClient/getAd2");
}

// The caller passes all three fixed keys with values of its own, and none of them reaches the
// server. The signature matches only if the replacement comes before signing: signing "time=0" and
// then sending the clock's time would give a different text.
TEST_F(MISHttpEngineTest, CallerTimeAndVersionAreReplacedBeforeSigning) {
    const auto request = sendAndCapture([](auto completion, auto error) {
        MISHttpEngine::postWithParams({{"time", "0"}, {"version", "9.9"}, {"app_key", "mine"}}, "/any.do",
                                      completion, error);
    });
    const Wire expected = {{"app_key", MISConfig::kMainAPIAppKey}, {"time", kTime}, {"version", "2.0"},
                           {"sign", kFixedOnlySign}};
    EXPECT_EQ(request.params, expected);
}

// The signature covers the plain values, and form escaping comes after it. Signing "a%26b%3Dc" in
// place of "a&b=c" would change the result, and a server that checks the decoded values would no
// longer agree.
TEST_F(MISHttpEngineTest, PartnerSignatureSignsValuesWithAmpersandAndEqualsUnescaped) {
    const MISHttpEngine::Params params = {{"appId", "a&b=c"}, {"zuqId", "x=y"}, {"source", "ios"}};
    const auto signedParams = MISHttpEngine::appSignWithParams(params);
    EXPECT_EQ(params.size(), 3u); // the caller's dictionary is left as it was
    EXPECT_EQ(signedParams.size(), 4u);
    EXPECT_EQ(signedParams.at("sign").text, kPartnerSign);
    EXPECT_EQ(MISHttpEngine::signatureString(params), "appId=a&b=c&source=ios&zuqId=x=y");

    // On the wire the form body escapes them; the server reads the same values back.
    const auto request = sendAndCapture([](auto completion, auto error) {
        // The call takes only the two ids and adds source=ios itself, so its parameters equal
        // those signed by hand above and the same constant applies.
        MISHttpEngine::getAppDetailWithAppId("a&b=c", "x=y", completion, error);
    });
    EXPECT_NE(request.body.find("appId=a%26b%3Dc"), std::string::npos) << request.body;
    EXPECT_NE(request.body.find("zuqId=x%3Dy"), std::string::npos) << request.body;
    const Wire expected = {{"appId", "a&b=c"}, {"zuqId", "x=y"}, {"source", "ios"}, {"sign", kPartnerSign}};
    EXPECT_EQ(request.params, expected);
    EXPECT_EQ(request.path, "/thirdPartyApp/searchAppInfo.do");
}

// The order of keys is part of the signed text, so a different sort gives a different signature.
// Plain ASCII keys follow their codes: digits, capitals, underscore, small letters. That is why
// "Version" goes before "app_key".
TEST_F(MISHttpEngineTest, KeysSortByUtf16CodeUnits) {
    struct Case {
        std::vector<std::string> keys;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"app_key", "Version", "Time"}, "Time=v&Version=v&app_key=v"},
        {{"Version", "Time", "Operate", "API_KEY"}, "API_KEY=v&Operate=v&Time=v&Version=v"},
        {{"a", "_", "Z", "0"}, "0=v&Z=v&_=v&a=v"},
        {{"ab", "a", "b"}, "a=v&ab=v&b=v"},
        // U+1F600 (a surrogate pair, D83D…) comes before U+FF21, though its UTF-8 bytes sort after.
        {{"\xEF\xBC\xA1", "\xF0\x9F\x98\x80"}, "\xF0\x9F\x98\x80=v&\xEF\xBC\xA1=v"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        MISHttpEngine::Params params;
        // Every value is the same, so only the order of the keys can make a case fail.
        for (const auto& k : c.keys) params.emplace(k, "v");
        EXPECT_EQ(MISHttpEngine::signatureString(params), c.expected);
    }
}

TEST_F(MISHttpEngineTest, NumbersAreWrittenInDecimal) {
    // The int8_t must come out as a number and not as a character. 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so a detour through floating point would end in 992. A bool is
    // written as 1.
    const MISHttpEngine::Params params = {{"a", int8_t{-5}}, {"b", int64_t{9007199254740993}}, {"c", true}};
    EXPECT_EQ(MISHttpEngine::signatureString(params), "a=-5&b=9007199254740993&c=1");
}

// ---- Endpoints on the wire ------------------------------------------------------

enum class Signature { MainAPI, Service, Partner };

// One row of the endpoint table. The signature kind selects which keys the loop checks and strips
// before comparing the rest with params.
struct EndpointCase {
    const char* name;
    std::function<void(MISHttpEngine::CompletionHandler, MISHttpEngine::ErrorHandler)> call;
    std::string path;
    Signature signature;
    Wire params; // the caller's parameters as the server reads them, signature keys aside
};

TEST_F(MISHttpEngineTest, EveryEndpointSendsItsPathAndParameters) {
    // Must come before the calls, since the notice and score rows expect this user's phone number,
    // school and ids.
    signInWithIdentity();
    // The login rows expect this same text as currentDeviceId, so Utils::UUID() has to give one
    // value again and again, not a new one for each call.
    const std::string uuid = Utils::UUID();
    // The rows run in order within one test and share the engine's kept ticket. Both SMS rows
    // expect an empty ticket although logins ran before them, so no login reply in this test may
    // ask for a code.
    const std::vector<EndpointCase> cases = {
        {"password login",
         [](auto c, auto e) { MISHttpEngine::loginWithMoblie("13800138000", 1, "secret", c, e); },
         "/user/login.do", Signature::MainAPI,
         {{"mobile", "13800138000"}, {"role", "1"}, {"password", "secret"}, {"currentDeviceId", uuid}}},
        {"identity login",
         [](auto c, auto e) {
             // The ticket comes from the caller here, as "T-1"; this login does not send the kept
             // one.
             MISHttpEngine::loginWithMoblie("13800138000", 1, "一中", "90017", "ios", "王老师", "T-1", c, e);
         },
         "/sid/updateInfo.do", Signature::MainAPI,
         {{"phonenumber", "13800138000"}, {"role", "1"}, {"schoolName", "一中"}, {"name", "王老师"},
          {"ticket", "T-1"}, {"zuq_userid", "90017"}, {"platform", "ios"}, {"currentDeviceId", uuid}}},
        {"web session id", [](auto c, auto e) { MISHttpEngine::getSidWithMoblie("13800138000", 1, c, e); },
         "/sid/searchInfo.do", Signature::MainAPI, {{"phonenumber", "13800138000"}, {"role", "1"}}},
        {"send SMS code", [](auto c, auto e) { MISHttpEngine::getVerifyCodeWithMoblie("13800138000", c, e); },
         "/user/getVerifyCode.do", Signature::MainAPI, {{"mobile", "13800138000"}, {"ticket", ""}}},
        {"check SMS code", [](auto c, auto e) { MISHttpEngine::checkVerifyCodeWithCode("123456", c, e); },
         "/user/checkVerifyCode.do", Signature::MainAPI, {{"code", "123456"}, {"ticket", ""}}},
        {"pop-up ad", [](auto c, auto e) { MISHttpEngine::getAdWithUserId(5000000001, c, e); }, "/api/ad.do",
         Signature::MainAPI, {{"userId", "5000000001"}}},
        {"splash", [](auto c, auto e) { MISHttpEngine::getSplashScreenInfoWithCompletionHandler(c, e); },
         "/si/startoverImage.do", Signature::Service, {}},
        {"banners",
         [this](auto c, auto e) {
             // The caller supplies the server address as well as the path, and the two are joined
             // to /care/getAd4. The lambda captures this to reach the fixture's server.
             MISHttpEngine::getScrollViewWithParams({{"API_KEY", "K"}}, "/getAd4", server.baseURL() + "/care", c, e);
         },
         "/care/getAd4", Signature::Service, {{"API_KEY", "K"}}},
        {"sent notices",
         [](auto c, auto e) { MISHttpEngine::getSendedNoticeMessageWithMode(1, 0, 10, c, e); },
         "/qlzuqclient/querySendedSms", Signature::Service,
         {{"mode", "1"}, {"msgId", "0"}, {"count", "10"}, {"mobile", "13900000001"}, {"appType", "4"},
          {"schoolId", "S-77"}, {"role", "1"}}},
        {"received notices",
         [](auto c, auto e) { MISHttpEngine::getReceivedNoticeMessageWithMode(2, 9876543210, 10, c, e); },
         "/qlzuqclient/queryReceivedSms", Signature::Service,
         {{"mode", "2"}, {"msgId", "9876543210"}, {"count", "10"}, {"mobile", "13900000001"}, {"appType", "4"},
          {"schoolId", "S-77"}, {"role", "1"}}},
        {"notice contacts", [](auto c, auto e) { MISHttpEngine::getNoticeContactsWithZuqId(90017, c, e); },
         "/vorn-rpc-server/getContactList", Signature::Service, {{"zuqId", "90017"}}},
        {"app detail", [](auto c, auto e) { MISHttpEngine::getAppDetailWithAppId("app9", "90017", c, e); },
         "/thirdPartyApp/searchAppInfo.do", Signature::Partner,
         {{"appId", "app9"}, {"zuqId", "90017"}, {"source", "ios"}}},
        {"app authentication",
         [](auto c, auto e) { MISHttpEngine::getAppAuthWithAppId("app9", "90017", "key9", c, e); },
         "/thirdPartyApp/authentication.do", Signature::Partner,
         {{"appId", "app9"}, {"zuqId", "90017"}, {"appKey", "key9"}, {"source", "ios"}, {"version", "1.0.0"},
          {"province", "QL"}}},
        {"app scores", [](auto c, auto e) { MISHttpEngine::startAppRecordScoresWithCompletionHandler(c, e); },
         "/thirdPartyAppIntegral/save.do", Signature::Partner,
         {{"zuqId", "90017"}, {"userId", "4242"}, {"mobile", "13900000001"}, {"role", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = sendAndCapture(c.call);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, c.path);
        // POST calls carry everything in the body, so the query has to stay empty.
        EXPECT_EQ(request.query, "");
        switch (c.signature) {
        case Signature::MainAPI:
            EXPECT_EQ(request.params.at("app_key"), MISConfig::kMainAPIAppKey);
            EXPECT_EQ(request.params.at("version"), "2.0");
            EXPECT_EQ(request.params.at("time"), kTime);
            // An HMAC-SHA1 has 20 bytes, which Base64 writes as 28 characters. Only the length is
            // checked here; the signature tests above compare exact values.
            EXPECT_EQ(request.params.at("sign").size(), 28u);
            EXPECT_EQ(without(request.params, {"app_key", "version", "time", "sign"}), c.params);
            break;
        case Signature::Service:
            EXPECT_EQ(request.params.at("Version"), "2.0");
            EXPECT_EQ(request.params.at("Time"), kTime);
            // An MD5 has 16 bytes, or 32 hex digits.
            EXPECT_EQ(request.params.at("Sign").size(), 32u);
            EXPECT_EQ(without(request.params, {"Version", "Time", "Sign"}), c.params);
            break;
        case Signature::Partner: {
            // Partner signatures contain no time unless the caller passes one, so the expected
            // value can be computed again from the row's own parameters. This shows that the sent
            // values are the signed ones; the constant in the partner test is what ties the
            // algorithm to an outside result.
            MISHttpEngine::Params caller;
            for (const auto& [k, v] : c.params) caller.emplace(k, v);
            EXPECT_EQ(request.params.at("sign"), MISHttpEngine::appSignWithParams(caller).at("sign").text);
            EXPECT_EQ(without(request.params, {"sign"}), c.params);
            break;
        }
        }
    }
}

// Keys without a value are still sent, since at() would throw if they were left out. Texts become
// empty, while the numeric user id becomes "0". A null school id must also arrive as an empty
// text, not as the word "null".
TEST_F(MISHttpEngineTest, MissingCurrentUserValuesAreSentAsEmptyTexts) {
    // Nobody signed in: no phone number, no identity.
    auto notices = sendAndCapture(
        [](auto c, auto e) { MISHttpEngine::getSendedNoticeMessageWithMode(1, 0, 10, c, e); });
    EXPECT_EQ(notices.params.at("mobile"), "");
    EXPECT_EQ(notices.params.at("schoolId"), "");

    auto scores =
        sendAndCapture([](auto c, auto e) { MISHttpEngine::startAppRecordScoresWithCompletionHandler(c, e); });
    EXPECT_EQ(scores.params.at("zuqId"), "");
    EXPECT_EQ(scores.params.at("userId"), "0");

    // An identity whose school id is null in the login reply.
    MISSetting::sharedSetting()->mutiIdentifyModel =
        MISMutiIdentifyModel::initWithDictionary(nlohmann::json{{"schoolId", nullptr}});
    notices = sendAndCapture(
        [](auto c, auto e) { MISHttpEngine::getSendedNoticeMessageWithMode(1, 0, 10, c, e); });
    EXPECT_EQ(notices.params.at("schoolId"), "");
}

// ---- The kept ticket ------------------------------------------------------------

TEST_F(MISHttpEngineTest, PasswordLoginKeepsTheTicketOnlyWhenAnSmsCodeIsAsked) {
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> ticketAfter; // with "OLD" kept before
    };
    const std::vector<Case> cases = {
        {"asks for a code", R"({"error_code":0,"isCode":true,"ticket":"NEW"})", "NEW"},
        {"code as text flag", R"({"error_code":"0","isCode":"true","ticket":"NEW"})", "NEW"},
        {"ticket as a number", R"({"error_code":0,"isCode":1,"ticket":123})", "123"},
        {"no code needed", R"({"error_code":0,"isCode":false,"ticket":"NEW"})", "OLD"},
        {"failed login", R"({"error_code":3,"isCode":true,"ticket":"NEW"})", "OLD"},
        {"not json", "<html>502</html>", "OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first logs in with a reply that keeps "OLD", because the ticket outlives a
        // single call and would otherwise carry over from the case before. The assertion stops the
        // test if this starting point is not reached.
        server.answer("/user/login.do", 200, R"({"error_code":0,"isCode":true,"ticket":"OLD"})");
        sendAndCapture([](auto comp, auto e) { MISHttpEngine::loginWithMoblie("1", 1, "p", comp, e); });
        ASSERT_EQ(MISHttpEngine::ticket(), "OLD");

        server.answer("/user/login.do", 200, c.reply);
        std::string body;
        int completions = 0;
        // The completion is wrapped to record the body and the number of calls. It must still call
        // done, or sendAndCapture() would wait in vain.
        sendAndCapture([&](auto done, auto e) {
            MISHttpEngine::loginWithMoblie(
                "1", 1, "p",
                [&, done](const std::string& data) {
                    ++completions;
                    body = data;
                    done(data);
                },
                e);
        });
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(body, c.reply); // handed on unchanged
        EXPECT_EQ(MISHttpEngine::ticket(), c.ticketAfter);
    }
}

TEST_F(MISHttpEngineTest, SmsCodeCallsSendTheKeptTicket) {
    // No ticket is kept at the start of a test.
    EXPECT_EQ(MISHttpEngine::ticket(), std::nullopt);
    // The ticket holds & and = so that a missing escape in the form body would cut it apart on the
    // server's side.
    server.answer("/user/login.do", 200, R"({"error_code":0,"isCode":true,"ticket":"tk&1=2"})");
    sendAndCapture([](auto c, auto e) { MISHttpEngine::loginWithMoblie("13800138000", 1, "p", c, e); });

    auto code = sendAndCapture([](auto c, auto e) { MISHttpEngine::getVerifyCodeWithMoblie("13800138000", c, e); });
    EXPECT_EQ(code.params.at("ticket"), "tk&1=2");
    // Sending the ticket does not use it up: the code request above sent it, and the check still
    // finds it.
    auto check = sendAndCapture([](auto c, auto e) { MISHttpEngine::checkVerifyCodeWithCode("654321", c, e); });
    EXPECT_EQ(check.params.at("ticket"), "tk&1=2");
}

TEST_F(MISHttpEngineTest, LoginErrorsPassThroughAndKeepNoTicket) {
    // The body would make the engine keep a ticket if the status were 200, so this shows that the
    // status decides before the body is looked at.
    server.answer("/user/login.do", 500, R"({"error_code":0,"isCode":true,"ticket":"NEW"})");
    int completions = 0, errors = 0;
    long status = 0;
    MISHttpEngine::loginWithMoblie(
        "1", 1, "p", [&](const std::string&) { ++completions; },
        [&](const platform::net::HTTPError& error) {
            ++errors;
            status = error.statusCode;
        });
    ASSERT_TRUE(runUntil([&] { return errors + completions > 0; }));
    // Moving the clock past the timeout and draining gives a late timeout or a second block the
    // chance to run, so the counts below mean exactly once and not just once so far.
    advance(platform::net::HTTPEngine::kDefaultTimeoutInterval + 1);
    drain();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(status, 500);
    EXPECT_EQ(MISHttpEngine::ticket(), std::nullopt);
}

// ---- Blocks -------------------------------------------------------------------------

TEST_F(MISHttpEngineTest, ReplyBodyReachesTheCompletionOnceWhateverItSays) {
    // Neither the content type nor the text is JSON, yet status 200 is enough for the completion
    // to get the body as it is.
    server.answer("/si/startoverImage.do", 200, "not json at all", "text/html");
    int completions = 0, errors = 0;
    std::string body;
    MISHttpEngine::getSplashScreenInfoWithCompletionHandler(
        [&](const std::string& data) {
            ++completions;
            body = data;
        },
        [&](const platform::net::HTTPError&) { ++errors; });
    ASSERT_TRUE(runUntil([&] { return completions + errors > 0; }));
    advance(platform::net::HTTPEngine::kDefaultTimeoutInterval + 1);
    drain();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(body, "not json at all");
}

TEST_F(MISHttpEngineTest, TransportErrorReachesTheErrorBlockOnce) {
    std::string unreachable;
    {
        // The server lives only inside this block. Its address is copied out first, and once it is
        // gone nothing answers there, so the call fails without an HTTP status.
        LoopbackHttpServer gone;
        unreachable = gone.baseURL();
    }
    MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, unreachable);
    int completions = 0, errors = 0;
    platform::net::HTTPError seen;
    MISHttpEngine::getSidWithMoblie(
        "1", 1, [&](const std::string&) { ++completions; },
        [&](const platform::net::HTTPError& error) {
            ++errors;
            seen = error;
        });
    ASSERT_TRUE(runUntil([&] { return completions + errors > 0; }));
    advance(platform::net::HTTPEngine::kDefaultTimeoutInterval + 1);
    drain();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(completions, 0);
    // A reply with a bad status also ends in the error block, so the kind is what tells a failed
    // connection from it.
    EXPECT_EQ(seen.kind, platform::net::HTTPError::Kind::Transport);
    EXPECT_FALSE(seen.localizedDescription.empty());
}

TEST_F(MISHttpEngineTest, EachCallSendsOneRequest) {
    server.answer("/api/ad.do", 200, "{}");
    int completions = 0;
    // The error block is null here, which the engine accepts. A failed request would leave the
    // count below 3 and end the test at the assertion.
    for (int i = 0; i < 3; ++i)
        MISHttpEngine::getAdWithUserId(i, [&](const std::string&) { ++completions; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return completions == 3; }));
    // Requests sent together may arrive in any order, so the ids are compared without order. A
    // multiset keeps repeats, so a request sent twice would show, as in {"0", "1", "1", "2"}.
    std::multiset<std::string> ids;
    for (const auto& r : server.requests()) ids.insert(r.params.at("userId"));
    EXPECT_EQ(ids, (std::multiset<std::string>{"0", "1", "2"}));
}

// The signature is the same constant as for the POST with these parameters, because neither the
// method nor the path is part of the signed text. For GET the parameters travel in the query and
// the body stays empty.
TEST_F(MISHttpEngineTest, GetSendsTheMainApiSignatureInTheQuery) {
    const auto request = sendAndCapture([](auto c, auto e) {
        MISHttpEngine::getWithParams({{"phonenumber", "13800138000"}, {"role", "1"}}, "/sid/searchInfo.do", c, e);
    });
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.params.at("sign"), kSidSign);
}

} // namespace
