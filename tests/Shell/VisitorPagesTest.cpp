// Visitor mode: the visitor tab page, its two sign-in pages with their panels, and
// leaving it; signing in from a panel against the loopback HTTP server and the fake
// message server.
#include "Shell/SignInTestSupport.h"

#include "Campus/MISWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISCountdownManager.h"
#include "Core/MISCountdownTask.h"
#include "Core/Utils.h"
#include "Platform/net/Reachability.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISAlertLoginView.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISVisitorMainViewController.h"
#include "Shell/MISVisitorMessageViewController.h"

using namespace platform::ui;
using namespace signintest;

namespace {
// The same eleven digits serve as the typed number and the expected "mobile" parameter. The
// panel's format check passes them, while the seven digits of "1380000" are refused.
constexpr char kPhone[] = "13800000001";
} // namespace

// Tests address the tabs by index: 1 is "互动" and 2 is "校园", the two that hold a sign-in panel, and
// 3 is "学习". The helpers walk down from the window's root controller, so they work only after
// enterVisitorMode() has put the visitor tabs there and before a test leaves them.
class VisitorPagesTest : public SignInFixture {
protected:
    // The sign-in page's "游客浏览".
    std::shared_ptr<MISVisitorMainViewController> enterVisitorMode() {
        app->loadLoginPage();
        driver.settle();
        driver.tap(Driver::byText("游客浏览"));
        // The cast gives null when the tap left some other root page. The check is an EXPECT
        // because a GoogleTest ASSERT cannot be used in a function that returns a value.
        auto tabs = std::dynamic_pointer_cast<MISVisitorMainViewController>(window->rootViewController());
        EXPECT_NE(tabs, nullptr);
        return tabs;
    }

    // The visitor page of a tab, once it has been shown.
    std::shared_ptr<MISVisitorMessageViewController> page(size_t tab) {
        // The cast results are used unchecked, so this needs visitor mode to be on. The front of
        // the stack is the tab's own page, which is found even while a web page is pushed above
        // it.
        auto tabs = std::dynamic_pointer_cast<UITabBarController>(window->rootViewController());
        auto nav = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().at(tab));
        return std::dynamic_pointer_cast<MISVisitorMessageViewController>(nav->viewControllers().front());
    }

    // Reaches a panel through its page and not through the screen, so a test can go on reading the
    // panel of a tab that is no longer selected.
    std::shared_ptr<MISAlertLoginView> panel(size_t tab) { return page(tab)->alertView(); }

    // A field of the panel on screen.
    std::shared_ptr<UITextField> shownField(const std::string& placeholder) {
        // Both panels use the same placeholders, so the answer depends on the selected tab. Look
        // the field up again after each tab change instead of keeping the pointer.
        return driver.get<UITextField>(Driver::byPlaceholder(placeholder));
    }

    // The panel's code step opened by a reply asking for a code.
    void openCodeStep() {
        // The true flag makes the login reply ask for a code. Both replies are set before the tap,
        // since confirming the alert leads straight to the second request.
        http.answer("/user/login.do", 200, loginReply(kOneIdentity, true, "TK"));
        http.answer("/user/getVerifyCode.do", 200, R"({"error_code":0})");
        driver.type(shownField("手机号"), kPhone);
        driver.type(shownField("请输入密码"), kPassword);
        driver.tap(Driver::byText("登录"));
        // A failed ASSERT here leaves only this helper, and the calling test runs on. Failures
        // after such a line may just follow from the code step never having opened.
        ASSERT_TRUE(waitForAlert());
        ASSERT_EQ(driver.topAlert()->title(), "友请提示");
        driver.pickButton("确定");
        ASSERT_TRUE(waitForRequests("/user/getVerifyCode.do", 1));
    }
};

