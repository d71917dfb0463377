#include "support/UIFixture.h"

#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/PictureWords.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

namespace driverconsoletest {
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
                              "    field \"x\\\"y\" [请输入 密码] focused\n"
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
        {"fill", "error: usage: fill <placeholder, text or label of the field> <text>\n"},
        {"fill \"请输入 密码 abc", "error: usage: fill <placeholder, text or label of the field> <text>\n"},
        {"fill 用户名 abc",
         "error: no field has the placeholder or the text \"用户名\", nor is in a row showing it\n"},
        {"toggle", "error: usage: toggle <text of the switch's row>\n"},
        {"toggle 登录", "error: no switch or check circle is in a row showing \"登录\"\n"},
        {"alert 确定", "error: can't pick \"确定\": no alert or sheet is on screen\n"},
        {"wait", "error: usage: wait <seconds>\n"},
        {"wait -1", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"wait 1e9", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"wait nan", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"wait 2s", "error: usage: wait <seconds>, from 0 to 3600\n"},
        {"network maybe", "error: usage: network on|off\n"},
        {"back now", "error: back takes nothing after it\n"},
        {"dragback", "error: usage: dragback <points>\n"},
        {"dragback -1", "error: usage: dragback <points>, from 0 to the window's width\n"},
        {"dragback 376", "error: usage: dragback <points>, from 0 to the window's width\n"},
        {"dragback far", "error: usage: dragback <points>, from 0 to the window's width\n"},
        {"dragback inf", "error: usage: dragback <points>, from 0 to the window's width\n"},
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
    EXPECT_NE(run("help").find("fill <field> <text>"), std::string::npos);
}

TEST_F(DriverConsoleTest, DragBackIsAFingerFromTheLeftEdgeMovingRight) {
    Screen screen;
    show(screen.vc);
    std::vector<std::pair<UIGestureRecognizerState, double>> seen;
    auto pan = UIPanGestureRecognizer::initWithTarget(
        [&](UIGestureRecognizer& g) { seen.emplace_back(g.state(), g.locationInView(nullptr).x); });
    screen.vc->view()->addGestureRecognizer(pan);
    console.changedSnapshot();
    EXPECT_EQ(run("dragback 80"), ""); // nothing on screen changed
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::make_pair(UIGestureRecognizerState::Began, 10.0));
    EXPECT_EQ(seen.back(), std::make_pair(UIGestureRecognizerState::Ended, 90.0));
    EXPECT_NE(run("help").find("dragback <points>"), std::string::npos);
}

namespace {
// Three pages side by side in a paging scroll view, and an enter button that shows only a picture.
struct PagedScreen : UIScrollViewDelegate {
    std::shared_ptr<UIViewController> vc = UIViewController::create();
    std::shared_ptr<UIScrollView> pages = UIScrollView::initWithFrame(CGRectMake(0, 0, 375, 500));
    std::shared_ptr<UIButton> enter = UIButton::initWithFrame(CGRectMake(100, 550, 175, 44));
    std::vector<double> settledAt; // offsets at the end of each drag's deceleration
    int entered = 0;
    void build() {
        pages->setPagingEnabled(true);
        pages->setContentSize(CGSizeMake(3 * 375, 500));
        for (int i = 0; i < 3; ++i) {
            auto label = UILabel::initWithFrame(CGRectMake(i * 375 + 20, 100, 200, 30));
            label->setText("第" + std::to_string(i + 1) + "页");
            pages->addSubview(label);
        }
        enter->setImage(UIImage::imageNamed("Guide.bundle/EnterAppN"), UIControlStateNormal);
        enter->addTarget([this] { ++entered; }, UIControlEventTouchUpInside);
        vc->view()->addSubview(pages);
        vc->view()->addSubview(enter);
    }
    void scrollViewDidEndDecelerating(UIScrollView& s) override { settledAt.push_back(s.contentOffset().x); }
};
} // namespace

TEST_F(DriverConsoleTest, SwipeDragsTheScrollViewOnScreenByOnePage) {
    auto screen = std::make_shared<PagedScreen>();
    screen->build();
    screen->pages->setDelegate(screen);
    show(screen->vc);
    console.changedSnapshot();
    const std::pair<const char*, double> steps[] = {
        {"swipe left", 375}, {"swipe left", 750}, {"swipe left", 750}, {"swipe right", 375}, {"swipe right", 0},
        {"swipe right", 0}};
    for (auto [line, offset] : steps) {
        run(line);
        EXPECT_EQ(screen->pages->contentOffset().x, offset) << line;
    }
    // Each swipe is a person's paging drag: it ends decelerating on a page.
    EXPECT_EQ(screen->settledAt, (std::vector<double>{375, 750, 750, 375, 0, 0}));
    EXPECT_EQ(run("swipe left"), "window 375x667\n"
                                 "  screen (UIViewController)\n"
                                 "    scroll\n"
                                 "      label \"第2页\"\n"
                                 "    button image=\"Guide.bundle/EnterAppN\"\n");
    EXPECT_EQ(run("swipe up"), "error: usage: swipe left|right\n");
    EXPECT_EQ(run("swipe"), "error: usage: swipe left|right\n");
    EXPECT_NE(run("help").find("swipe left|right"), std::string::npos);

    // A page that does not scroll sideways.
    screen->pages->setPagingEnabled(false);
    screen->pages->setContentSize(CGSizeMake(375, 500));
    EXPECT_EQ(run("swipe left"), "error: nothing on screen scrolls sideways\n");
}

TEST_F(DriverConsoleTest, TapFallsBackToThePictureAViewShows) {
    auto screen = std::make_shared<PagedScreen>();
    screen->build();
    show(screen->vc);
    run("tap Guide.bundle/EnterAppN");
    EXPECT_EQ(screen->entered, 1);
    run("tap EnterAppN"); // part of the name is enough
    EXPECT_EQ(screen->entered, 2);
    // A text still goes first: the finger lands on the page's text, where nothing takes it.
    EXPECT_EQ(run("tap 第1页"), "tap: a finger on \"第1页\" lands on scroll; nothing came of it at once\n");
    screen->enter->setAlpha(0);
    console.changedSnapshot();
    EXPECT_EQ(run("tap EnterAppN"), "error: nothing on screen shows \"EnterAppN\"\n");
    EXPECT_EQ(screen->entered, 2);
}

TEST_F(DriverConsoleTest, TapOnATextUnderAClearButtonBesideItTapsTheButton) {
    auto vc = UIViewController::create();
    auto area = UIView::initWithFrame(CGRectMake(10, 100, 200, 40));
    auto caption = UILabel::initWithFrame(CGRectMake(50, 0, 150, 40));
    caption->setText("查看已选接收人");
    auto cover = UIButton::initWithFrame(CGRectMake(0, 0, 200, 40));
    int taps = 0;
    cover->addTarget([&] { ++taps; }, UIControlEventTouchUpInside);
    area->addSubview(caption);
    area->addSubview(cover);
    vc->view()->addSubview(area);
    // A label covered by a button that is no neighbour of it is still refused.
    auto other = UILabel::initWithFrame(CGRectMake(10, 200, 150, 40));
    other->setText("别处");
    vc->view()->addSubview(other);
    auto stranger = UIButton::initWithFrame(CGRectMake(0, 0, 200, 40));
    auto holder = UIView::initWithFrame(CGRectMake(10, 200, 200, 40));
    holder->addSubview(stranger);
    vc->view()->addSubview(holder);
    show(vc);
    EXPECT_EQ(run("tap 查看已选接收人").find("error: "), std::string::npos);
    EXPECT_EQ(taps, 1);
    EXPECT_NE(run("tap 别处").find("error: can't tap"), std::string::npos);
}

