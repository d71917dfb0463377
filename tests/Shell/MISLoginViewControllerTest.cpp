// The sign-in page as a person uses it: the form fields reach the loopback HTTP server,
// the session's bytes the fake message server.
#include "Shell/SignInTestSupport.h"
#include "support/WaitProbe.h"


#include "Campus/MISHandOffWebViewController.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISCountdownManager.h"
#include "Core/MISHttpEngine.h"
#include "Core/Utils.h"
#include "Core/MISCountdownTask.h"
#include "Core/MISUserLoginSetting.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/UserDefaults.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/net/Reachability.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebPages.h"
#include "Protocol/MISTCPHandler.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Shell/MISHUD.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISSignInFlow.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

namespace loginpagetest {
using namespace platform::ui;
using namespace signintest;

namespace {
constexpr char kPhone[] = "13800000001";
// Spaces on both sides: the password goes exactly as typed.
constexpr char kTypedPassword[] = " pa55 word ";
} // namespace

class MISLoginViewControllerTest : public SignInFixture {
protected:
    std::shared_ptr<MISLoginViewController> showLoginPage() {
        app->loadLoginPage();
        driver.settle();
        auto page = std::dynamic_pointer_cast<MISLoginViewController>(window->rootViewController());
        EXPECT_NE(page, nullptr);
        return page;
    }

    // A press of "登录" with the two fields typed.
    void signInWith(const std::string& phone, const std::string& password) {
        typeCredentials(phone, password);
        driver.tap(Driver::byText("登录"));
    }

    // A one-identity sign-in with the typed password, every step answered, onto the main page.
    void signInToTheMainPage(const std::string& sidReply) {
        http.answer("/user/login.do", 200, loginReply(kOneIdentity));
        http.answer("/sid/updateInfo.do", 200, sidReply);
        server->answer(0x1201, 0x1202, 0, activationBody());
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        contacts->available = true;
        sessions->stored = true;
        showLoginPage();
        signInWith(kPhone, kTypedPassword);
        ASSERT_TRUE(runUntil([&] { return rootIs<MISMainViewController>(); }, 10));
    }

    // The code step: a reply asking for a code, the notice closed, the code asked for.
    void openCodeStep(bool codeSent = true) {
        http.answer("/user/login.do", 200, loginReply(kOneIdentity, true, "TK"));
        http.answer("/user/getVerifyCode.do", 200, codeSent ? R"({"error_code":0})"
                                                            : R"({"error_code":3,"error_msg":"发送太频繁"})");
        signInWith(kPhone, kTypedPassword);
        ASSERT_TRUE(waitForAlert());
        ASSERT_EQ(driver.topAlert()->title(), "友请提示");
        driver.pickButton("确定");
        ASSERT_TRUE(waitForRequests("/user/getVerifyCode.do", 1));
        // The server has the request; its answer still has to come back and take the wait away.
        ASSERT_TRUE(runUntil([&] { return overlayTexts() != std::vector<std::string>{"加载中..."}; }));
    }

    std::shared_ptr<UIButton> codeButton() {
        return driver.get<UIButton>(Driver::byKind<UIButton>().withText("免费获取验证码").includingHidden());
    }
};

// ---- One identity, end to end -----------------------------------------------------------------------

TEST_F(MISLoginViewControllerTest, OneIdentitySignsInThroughBothCallsAndTheSessionOntoTheMessageTab) {
    ASSERT_NO_FATAL_FAILURE(
        signInToTheMainPage(R"({"error_code":0,"sid":"ab\ncd\n","zuq_userid":"9007199254740993"})"));
    driver.settle();

    const auto login = paramsOf("/user/login.do");
    EXPECT_EQ(login.at("mobile"), kPhone);
    EXPECT_EQ(login.at("role"), "1");
    EXPECT_EQ(login.at("password"), kTypedPassword);
    EXPECT_EQ(login.at("currentDeviceId"), Utils::UUID());

    const auto sid = paramsOf("/sid/updateInfo.do");
    EXPECT_EQ(sid.at("phonenumber"), kPhone);
    EXPECT_EQ(sid.at("role"), "1");
    EXPECT_EQ(sid.at("schoolName"), "实验小学");
    EXPECT_EQ(sid.at("name"), "王老师");
    EXPECT_EQ(sid.at("ticket"), "TK");
    EXPECT_EQ(sid.at("zuq_userid"), "9007199254740993"); // all 64 bits of the number
    EXPECT_EQ(sid.at("platform"), "ios");
    EXPECT_EQ(sid.at("currentDeviceId"), Utils::UUID());
    EXPECT_EQ(setting->sid, "abcd");

    // The session: version check, activation with what was typed, then login.
    auto codes = requestCodes(1);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(std::vector<int16_t>(codes.begin(), codes.begin() + 3), (std::vector<int16_t>{0x1249, 0x1201, 0x1101}));
    auto activation = server->requestsWithCode(0x1201).at(0).body();
    EXPECT_EQ(activation->readUTF8String(), kPhone);
    EXPECT_EQ(activation->readUTF8String(), kTypedPassword);
    activation->readInt(); // the client protocol version
    EXPECT_EQ(activation->readByte(), 1);

    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{"event_teacher_login"}));
    EXPECT_EQ(setting->mutiIdentifyModel->zuq_userId->get<std::string>(), "9007199254740993");
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(driver.snapshot(), testsupport::signedInMainPageSnapshot(testsupport::kEmptyListRows));
}

// What a sign-in leaves on disk (the databases with the password and the session id,
// the settings, the media) is closed to every other account: folders 0700, files 0600.
TEST_F(MISLoginViewControllerTest, WhatASignInWritesIsReadableByThisUserAlone) {
    ASSERT_NO_FATAL_FAILURE(signInToTheMainPage(R"({"error_code":0,"sid":"S1"})"));
    setting->saveToDB();
    platform::UserDefaults::standardUserDefaults()->setString("lastUserRole", "1");
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    // A picture before upload and a received voice, as the chat writes them.
    const std::string picture = Utils::createImagePathForWebP();
    ASSERT_TRUE(Utils::writeFileAtomically(picture, "webp"));
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("1.amr"), "amr"));

    namespace fs = std::filesystem;
    const std::vector<std::string> expected = {
        "Documents/Users/" + std::to_string(kTeacherId) + ".sqlite", "Documents/Users/user.sqlite",
        "Documents/Users/userLogin.sqlite", "Documents/Users/appInfo.plist", "Library/Preferences/standard.plist",
        "Documents/Cache/1.amr"};
    for (const auto& name : expected) EXPECT_TRUE(fs::exists(root() + "/" + name)) << name;
    size_t files = 0;
    for (const char* top : {"Documents", "Library"}) {
        const fs::path folder = fs::path(root()) / top;
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const auto perms = entry.symlink_status().permissions();
            if (entry.is_directory())
                EXPECT_EQ(perms, fs::perms::owner_all) << entry.path();
            else {
                EXPECT_EQ(perms, fs::perms::owner_read | fs::perms::owner_write) << entry.path();
                ++files;
            }
        }
    }
    EXPECT_GE(files, expected.size() + 1);
}