TEST_F(VisitorPagesTest, VisitorModeOpensOnTheStudyTabAndItsSignInPagesShowThePanel) {
    // The study tab's title follows its page's: the web server's pages say "学习".
    platform::ui::WebPageScript studyPage;
    studyPage.title = "学习";
    // The script has to be in place before visitor mode starts, because the study tab is the one
    // that opens and loads its page at once.
    platform::ui::WebPages::script(MISConfig::httpServerURL(MISConfig::HttpServer::EduCloudWeb), studyPage);
    auto tabs = enterVisitorMode();
    EXPECT_TRUE(setting->isVisitorLogin);
    // The study tab that opens records its own event.
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{"event_guest_login", "event_resource"}));
    EXPECT_EQ(tabs->selectedIndex(), 3u);
    driver.tapTab("互动");
    // The heights add up from the window: 20 for the status bar and 44 for the navigation bar put
    // the page at 64, and 667 - 64 - 49 for the tab bar leaves it 554. Four tabs share the width,
    // 375 / 4 = 93.75 each.
    EXPECT_EQ(driver.snapshot({.allViews = false, .frames = true}),
              "window 375x667\n"
              "  screen (MISVisitorMainViewController) @0,0 375x667\n"
              "    nav (MISNavigationViewController) @0,0 375x667\n"
              "      navbar \"互动\" @0,20 375x44\n"
              "        button label=\"返回\" image=\"NavigationAndTabBar.bundle/NavigationButtonBack\" @8,27 30x30\n"
              "      screen (MISVisitorMessageViewController) \"互动\" @0,64 375x554\n"
              "        view (MISAlertLoginView) @0,64 375x554\n"
              "          image \"MessageBg@2x\" @0,64 375x554\n"
              "          field placeholder=\"手机号\" @40,246 295x29\n"
              "          field secure placeholder=\"请输入密码\" @40,286 295x29\n"
              "          button \"登录\" image=\"bitmap 1x1\" @40,336 295x30\n"
              "          button \"注册\" image=\"bitmap 1x1\" @40,376 295x30\n"
              "          button \"找回密码\" @40,416 295x30\n"
              "    tabbar @0,618 375x49\n"
              "      tab \"精选\" @0,618 93.75x49\n"
              "      tab \"互动\" selected @93.75,618 93.75x49\n"
              "      tab \"校园\" @187.5,618 93.75x49\n"
              "      tab \"学习\" @281.25,618 93.75x49\n");
    // This frame is in the panel's coordinates, the snapshot's in the window's. The card's top at
    // 172 is 64 + 172 = 236 on the window, 10 above the first field at 246, and its bottom at 446
    // is that of "找回密码", 416 + 30.
    EXPECT_EQ(panel(1)->loginBgView()->frame(), (CGRect{{20, 172}, {335, 210}}));
    driver.tapTab("校园");
    EXPECT_EQ(panel(2)->backgroundImageView()->image()->name(), "CampusBg@2x");
    EXPECT_EQ(page(2)->type, 2);
    // The flow sends this role with the login request, where the campus sign-in test below finds
    // it as the text "1".
    EXPECT_EQ(panel(2)->flow().role, 1);
}

TEST_F(VisitorPagesTest, TheBackgroundFollowsThePanelsType) {
    // Types 2 and 5 share a picture, and 4 and 0 get the same one as type 1. The panels are built
    // directly, so visitor mode is not needed here.
    const std::pair<int64_t, const char*> cases[] = {{1, "MessageBg@2x"}, {2, "CampusBg@2x"}, {5, "CampusBg@2x"},
                                                     {3, "SecurityBg@2x"}, {4, "MessageBg@2x"}, {0, "MessageBg@2x"}};
    for (auto [type, name] : cases)
        EXPECT_EQ(MISAlertLoginView::initWithType(type)->backgroundImageView()->image()->name(), name) << type;
}

TEST_F(VisitorPagesTest, ANumberTypedOnOnePageShowsOnTheOtherWhicheverWasMadeFirst) {
    enterVisitorMode();
    // "校园" is made first, then "互动"; back on "校园" a new number is typed.
    driver.tapTab("校园");
    driver.tapTab("互动");
    // "互动" was made second, and its number must still reach the older "校园" page. The two panels
    // meet in the settings' visitor fields, which a panel has to read again when its tab is shown.
    driver.type(shownField("手机号"), "139");
    driver.tapTab("校园");
    EXPECT_EQ(shownField("手机号")->text(), "139");
    // Typing appends to what the field already shows, so "139" and "0" give "1390". A field that
    // had not taken over the other panel's text would end up holding just "0".
    driver.type(shownField("手机号"), "0");
    driver.type(shownField("请输入密码"), "pw");
    EXPECT_EQ(setting->visitorPhone, "1390");
    driver.tapTab("互动");
    EXPECT_EQ(shownField("手机号")->text(), "1390");
    EXPECT_EQ(shownField("请输入密码")->text(), "pw");
}