TEST_F(DriverConsoleTest, TapReachesATextThroughTheClearButtonOverItButNotThroughAnotherView) {
    auto vc = UIViewController::create();
    auto title = UILabel::initWithFrame(CGRectMake(20, 100, 200, 30));
    title->setText("食堂新菜单公布");
    auto article = UIButton::initWithFrame(CGRectMake(10, 90, 300, 60));
    int taps = 0;
    article->addTarget([&taps] { ++taps; }, UIControlEventTouchUpInside);
    auto other = UILabel::initWithFrame(CGRectMake(20, 200, 200, 30));
    other->setText("被遮住的字");
    auto cover = UIView::initWithFrame(CGRectMake(10, 190, 300, 60));
    cover->setBackgroundColor(UIColor::whiteColor());
    vc->view()->addSubview(title);
    vc->view()->addSubview(article);
    vc->view()->addSubview(other);
    vc->view()->addSubview(cover);
    show(vc);
    EXPECT_EQ(run("tap 食堂新菜单公布").find("error: "), std::string::npos);
    EXPECT_EQ(taps, 1);
    // A view that is no control covers the text: the tap is refused as before.
    EXPECT_NE(run("tap 被遮住的字").find("error: "), std::string::npos);
    EXPECT_EQ(taps, 1);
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

TEST_F(DriverConsoleTest, ACommandDuringWhichTheAppOpensAURLSaysWhichTheSystemOpened) {
    // Buttons that hand the system a URL: another app's, the store's, one no app takes.
    auto vc = UIViewController::create();
    auto application = UIApplication::sharedApplication();
    application->setCanOpenScheme("partnerapp", true);
    const std::pair<const char*, std::vector<std::string>> buttons[] = {
        {"打开", {"partnerapp://"}},
        {"下载", {"itms-apps://store.example/app/id1"}},
        {"两个", {"tel:10086", "partnerapp://page"}},
        {"未装", {"missingapp://"}},
    };
    double y = 60;
    for (const auto& [title, urls] : buttons) {
        auto button = UIButton::initWithFrame(CGRectMake(20, y, 100, 40));
        y += 50;
        button->setTitle(std::string(title), UIControlStateNormal);
        // The application holds the screen that holds the button: the button's action
        // reaches it without holding it back.
        button->addTarget(
            [urls = urls] {
                for (const auto& url : urls) UIApplication::sharedApplication()->openURL(url);
            },
            UIControlEventTouchUpInside);
        vc->view()->addSubview(button);
    }
    show(vc);
    run("show");
    EXPECT_EQ(run("tap 打开"), "opened: partnerapp://\n");
    EXPECT_EQ(run("tap 下载"), "opened: itms-apps://store.example/app/id1\n");
    EXPECT_EQ(run("tap 两个"), "opened: tel:10086\nopened: partnerapp://page\n");
    // A URL no app on the phone takes opens nothing, and nothing is said.
    EXPECT_EQ(run("tap 未装"), "");
    EXPECT_EQ(run("wait 0.1"), "");
    application->setCanOpenScheme("partnerapp", false);
}

TEST_F(DriverConsoleTest, DateTurnsTheDatePickerOnScreenInItsOwnForm) {
    auto vc = UIViewController::create();
    auto picker = UIDatePicker::initWithFrame(CGRectMake(0, 400, 375, 216));
    picker->setDatePickerMode(UIDatePickerMode::Date);
    vc->view()->addSubview(picker);
    int changes = 0;
    picker->addTarget([&] { ++changes; }, UIControlEventValueChanged);
    console.changedSnapshot();
    EXPECT_EQ(run("date 1990-05-01"), "error: no date picker is on screen\n");
    show(vc);
    console.changedSnapshot();

    EXPECT_EQ(run("date 1990-05-01"), "window 375x667\n"
                                      "  screen (UIViewController)\n"
                                      "    datepicker \"1990-05-01\"\n");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(run("date 07:30"), "error: usage: date yyyy-MM-dd\n");
    picker->setDatePickerMode(UIDatePickerMode::Time);
    run("date 07:30");
    EXPECT_EQ(picker->displayText(), "07:30");
    EXPECT_EQ(UIDatePicker::displayText(picker->date(), UIDatePickerMode::Date), "1990-05-01");
    picker->setDatePickerMode(UIDatePickerMode::DateAndTime);
    run("date \"2001-02-03 04:05\"");
    EXPECT_EQ(picker->displayText(), "2001-02-03 04:05");
    EXPECT_EQ(run("date"), "error: usage: date <yyyy-MM-dd | HH:mm | yyyy-MM-dd HH:mm>\n");
    EXPECT_EQ(changes, 3);
    EXPECT_NE(run("help").find("date <date>"), std::string::npos);
}

namespace {
// A settings-like screen: rows of a label and a switch, and rows of a label and an input.
struct RowsScreen {
    std::shared_ptr<UIViewController> vc = UIViewController::create();
    std::shared_ptr<UISwitch> sound = UISwitch::create(), vibration = UISwitch::create(), twin = UISwitch::create();
    std::shared_ptr<UITextField> name = UITextField::initWithFrame(CGRectMake(100, 5, 200, 30));
    std::shared_ptr<UITextField> school = UITextField::initWithFrame(CGRectMake(100, 5, 200, 30));
    std::shared_ptr<UITextView> signature = UITextView::initWithFrame(CGRectMake(100, 5, 200, 60));
    double y = 80;
    std::shared_ptr<UIView> row(const std::string& label, std::vector<std::shared_ptr<UIView>> controls) {
        auto r = UIView::initWithFrame(CGRectMake(0, y, 375, 70));
        y += 75;
        auto l = UILabel::initWithFrame(CGRectMake(15, 5, 80, 30));
        l->setText(label);
        r->addSubview(l);
        double x = 300;
        for (auto& c : controls) {
            if (std::dynamic_pointer_cast<UISwitch>(c)) {
                c->setFrame(CGRectMake(x, 5, 51, 31));
                x -= 60;
            }
            r->addSubview(c);
        }
        vc->view()->addSubview(r);
        return r;
    }
    RowsScreen() {
        name->setText("王芳");
        name->setPlaceholder("请输入名字");
        school->setText("阳光小学"); // no placeholder
        signature->setText("用心陪伴");
        signature->setPlaceholder("写点什么");
        row("声音", {sound});
        row("振动", {vibration});
        row("两个", {twin, UISwitch::create()});
        row("名字", {name});
        row("学校", {school});
        row("签名", {signature});
    }
};
} // namespace

TEST_F(DriverConsoleTest, ToggleFlipsTheSwitchInTheRowShowingTheText) {
    RowsScreen screen;
    show(screen.vc);
    console.changedSnapshot();
    const std::string out = run("toggle 声音");
    EXPECT_TRUE(screen.sound->isOn());
    EXPECT_FALSE(screen.vibration->isOn());
    EXPECT_NE(out.find("switch on"), std::string::npos) << out;
    run("toggle 声音");
    EXPECT_FALSE(screen.sound->isOn());
    run("toggle 振动");
    EXPECT_TRUE(screen.vibration->isOn());

    EXPECT_EQ(run("toggle 两个"), "error: no switch or check circle is in a row showing \"两个\"\n"); // which one?
    EXPECT_EQ(run("toggle 名字"), "error: no switch or check circle is in a row showing \"名字\"\n");
    EXPECT_FALSE(screen.twin->isOn());
    // Two rows showing the same text name no one switch.
    screen.row("提醒", {UISwitch::create()});
    screen.row("提醒", {UISwitch::create()});
    console.changedSnapshot();
    EXPECT_EQ(run("toggle 提醒"), "error: several switches are in rows showing \"提醒\"\n");
    // A switch a person cannot use is not flipped.
    screen.sound->setEnabled(false);
    EXPECT_NE(run("toggle 声音").find("error: "), std::string::npos);
    EXPECT_FALSE(screen.sound->isOn());
    EXPECT_NE(run("help").find("toggle <text>"), std::string::npos);
}

TEST_F(DriverConsoleTest, TapOnASegmentedControlSelectsTheSegmentOfThatTitle) {
    auto vc = UIViewController::create();
    auto segments = UISegmentedControl::initWithItems({"发通知", "通知记录"});
    segments->setFrame(CGRectMake(60, 100, 200, 30));
    segments->setSelectedSegmentIndex(0);
    std::vector<int64_t> changes;
    segments->addTarget([&] { changes.push_back(segments->selectedSegmentIndex()); }, UIControlEventValueChanged);
    vc->view()->addSubview(segments);
    show(vc);
    run("tap 通知记录");
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    run("tap 发通知");
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    run("tap 记录"); // part of a title is enough
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, (std::vector<int64_t>{1, 0, 1}));
}