TEST_F(MISLoginViewControllerTest, TheIdentitysServiceIdGoesAsItsTextAndAMissingOneAsEmptyText) {
    struct Case {
        const char* value; // JSON text of "zuq_userid", nullptr for none
        const char* sent;
    };
    const Case cases[] = {{"123", "123"}, {"\"u-9\"", "u-9"}, {"null", ""}, {nullptr, ""}, {"-5", "-5"}};
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":7,"error_msg":"停用"})");
    showLoginPage();
    size_t n = 0;
    for (const auto& c : cases) {
        std::string identity = R"({"name":"王老师","schoolname":"实验小学")";
        if (c.value) identity += std::string(R"(,"zuq_userid":)") + c.value;
        identity += "}";
        http.answer("/user/login.do", 200, loginReply("[" + identity + "]"));
        if (n == 0) typeCredentials(kPhone, kTypedPassword);
        driver.tap(Driver::byText("登录"));
        ASSERT_TRUE(waitForAlert()) << n;
        EXPECT_EQ(driver.topAlert()->message(), "停用");
        EXPECT_EQ(paramsOf("/sid/updateInfo.do", n).at("zuq_userid"), c.sent) << (c.value ? c.value : "(none)");
        driver.pickButton("确定");
        ++n;
    }
    // A refused session id leaves no overlay anywhere, and the reply's values stored.
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(setting->sid, "");
    EXPECT_EQ(setting->mutiIdentifyModel->zuq_userId->get<std::string>(), "");
}

TEST_F(MISLoginViewControllerTest, ASessionIdCallThatFailsLeavesNoOverlayOnThePageOrTheWindow) {
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    http.answer("/sid/updateInfo.do", 502, "");
    showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->message(), "Request failed: bad gateway (502)");
    EXPECT_TRUE(driver.overlays().empty());
    settleIO();
    EXPECT_EQ(server->requestCount(), 0u);
}

// ---- The checks of a press ----------------------------------------------------------------------------

TEST_F(MISLoginViewControllerTest, ChecksStopAPressWithAToastAndLeaveTheSessionAsItWas) {
    struct Case {
        bool network;
        const char* phone;
        const char* password;
        const char* toast;
    };
    // The network stays down after the last case: its coming back would reconnect the
    // signed-in teacher.
    const Case cases[] = {
        {true, "", kTypedPassword, "手机号码不能为空"},
        {true, "1234567", kTypedPassword, "请输入正确的手机号码"},
        {true, "12800000001", kTypedPassword, "请输入正确的手机号码"},
        {true, kPhone, "", "密码不能为空"},
        {false, kPhone, kTypedPassword, "没有连接网络"},
    };
    signedInTeacher();
    const auto defaults = platform::UserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        auto page = showLoginPage();
        field("手机号")->setText(c.phone);
        field("请输入密码")->setText(c.password);
        if (!c.network) platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
        driver.tap(Driver::byText("登录"));
        EXPECT_EQ(overlayTexts(), std::vector<std::string>{c.toast}) << c.toast;
        driver.advance(1.5);
        EXPECT_TRUE(driver.overlays().empty());
        // Nothing sent, nothing torn down.
        EXPECT_EQ(setting->userId, kTeacherId) << c.toast;
        EXPECT_TRUE(setting->isAutoLogin) << c.toast;
        EXPECT_FALSE(defaults->hasKey("lastUserRole")) << c.toast;
        window->setRootViewController(nullptr);
    }
    settleIO();
    EXPECT_EQ(http.requestCount(), 0u);
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(MISLoginViewControllerTest, APressSignsTheEarlierUserOutBeforeTheNewSignIn) {
    signedInTeacher();
    setting->role = 1;
    http.answer("/user/login.do", 200, R"({"error_code":1,"error_msg":"密码错误"})");
    showLoginPage();
    field("手机号")->setText("");
    http.hold(); // the overlay is checked while the reply is still out
    signInWith("13900000002", kTypedPassword);
    EXPECT_EQ(setting->userId, 0);
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_EQ(setting->phoneNumber, "13900000002");
    EXPECT_EQ(setting->password, kTypedPassword);
    // The signed-in teacher is the one remembered.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults()->stringForKey("lastUserRole1lastUserPhoneNumber"),
              kTeacherPhone);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"登录中..."});
    http.release();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->message(), "密码错误");
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISLoginViewControllerTest, AServersErrorTextOfMegabytesIsShownAsMuchAsAScreenShowsOfIt) {
    // 15 MB of error text, under the HTTP client's limit: the alert lays out its start.
    std::string text = "A";
    while (text.size() + 3 <= (15u << 20)) text += "错";
    http.answer("/user/login.do", 200, R"({"error_code":1,"error_msg":")" + text + "\"}");
    showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), Utils::shownText(text));
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISLoginViewControllerTest, TransportFailuresAndUnreadableRepliesAreShownAndStopTheSignIn) {
    struct Case {
        int status;
        std::string body;
        const char* shown;
    };
    // Identities nested 100,000 lists deep: the reply is read as no reply at all.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {500, "", "Request failed: internal server error (500)"},
        {200, "<html>busy</html>", "服务器返回的数据无法识别"},
        {200, "[1,2]", "服务器返回的数据无法识别"},
        {200, loginReply(deep), "服务器返回的数据无法识别"},
    };
    showLoginPage();
    typeCredentials(kPhone, kTypedPassword);
    size_t n = 0;
    for (const auto& c : cases) {
        http.answer("/user/login.do", c.status, c.body);
        driver.tap(Driver::byText("登录"));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(driver.topAlert()->message(), c.shown) << c.body.substr(0, 40);
        EXPECT_TRUE(driver.overlays().empty());
        driver.pickButton("确定");
        ++n;
    }
    EXPECT_EQ(http.requestCount("/sid/updateInfo.do"), 0u);
    EXPECT_EQ(server->requestCount(), 0u);
}

// A reply whose header passes what the HTTP client reads (100 KB) is a reply that could
// not be read, not a device out of memory.
TEST_F(MISLoginViewControllerTest, AReplyWhoseHeaderIsTooLongToReadSaysSoAndStopsTheSignIn) {
    http.onRequest("/user/login.do", [](const testsupport::LoopbackHttpServer::Request&) {
        return testsupport::LoopbackHttpServer::Reply{
            200, loginReply(kOneIdentity), "application/json", {{"X-Filler", std::string(200 * 1024, 'a')}}};
    });
    showLoginPage();
    typeCredentials(kPhone, kTypedPassword);
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->message(), "The server's reply could not be read.");
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(http.requestCount("/sid/updateInfo.do"), 0u);
}

// The login address answering with a redirect to another host must not hand that host
// the form with the password, nor let its reply count as the login.
TEST_F(MISLoginViewControllerTest, ALoginRedirectedToAnotherHostSendsThePasswordNowhereAndFails) {
    testsupport::LoopbackHttpServer elsewhere; // another port: another host for the browser's rules
    elsewhere.answer("/user/login.do", 200, loginReply(kOneIdentity));
    elsewhere.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S"})");
    showLoginPage();
    typeCredentials(kPhone, kTypedPassword);
    for (int status : {307, 308, 302}) {
        SCOPED_TRACE(status);
        http.onRequest("/user/login.do", [&elsewhere, status](const testsupport::LoopbackHttpServer::Request&) {
            return testsupport::LoopbackHttpServer::Reply{
                status, "", "text/plain", {{"Location", elsewhere.baseURL() + "/user/login.do"}}};
        });
        driver.tap(Driver::byText("登录"));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(driver.topAlert()->message(), "Request failed: redirected to another host (" + std::to_string(status) + ")");
        EXPECT_TRUE(driver.overlays().empty());
        driver.pickButton("确定");
    }
    EXPECT_EQ(http.requestCount("/user/login.do"), 3u);
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_EQ(http.requestCount("/sid/updateInfo.do"), 0u);
    EXPECT_EQ(server->requestCount(), 0u);
}

// ---- The code step -------------------------------------------------------------------------------------