TEST_F(VisitorPagesTest, TheCodeStepGrowsTheCardAndTheCountMovesBetweenThePanels) {
    enterVisitorMode();
    driver.tapTab("互动");
    openCodeStep();
    driver.settle();
    auto interact = panel(1);
    // The code row adds 40 points, from 210 to 250, and the card moves up by half of that, from
    // 172 to 152. Its middle stays at 277 either way: 172 + 105 and 152 + 125.
    EXPECT_EQ(interact->loginBgView()->frame(), (CGRect{{20, 152}, {335, 250}}));
    // Six items with the code row open; a panel whose row is closed has five.
    EXPECT_EQ(interact->itemCount(), 6);
    EXPECT_EQ(paramsOf("/user/getVerifyCode.do").at("mobile"), kPhone); // the number in the field
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"验证码已发送到您的手机上"});
    EXPECT_EQ(interact->verifyButton()->currentTitle(), "60秒后重新获取");
    EXPECT_FALSE(interact->verifyButton()->isEnabled());
    EXPECT_NE(driver.query(Driver::byPlaceholder("请输入验证码")), nullptr);

    // The count is one shared task, and only the panel on screen follows it. Five seconds bring 60
    // down to 55, and "校园" must show that 55 as soon as it appears, before another tick.
    driver.advance(5);
    driver.tapTab("校园");
    auto campus = panel(2);
    EXPECT_EQ(campus->loginBgView()->frame().height(), 250);
    EXPECT_EQ(campus->verifyButton()->currentTitle(), "55秒后重新获取");
    driver.advance(1);
    EXPECT_EQ(campus->verifyButton()->currentTitle(), "54秒后重新获取");
    EXPECT_EQ(interact->verifyButton()->currentTitle(), "55秒后重新获取"); // it hears no more

    driver.tapTab("互动");
    // The count stood at 54 when the tab changed, so this second makes it 53 on "互动". "校园" keeps
    // the 54 it heard last.
    driver.advance(1);
    EXPECT_EQ(interact->verifyButton()->currentTitle(), "53秒后重新获取");
    EXPECT_EQ(campus->verifyButton()->currentTitle(), "54秒后重新获取");

    // Editing the number closes the row on the spot and stops the count.
    driver.type(shownField("手机号"), "9");
    EXPECT_EQ(interact->loginBgView()->frame(), (CGRect{{20, 172}, {335, 210}}));
    EXPECT_EQ(driver.query(Driver::byPlaceholder("请输入验证码")), nullptr);
    EXPECT_EQ(interact->verifyButton()->currentTitle(), "免费获取验证码");
    EXPECT_TRUE(interact->verifyButton()->isEnabled());
    // The open row is remembered in the settings and not in the panel alone. Clearing the flag is
    // what makes "校园" close its own row, back to 210, when it is shown next.
    EXPECT_FALSE(setting->isShowVerifyButton);
    driver.tapTab("校园");
    EXPECT_EQ(campus->loginBgView()->frame().height(), 210);
}