TEST_F(DriverConsoleTest, TypeAddsToTheFocusedInputOneCharacterAtATime) {
    RowsScreen screen;
    show(screen.vc);
    console.changedSnapshot();
    EXPECT_EQ(run("type 你好"), "error: no text input has the focus (tap one first)\n");
    std::vector<std::string> changes;
    platform::NotificationCenter::defaultCenter().addObserver(this, UITextFieldTextDidChangeNotification,
                                                              [&](const platform::Notification&) {
                                                                  changes.push_back(screen.school->text());
                                                              });
    run("tap 阳光小学");
    ASSERT_TRUE(screen.school->isFirstResponder());
    screen.school->setSelectedRange(NSRange{4, 0});
    EXPECT_EQ(run("type \"好 👍🏽\"").find("error: "), std::string::npos);
    EXPECT_EQ(screen.school->text(), "阳光小学好 👍🏽");
    // One change per character: the toned thumb arrives whole.
    EXPECT_EQ(changes, (std::vector<std::string>{"阳光小学好", "阳光小学好 ", "阳光小学好 👍🏽"}));
    platform::NotificationCenter::defaultCenter().removeObserver(this);

    run("tap 用心陪伴");
    ASSERT_TRUE(screen.signature->isFirstResponder());
    screen.signature->setSelectedRange(NSRange{4, 0});
    run("type 呀");
    EXPECT_EQ(screen.signature->text(), "用心陪伴呀");
    EXPECT_EQ(screen.school->text(), "阳光小学好 👍🏽");
    EXPECT_EQ(run("type"), "error: usage: type <text>\n");
}

TEST_F(DriverConsoleTest, FillFindsAFieldWithTextByItsTextOrItsRowsLabel) {
    RowsScreen screen;
    show(screen.vc);
    // A field that holds text shows its placeholder in brackets; one without shows none.
    const std::string shown = run("show");
    EXPECT_NE(shown.find("field \"王芳\" [请输入名字]\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("field \"阳光小学\"\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("textview \"用心陪伴\" [写点什么]\n"), std::string::npos) << shown;

    const std::pair<const char*, std::string> fills[] = {
        {"fill 请输入名字 李明", "李明"},  // by its placeholder, though it holds text
        {"fill 李明 张伟", "张伟"},          // by the text it holds
        {"fill 名字 \"王 芳\"", "王 芳"},    // by its row's label
        {"fill 名字 \"\"", ""},            // emptied
    };
    for (const auto& [line, text] : fills) {
        EXPECT_EQ(run(line).find("error: "), std::string::npos) << line;
        EXPECT_EQ(screen.name->text(), text) << line;
    }
    run("fill 学校 实验中学");
    EXPECT_EQ(screen.school->text(), "实验中学");
    run("fill 签名 \"每天进步一点\"");
    EXPECT_EQ(screen.signature->text(), "每天进步一点");
    run("fill 每天进步一点 好好学习");
    EXPECT_EQ(screen.signature->text(), "好好学习");
    // A row with a switch and no input names no field.
    EXPECT_EQ(run("fill 声音 x"),
              "error: no field has the placeholder or the text \"声音\", nor is in a row showing it\n");
}

TEST_F(DriverConsoleTest, ALineHoldingANulByteIsRefusedAndChangesNothing) {
    Screen screen;
    show(screen.vc);
    console.changedSnapshot();
    using namespace std::string_literals;
    const std::string refused = "error: the line holds a NUL byte; commands are plain text\n";
    EXPECT_EQ(run("fill \"请输入 密码\" ab\0cd"s), refused);
    EXPECT_EQ(screen.field->text(), "");
    EXPECT_EQ(run("quit\0"s), refused); // not taken for "quit"
    EXPECT_EQ(run("\0"s), refused);
    EXPECT_EQ(run("# a note\0"s), refused);
}

TEST_F(DriverConsoleTest, HelpListsEveryCommandTheConsoleTakes) {
    const std::string help = run("help");
    for (const char* command : {"show", "tap", "fill", "toggle", "type", "return", "alert", "back", "dragback", "swipe", "pull", "tab",
                                "date", "picture", "wait", "network", "open", "background", "foreground", "help",
                                "quit", "exit", "longpress", "drag", "search", "hold", "slide", "release", "doubletap",
                                "index", "menu", "patience"}) {
        // Each is known to the console (no "unknown command") and named in the list.
        std::string out;
        console.execute(command, out);
        EXPECT_EQ(out.find("unknown command"), std::string::npos) << command;
        const bool listed = help.find(std::string("\n  ") + command + " ") != std::string::npos ||
                            help.find(std::string("| ") + command + " ") != std::string::npos;
        EXPECT_TRUE(listed) << command << " is not in the list:\n" << help;
    }
}

TEST_F(DriverConsoleTest, HoldSlideAndReleaseAreOneFingerOnAControl) {
    auto vc = UIViewController::create();
    auto button = UIButton::initWithFrame(CGRectMake(20, 500, 300, 40));
    button->setTitle(std::string("按住 录音"), UIControlStateNormal);
    std::vector<std::string> events;
    for (const auto& [event, name] : {std::pair{UIControlEventTouchDown, "down"}, {UIControlEventTouchDragExit, "exit"},
                                      {UIControlEventTouchDragEnter, "enter"}, {UIControlEventTouchUpInside, "up"},
                                      {UIControlEventTouchUpOutside, "up outside"}})
        button->addTarget([&events, name = std::string(name)] { events.push_back(name); }, event);
    vc->view()->addSubview(button);
    show(vc);
    console.changedSnapshot();

    EXPECT_EQ(run("release"), "error: no finger is held on the screen (hold one first)\n");
    EXPECT_EQ(run("slide out"), "error: no finger is held on the screen (hold one first)\n");
    run("hold 按住 录音");
    EXPECT_TRUE(button->isHighlighted());
    run("slide out");
    run("slide in");
    run("slide out");
    EXPECT_EQ(run("slide up"), "error: usage: slide out|in\n");
    EXPECT_EQ(run("release now"), "error: usage: release [outside]\n");
    run("release outside");
    EXPECT_FALSE(button->isHighlighted());
    run("hold 按住 录音");
    run("release");
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "enter", "exit", "up outside", "down", "up"}));
    EXPECT_EQ(run("hold 松开"), "error: nothing on screen shows \"松开\"\n");
}