TEST_F(MISLoginViewControllerTest, TheCodeStepOpensTheRowAsksWithTheKeptTicketAndCountsDown) {
    auto page = showLoginPage();
    EXPECT_TRUE(page->verifyCodeTextFieldView()->isHidden());
    openCodeStep();
    driver.settle();

    EXPECT_FALSE(page->verifyCodeTextFieldView()->isHidden());
    EXPECT_EQ(page->verifyButton()->frame().height(), 30);
    const auto asked = paramsOf("/user/getVerifyCode.do");
    EXPECT_EQ(asked.at("mobile"), kPhone);
    EXPECT_EQ(asked.at("ticket"), "TK");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"验证码已发送到您的手机上"});

    auto button = page->verifyButton();
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "60秒后重发");
    EXPECT_EQ(button->titleForState(UIControlStateDisabled), "60秒后重发");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->backgroundColor(), UIColor::rgb(147, 160, 174));
    driver.advance(59);
    EXPECT_EQ(button->currentTitle(), "1秒后重发");
    driver.advance(1);
    EXPECT_EQ(button->currentTitle(), "免费获取验证码");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->backgroundColor(), UIColor::rgb(76, 167, 250));

    // A typed code is checked instead of sending the password again.
    http.answer("/user/checkVerifyCode.do", 200, R"({"error_code":0})");
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":9,"error_msg":"稍后再试"})");
    driver.type(field("请输入验证码"), "246810");
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(waitForRequests("/sid/updateInfo.do", 1));
    EXPECT_EQ(http.requestCount("/user/login.do"), 1u);
    const auto check = paramsOf("/user/checkVerifyCode.do");
    EXPECT_EQ(check.at("code"), "246810");
    EXPECT_EQ(check.at("ticket"), "TK");
}

TEST_F(MISLoginViewControllerTest, EditingTheNumberDuringTheCountClosesTheRowAndStopsTheCount) {
    auto page = showLoginPage();
    openCodeStep();
    driver.advance(10);
    EXPECT_EQ(page->verifyButton()->currentTitle(), "50秒后重发");
    driver.type(field("请输入验证码"), "1"); // the code field does not end the step
    EXPECT_FALSE(page->verifyCodeTextFieldView()->isHidden());
    driver.type(field("手机号"), "2");
    EXPECT_TRUE(page->verifyCodeTextFieldView()->isHidden());
    EXPECT_EQ(field("请输入验证码")->text(), "");
    EXPECT_FALSE(page->flow().isHasVerfyCode);
    EXPECT_EQ(page->verifyButton()->currentTitle(), "免费获取验证码");
    EXPECT_TRUE(page->verifyButton()->isEnabled());
    driver.advance(3);
    EXPECT_EQ(page->verifyButton()->currentTitle(), "免费获取验证码");
    EXPECT_FALSE(MISCountdownManager::manager()->registerTaskInfo().at(1000)->isRunning());
    // The typed texts are kept for the role.
    EXPECT_EQ(MISUserLoginSetting::sharedSetting()->normalParentPhoneNumber, std::string(kPhone) + "2");
}

TEST_F(MISLoginViewControllerTest, ACodeLeftInTheCodeFieldMakesThePressCheckIt) {
    http.answer("/user/checkVerifyCode.do", 200, R"({"error_code":6,"error_msg":"验证码错误"})");
    auto page = showLoginPage();
    page->updateUI();
    ASSERT_FALSE(page->flow().isHasVerfyCode);
    typeCredentials(kPhone, kTypedPassword);
    driver.type(field("请输入验证码"), "1357");
    driver.tapAt(page->scrollviewContentView(), CGPoint{10, 10}); // editing ends with the code in the field
    EXPECT_FALSE(driver.keyboardVisible());
    EXPECT_TRUE(page->flow().isHasVerfyCode);
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->message(), "验证码错误");
    EXPECT_EQ(paramsOf("/user/checkVerifyCode.do").at("code"), "1357");
    EXPECT_EQ(http.requestCount("/user/login.do"), 0u);
}

TEST_F(MISLoginViewControllerTest, ACodeRequestWithAnEmptyOrMalformedNumberAlertsAndSendsNothing) {
    auto page = showLoginPage();
    page->updateUI();
    driver.settle();
    const std::pair<const char*, const char*> cases[] = {{"", "手机号码不能为空"}, {"13800", "请输入正确的手机号"}};
    for (auto [phone, message] : cases) {
        field("手机号")->setText(phone);
        driver.tap(codeButton());
        ASSERT_NE(driver.topAlert(), nullptr);
        EXPECT_EQ(driver.topAlert()->title(), "提示");
        EXPECT_EQ(driver.topAlert()->message(), message);
        driver.pickButton("确定");
    }
    settleIO();
    EXPECT_EQ(http.requestCount(), 0u);
    EXPECT_FALSE(MISCountdownManager::manager()->registerTaskInfo().at(1000)->isRunning());
}

TEST_F(MISLoginViewControllerTest, AnErrorThatSaysIsCodeAlertsAndTheNextPressSendsThePasswordAgain) {
    http.answer("/user/login.do", 200,
                R"({"error_code":4,"error_msg":"请输入验证码","isCode":true,"ticket":"T9","result":[]})");
    auto page = showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), "请输入验证码");
    driver.pickButton("确定");
    EXPECT_FALSE(page->flow().isHasVerfyCode);
    EXPECT_TRUE(page->verifyCodeTextFieldView()->isHidden());

    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(waitForRequests("/user/login.do", 2));
    EXPECT_EQ(http.requestCount("/user/checkVerifyCode.do"), 0u);
    EXPECT_FALSE(MISHttpEngine::ticket().has_value()); // an error leaves no ticket
}

TEST_F(MISLoginViewControllerTest, AFailedCodeRequestShowsTheServersTextAndDoesNotCount) {
    auto page = showLoginPage();
    openCodeStep(false);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->message(), "发送太频繁");
    EXPECT_EQ(page->verifyButton()->currentTitle(), "免费获取验证码");
    EXPECT_TRUE(driver.overlays().empty());
}

// ---- Identities ------------------------------------------------------------------------------------------

// The largest login reply the HTTP client takes: two identities, then millions of the
// cheapest entries. The sheet offers the first identities only.
TEST_F(MISLoginViewControllerTest, AReplyOfMillionsOfIdentitiesOffersItsFirstOnes) {
    std::string identities = kTwoIdentities;
    identities.pop_back(); // "]"
    while (identities.size() + 200 < platform::net::HTTPEngine::kMaxReplyBytes) identities += ",{}";
    http.answer("/user/login.do", 200, loginReply(identities + "]"));
    showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(runUntil([&] { return driver.topSheet() != nullptr; }));
    driver.settle();
    auto sheet = driver.topSheet();
    ASSERT_EQ(sheet->numberOfButtons(), static_cast<int64_t>(MISSignInFlow::kMaxIdentities + 1));
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "王主任,管理员,13800000001,第二中学");
    EXPECT_EQ(sheet->buttonTitleAtIndex(static_cast<int64_t>(MISSignInFlow::kMaxIdentities)), "取消");
    driver.pickButton("取消");
}