TEST_F(VisitorPagesTest, BackLeavesForACleanSignInPageWithTheCountStopped) {
    enterVisitorMode();
    driver.tapTab("互动");
    openCodeStep();
    // Ten seconds leave the count at 50 and running, so a stop that failed would show up on the
    // sign-in page as a title with seconds in it.
    driver.advance(10);
    driver.back();
    // Leaving replaces the window's root controller, so the helpers that look for visitor tabs
    // must not be used from here on.
    auto login = std::dynamic_pointer_cast<MISLoginViewController>(window->rootViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(setting->isVisitorLogin);
    EXPECT_EQ(setting->visitorPhone, "");
    EXPECT_EQ(setting->visitorPassword, "");
    EXPECT_EQ(setting->visitorVerifycode, "");
    EXPECT_FALSE(setting->isShowVerifyButton);
    // The task is stopped but stays registered: at() would throw if its entry had been removed.
    EXPECT_FALSE(MISCountdownManager::manager()->registerTaskInfo().at(1000)->isRunning());
    // The new page's code button is idle, not frozen at the seconds of the stop.
    EXPECT_EQ(login->verifyButton()->currentTitle(), "免费获取验证码");
    EXPECT_TRUE(login->verifyButton()->isEnabled());
    // Five more seconds would bring any tick still on its way to the new page's button.
    driver.advance(5);
    EXPECT_EQ(login->verifyButton()->currentTitle(), "免费获取验证码");
}

TEST_F(VisitorPagesTest, APanelSignInCarriesTheOverlayOnTheWindowAndEndsOnTheMainPage) {
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    // The session id arrives with a line break inside it, as the JSON escape \n. It has to be
    // dropped before the id is stored, so "s\n1" becomes "s1" in the settings.
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"s\n1"})");
    server->answer(0x1201, 0x1202, 0, activationBody());
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    contacts->available = true;
    sessions->stored = true;
    enterVisitorMode();
    driver.tapTab("校园");
    driver.type(shownField("手机号"), kPhone);
    driver.type(shownField("请输入密码"), kPassword);
    driver.tap(Driver::byText("登录"));
    // The wait goes on the key window, 64 points below its top.
    ASSERT_EQ(driver.overlays().size(), 1u);
    EXPECT_EQ(driver.overlays()[0]->superview(), window);
    EXPECT_EQ(driver.overlays()[0]->frame().minY(), 64);
    EXPECT_EQ(driver.overlays()[0]->labelText(), "登录中...");

    // The main page comes only at the end of a chain: the login reply, the session call, then the
    // 0x1201 and 0x1101 requests to the message server. All four replies were scripted before the
    // tap.
    ASSERT_TRUE(runUntil([&] { return rootIs<MISMainViewController>(); }, 10));
    driver.settle();
    EXPECT_EQ(paramsOf("/user/login.do").at("role"), "1");
    // This user id is 2^53 + 1, the first whole number a double cannot hold. Passing it through
    // floating point anywhere on the way would turn the last digit into 2.
    EXPECT_EQ(paramsOf("/sid/updateInfo.do").at("zuq_userid"), "9007199254740993");
    EXPECT_EQ(setting->sid, "s1");
    EXPECT_EQ(server->requestsWithCode(0x1201).size(), 1u);
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(VisitorPagesTest, APanelSignInThatCannotReachTheMessageServerSaysSoAfterThirtySeconds) {
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"s1"})");
    server->stopListening();
    enterVisitorMode();
    driver.tapTab("校园");
    driver.type(shownField("手机号"), kPhone);
    driver.type(shownField("请输入密码"), kPassword);
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(waitForRequests("/sid/updateInfo.do", 1));
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyRequestsLost) >= 2; })) << "the sign-out, then the refusal";
    driver.settle();
    // A refused connection alone raises no alert. The flow keeps trying until its time limit, so
    // the user hears of it once, at the end.
    EXPECT_EQ(driver.topAlert(), nullptr);

    // The last attempt, made as the thirty seconds run out, is refused as well.
    driver.advance(MISSignInFlow::kConnectTimeout);
    // The clock has been moved, but the refusal of the last attempt still has to come in. Each
    // round therefore settles the page first and then looks for the alert.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return driver.topAlert() != nullptr;
    }));
    EXPECT_EQ(driver.topAlert()->message(), "无法连接服务器，请稍后重试");
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_FALSE(rootIs<MISMainViewController>());
}

TEST_F(VisitorPagesTest, APanelsChecksAreToastsOnTheWindowAndSendNothing) {
    struct Case {
        const char* phone;
        const char* password;
        const char* toast;
    };
    // Each case breaks one rule and keeps the other field good, so the toast names the check that
    // stopped the press. An empty number gets its own text and not the one about a wrong format.
    const Case cases[] = {{"", kPassword, "手机号码不能为空"},
                          {"1380000", kPassword, "请输入正确的手机号码"},
                          {kPhone, "", "密码不能为空"}};
    enterVisitorMode();
    driver.tapTab("互动");
    for (const auto& c : cases) {
        // setText replaces the whole content, where typing would add to what the case before left
        // in the field.
        panel(1)->mobileTextField()->setText(c.phone);
        panel(1)->passwordTextField()->setText(c.password);
        driver.tap(Driver::byText("登录"));
        ASSERT_EQ(overlayTexts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(driver.all(Driver::byKind<ProgressOverlay>()).at(0)->superview(), window);
        // Lets the toast go before the next case, since the comparison takes in all the overlay
        // texts on screen.
        driver.advance(1.5);
    }
    // The fields still hold the last case, a good number with no password. Getting the network
    // toast here shows that the connection is checked before the password.
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    driver.tap(Driver::byText("登录"));
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"没有连接网络"});
    // A request sent by mistake needs time to reach the server. Without this wait a count of zero
    // would prove nothing.
    settleIO();
    EXPECT_EQ(http.requestCount(), 0u);
    EXPECT_TRUE(setting->isVisitorLogin); // nothing was signed out
}