TEST_F(DriverConsoleTest, PullRefreshesTheTableOnScreenThatOffersIt) {
    auto vc = UIViewController::create();
    auto table = UITableView::initWithFrame(CGRectMake(0, 0, 375, 500), UITableViewStyle::Plain);
    vc->view()->addSubview(table);
    show(vc);
    console.changedSnapshot();
    EXPECT_EQ(run("pull"), "error: no table on screen can be pulled to refresh\n");
    EXPECT_EQ(run("pull now"), "error: pull takes nothing after it\n");
    int pulls = 0;
    auto refresh = UIRefreshControl::create();
    refresh->addTarget([&pulls] { ++pulls; }, UIControlEventValueChanged);
    table->insertSubview(refresh, 0);
    run("pull");
    EXPECT_EQ(pulls, 1);
}

namespace {
// Three lettered sections of ten rows, their side index, and a first section without a
// title that the index skips.
struct IndexedRows : UITableViewDataSource {
    std::optional<int64_t> numberOfSectionsInTableView(UITableView&) override { return 4; }
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 10; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        auto cell = platform::ui::create<UITableViewCell>(UITableViewCellStyle::Default, std::string());
        cell->textLabel()->setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView&) override {
        return std::vector<std::string>{"班", "C", "Z"};
    }
    std::optional<int64_t> sectionForSectionIndexTitle(UITableView&, const std::string&, int64_t index) override {
        return index + 1;
    }
};
} // namespace

TEST_F(DriverConsoleTest, IndexTapsATitleOfTheSideIndexThatTheSnapshotPrints) {
    auto vc = UIViewController::create();
    auto table = UITableView::initWithFrame(CGRectMake(0, 0, 375, 500), UITableViewStyle::Plain);
    auto rows = std::make_shared<IndexedRows>();
    table->setDataSource(rows);
    vc->view()->addSubview(table);
    show(vc);
    EXPECT_NE(run("show").find("  index \"班\" \"C\" \"Z\"\n"), std::string::npos) << run("show");
    EXPECT_EQ(run("index"), "error: usage: index <title>\n");
    EXPECT_EQ(run("index Q"), "error: no side index on screen shows \"Q\"\n");
    run("index C");
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForSection(2).minY());
    run("index 班");
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->rectForSection(1).minY());
}

namespace {
// Counts the second touches of double taps it receives.
struct DoubleTapCounter : UIView {
    int doubleTaps = 0;
    void touchesBegan(const std::vector<UITouch>& touches) override {
        if (!touches.empty() && touches.front().tapCount == 2) ++doubleTaps;
    }
};
} // namespace

TEST_F(DriverConsoleTest, DoubletapTapsTheViewShowingTheTextTwice) {
    auto vc = UIViewController::create();
    auto target = platform::ui::create<DoubleTapCounter>();
    target->setFrame(CGRectMake(20, 100, 200, 200));
    auto mark = UIImageView::initWithImage(UIImage::imageNamed("Zoom"));
    mark->setFrame(CGRectMake(0, 0, 200, 200));
    target->addSubview(mark);
    vc->view()->addSubview(target);
    show(vc);
    console.changedSnapshot();
    EXPECT_EQ(run("doubletap Zoom"), "");
    EXPECT_EQ(target->doubleTaps, 1);
    EXPECT_EQ(run("doubletap nothing-here"), "error: nothing on screen shows \"nothing-here\"\n");
    EXPECT_EQ(target->doubleTaps, 1);
}

TEST_F(DriverConsoleTest, MenuPicksAnItemOfTheEditMenuOnScreen) {
    auto vc = UIViewController::create();
    auto text = UITextView::initWithFrame(CGRectMake(20, 100, 300, 80));
    vc->view()->addSubview(text);
    show(vc);
    console.changedSnapshot();
    EXPECT_EQ(run("menu 粘贴"), "error: no edit menu is on screen\n");

    ASSERT_TRUE(text->becomeFirstResponder());
    UIPasteboard::generalPasteboard()->setString("明天见");
    auto menu = UIMenuController::sharedMenuController();
    menu->setMenuItems({{"剪切", "cut:"}, {"粘贴", "paste:"}, {"全选", "selectAll:"}});
    menu->setTargetRect(text->bounds(), text);
    menu->setMenuVisible(true);
    // Nothing chosen and nothing typed: only pasting is on offer.
    EXPECT_EQ(menu->visibleItems(), (std::vector<UIMenuItem>{{"粘贴", "paste:"}}));
    console.changedSnapshot();
    EXPECT_EQ(run("menu 剪切"), "error: the edit menu shows no item \"剪切\"\n");
    const std::string out = run("menu 粘贴");
    EXPECT_EQ(text->text(), "明天见");
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_NE(out.find("明天见"), std::string::npos) << out;
    EXPECT_EQ(run("menu"), "error: usage: menu <title of a shown menu item>\n");
}

TEST_F(DriverConsoleTest, TheTextViewsEditMenuCutsCopiesAndSelectsItsText) {
    auto vc = UIViewController::create();
    auto text = UITextView::initWithFrame(CGRectMake(20, 100, 300, 80));
    text->setText("周五开会");
    vc->view()->addSubview(text);
    show(vc);
    EXPECT_FALSE(text->canPerformAction("selectAll:")); // not focused
    ASSERT_TRUE(text->becomeFirstResponder());
    EXPECT_FALSE(text->canPerformAction("copy:"));
    text->performMenuAction("selectAll:");
    EXPECT_EQ(text->selectedRange(), NSMakeRange(0, 4));
    text->performMenuAction("copy:");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "周五开会");
    text->setSelectedRange(NSMakeRange(2, 2));
    text->performMenuAction("cut:");
    EXPECT_EQ(text->text(), "周五");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "开会");
}

TEST_F(DriverConsoleTest, TapFindsAnEmptyFieldByItsPlaceholderAndAPictureByTheWordsDrawnOnIt) {
    auto vc = UIViewController::create();
    auto text = UITextView::initWithFrame(CGRectMake(20, 100, 300, 80));
    text->setPlaceholder("输入上限190字");
    auto enter = UIButton::initWithFrame(CGRectMake(100, 300, 160, 44));
    enter->setBackgroundImage(UIImage::imageNamed("IntroductionPages.bundle/EnterAppN"), UIControlStateNormal);
    int entered = 0;
    enter->addTarget([&] { ++entered; }, UIControlEventTouchUpInside);
    vc->view()->addSubview(text);
    vc->view()->addSubview(enter);
    show(vc);
    EXPECT_EQ(textDrawnOnImageNamed("IntroductionPages.bundle/EnterAppN"), "立即体验");

    EXPECT_EQ(run("tap 输入上限190字").find("error: "), std::string::npos);
    EXPECT_TRUE(text->isFirstResponder());
    EXPECT_EQ(run("tap 立即体验").find("error: "), std::string::npos);
    EXPECT_EQ(entered, 1);
}