TEST_F(MISLoginViewControllerTest, TwoIdentitiesShowASheetWhoseCancelSendsNothing) {
    http.answer("/user/login.do", 200, loginReply(kTwoIdentities));
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":2,"error_msg":"账号已停用"})");
    auto page = showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(runUntil([&] { return driver.topSheet() != nullptr; }));
    driver.settle();
    auto sheet = driver.topSheet();
    EXPECT_EQ(sheet->title(), "该账密对应对多个账户，请选择登录");
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "王老师,老师,13800000001,实验小学");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "王主任,管理员,13800000001,第二中学");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_TRUE(driver.overlays().empty());

    driver.pickButton("取消");
    settleIO();
    EXPECT_EQ(http.requestCount("/sid/updateInfo.do"), 0u);
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_TRUE(driver.dialogs().empty());

    // The page stays usable: the next press starts again and the administrator row,
    // which has no service id, goes with "0".
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(runUntil([&] { return driver.topSheet() != nullptr; }));
    driver.settle();
    driver.pickButton("王主任,管理员,13800000001,第二中学");
    ASSERT_TRUE(waitForRequests("/sid/updateInfo.do", 1));
    const auto sid = paramsOf("/sid/updateInfo.do");
    EXPECT_EQ(sid.at("zuq_userid"), "0");
    EXPECT_EQ(sid.at("name"), "王主任");
    EXPECT_EQ(sid.at("schoolName"), "第二中学");
    EXPECT_EQ(setting->mutiIdentifyModel, page->flow().currentIdentify);
}

TEST_F(MISLoginViewControllerTest, IdentityRowsNameTheRoleOrTheAdministrator) {
    struct Case {
        int64_t role;
        int8_t isAdmin;
        const char* row;
    };
    const Case cases[] = {{1, 0, "李,老师,139,一小"}, {2, 0, "李,家长,139,一小"}, {3, 0, "李,学生,139,一小"},
                          {0, 0, "李,老师,139,一小"}, {2, 1, "李,管理员,139,一小"}, {1, 2, "李,老师,139,一小"}};
    auto identity = MISMutiIdentifyModel::initWithDictionary(
        nlohmann::json::parse(R"({"name":"李","mobile":139,"schoolname":"一小"})"));
    for (const auto& c : cases) {
        identity->isAdmin = c.isAdmin;
        EXPECT_EQ(MISSignInFlow::identityRowText(*identity, c.role), c.row) << c.role << "/" << int(c.isAdmin);
    }
}

// ---- Session failures ----------------------------------------------------------------------------------------

TEST_F(MISLoginViewControllerTest, ARefusedActivationShowsOneAlertAndNoOverlayAlsoAfterAPageWasPresented) {
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S"})");
    server->answer(0x1201, 0x1202, 2, errorText("账号不存在"));
    auto page = showLoginPage();
    // The page was covered once (the registration page) before the sign-in.
    driver.tap(Driver::byText("注册"));
    driver.back();
    ASSERT_EQ(window->rootViewController(), page);
    ASSERT_EQ(page->presentedViewController(), nullptr);

    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(runUntil([&] { return postedCount(MISUserActiveFaildNotifaction) == 1; }));
    driver.settle();
    ASSERT_EQ(driver.dialogs().size(), 1u);
    EXPECT_EQ(driver.topAlert()->message(), "账号不存在");
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(window->rootViewController(), page);
    EXPECT_EQ(field("手机号")->text(), kPhone); // the fields as typed
}

TEST_F(MISLoginViewControllerTest, ARefusedLoginAfterTheActivationShowsOneAlertOnTheSamePage) {
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S"})");
    server->answer(0x1201, 0x1202, 0, activationBody());
    server->answer(0x1101, 0x1102, 3, errorText("密码错误"));
    auto page = showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLoginFailed) == 1; }));
    driver.settle();
    EXPECT_EQ(window->rootViewController(), page);
    ASSERT_EQ(driver.dialogs().size(), 1u);
    EXPECT_EQ(driver.topAlert()->message(), "密码错误");
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_FALSE(setting->isAutoLogin);
}

// ---- A message server that cannot be reached ------------------------------------------------------------

// The message server's port refuses: the sign-in's connection attempts are counted as
// the transport reports each refused connection.
class MISLoginUnreachableTest : public MISLoginViewControllerTest {
protected:
    void SetUp() override {
        MISLoginViewControllerTest::SetUp();
        http.answer("/user/login.do", 200, loginReply(kOneIdentity));
        http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S"})");
        server->stopListening();
        platform::NotificationCenter::defaultCenter().addObserver(
            &refused_, MISTCPDidDisconnectNotifaction, [this](const platform::Notification&) { ++refused_; });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(&refused_);
        MISLoginViewControllerTest::TearDown();
    }
    size_t refusals() const { return refused_; }
    // Signs in and waits until the first connection was refused. The session's backoff
    // is drawn without jitter, so that each delay is the exact backed-off one.
    void signInAndBeRefused() {
        signIn();
        ASSERT_TRUE(runUntil([&] { return refusals() == 1; }));
        driver.settle();
    }
    // A press of "登录" on a new sign-in page, the backoff drawn without jitter (or from
    // `draw`).
    void signIn(std::function<double()> draw = [] { return 0.5; }) {
        session->setReconnectJitterSource(std::move(draw));
        page_ = showLoginPage();
        signInWith(kPhone, kTypedPassword);
    }
    // Whether the flow has a retry armed.
    bool retryArmed() const {
        const auto& retry = page_->flow().connectRetry();
        return retry && retry->isValid();
    }
    // The delay of the flow's next attempt, once its retry is armed.
    double nextRetryDelay() {
        auto retry = [&] { return page_->flow().connectRetry(); };
        EXPECT_TRUE(runUntil([&] { return retry() && retry()->isValid(); })) << "no retry armed";
        return retry() ? retry()->interval() : 0;
    }
    // The next attempt, after its delay, refused in turn; `delay` is the delay it waited.
    void refusedAgain(double& delay) {
        delay = nextRetryDelay();
        ASSERT_GT(delay, 0);
        const size_t before = refusals();
        driver.advance(delay);
        ASSERT_TRUE(runUntil([&] { return refusals() > before; })) << "no attempt after " << delay << " s";
        driver.settle();
    }

private:
    size_t refused_ = 0;
    std::shared_ptr<MISLoginViewController> page_;
};

// Holds the socket's delegate queue until let go (or gone): what the socket reports
// meanwhile, a refused connection's close among it, waits there and reaches the main
// loop only afterwards, while the socket itself already says it is not connected.
class SocketEventsHold {
public:
    explicit SocketEventsHold(const std::shared_ptr<platform::DispatchQueue>& queue) {
        auto held = held_;
        std::shared_future<void> released = go_.get_future().share();
        queue->async([held, released] {
            held->store(true);
            released.wait();
        });
    }
    ~SocketEventsHold() { release(); }
    SocketEventsHold(const SocketEventsHold&) = delete;
    SocketEventsHold& operator=(const SocketEventsHold&) = delete;
    bool holding() const { return held_->load(); }
    void release() {
        if (released_) return;
        released_ = true;
        go_.set_value();
    }

private:
    std::shared_ptr<std::atomic<bool>> held_ = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> go_;
    bool released_ = false;
};

