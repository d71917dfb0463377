#include "support/UIFixture.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;

namespace {
// A sign-in-like screen: a field, a button that shows what was typed in an alert.
struct Screen {
    std::shared_ptr<UIViewController> vc = UIViewController::create();
    std::shared_ptr<UITextField> field = UITextField::initWithFrame(CGRectMake(20, 100, 300, 40));
    std::shared_ptr<UIButton> button = UIButton::initWithFrame(CGRectMake(20, 160, 100, 40));
    Screen() {
        field->setPlaceholder("请输入 密码");
        button->setTitle(std::string("登录"), UIControlStateNormal);
        button->addTarget(
            [this] {
                auto alert = UIAlertView::initWithTitle("提示", field->text(), nullptr, std::string("取消"), {"确定"});
                alert->show();
            },
            UIControlEventTouchUpInside);
        vc->view()->addSubview(field);
        vc->view()->addSubview(button);
    }
};
} // namespace

class DriverConsoleTest : public testsupport::UIFixture {
protected:
    std::string run(const std::string& line, DriverConsole::Outcome expected = DriverConsole::Outcome::Continue) {
        std::string out;
        EXPECT_EQ(console.execute(line, out), expected) << line;
        return out;
    }
    DriverConsole console;
};

TEST_F(DriverConsoleTest, AWalkThroughPrintsEachScreenThatChanged) {
    Screen screen;
    show(screen.vc);
    const std::string plain = "window 375x667\n"
                              "  screen (UIViewController)\n"
                              "    field placeholder=\"请输入 密码\"\n"
                              "    button \"登录\"\n";
    EXPECT_EQ(run("show"), plain);
    EXPECT_EQ(run("show"), plain); // asked for: printed even when unchanged
    EXPECT_EQ(console.changedSnapshot(), "");

    run("fill \"请输入 密码\" ab  cd");
    EXPECT_EQ(screen.field->text(), "ab  cd");
    run("fill \"请输入 密码\" \"x\\\"y\"");
    EXPECT_EQ(screen.field->text(), "x\"y"); // replaced, not appended
    run("return");

    const std::string out = run("tap 登"); // part of the title is enough
    EXPECT_NE(out.find("alert \"提示\" message=\"x\\\"y\""), std::string::npos) << out;
    EXPECT_NE(out.find("button[1] \"确定\""), std::string::npos) << out;
    EXPECT_NE(run("tap 登录").find("error: "), std::string::npos); // the alert takes every tap

    EXPECT_EQ(run("alert 0"), "window 375x667\n"
                              "  screen (UIViewController)\n"
                              "    field \"x\\\"y\" focused\n"
                              "    button \"登录\"\n"
                              "keyboard 375x216 return=default\n");
    EXPECT_TRUE(driver.dialogs().empty());
    run("tap 登录");
    run("alert 确定");
    EXPECT_TRUE(driver.dialogs().empty());
}

TEST_F(DriverConsoleTest, MistakesAreReportedAndChangeNothing) {
    Screen screen;
    show(screen.vc);
    console.changedSnapshot();
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "error: unknown command \"jump\" (help lists the commands)\n"},
        {"tap", "error: usage: tap <text>\n"},
        {"tap 注册", "error: nothing on screen shows \"注册\"\n"},
        {"fill", "error: usage: fill <placeholder> <text>\n"},
        {"fill \"请输入 密码 abc", "error: usage: fill <placeholder> <text>\n"},
        {"alert 确定", "error: pickButton \"确定\": no dialog is on screen\n"},
        {"wait", "error: usage: wait <seconds>\n"},
        {"wait -1", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"wait 1e9", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"wait nan", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"wait 2s", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"network maybe", "error: usage: network on|off\n"},
        {"back now", "error: back takes nothing after it\n"},
        {"", ""},
        {"   ", ""},
        {"# a note", ""},
    };
    for (auto [line, expected] : cases) EXPECT_EQ(run(line), expected) << line;
    EXPECT_EQ(screen.field->text(), "");
}

TEST_F(DriverConsoleTest, WaitNetworkOpenAndTheAppsLifeCycleReachThePlatform) {
    Screen screen;
    show(screen.vc);
    int fired = 0;
    auto timer = platform::RunLoop::main().performAfter(2.5, [&] { ++fired; });
    run("wait 2");
    EXPECT_EQ(fired, 0);
    run("wait 0.5"); // the manual clock moves in tests
    EXPECT_EQ(fired, 1);

    run("network off");
    EXPECT_EQ(platform::net::Reachability::simulatedStatus(), platform::net::NetworkStatus::NotReachable);
    run("network on");
    EXPECT_EQ(platform::net::Reachability::simulatedStatus(), platform::net::NetworkStatus::ReachableViaWiFi);

    // No delegate answers here.
    EXPECT_EQ(run("open partner://?sid=1"), "open: the app answered NO\n");
    auto application = UIApplication::sharedApplication();
    run("background");
    EXPECT_EQ(application->applicationState(), UIApplicationState::Background);
    run("foreground");
    EXPECT_EQ(application->applicationState(), UIApplicationState::Active);

    run("quit", DriverConsole::Outcome::Quit);
    run("  exit ", DriverConsole::Outcome::Quit);
    EXPECT_NE(run("help").find("fill <placeholder> <text>"), std::string::npos);
}

TEST_F(DriverConsoleTest, OpenTellsWhatThePartsOfTheAppReportedBesidesItsAnswer) {
    // An app whose exchange takes the URL while its own answer is NO.
    struct Delegate : UIApplicationDelegate {
        std::optional<bool> openURL(UIApplication&, const std::string& url, const std::string&, const std::any&) override {
            platform::log::debug("Exchange", "looking at " + url); // below Info: not shown
            platform::log::info("Exchange", "request read from the URL");
            platform::log::warning("Other", "unknown scheme");
            return false;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    UIApplication::sharedApplication()->setDelegate(delegate);
    run("show"); // the screen is printed once; the open changes nothing on it
    EXPECT_EQ(run("open partner://?sid=1"), "open: Exchange: request read from the URL\n"
                                            "open: Other: unknown scheme\n"
                                            "open: the app answered NO\n");
    UIApplication::sharedApplication()->setDelegate(nullptr);
}