// Whole matches go first: an icon's spoken name (its accessibility label) before a text
// that merely contains the words, a text holding them as a whole word (between spaces or
// punctuation) before one running them into other words; a tap that finds only a
// containing text says so, and every failed command is counted.
TEST_F(DriverConsoleTest, TapPrefersAWholeMatchAndSaysWhenOnlyAContainingTextIsFound) {
    auto vc = UIViewController::create();
    std::vector<std::string> tapped;
    auto add = [&](const std::string& title, double y, const std::string& spoken = "") {
        auto button = UIButton::initWithFrame(CGRectMake(20, y, 300, 44));
        if (title.empty()) button->setImage(UIImage::imageNamed("Gear"), UIControlStateNormal);
        else button->setTitle(title, UIControlStateNormal);
        if (!spoken.empty()) button->setAccessibilityLabel(spoken);
        button->addTarget([&tapped, name = title.empty() ? spoken : title] { tapped.push_back(name); },
                          UIControlEventTouchUpInside);
        vc->view()->addSubview(button);
    };
    add("请设置头像", 80);
    add("账号管理员", 140);
    add("账号、隐私", 200);
    add("", 260, "设置");
    show(vc);
    console.changedSnapshot();

    EXPECT_EQ(run("tap 设置"), "");
    EXPECT_EQ(run("tap 账号"), "");
    EXPECT_EQ(run("tap 头像"), "tap: nothing shows \"头像\" as a whole; tapping \"请设置头像\", which contains it\n");
    EXPECT_EQ(tapped, (std::vector<std::string>{"设置", "账号、隐私", "请设置头像"}));

    EXPECT_EQ(console.failures(), 0u);
    run("tap 注册");
    run("jump");
    run("show");
    EXPECT_EQ(console.failures(), 2u);
}

// "if" runs its lines up to "end" only when the screen shows the text now; else they are
// passed over, a block inside them and a "quit" too, and the console says so once.
TEST_F(DriverConsoleTest, IfRunsItsLinesOnlyWhenTheScreenShowsTheText) {
    Screen screen;
    show(screen.vc);
    console.changedSnapshot();
    EXPECT_EQ(run("if 注册"), "if: nothing on screen shows \"注册\"; the lines up to its end are passed over\n");
    EXPECT_EQ(run("fill \"请输入 密码\" passed"), "");
    EXPECT_EQ(run("if 登录"), "");
    EXPECT_EQ(run("end"), "");
    EXPECT_EQ(run("quit"), "");
    EXPECT_EQ(run("end"), "");
    EXPECT_EQ(screen.field->text(), "");

    EXPECT_EQ(run("if 登录"), "");
    run("fill \"请输入 密码\" taken");
    EXPECT_EQ(run("end"), "");
    EXPECT_EQ(screen.field->text(), "taken");
    EXPECT_EQ(run("end"), "error: end closes no if\n");
    EXPECT_EQ(run("if"), "error: usage: if <text>\n");
    EXPECT_EQ(console.failures(), 2u);

    // An alert's message, as the screen shows it, counts too.
    run("tap 登录");
    EXPECT_EQ(run("if taken"), "");
    run("alert 确定");
    EXPECT_EQ(run("end"), "");
    EXPECT_TRUE(driver.dialogs().empty());
}

// A "#" that starts a word outside quotes begins a comment: a walk's line can say why it
// is there, and the command before it runs as if the comment were not. A "#" inside a
// word or a quoted word is the text's own.
TEST_F(DriverConsoleTest, ACommentAfterACommandIsLeftOut) {
    Screen screen;
    show(screen.vc);
    console.changedSnapshot();
    const std::pair<const char*, const char*> cases[] = {
        {"fill \"请输入 密码\" abc   # the password", "abc"},
        {"fill \"请输入 密码\" abc\t# after a tab", "abc"},
        {"fill \"请输入 密码\" 第#1", "第#1"},
        {"fill \"请输入 密码\" \"a #1\"", "a #1"},
        {"fill \"请输入 密码\" \"a \\\" #1\"  # a quote inside", "a \" #1"},
        {"fill \"请输入 密码\" a#b #c", "a#b"},
    };
    for (auto [line, typed] : cases) {
        EXPECT_EQ(run(line).find("error: "), std::string::npos) << line;
        EXPECT_EQ(screen.field->text(), typed) << line;
    }
    EXPECT_EQ(run("   # a note after spaces"), "");

    // "if" and "end" with comments: the block is passed over and closed.
    EXPECT_EQ(run("if 注册   # a first start only"),
              "if: nothing on screen shows \"注册\"; the lines up to its end are passed over\n");
    run("fill \"请输入 密码\" passed");
    EXPECT_EQ(run("end   # of the first start"), "");
    EXPECT_EQ(screen.field->text(), "a#b");
    EXPECT_EQ(run("end"), "error: end closes no if\n");
    EXPECT_NE(run("tap 登录 # shows the alert").find("alert \"提示\" message=\"a#b\""), std::string::npos);
    EXPECT_EQ(console.failures(), 1u);
}

// "if" and "see" take only what shows the text whole: a text that merely holds the words
// belongs to another screen, where a walk's block must not run ("头像" in the prompt to
// set an avatar is not a page about avatars). A tap may still go to such a text, saying so.
TEST_F(DriverConsoleTest, IfAndSeeTakeOnlyWhatShowsTheTextWhole) {
    auto vc = UIViewController::create();
    auto prompt = UILabel::initWithFrame(CGRectMake(20, 100, 335, 30));
    prompt->setText("设置一下头像，让家长和好友更容易认出您");
    auto gear = UIButton::initWithFrame(CGRectMake(20, 160, 44, 44));
    gear->setImage(UIImage::imageNamed("Gear"), UIControlStateNormal);
    gear->setAccessibilityLabel("设置");
    auto field = UITextField::initWithFrame(CGRectMake(20, 220, 300, 40));
    field->setPlaceholder("手机号");
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{prompt, gear, field}) vc->view()->addSubview(v);
    show(vc);
    console.changedSnapshot();

    const std::string passedOver = "if: nothing on screen shows \"头像\"; the lines up to its end are passed over\n";
    EXPECT_EQ(run("if 头像"), passedOver);
    EXPECT_EQ(run("end"), "");
    EXPECT_EQ(run("see 头像"), "error: nothing on screen shows \"头像\"\n");
    EXPECT_EQ(run("see 设置一下"), "error: nothing on screen shows \"设置一下\"\n");
    // The whole text, a spoken name, a placeholder and a picture's name count.
    for (const char* whole : {"设置一下头像，让家长和好友更容易认出您", "设置", "手机号", "Gear"}) {
        EXPECT_EQ(run(std::string("if ") + whole), "") << whole;
        EXPECT_EQ(run("end"), "") << whole;
        EXPECT_EQ(run(std::string("see ") + whole), "") << whole;
    }
    EXPECT_EQ(console.failures(), 2u);
    EXPECT_EQ(run("tap 头像").rfind("tap: nothing shows \"头像\" as a whole; tapping \"设置一下头像，", 0), 0u);
}