TEST_F(MISLoginUnreachableTest, TheConnectionIsTriedForThirtySecondsThenThePageSaysSoAndIsUsableAgain) {
    signInAndBeRefused();
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"登录中..."}));
    // One press is one attempt, then the session's backoff: five attempts in the thirty
    // seconds, not one a second.
    double passed = 0;
    for (double expected : {1.0, 2.0, 4.0, 8.0}) {
        double delay = 0;
        ASSERT_NO_FATAL_FAILURE(refusedAgain(delay));
        EXPECT_EQ(delay, expected);
        passed += delay;
    }
    EXPECT_EQ(nextRetryDelay(), 16.0) << "the backoff itself is kept, past the time-out";
    driver.advance(29 - passed);
    settleIO();
    driver.settle();
    EXPECT_EQ(refusals(), 5u);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"登录中..."})) << "still trying";

    // As the thirty seconds run out the server is tried a last time (the backoff put the
    // sixth attempt at the thirty-first); that one refused too, the page says so.
    driver.advance(1);
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return driver.topAlert() != nullptr;
    }));
    EXPECT_EQ(refusals(), 6u);
    EXPECT_EQ(driver.topAlert()->message(), "无法连接服务器，请稍后重试");
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_FALSE(setting->isAutoLogin) << "nothing reconnects behind the page";
    EXPECT_FALSE(session->isConnected());

    // No attempt follows the time-out.
    driver.pickButton("确定");
    drain();
    const size_t after = refusals();
    driver.advance(5);
    settleIO();
    EXPECT_EQ(refusals(), after);

    // The page takes the next press.
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(waitForRequests("/user/login.do", 2));
}

// A sign-in whose thirty seconds ran out leaves nothing of itself to the next: the page's
// next press tries for its own full thirty seconds again, on the backoff from its first
// delay, and only then says the server cannot be reached.
TEST_F(MISLoginUnreachableTest, TheNextPressAfterTheTimeOutTriesForItsFullThirtySecondsAgain) {
    signIn();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        const double start = platform::Clock::now();
        const size_t before = refusals();
        ASSERT_TRUE(runUntil([&] { return refusals() == before + 1; }));
        driver.settle();
        for (double expected : {1.0, 2.0, 4.0, 8.0}) {
            double delay = 0;
            ASSERT_NO_FATAL_FAILURE(refusedAgain(delay));
            EXPECT_EQ(delay, expected);
        }
        driver.advance(start + MISSignInFlow::kConnectTimeout - 0.5 - platform::Clock::now());
        settleIO();
        driver.settle();
        EXPECT_EQ(driver.topAlert(), nullptr) << "still trying";
        EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"登录中..."}));
        EXPECT_EQ(refusals(), before + 5);

        driver.advance(0.5);
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return driver.topAlert() != nullptr;
        }));
        EXPECT_EQ(driver.topAlert()->message(), "无法连接服务器，请稍后重试");
        EXPECT_EQ(refusals(), before + 6) << "the last attempt, as the thirty seconds ran out";
        driver.pickButton("确定");
        drain();
        if (press == 1) driver.tap(Driver::byText("登录"));
    }
}

TEST_F(MISLoginUnreachableTest, AServerThatComesUpWithinTheTimeOutIsContactedAndTheSignInGoesOn) {
    server->answer(0x1201, 0x1202, 0, activationBody());
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    contacts->available = true;
    sessions->stored = true;
    signInAndBeRefused();
    for (int attempt = 0; attempt < 3; ++attempt) {
        double delay = 0;
        ASSERT_NO_FATAL_FAILURE(refusedAgain(delay));
    }
    ASSERT_TRUE(server->startListening());

    // Four refused attempts, each counted once: the fifth comes 8 s after the fourth,
    // within the thirty seconds (one counted twice would put it at the thirtieth).
    const double delay = nextRetryDelay();
    EXPECT_EQ(delay, 8.0);
    driver.advance(delay);
    ASSERT_TRUE(runUntil([&] { return rootIs<MISMainViewController>(); }, 10))
        << "the sign-in did not go on: retry after " << delay << " s, retry armed " << retryArmed()
        << ", connected " << session->isConnected() << ", accepted " << server->connectionsAccepted()
        << ", refused " << refusals();
    driver.settle();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    const auto codes = requestCodes(1);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(std::vector<int16_t>(codes.begin(), codes.begin() + 3), (std::vector<int16_t>{0x1249, 0x1201, 0x1101}));
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());

    // The time-out ended with the sign-in: its second 30 says nothing.
    driver.advance(MISSignInFlow::kConnectTimeout);
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(setting->isAutoLogin);
    EXPECT_TRUE(rootIs<MISMainViewController>());
}

// The message server comes back 20 s after 登录, between the fifth attempt and the sixth,
// which the backoff puts past the page's thirty seconds unless its jitter drew it short:
// the server is tried as the thirty run out (or at the sixth attempt, when that comes
// first), and the sign-in goes on onto the main page.
struct ComebackCase {
    const char* name;
    // The backoff's jitter, drawn for every delay.
    double draw;
    // Seconds from 登录 to the attempt that reaches the server.
    double reachedAt;
};
void PrintTo(const ComebackCase& c, std::ostream* os) { *os << c.name; }
class MISLoginComebackTest : public MISLoginUnreachableTest, public ::testing::WithParamInterface<ComebackCase> {};

TEST_P(MISLoginComebackTest, AServerBackTwentySecondsAfterTheSignInIsReachedBeforeThePageGivesUp) {
    const ComebackCase& c = GetParam();
    server->answer(0x1201, 0x1202, 0, activationBody());
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    contacts->available = true;
    sessions->stored = true;
    const double start = platform::Clock::now();
    const double draw = c.draw;
    signIn([draw] { return draw; });
    ASSERT_TRUE(runUntil([&] { return refusals() == 1; }));
    driver.settle();
    // Refused while the server is away.
    double retryAt = 0;
    while (true) {
        retryAt = platform::Clock::now() + nextRetryDelay();
        if (retryAt - start >= 20) break;
        double delay = 0;
        ASSERT_NO_FATAL_FAILURE(refusedAgain(delay));
    }
    EXPECT_EQ(refusals(), 5u);
    driver.advance(start + 20 - platform::Clock::now());
    settleIO();
    driver.settle();
    ASSERT_TRUE(server->startListening());

    const double reachedAt = std::min(retryAt, start + MISSignInFlow::kConnectTimeout);
    EXPECT_NEAR(reachedAt - start, c.reachedAt, 1e-9);
    driver.advance(reachedAt - 0.01 - platform::Clock::now());
    settleIO();
    driver.settle();
    EXPECT_EQ(server->connectionsAccepted(), 0) << "nothing tried before its time";
    EXPECT_EQ(driver.topAlert(), nullptr);
    driver.advance(0.01);
    ASSERT_TRUE(runUntil([&] { return rootIs<MISMainViewController>(); }, 10))
        << "not reached: alert " << (driver.topAlert() ? driver.topAlert()->message() : "none") << ", refused "
        << refusals();
    driver.settle();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_TRUE(setting->isAutoLogin);
}