TEST_F(VisitorPagesTest, APanelsRefusedActivationShowsOneAlertAndNoOverlay) {
    http.answer("/user/login.do", 200, loginReply(kTwoIdentities));
    http.answer("/sid/updateInfo.do", 200, R"({"error_code":0,"sid":"S"})");
    server->answer(0x1201, 0x1202, 2, errorText("账号不存在"));
    enterVisitorMode();
    driver.tapTab("校园"); // both pages have their panel
    driver.tapTab("互动");
    driver.type(shownField("手机号"), kPhone);
    driver.type(shownField("请输入密码"), kPassword);
    driver.tap(Driver::byText("登录"));
    ASSERT_TRUE(runUntil([&] { return driver.topSheet() != nullptr; }));
    driver.settle();
    EXPECT_EQ(driver.topSheet()->shownFrom(), "view");
    // With two identities the reply alone does not decide who signs in, so the flow asks with a
    // sheet. The entry picked here decides the user id of the session call, 77 below.
    driver.pickButton("王老师,老师,13800000001,实验小学");
    // The notification is posted once and both panels are listening, so a second dialog could only
    // come from the panel that is off screen.
    ASSERT_TRUE(runUntil([&] { return postedCount(MISUserActiveFaildNotifaction) == 1; }));
    driver.settle();
    // Both panels hear it; the one on screen alone shows it.
    ASSERT_EQ(driver.dialogs().size(), 1u);
    EXPECT_EQ(driver.topAlert()->message(), "账号不存在");
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(paramsOf("/sid/updateInfo.do").at("zuq_userid"), "77");
}

TEST_F(VisitorPagesTest, ACodeStepEndsWhenItsRowClosesSoTheNextPressSendsThePassword) {
    enterVisitorMode();
    driver.tapTab("互动");
    openCodeStep();
    http.answer("/user/checkVerifyCode.do", 200, R"({"error_code":5,"error_msg":"验证码错误"})");
    driver.advance(2); // the toast of the sent code goes
    driver.type(shownField("请输入验证码"), "1234");
    driver.tap(Driver::byText("登录"));
    // While the code row is open, "登录" sends the code for checking instead of the number and
    // password.
    ASSERT_TRUE(waitForRequests("/user/checkVerifyCode.do", 1));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(driver.topAlert()->message(), "验证码错误");
    driver.pickButton("确定");

    // The press signed out, which forgot the open row: the next visit closes it.
    driver.tapTab("校园");
    driver.tapTab("互动");
    EXPECT_EQ(panel(1)->itemCount(), 5);
    EXPECT_EQ(driver.query(Driver::byPlaceholder("请输入验证码")), nullptr);
    driver.tap(Driver::byText("登录"));
    // The first login request was made by openCodeStep(), so this press is the second, and index 1
    // below picks its parameters.
    ASSERT_TRUE(waitForRequests("/user/login.do", 2));
    EXPECT_EQ(paramsOf("/user/login.do", 1).at("mobile"), kPhone);
    settleIO();
    EXPECT_EQ(http.requestCount("/user/checkVerifyCode.do"), 1u);
}

TEST_F(VisitorPagesTest, APanelsRefusedOrFailedSessionCallHidesTheWaitBeforeItsAlert) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* alert;
    };
    // The failed call has no fixed text to compare, hence the null: its alert only has to say
    // something.
    const Case cases[] = {{"refused", 200, R"({"error_code":3,"error_msg":"会话失败"})", "会话失败"},
                          {"failed", 500, "", nullptr}};
    enterVisitorMode();
    driver.tapTab("互动");
    driver.type(shownField("手机号"), kPhone);
    driver.type(shownField("请输入密码"), kPassword);
    http.answer("/user/login.do", 200, loginReply(kOneIdentity));
    // The server counts requests over the whole test, so the second case waits for two calls.
    // Waiting for one would be met at once by the first case.
    size_t calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.answer("/sid/updateInfo.do", c.status, c.body);
        driver.tap(Driver::byText("登录"));
        ASSERT_TRUE(waitForRequests("/sid/updateInfo.do", ++calls));
        ASSERT_TRUE(waitForAlert());
        // A failed call shows the transport's own text.
        EXPECT_EQ(driver.topAlert()->message().empty(), false);
        if (c.alert) {
            EXPECT_EQ(driver.topAlert()->message(), c.alert);
        }
        EXPECT_TRUE(driver.overlays().empty());
        driver.pickButton("确定");
        // Checked again once the alert is closed and outstanding work is done, so a wait overlay
        // that came back late would be caught.
        settleIO();
        EXPECT_TRUE(driver.overlays().empty());
        EXPECT_EQ(server->requestCount(), 0u); // no session was started
    }
}