namespace {
// One row whose cell holds what a case puts in it, and that counts its selections.
struct OneRow : UITableViewDataSource, UITableViewDelegate {
    std::function<void(UITableViewCell&)> fill;
    std::shared_ptr<UITableViewCell> cell;
    int selected = 0;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 1; }
    std::optional<double> heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 120; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        if (!cell) {
            cell = platform::ui::create<UITableViewCell>(UITableViewCellStyle::Default, std::string());
            fill(*cell);
        }
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override { ++selected; }
};
} // namespace

// A label takes no touch: a finger on it touches what lies under it. The words under an
// icon name it, wherever they stand: over its lower edge, just under it, beside it, or
// standing out of their item; a text in a row selects the row; a text over nothing that
// takes a tap says what lies there.
TEST_F(DriverConsoleTest, ATapOnATextGoesToWhatLiesUnderItAndACaptionTapsItsIcon) {
    struct Case {
        const char* name;
        CGRect icon, caption; // in the item
        CGRect item;          // in the cell, or on the screen
        bool inRow;
        const char* text;
    };
    const Case cases[] = {
        // The quick-send bar: the caption five points under its round icon.
        {"under the icon", {{20, 5}, {50, 50}}, {{20, 60}, {50, 15}}, {{0, 0}, {90, 90}}, false, "通知"},
        // The campus grid: the caption over the icon's lower edge, the grid in a row.
        {"over the icon's edge", {{16, 7}, {60, 60}}, {{0, 57}, {93, 20}}, {{0, 0}, {93, 93}}, true, "考勤"},
        // The lamp page: the caption standing out of its item, below the icon.
        {"out of its item", {{20, 10}, {50, 50}}, {{0, 60}, {90, 20}}, {{0, 0}, {90, 70}}, false, "扫描"},
        // The composer's picture row: the prompt beside its add button, in a row.
        {"beside the icon", {{5, 5}, {80, 80}}, {{90, 5}, {80, 80}}, {{0, 0}, {375, 100}}, true, "添加照片"},
        // A text whose middle lies just off a small button's edge, its upper part on it:
        // the finger's touch there goes to the button.
        {"over a small button's edge", {{30, 0}, {30, 30}}, {{0, 20}, {90, 20}}, {{0, 0}, {90, 60}}, false, "小按钮"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vc = UIViewController::create();
        auto item = UIView::initWithFrame(c.item);
        auto icon = UIButton::initWithFrame(c.icon);
        icon->setImage(UIImage::imageNamed("Grid.bundle/Icon"), UIControlStateNormal);
        int taps = 0;
        icon->addTarget([&] { ++taps; }, UIControlEventTouchUpInside);
        auto caption = UILabel::initWithFrame(c.caption);
        caption->setText(c.text);
        caption->setTextAlignment(NSTextAlignment::Center);
        item->addSubview(icon);
        item->addSubview(caption);
        auto rows = std::make_shared<OneRow>();
        if (c.inRow) {
            rows->fill = [&](UITableViewCell& cell) { cell.contentView()->addSubview(item); };
            auto table = UITableView::initWithFrame(CGRectMake(0, 100, 375, 400), UITableViewStyle::Plain);
            table->setDataSource(rows);
            table->setDelegate(rows);
            vc->view()->addSubview(table);
        } else {
            item->setFrame(CGRect{{c.item.minX() + 100, c.item.minY() + 200}, c.item.size});
            vc->view()->addSubview(item);
        }
        show(vc);
        const std::string out = run(std::string("tap ") + c.text);
        EXPECT_EQ(out.find("error: "), std::string::npos) << out;
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(rows->selected, 0); // the icon took the tap, not the row
    }
}

// The message tab's list: the quick-send bar in its header, each item a round icon with
// its caption under it, and rows whose titles read the same words as two of the captions.
struct QuickSendList : UITableViewDataSource, UITableViewDelegate {
    std::vector<std::string> rows{"通知", "作业", "陈一鸣妈妈"};
    std::vector<std::string> selected;
    std::vector<std::string> sent; // the quick-send icons tapped
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return static_cast<int64_t>(rows.size()); }
    std::optional<double> heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        // A new cell each time: a reload builds the rows anew, and the tree's order with them.
        auto cell = platform::ui::create<UITableViewCell>(UITableViewCellStyle::Default, std::string());
        auto name = UILabel::initWithFrame(CGRectMake(70, 10, 200, 30));
        name->setText(rows[static_cast<size_t>(ip.row)]);
        cell->contentView()->addSubview(name);
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        selected.push_back(rows[static_cast<size_t>(ip.row)]);
    }
    // The bar's items left to right; the last two read the same word at one height, and
    // each reports its own name when tapped. Built right to left, the tree's order puts
    // the right one first.
    std::shared_ptr<UIView> header(bool builtRightToLeft = false) {
        auto bar = UIView::initWithFrame(CGRectMake(0, 0, 375, 90));
        const char* captions[] = {"通知", "作业", "评语", "评语"};
        const char* names[] = {"通知", "作业", "评语", "右边的评语"};
        for (int k = 0; k < 4; ++k) {
            const int i = builtRightToLeft ? 3 - k : k;
            auto icon = UIButton::initWithFrame(CGRectMake(20 + 90 * i, 5, 50, 50));
            icon->setImage(UIImage::imageNamed("Bar.bundle/Item"), UIControlStateNormal);
            icon->setAccessibilityLabel(captions[i]);
            const std::string name = names[i];
            icon->addTarget([this, name] { sent.push_back(name); }, UIControlEventTouchUpInside);
            auto label = UILabel::initWithFrame(CGRectMake(20 + 90 * i, 60, 50, 15));
            label->setText(captions[i]);
            label->setTextAlignment(NSTextAlignment::Center);
            bar->addSubview(icon);
            bar->addSubview(label);
        }
        return bar;
    }
};