INSTANTIATE_TEST_SUITE_P(Jitters, MISLoginComebackTest,
                         ::testing::Values(ComebackCase{"SixthAttemptDrawnShortFallsBeforeTheThirtySeconds", 0.0, 25},
                                           ComebackCase{"SixthAttemptUnjitteredFallsAtTheThirtyFirst", 0.5, 30},
                                           ComebackCase{"SixthAttemptDrawnLongFallsAtTheThirtySeventh", 1.0, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last attempt, made as the thirty seconds run out, has kLastAttemptTime to connect: a
// connection whose making the test holds back (its socket's events wait) for less goes on
// to sign in; one held back for longer is given up, the page says so, and nothing of it
// goes on behind the page.
struct LastAttemptCase {
    const char* name;
    double heldFor;
    bool signsIn;
};
void PrintTo(const LastAttemptCase& c, std::ostream* os) { *os << c.name; }
class MISLoginLastAttemptTest : public MISLoginUnreachableTest, public ::testing::WithParamInterface<LastAttemptCase> {};

TEST_P(MISLoginLastAttemptTest, TheLastAttemptHasItsTimeToConnect) {
    const LastAttemptCase& c = GetParam();
    server->answer(0x1201, 0x1202, 0, activationBody());
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    contacts->available = true;
    sessions->stored = true;
    const double start = platform::Clock::now();
    signInAndBeRefused();
    for (int attempt = 0; attempt < 4; ++attempt) {
        double delay = 0;
        ASSERT_NO_FATAL_FAILURE(refusedAgain(delay));
    }
    ASSERT_TRUE(server->startListening());
    SocketEventsHold hold(session->socketHandler()->socket()->delegateQueue());
    ASSERT_TRUE(runUntil([&] { return hold.holding(); }));
    driver.advance(start + MISSignInFlow::kConnectTimeout - platform::Clock::now());
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 1; })) << "the last attempt";
    driver.advance(c.heldFor);
    driver.settle();
    if (!c.signsIn) {
        ASSERT_NE(driver.topAlert(), nullptr);
        EXPECT_EQ(driver.topAlert()->message(), "无法连接服务器，请稍后重试");
        driver.pickButton("确定");
    } else {
        EXPECT_EQ(driver.topAlert(), nullptr);
    }
    hold.release();
    if (!c.signsIn) {
        settleIO();
        driver.settle();
        EXPECT_EQ(server->requestCount(0x1201), 0u) << "nothing goes on behind the page";
        EXPECT_FALSE(session->isConnected());
        EXPECT_FALSE(rootIs<MISMainViewController>());
        return;
    }
    ASSERT_TRUE(runUntil([&] { return rootIs<MISMainViewController>(); }, 10));
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(setting->isAutoLogin);
}

INSTANTIATE_TEST_SUITE_P(
    Connects, MISLoginLastAttemptTest,
    ::testing::Values(LastAttemptCase{"WithinItsTime", MISSignInFlow::kLastAttemptTime - 0.1, true},
                      LastAttemptCase{"NotInItsTime", MISSignInFlow::kLastAttemptTime, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The session's own reconnect (the activation turned auto-login on) and the page's retry
// both follow a connection that closed before the login's answer. The session's attempt
// is refused, its close still on its way, when the page's retry comes: that attempt is
// the retry's as well. No second connect is made, so the backoff counts the refused
// attempt once.
TEST_F(MISLoginUnreachableTest, ARetryWhileARefusedConnectsCloseIsOnItsWayMakesNoSecondConnect) {
    // The login is left unanswered.
    server->answer(0x1201, 0x1202, 0, activationBody());
    // The page draws its delay first, the session second: the session's attempt is the
    // earlier.
    auto draws = std::make_shared<int>(0);
    signIn([draws] {
        const int n = (*draws)++;
        return n == 0 ? 1.0 : n == 1 ? 0.0 : 0.5;
    });
    ASSERT_TRUE(runUntil([&] { return refusals() == 1; }));
    driver.settle();
    ASSERT_TRUE(server->startListening());
    driver.advance(nextRetryDelay());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 1; }));
    driver.settle();
    ASSERT_TRUE(setting->isAutoLogin) << "the activation was accepted";
    server->stopListening();
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return refusals() == 2 && retryArmed() && session->tryTimer() && session->tryTimer()->isValid();
    }));
    const double sessionDelay = session->tryTimer()->interval();
    const double pageDelay = nextRetryDelay();
    EXPECT_DOUBLE_EQ(sessionDelay, 1.6);
    EXPECT_DOUBLE_EQ(pageDelay, 2.4);
    EXPECT_EQ(session->unfinishedConnections(), 2);

    SocketEventsHold hold(session->socketHandler()->socket()->delegateQueue());
    ASSERT_TRUE(runUntil([&] { return hold.holding(); }));
    driver.advance(sessionDelay);
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); })) << "the session's attempt is refused";
    driver.advance(pageDelay - sessionDelay + 0.01);
    ASSERT_FALSE(retryArmed()) << "the page's retry came";
    hold.release();

    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return refusals() == 3 && retryArmed();
    }));
    EXPECT_EQ(session->unfinishedConnections(), 3);
    EXPECT_EQ(nextRetryDelay(), 4.0) << "three attempts counted, not four";
}

// The last attempt of a sign-in is refused and the page gives up while that connect's
// close is still on its way; 登录 is pressed again before it comes. The press makes one
// connect of its own, refused in turn: the earlier close, let go late, is not taken for
// this one's, and the press's refused attempt is counted once, so that its next attempt
// waits the first delay.
TEST_F(MISLoginUnreachableTest, APressWhileARefusedConnectsCloseIsOnItsWayMakesOneConnect) {
    const double start = platform::Clock::now();
    signInAndBeRefused();
    for (int attempt = 0; attempt < 4; ++attempt) {
        double delay = 0;
        ASSERT_NO_FATAL_FAILURE(refusedAgain(delay));
    }
    const auto socket = session->socketHandler()->socket();
    SocketEventsHold hold(socket->delegateQueue());
    ASSERT_TRUE(runUntil([&] { return hold.holding(); }));
    const uint64_t beforeLast = socket->connectionID();
    driver.advance(start + MISSignInFlow::kConnectTimeout - platform::Clock::now());
    ASSERT_TRUE(runUntil([&] { return socket->connectionID() == beforeLast + 1 && socket->isDisconnected(); }))
        << "the last attempt is made and refused";
    driver.advance(MISSignInFlow::kLastAttemptTime);
    driver.settle();
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->message(), "无法连接服务器，请稍后重试");
    driver.pickButton("确定");
    drain();
    EXPECT_EQ(refusals(), 5u) << "the last attempt's close is still on its way";

    const uint64_t beforePress = socket->connectionID();
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(waitForRequests("/sid/updateInfo.do", 2));
    ASSERT_TRUE(runUntil([&] { return socket->connectionID() > beforePress && socket->isDisconnected(); }))
        << "the press's connect is refused";
    settleIO();
    driver.settle();
    EXPECT_EQ(socket->connectionID(), beforePress + 1) << "one connect";
    EXPECT_FALSE(retryArmed()) << "its close is still on its way";

    hold.release();
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return refusals() == 6 && retryArmed();
    }));
    settleIO();
    driver.settle();
    EXPECT_EQ(refusals(), 6u) << "the earlier close is not heard as this one's";
    EXPECT_EQ(socket->connectionID(), beforePress + 1) << "still one connect";
    EXPECT_EQ(session->unfinishedConnections(), 1);
    EXPECT_EQ(nextRetryDelay(), 1.0);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"登录中..."}));
}

// The network goes while the sign-in tries to reach the message server (with a retry
// armed after a refused attempt, or with the connection of an attempt whose activation is
// still out): nothing is tried (nor counted) while it is away, and the sign-in tries at
// once when it comes back. Back six seconds before the thirty ran out, the sign-in goes on
// onto the main page; still away when they run out, the page says the server cannot be
// reached, and the network's return starts nothing behind it.
struct OutageCase {
    const char* name;
    // The network goes with an attempt's connection, not between two refused attempts.
    bool withAConnection;
    // Seconds to the network's return from its loss.
    double awayFor;
    bool signsIn;
};
void PrintTo(const OutageCase& c, std::ostream* os) { *os << c.name; }
class MISLoginOutageTest : public MISLoginUnreachableTest, public ::testing::WithParamInterface<OutageCase> {};