TEST_F(VisitorPagesTest, RegisterAndPasswordPagesArePushedOnThePagesOwnStack) {
    MISConfig::setHttpServerURL(MISConfig::HttpServer::WebSite, "http://site.test");
    enterVisitorMode();
    driver.tapTab("校园");
    // A password is typed first so that the test can see "注册" clear it, both in the settings and
    // in the field after coming back.
    driver.type(shownField("请输入密码"), kPassword);
    driver.tap(Driver::byText("注册"));
    auto stack = driver.navigationStack();
    ASSERT_EQ(stack.size(), 2u);
    auto web = std::dynamic_pointer_cast<MISWebViewController>(stack.back());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->webView()->request()->url, "http://site.test/Reg2/regMobile/role/1");
    EXPECT_EQ(driver.query(Driver::byKind<UITabBar>()), nullptr); // the tab bar hides
    EXPECT_EQ(setting->visitorPassword, "");
    driver.back();
    EXPECT_EQ(shownField("请输入密码")->text(), "");
    driver.tap(Driver::byText("找回密码"));
    web = std::dynamic_pointer_cast<MISWebViewController>(driver.navigationStack().back());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->webView()->request()->url, "http://site.test/UserPwd/index/");
}

TEST_F(VisitorPagesTest, TheKeyboardRaisesTheCardOnlyOverTheLoginButtonAndATapBringsItBack) {
    enterVisitorMode();
    driver.tapTab("互动");
    auto card = panel(1)->loginBgView();
    // "登录" lies 272 below the panel's top: a 216-point keyboard leaves room.
    driver.tap(shownField("手机号"));
    // The keyboard rises from the window's bottom, 49 points below the panel's because of the tab
    // bar. At 216 the limit is 554 - 216 + 49 = 387, well below the button at 272, so the card
    // stays.
    EXPECT_EQ(card->frame().minY(), 172);
    driver.tapAt(panel(1), CGPoint{10, 10}); // beside the card
    EXPECT_FALSE(driver.keyboardVisible());

    // A 340-point keyboard reaches it: limit 554 - 340 + 49 = 263, so 9 points up.
    Keyboard::shared()->setHeight(340);
    driver.tap(shownField("请输入密码"));
    // The card moves by the overlap alone, 272 - 263 = 9, which takes its top from 172 to 163. The
    // panel remembers the distance so that it can undo it later.
    EXPECT_EQ(panel(1)->moveHeight, 9);
    EXPECT_EQ(card->frame().minY(), 163);
    EXPECT_EQ(driver.animations().back().options, 7u); // the keyboard's curve number as it comes
    driver.tapAt(panel(1), CGPoint{10, 10}); // beside the card
    EXPECT_FALSE(driver.keyboardVisible());
    EXPECT_EQ(card->frame().minY(), 172);
    EXPECT_EQ(panel(1)->moveHeight, 0);
    EXPECT_EQ(driver.animations().back().duration, 0.5);
}

TEST_F(VisitorPagesTest, TheClassOperationsAddAndRemovePanelsOnTheApplicationsWindow) {
    struct Opener : MISAlertLoginViewDelegate {
        std::vector<std::string> opened;
        void popWebViewWithURL(const std::string& url) override { opened.push_back(url); }
    };
    auto opener = std::make_shared<Opener>();
    int calls = 0;
    // This test never enters visitor mode, so the window holds nothing but the panels added here,
    // and its subviews can be counted directly.
    auto shown = MISAlertLoginView::showWithType(1, opener, [&calls] { ++calls; });
    EXPECT_EQ(shown->superview(), window);
    EXPECT_TRUE(shown->block);
    EXPECT_EQ(calls, 0);
    shown->doAdminiLogin();
    EXPECT_EQ(opener->opened, (std::vector<std::string>{MISConfig::adminLoginPageURL()}));
    // A panel can be shown with neither delegate nor block. It joins the first one and does not
    // replace it, and the single dismiss() below removes both.
    MISAlertLoginView::showWithType(3, nullptr, nullptr);
    EXPECT_EQ(window->subviews().size(), 2u);
    MISAlertLoginView::dismiss();
    EXPECT_TRUE(window->subviews().empty());
}