// Several views show the word whole: the one a command acts on is chosen by a rule the
// session cannot change (in front, then a control, then the highest, then the leftmost),
// not by the view tree's order, which a reload or a reconnect reshuffles, and the console
// says that others show it too.
TEST_F(DriverConsoleTest, OfSeveralViewsShowingTheWordTheTapTakesOneByAFixedRuleAndSaysSo) {
    enum class Order { AsBuilt, HeaderLastInTheTree, TableLoadedAgain, BarBuiltRightToLeft };
    struct Case {
        const char* name;
        Order order;
        const char* word;
        const char* reaches; // the quick-send icon tapped
        const char* rule;    // what told the two apart
    };
    const Case cases[] = {
        {"notice, as built", Order::AsBuilt, "通知", "通知", "the highest on screen"},
        {"notice, the header last in the tree", Order::HeaderLastInTheTree, "通知", "通知", "the highest on screen"},
        {"notice, the table loaded again", Order::TableLoadedAgain, "通知", "通知", "the highest on screen"},
        {"homework, as built", Order::AsBuilt, "作业", "作业", "the highest on screen"},
        {"homework, the header last in the tree", Order::HeaderLastInTheTree, "作业", "作业", "the highest on screen"},
        {"homework, the table loaded again", Order::TableLoadedAgain, "作业", "作业", "the highest on screen"},
        // A row of two captions at one height: the leftmost, whatever the tree's order.
        {"two at one height, as built", Order::AsBuilt, "评语", "评语", "the leftmost of the highest"},
        {"two at one height, built right to left", Order::BarBuiltRightToLeft, "评语", "评语",
         "the leftmost of the highest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vc = UIViewController::create();
        auto list = std::make_shared<QuickSendList>();
        auto table = UITableView::initWithFrame(CGRectMake(0, 64, 375, 560), UITableViewStyle::Plain);
        table->setDataSource(list);
        table->setDelegate(list);
        auto header = list->header(c.order == Order::BarBuiltRightToLeft);
        table->setTableHeaderView(header);
        vc->view()->addSubview(table);
        show(vc);
        if (c.order == Order::HeaderLastInTheTree) {
            table->bringSubviewToFront(header);
        } else if (c.order == Order::TableLoadedAgain) {
            table->sendSubviewToBack(header);
            table->reloadData();
        }
        driver.settle();
        const std::string out = run(std::string("tap ") + c.word);
        EXPECT_EQ(out.find("error: "), std::string::npos) << out;
        EXPECT_EQ(list->sent, std::vector<std::string>{c.reaches}) << out;
        EXPECT_TRUE(list->selected.empty()) << out;
        EXPECT_NE(out.find(std::string("tap: 2 views show it; taking ") + c.rule + ": label \"" + c.word + "\""),
                  std::string::npos)
            << out;
        // What looks for the word whole finds it as before.
        EXPECT_EQ(run(std::string("see ") + c.word).find("error: "), std::string::npos);
        EXPECT_EQ(run(std::string("if ") + c.word), "");
        run("end");
    }
}

// In front, then the one that takes a touch: a button beats a text above it, and a dialog's
// button beats both.
TEST_F(DriverConsoleTest, OfSeveralViewsShowingTheWordTheOneInFrontThenAControlIsTaken) {
    auto vc = UIViewController::create();
    auto text = UILabel::initWithFrame(CGRectMake(20, 100, 200, 30));
    text->setText("发送");
    auto button = UIButton::initWithFrame(CGRectMake(20, 300, 100, 40));
    button->setTitle(std::string("发送"), UIControlStateNormal);
    int taps = 0;
    button->addTarget([&taps] { ++taps; }, UIControlEventTouchUpInside);
    vc->view()->addSubview(button);
    vc->view()->addSubview(text);
    show(vc);
    std::string out = run("tap 发送");
    EXPECT_EQ(taps, 1) << out;
    EXPECT_NE(out.find("tap: 2 views show it; taking the one that takes a touch itself: button \"发送\""),
              std::string::npos)
        << out;

    // A cover over the button: the text, in front, is taken.
    auto cover = UIView::initWithFrame(CGRectMake(0, 250, 375, 200));
    cover->setBackgroundColor(UIColor::whiteColor());
    vc->view()->addSubview(cover);
    driver.settle();
    out = run("tap 发送");
    EXPECT_EQ(taps, 1) << out;
    EXPECT_NE(out.find("taking the one in front: label \"发送\""), std::string::npos) << out;
}

TEST_F(DriverConsoleTest, ATextInARowSelectsItAndATextOverNothingSaysWhatLiesThere) {
    auto vc = UIViewController::create();
    auto rows = std::make_shared<OneRow>();
    int checks = 0;
    rows->fill = [&checks](UITableViewCell& cell) {
        auto name = UILabel::initWithFrame(CGRectMake(60, 10, 200, 30));
        name->setText("三年级二班");
        cell.contentView()->addSubview(name);
        // An icon far from the text names nothing of it, nor does a check box beside it,
        // smaller than a finger's target.
        auto far = UIButton::initWithFrame(CGRectMake(320, 10, 60, 60));
        far->setImage(UIImage::imageNamed("Row.bundle/Far"), UIControlStateNormal);
        cell.contentView()->addSubview(far);
        auto check = UIButton::initWithFrame(CGRectMake(35, 14, 22, 22));
        check->setImage(UIImage::imageNamed("Row.bundle/Check"), UIControlStateNormal);
        check->addTarget([&checks] { ++checks; }, UIControlEventTouchUpInside);
        cell.contentView()->addSubview(check);
    };
    auto table = UITableView::initWithFrame(CGRectMake(0, 64, 375, 300), UITableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    vc->view()->addSubview(table);
    auto alone = UILabel::initWithFrame(CGRectMake(20, 500, 200, 30));
    alone->setText("孤零零的字");
    vc->view()->addSubview(alone);
    show(vc);

    EXPECT_EQ(run("tap 三年级二班").find("error: "), std::string::npos);
    EXPECT_EQ(rows->selected, 1);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(run("tap 孤零零的字"),
              "tap: a finger on \"孤零零的字\" lands on screen (UIViewController); nothing came of it at once\n");
}

// A forum topic's row: the author's small avatar, spoken as her name, beside the name.
// The name taps the avatar (her homepage), as its spoken name would, where a small
// picture beside a name is otherwise no icon it names; another person's avatar beside
// it, or one too far, leaves the name to its row.
TEST_F(DriverConsoleTest, ANameBesideAnAvatarSpokenAsThatNameTapsTheAvatar) {
    struct Case {
        const char* name;
        const char* spoken; // the avatar's spoken name
        CGRect avatar;
        bool avatarTapped;
    };
    const Case cases[] = {
        {"spoken as the name", "张小雨妈妈", {{20, 10}, {35, 35}}, true},
        {"spoken as another name", "刘子涵爸爸", {{20, 10}, {35, 35}}, false},
        {"spoken as the name, out of reach", "张小雨妈妈", {{300, 10}, {35, 35}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vc = UIViewController::create();
        auto rows = std::make_shared<OneRow>();
        int homepages = 0;
        rows->fill = [&](UITableViewCell& cell) {
            auto avatar = UIButton::initWithFrame(c.avatar);
            avatar->setAccessibilityLabel(c.spoken);
            avatar->addTarget([&homepages] { ++homepages; }, UIControlEventTouchUpInside);
            cell.contentView()->addSubview(avatar);
            auto name = UILabel::initWithFrame(CGRectMake(65, 10, 200, 35));
            name->setText("张小雨妈妈");
            cell.contentView()->addSubview(name);
        };
        auto table = UITableView::initWithFrame(CGRectMake(0, 64, 375, 300), UITableViewStyle::Plain);
        table->setDataSource(rows);
        table->setDelegate(rows);
        vc->view()->addSubview(table);
        show(vc);
        const std::string out = run("tap 张小雨妈妈");
        EXPECT_EQ(out.find("error: "), std::string::npos) << out;
        EXPECT_EQ(homepages, c.avatarTapped ? 1 : 0) << out;
        EXPECT_EQ(rows->selected, c.avatarTapped ? 0 : 1) << out;
    }
}

// A class in a list of receivers: its circle ticks the whole class, a tap on its name
// opens it. `toggle` names the row and ticks its circle.
TEST_F(DriverConsoleTest, ToggleTicksTheCheckCircleOfARowThatHasNoSwitch) {
    auto vc = UIViewController::create();
    auto rows = std::make_shared<OneRow>();
    int ticks = 0;
    rows->fill = [&ticks](UITableViewCell& cell) {
        auto circle = UIImageView::initWithFrame(CGRectMake(20, 0, 40, 120));
        circle->setImage(UIImage::imageNamed("ContactUnselected"));
        circle->setUserInteractionEnabled(true);
        circle->addGestureRecognizer(UITapGestureRecognizer::initWithTarget([&ticks](UIGestureRecognizer&) { ++ticks; }));
        auto name = UILabel::initWithFrame(CGRectMake(60, 0, 150, 120));
        name->setText("三年级二班");
        auto arrow = UIImageView::initWithFrame(CGRectMake(340, 50, 20, 20));
        arrow->setImage(UIImage::imageNamed("Arrow"));
        cell.contentView()->addSubview(circle);
        cell.contentView()->addSubview(name);
        cell.contentView()->addSubview(arrow);
    };
    auto table = UITableView::initWithFrame(CGRectMake(0, 64, 375, 300), UITableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    vc->view()->addSubview(table);
    // A picture that takes taps outside any row is no row's circle.
    auto elsewhere = UIButton::initWithFrame(CGRectMake(20, 500, 40, 40));
    elsewhere->setImage(UIImage::imageNamed("Elsewhere"), UIControlStateNormal);
    auto caption = UILabel::initWithFrame(CGRectMake(100, 500, 100, 40));
    caption->setText("别处的字");
    vc->view()->addSubview(elsewhere);
    vc->view()->addSubview(caption);
    show(vc);

    EXPECT_EQ(run("toggle 三年级二班").find("error: "), std::string::npos);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(rows->selected, 0);
    EXPECT_EQ(run("tap 三年级二班").find("error: "), std::string::npos);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(rows->selected, 1);
    EXPECT_EQ(run("toggle 别处的字"), "error: no switch or check circle is in a row showing \"别处的字\"\n");
}

// A picture that comes in the background (a loaded thumbnail in place of its
// placeholder) is waited for by `see` before the walk goes on, as long as its patience.
TEST_F(DriverConsoleTest, SeeGoesOnOnceTheScreenShowsThePictureItWaitsFor) {
    auto vc = UIViewController::create();
    auto tile = UIImageView::initWithFrame(CGRectMake(20, 100, 80, 80));
    tile->setImage(UIImage::imageNamed("Thumb_Placeholder"));
    vc->view()->addSubview(tile);
    show(vc);
    platform::Clock::useSystem();
    console.changedSnapshot();
    EXPECT_EQ(run("see Thumb_Placeholder"), "");
    EXPECT_EQ(run("see Photo"), "error: nothing on screen shows \"Photo\"\n");
    EXPECT_EQ(run("see"), "error: usage: see <text>\n");

    run("patience 20");
    auto timer = platform::RunLoop::main().performAfter(0.3, [&] { tile->setImage(UIImage::imageNamed("Photo")); });
    const std::string out = run("see Photo");
    EXPECT_EQ(out.find("error: "), std::string::npos) << out;
    EXPECT_EQ(Driver::shownImageName(*tile), "Photo");
    EXPECT_NE(run("help").find("see <text>"), std::string::npos);
    platform::Clock::useManual(0);
}

TEST_F(DriverConsoleTest, AViewLaidOutBelowTheScreensEdgeIsOffScreen) {
    auto vc = UIViewController::create();
    auto tall = UIView::initWithFrame(CGRectMake(0, 0, 375, 1200));
    auto below = UIButton::initWithFrame(CGRectMake(20, 900, 200, 44));
    below->setTitle(std::string("第二十行"), UIControlStateNormal);
    int tapped = 0;
    below->addTarget([&] { ++tapped; }, UIControlEventTouchUpInside);
    tall->addSubview(below);
    vc->view()->addSubview(tall);
    show(vc);
    EXPECT_EQ(run("tap 第二十行").rfind("error: \"第二十行\" is off screen, below the bottom of the screen (scroll to it first)\n", 0),
              0u);
    EXPECT_EQ(tapped, 0);
}

TEST_F(DriverConsoleTest, ErrorsSpeakOfWhatIsOnScreen) {
    Screen screen;
    show(screen.vc);
    for (const char* line : {"alert 确定", "back", "tab 互动", "return", "slide out", "menu 复制", "pull", "index A"}) {
        const std::string out = run(line);
        ASSERT_EQ(out.rfind("error: ", 0), 0u) << line;
        // No name of the driver's own functions: a word of letters right before a colon.
        const std::string first = out.substr(7, out.find('\n') - 7);
        const size_t colon = first.find(':');
        if (colon != std::string::npos) {
            const std::string before = first.substr(0, colon);
            EXPECT_NE(before.find(' '), std::string::npos) << line << ": " << first;
        }
    }
}
} // namespace driverconsoletest

namespace driverconsoletest {
// On the real clock a walk's step can come before its screen has arrived: with patience,
// a command that finds nothing yet is tried again until it does or the patience runs out,
// and a picture waits for a spinner its line did not announce to stop.
TEST_F(DriverConsoleTest, WithPatienceACommandWaitsForItsTargetAndAPictureForTheSpinnerToStop) {
    Screen screen;
    show(screen.vc);
    platform::Clock::useSystem();
    console.changedSnapshot();
    const std::pair<const char*, const char*> mistakes[] = {
        {"patience", "error: usage: patience <seconds>\n"},
        {"patience -1", "error: usage: patience <seconds>, from 0 to 600\n"},
        {"patience 601", "error: usage: patience <seconds>, from 0 to 600\n"},
        {"patience soon", "error: usage: patience <seconds>, from 0 to 600\n"},
    };
    for (auto [line, expected] : mistakes) EXPECT_EQ(run(line), expected) << line;

    int taps = 0;
    auto later = UIButton::initWithFrame(CGRectMake(20, 220, 100, 40));
    later->setTitle(std::string("稍后"), UIControlStateNormal);
    later->addTarget([&] { ++taps; }, UIControlEventTouchUpInside);
    auto arrive = [&] {
        return platform::RunLoop::main().performAfter(0.3, [&] { screen.vc->view()->addSubview(later); });
    };
    // Without patience (the start), one try.
    auto timer = arrive();
    EXPECT_EQ(run("tap 稍后"), "error: nothing on screen shows \"稍后\"\n");
    timer->invalidate();

    run("patience 20");
    timer = arrive();
    const std::string out = run("tap 稍后");
    EXPECT_EQ(out.find("error: "), std::string::npos) << out;
    EXPECT_EQ(taps, 1);

    // Patience runs out: the error is said then, not before.
    run("patience 0.3");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("tap 从不"), "error: nothing on screen shows \"从不\"\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    // A spinner nobody announced stops while the picture waits; an announced one is drawn at once.
    run("patience 20");
    auto spinner = UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle::Gray);
    spinner->setFrame(CGRectMake(150, 300, 20, 20));
    screen.vc->view()->addSubview(spinner);
    spinner->startAnimating();
    const std::string busy = run("picture " + root() + "/busy.png busy");
    EXPECT_NE(busy.find("\nbusy: "), std::string::npos) << busy;
    timer = platform::RunLoop::main().performAfter(0.3, [&] { spinner->stopAnimating(); });
    const std::string settled = run("picture " + root() + "/settled.png");
    EXPECT_EQ(settled.find("busy"), std::string::npos) << settled;
    EXPECT_FALSE(spinner->isAnimating());

    // On the manual clock nothing is tried again: nothing would arrive.
    platform::Clock::useManual(0);
    timer = arrive();
    EXPECT_EQ(run("tap 从不"), "error: nothing on screen shows \"从不\"\n");
}
} // namespace driverconsoletest