TEST_P(MISLoginOutageTest, NothingIsTriedWhileTheNetworkIsAwayAndTheSignInTriesAtOnceWhenItComesBack) {
    const OutageCase& c = GetParam();
    // The activation of the connection the network takes is left unanswered; any later
    // one is answered.
    const int unanswered = c.withAConnection ? 1 : 0;
    server->onCommand(0x1201, [unanswered](const testsupport::FakeMessageServer::Request& r) {
        std::vector<std::shared_ptr<MISMessagePacket>> answers;
        if (r.connection > unanswered) answers.push_back(packetOf(0x1202, 0, activationBody()));
        return answers;
    });
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    contacts->available = true;
    sessions->stored = true;
    if (c.withAConnection) {
        ASSERT_TRUE(server->startListening());
        signIn();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1201) == 1; }));
    } else {
        signInAndBeRefused();
        double delay = 0;
        ASSERT_NO_FATAL_FAILURE(refusedAgain(delay));
        ASSERT_GT(nextRetryDelay(), 0);
    }
    const double lostAt = platform::Clock::now();

    const size_t closes = refusals();
    platform::net::Reachability::setNetworkOn(false);
    if (c.withAConnection) {
        ASSERT_TRUE(runUntil([&] { return refusals() == closes + 1; })) << "the connection goes with the network";
        server->stopListening();
    }
    ASSERT_TRUE(runUntil([&] { return !retryArmed(); })) << "no attempt while the network is away";
    driver.settle();
    const size_t refused = refusals();
    driver.advance(c.awayFor);
    settleIO();
    driver.settle();
    EXPECT_EQ(refusals(), refused) << "nothing tried, nothing counted";
    if (!c.signsIn) {
        ASSERT_NE(driver.topAlert(), nullptr);
        EXPECT_EQ(driver.topAlert()->message(), "无法连接服务器，请稍后重试");
        driver.pickButton("确定");
    } else {
        EXPECT_EQ(driver.topAlert(), nullptr);
    }

    const int accepted = server->connectionsAccepted();
    ASSERT_TRUE(server->startListening());
    platform::net::Reachability::setNetworkOn(true);
    if (!c.signsIn) {
        settleIO();
        driver.settle();
        EXPECT_EQ(server->connectionsAccepted(), accepted) << "the page gave up: nothing reconnects behind it";
        return;
    }
    // The clock stands still: the attempt is made at once.
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == accepted + 1; })) << "tried at once";
    EXPECT_EQ(platform::Clock::now(), lostAt + c.awayFor);
    ASSERT_TRUE(runUntil([&] { return rootIs<MISMainViewController>(); }, 10));
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_TRUE(setting->isAutoLogin);
}

INSTANTIATE_TEST_SUITE_P(
    Outages, MISLoginOutageTest,
    ::testing::Values(OutageCase{"BetweenRefusedAttemptsBackSixSecondsBeforeTheTimeOut", false, 23, true},
                      OutageCase{"WithAConnectionBackSixSecondsBeforeTheTimeOut", true, 24, true},
                      OutageCase{"AwayWhenTheTimeOutCame", false, 29, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A slow server answers the activation 35 s after it came. The first press: the server
// was reached, so the page waits past its thirty seconds for the session's own deadline,
// at which the activation is lost and the page says the server cannot be reached. The
// second press: the session gives the activation longer, and the page waits for it.
TEST_F(MISLoginViewControllerTest, ASignInTheServerAnswersAfterThirtyFiveSecondsGoesThroughOnTheSecondPress) {
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S"})");
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    contacts->available = true;
    sessions->stored = true;
    showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1201) == 1; }));
    EXPECT_FALSE(testsupport::passTimeConnected(*server, 35)) << "lost at the activation's deadline";
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return driver.topAlert() != nullptr;
    }));
    EXPECT_EQ(driver.topAlert()->message(), "无法连接服务器，请稍后重试");
    driver.pickButton("确定");
    driver.settle();

    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1201) == 2; }));
    EXPECT_EQ(session->answerTimeout(0x1201), 2 * MISRequestWait::kAnswerTimeout);
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 35)) << "the page waits past its thirty seconds";
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr);
    reply(0x1202, 0, activationBody());
    ASSERT_TRUE(runUntil([&] { return rootIs<MISMainViewController>(); }, 10));
    EXPECT_TRUE(setting->isAutoLogin);
}

TEST_F(MISLoginViewControllerTest, ARefusedActivationEndsTheSignInsConnectionAttempts) {
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S"})");
    server->answer(0x1201, 0x1202, 2, errorText("账号不存在"));
    showLoginPage();
    signInWith(kPhone, kTypedPassword);
    ASSERT_TRUE(runUntil([&] { return postedCount(MISUserActiveFaildNotifaction) == 1; }));
    driver.settle();
    driver.pickButton("确定");
    // The session closed the refused connection; the sign-in does not make it again.
    driver.advance(MISSignInFlow::kConnectTimeout);
    settleIO();
    driver.settle();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISLoginViewControllerTest, AGonePageObservesNothing) {
    auto page = showLoginPage();
    MISHUD::showWait(*page);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyLoginFailed, std::string("密码错误"));
    driver.settle();
    EXPECT_EQ(driver.topAlert()->message(), "密码错误");
    EXPECT_TRUE(driver.overlays().empty());
    driver.pickButton("确定");
    window->setRootViewController(nullptr);
    page.reset();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyLoginFailed, std::string("x"));
    EXPECT_TRUE(driver.dialogs().empty());
}

// ---- Layout and keyboard -------------------------------------------------------------------------------------

TEST_F(MISLoginViewControllerTest, TheLayoutFollowsTheScreenSize) {
    struct Case {
        double width, height;
        double contentHeight; // the background picture's height, and 80 more on the small screen
        double buttonHeight;
        double visitorY;
    };
    const Case cases[] = {
        {320, 480, 560, 40, 476.67},  // 40 below "注册"
        {320, 568, 568, 40, 518},     // 20 above the bottom
        {375, 667, 667, 45, 617},
        {414, 736, 736, 45, 686},
    };
    for (const auto& c : cases) {
        useScreen(c.width, c.height);
        auto page = MISLoginViewController::create();
        show(page);
        EXPECT_EQ(page->isScreenHeight480(), c.height == 480);
        EXPECT_EQ(page->scrollView()->contentSize().height, c.contentHeight) << c.height;
        EXPECT_EQ(page->loginButton()->frame().height(), c.buttonHeight) << c.height;
        EXPECT_EQ(page->registerButton()->frame().height(), c.buttonHeight) << c.height;
        EXPECT_NEAR(page->visitorButton()->frame().minY(), c.visitorY, 0.01) << c.height;
        EXPECT_NEAR(page->iconImageView()->frame().width(), c.width / 3 - 10, 1e-9) << c.height;
        EXPECT_EQ(page->resetButton()->frame().minY(), page->visitorButton()->frame().minY());
    }
}

TEST_F(MISLoginViewControllerTest, OnTheSmallScreenAPendingCodeStepMakesTheContentTaller) {
    useScreen(320, 480);
    auto page = MISLoginViewController::create();
    show(page);
    page->flow().isHasVerfyCode = true;
    page->updateUI();
    driver.settle();
    EXPECT_EQ(page->scrollView()->contentSize().height, 600);
    EXPECT_NEAR(page->loginButton()->frame().minY(), 366.67, 0.01); // below the open code row
    page->resetVerifyButton();
    driver.settle();
    EXPECT_EQ(page->scrollView()->contentSize().height, 560);
    EXPECT_NEAR(page->loginButton()->frame().minY(), 336.67, 0.01);
}

TEST_F(MISLoginViewControllerTest, TheKeyboardRaisesThePageOnlyOverTheLoginButtonAndATapLowersIt) {
    useScreen(320, 480);
    auto page = MISLoginViewController::create();
    show(page);
    driver.tap(field("请输入密码"));
    // The login button's top (336.67) meets the keyboard's (480 - 216).
    EXPECT_NEAR(page->moveHeight, 72.67, 0.01);
    EXPECT_NEAR(page->scrollView()->frame().minY(), -72.67, 0.01);
    EXPECT_NEAR(page->scrollView()->convertRectToView(page->loginButton()->frame(), nullptr).minY(), 264, 0.01);
    EXPECT_EQ(driver.animations().back().duration, 0.25);

    // A tall screen has room: nothing moves.
    useScreen(375, 667);
    auto tall = MISLoginViewController::create();
    show(tall);
    driver.tap(field("请输入密码"));
    EXPECT_EQ(tall->moveHeight, 0);
    EXPECT_EQ(tall->scrollView()->frame().minY(), 0);
}

TEST_F(MISLoginViewControllerTest, ATapOnThePageClosesTheKeyboardAndLowersThePage) {
    useScreen(320, 480);
    auto page = MISLoginViewController::create();
    show(page);
    driver.tap(field("手机号"));
    ASSERT_GT(page->moveHeight, 0);
    driver.tapAt(page->scrollviewContentView(), CGPoint{10, 100}); // a blank spot of the page
    EXPECT_FALSE(driver.keyboardVisible());
    EXPECT_EQ(driver.animations().back().duration, 0.25); // lowered with the keyboard
    EXPECT_EQ(page->moveHeight, 0);
    EXPECT_EQ(page->scrollView()->frame().minY(), 0);
}

// ---- The number shown, side entries ---------------------------------------------------------------------------

TEST_F(MISLoginViewControllerTest, ThePhoneFieldShowsTheCurrentNumberElseTheRememberedOne) {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    struct Case {
        const char* current;
        const char* lastUser;   // "lastUserPhoneNumber"
        const char* signedOut;  // "lastUserRole1lastUserPhoneNumber"
        const char* shown;
    };
    const Case cases[] = {
        {"13800000001", "13900000009", "13700000007", "13800000001"},
        {"", "13900000009", "13700000007", "13900000009"},
        {"", nullptr, "13700000007", "13700000007"},
        {"", nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        defaults->removeObjectForKey("lastUserPhoneNumber");
        defaults->removeObjectForKey("lastUserRole1lastUserPhoneNumber");
        if (c.lastUser) defaults->setString("lastUserPhoneNumber", c.lastUser);
        if (c.signedOut) defaults->setString("lastUserRole1lastUserPhoneNumber", c.signedOut);
        setting->phoneNumber = c.current;
        show(MISLoginViewController::create());
        EXPECT_EQ(field("手机号")->text(), c.shown);
        EXPECT_EQ(field("请输入密码")->text(), "");
    }
}

TEST_F(MISLoginViewControllerTest, RegisterDuringACountEmptiesThePasswordEndsTheStepAndShowsTheRegistrationPage) {
    MISConfig::setHttpServerURL(MISConfig::HttpServer::WebSite, "http://site.test");
    // The site's page takes its time, so the page's own title shows until it has loaded.
    WebPageScript site;
    site.title = "手机注册";
    site.waitsForFinish = true;
    WebPages::script("http://site.test/Reg2/", site);
    auto page = showLoginPage();
    openCodeStep();
    driver.advance(5);
    driver.tap(Driver::byText("注册"));
    EXPECT_EQ(page->passwordTextField()->text(), "");
    EXPECT_TRUE(page->verifyCodeTextFieldView()->isHidden());
    EXPECT_FALSE(page->flow().isHasVerfyCode);
    EXPECT_FALSE(MISCountdownManager::manager()->registerTaskInfo().at(1000)->isRunning());
    EXPECT_EQ(page->verifyButton()->currentTitle(), "免费获取验证码");

    auto stack = std::dynamic_pointer_cast<UINavigationController>(page->presentedViewController());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<MISNavigationViewController>(stack), nullptr); // a plain container
    auto web = std::dynamic_pointer_cast<MISHandOffWebViewController>(stack->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), "注册");
    EXPECT_TRUE(web->hidesBottomBarWhenPushed());
    EXPECT_EQ(web->webView()->request()->url, "http://site.test/Reg2/regMobile/role/1");
    EXPECT_NE(driver.query(Driver::byText("http://site.test/Reg2/regMobile/role/1")), nullptr);
    web->webView()->finishFrame();
    EXPECT_EQ(web->title(), "手机注册");

    // The site's last page of a registration closes the stack instead of loading.
    web->webView()->navigate("http://site.test/Reg2/done/register_success_to_login",
                             UIWebViewNavigationType::FormSubmitted);
    driver.settle();
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_EQ(web->webView()->request()->url, "http://site.test/Reg2/regMobile/role/1");
    auto events = platform::sdk::Analytics::events();
    EXPECT_EQ(events.back(), "event_register");
}

TEST_F(MISLoginViewControllerTest, ThePasswordPageComesInTheDragBackContainerWithoutATitle) {
    MISConfig::setHttpServerURL(MISConfig::HttpServer::WebSite, "http://site.test");
    auto page = showLoginPage();
    typeCredentials(kPhone, kTypedPassword);
    driver.tap(Driver::byText("找回密码"));
    auto stack = std::dynamic_pointer_cast<MISNavigationViewController>(page->presentedViewController());
    ASSERT_NE(stack, nullptr);
    auto web = std::dynamic_pointer_cast<MISWebViewController>(stack->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), "");
    EXPECT_EQ(web->webView()->request()->url, "http://site.test/UserPwd/index/");
    EXPECT_EQ(page->passwordTextField()->text(), "");
    EXPECT_EQ(platform::sdk::Analytics::events().back(), "event_forget_pwd");
    // Its cancel item closes it.
    driver.back();
    EXPECT_EQ(page->presentedViewController(), nullptr);
}

TEST_F(MISLoginViewControllerTest, TheAdministratorPageIsTheAdministratorsServersSignIn) {
    MISConfig::setHttpServerURL(MISConfig::HttpServer::AdminWeb, "http://10.0.0.1:8089");
    WebPageScript admin;
    admin.waitsForFinish = true;
    WebPages::script("http://10.0.0.1:8089/", admin);
    auto page = showLoginPage();
    page->doAdminiLogin();
    driver.settle();
    auto stack = std::dynamic_pointer_cast<UINavigationController>(page->presentedViewController());
    ASSERT_NE(stack, nullptr);
    auto web = std::dynamic_pointer_cast<MISWebViewController>(stack->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), "管理员登录");
    EXPECT_EQ(web->webView()->request()->url, "http://10.0.0.1:8089/QlSendMesHtml5/");
    EXPECT_TRUE(platform::sdk::Analytics::events().empty());
}

TEST_F(MISLoginViewControllerTest, ASecondPageTakesOverARunningCountAndAStoppedOneShowsIdle) {
    auto first = showLoginPage();
    openCodeStep();
    driver.advance(20);
    auto second = MISLoginViewController::create();
    EXPECT_EQ(second->verifyButton()->currentTitle(), "40秒后重发");
    EXPECT_FALSE(second->verifyButton()->isEnabled());
    driver.advance(1);
    EXPECT_EQ(second->verifyButton()->currentTitle(), "39秒后重发");
    EXPECT_EQ(first->verifyButton()->currentTitle(), "40秒后重发"); // the first hears no more

    MISCountdownManager::manager()->stopTaskWithID(1000);
    auto third = MISLoginViewController::create();
    EXPECT_EQ(third->verifyButton()->currentTitle(), "免费获取验证码");
    EXPECT_TRUE(third->verifyButton()->isEnabled());
}

} // namespace loginpagetest
