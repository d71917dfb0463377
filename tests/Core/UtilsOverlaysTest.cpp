/*
 * Exercises what Utils, MISHUD and the alert classes put on screen, together with bar items, page
 * lookups, notification sounds and phone calls. A test calls a helper, lets the fixture's driver
 * settle or move time on where needed, and compares a text snapshot of the window, or the overlays
 * and dialogs found there, with what is expected. SetUp makes the fixture's window the delegate's
 * window, which the page lookups depend on. A parameterised suite sends very long texts through a
 * list of dialog makers and checks that only a cut line or message reaches the screen.
 */
#include "support/UIFixture.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Messaging/Widgets/MISCustomAlertView.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/SystemSound.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISHUD.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISViewController.h"
#include "Shell/MISVisitorMainViewController.h"

#include <functional>

using namespace platform::ui;

class UtilsOverlaysTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        app = std::make_shared<AppDelegate>();
        app->window = window;
        UIApplication::sharedApplication()->setDelegate(app);
    }
    // Looks only at direct children of the window, so an overlay inside a page or host view is not
    // found. The list is a copy of the moment: call it again after each change.
    std::vector<std::shared_ptr<ProgressOverlay>> overlaysOnWindow() {
        std::vector<std::shared_ptr<ProgressOverlay>> out;
        for (auto& v : window->subviews())
            if (auto o = std::dynamic_pointer_cast<ProgressOverlay>(v)) out.push_back(o);
        return out;
    }
    // The same object is UIApplication's delegate, so clearing its window here changes what the
    // Utils lookups find.
    std::shared_ptr<AppDelegate> app;
};

TEST_F(UtilsOverlaysTest, ShowWaitTwiceLeavesOneWaitOverlayBelowTheNavigationBar) {
    Utils::showWait();
    Utils::showWait();
    driver.settle();
    auto overlays = overlaysOnWindow();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->labelText(), "加载中...");
    EXPECT_EQ(overlays[0]->mode(), ProgressOverlayMode::Indeterminate);
    // The window is 667 points high: 64 stay uncovered at the top and 603 are left for the
    // overlay.
    EXPECT_EQ(overlays[0]->frame(), CGRectMake(0, 64, 375, 603));
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  overlay \"加载中...\" animating\n");

    Utils::showWaitWithMessage("正在登录...");
    driver.settle();
    ASSERT_EQ(overlaysOnWindow().size(), 1u);
    EXPECT_EQ(overlaysOnWindow()[0]->labelText(), "正在登录...");
    Utils::hideWait();
    driver.settle();
    EXPECT_TRUE(overlaysOnWindow().empty());
    Utils::hideWait(); // none: nothing happens
    driver.settle();
    EXPECT_TRUE(overlaysOnWindow().empty());
}

TEST_F(UtilsOverlaysTest, AnInfoToastLeavesTheWaitOverlayAndAFailureToastRemovesIt) {
    Utils::showWait();
    Utils::showDeafultWithMessage("您还没有发过消息");
    driver.settle();
    // Overlays are listed in the order of the window's subviews, so the toast lies above the wait
    // overlay and both exist at once.
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  overlay \"加载中...\" animating\n"
                                 "  overlay \"您还没有发过消息\" image=\"HUD_info.png\"\n");
    driver.advance(1.0); // the toast's second is over
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  overlay \"加载中...\" animating\n");

    Utils::showFailedWithMessage("网络不给力");
    driver.settle();
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  overlay \"网络不给力\" image=\"HUD_error.png\"\n");
    // Half-way through the toast must still stand, so a shorter display time fails here; the
    // second half-second completes the 1.0 it is due.
    driver.advance(0.5);
    EXPECT_EQ(overlaysOnWindow().size(), 1u);
    driver.advance(0.5);
    EXPECT_TRUE(overlaysOnWindow().empty());
}

TEST_F(UtilsOverlaysTest, HideWaitReachesTheWaitOverlayUnderAToast) {
    // The toast on top is already on its way out; hiding it again would leave the
    // spinner swallowing every tap, so the hide goes to the wait overlay below it.
    Utils::showWait();
    // Nothing settles between these three calls, so hideWait() meets the window with both overlays
    // on it and has to pick the right one.
    Utils::showDeafultWithMessage("已复制");
    Utils::hideWait();
    driver.settle();
    EXPECT_EQ(driver.snapshot(), "window 375x667\n  overlay \"已复制\" image=\"HUD_info.png\"\n");
    driver.advance(1.0);
    EXPECT_TRUE(overlaysOnWindow().empty());
}

TEST_F(UtilsOverlaysTest, NotesInAViewCoverTheWholeViewAndSuccessHidesItsWait) {
    auto host = UIView::initWithFrame(CGRectMake(0, 64, 375, 300));
    window->addSubview(host);
    Utils::showWaitInView(host);
    Utils::showSucessNoteInView(host, "保存成功");
    driver.settle();
    ASSERT_EQ(host->subviews().size(), 1u);
    auto toast = std::dynamic_pointer_cast<ProgressOverlay>(host->subviews()[0]);
    ASSERT_TRUE(toast);
    // The frame is in the host's own coordinates, so it starts at 0 although the host lies 64
    // points down the window; no strip is left free as it is for the window's overlay.
    EXPECT_EQ(toast->frame(), CGRectMake(0, 0, 375, 300));
    EXPECT_EQ(toast->minShowTime(), 1.0);
    EXPECT_TRUE(toast->removeFromSuperViewOnHide());
    EXPECT_NE(driver.snapshot().find("overlay \"保存成功\" image=\"HUD_success.png\""), std::string::npos);
    Utils::showWaitInView(nullptr, "x"); // no view: nothing
}

TEST_F(UtilsOverlaysTest, TheFixedAlertsHaveTheirTitlesButtonsAndNoDelegate) {
    Utils::showAlert("请输入密码");
    EXPECT_EQ(driver.snapshot(), "window 375x667\nalert \"提示\" message=\"请输入密码\"\n  button[0] \"确定\" cancel\n");
    // With no delegate nothing is called back, so picking a button only closes the alert.
    EXPECT_EQ(driver.topAlert()->delegate(), nullptr);
    driver.pickButton("确定");
    EXPECT_TRUE(driver.dialogs().empty());

    Utils::showUnavailableAlertViewForRegisterUser();
    EXPECT_EQ(driver.snapshot(), "window 375x667\nalert \"提示\" message=\"注册用户不可用此功能\"\n"
                                 "  button[0] \"取消\" cancel\n  button[1] \"确定\"\n");
    driver.pickButton(1);
    EXPECT_TRUE(driver.dialogs().empty());
}

// ---- What a dialog shows of a text from outside ----------------------------------------

// "A" and then "张" up to `bytes`: a string of the protocol (64 KB), or a reply's field
// of megabytes.
std::string longDialogText(size_t bytes) {
    // "A" is one byte and "张" three, so the result may end up to two bytes short of the limit and
    // never splits a character: for 65535 it is 1 + 21844 * 3 = 65533 bytes. The start also lets
    // the test recognise a long text on screen.
    std::string text = "A";
    text.reserve(bytes);
    while (text.size() + 3 <= bytes) text += "张";
    return text;
}

const std::string& kLongLine() {
    static const std::string text = longDialogText(65535);
    return text;
}
const std::string& kLongMessage() {
    static const std::string text = longDialogText(15 << 20);
    return text;
}

// The texts a dialog on screen lays out: the top alert's or sheet's title, message and
// buttons, or the labels of the overlays on the host.
struct DialogTexts {
    std::vector<std::string> lines; // titles, buttons, overlay labels
    // Stays empty for sheets and overlays, which then pass the test's upper bound on the message
    // length.
    std::string message;
};

// Needed ahead of its definition because the two types name each other: a case takes the fixture,
// and the fixture is parameterised by the case.
class UtilsDialogTextsTest;

struct DialogCase {
    const char* name;
    std::function<DialogTexts(UtilsDialogTextsTest&)> show;
    size_t lines;      // how many lines carry the long text
    bool hasMessage;   // whether the message carries the long message
};

// GoogleTest finds this overload when it prints a parameter; without it the struct would be dumped
// as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// Makes show and window public, since the lambdas of the case table are no members of the fixture,
// and reads back what a dialog shows.
class UtilsDialogTextsTest : public UtilsOverlaysTest, public ::testing::WithParamInterface<DialogCase> {
public:
    using UtilsOverlaysTest::show;
    using UtilsOverlaysTest::window;
    // An alert is taken before a sheet. With neither on screen the result is empty, which fails a
    // case expecting long lines or a message.
    DialogTexts topDialog() {
        DialogTexts texts;
        if (auto alert = driver.topAlert()) {
            texts.lines.push_back(alert->title());
            texts.message = alert->message();
            for (int64_t i = 0; i < alert->numberOfButtons(); ++i) texts.lines.push_back(alert->buttonTitleAtIndex(i));
        } else if (auto sheet = driver.topSheet()) {
            texts.lines.push_back(sheet->title());
            for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) texts.lines.push_back(sheet->buttonTitleAtIndex(i));
        }
        return texts;
    }
    DialogTexts overlaysOn(const UIView& host) {
        DialogTexts texts;
        for (const auto& view : host.subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(view)) texts.lines.push_back(overlay->labelText());
        return texts;
    }
};

TEST_P(UtilsDialogTextsTest, ADialogShowsALineOfEachTitleButtonAndLabelAndAShownTextOfItsMessage) {
    const DialogTexts shown = GetParam().show(*this);
    // The expected text comes from the same cutting function, so the test checks that each maker
    // applies it and does not depend on the limits' values.
    const std::string line = Utils::shownText(kLongLine(), Utils::kShownLineLength);
    size_t longLines = 0;
    for (const auto& text : shown.lines) {
        EXPECT_LE(Utils::utf16Length(text), Utils::kShownLineLength + Utils::kShownTextCutMark.size());
        // True only for a text that starts with "A张". Fixed texts such as "提示" or "确定" do not, so
        // they are held to the length bound alone.
        if (text.rfind("A张", 0) == 0) {
            EXPECT_EQ(text, line);
            ++longLines;
        }
    }
    // An exact count, because a title or button that was dropped or emptied would pass the checks
    // in the loop unnoticed.
    EXPECT_EQ(longLines, GetParam().lines);
    if (GetParam().hasMessage) EXPECT_EQ(shown.message, Utils::shownText(kLongMessage()));
    else EXPECT_LE(Utils::utf16Length(shown.message), Utils::kShownTextLength);
}

// The last argument names each test after its case. GoogleTest wants unique names without spaces
// there, hence the words run together.
INSTANTIATE_TEST_SUITE_P(
    Makers, UtilsDialogTextsTest,
    ::testing::Values(
        DialogCase{"TheAlertOfAServersText",
                   [](UtilsDialogTextsTest& t) {
                       Utils::showAlert(kLongMessage());
                       return t.topDialog();
                   },
                   0, true},
        DialogCase{"AnAlertMadeWithItsButtons",
                   [](UtilsDialogTextsTest& t) {
                       // Three long lines: the title, the cancel button and the first of the other
                       // buttons; the last button is short and does not count.
                       Utils::alertWithTitle(kLongLine(), kLongMessage(), nullptr, kLongLine(), {kLongLine(), "确定"})
                           ->show();
                       return t.topDialog();
                   },
                   3, true},
        DialogCase{"ACustomAlert",
                   [](UtilsDialogTextsTest& t) {
                       MISCustomAlertView::initWithTitle(kLongLine(), kLongMessage(), nullptr, kLongLine(),
                                                         {kLongLine()})
                           ->show();
                       return t.topDialog();
                   },
                   3, true},
        DialogCase{"ASheetMadeWithItsButtons",
                   [](UtilsDialogTextsTest& t) {
                       // Four long lines: the title, the two single buttons and the first of the
                       // list. A sheet has no message.
                       Utils::sheetWithTitle(kLongLine(), nullptr, kLongLine(), kLongLine(), {kLongLine(), "拍照"})
                           ->showInView(t.window);
                       return t.topDialog();
                   },
                   4, false},
        DialogCase{"AFailureToast",
                   [](UtilsDialogTextsTest& t) {
                       // The toast shows one line of the megabyte message. It still equals the
                       // line cut from kLongLine(), because both texts begin alike and both are
                       // cut.
                       Utils::showFailedWithMessage(kLongMessage());
                       return t.overlaysOn(*t.window);
                   },
                   1, false},
        DialogCase{"ASuccessToast",
                   [](UtilsDialogTextsTest& t) {
                       Utils::showSucessWithMessage(kLongLine());
                       return t.overlaysOn(*t.window);
                   },
                   1, false},
        DialogCase{"AnInfoToast",
                   [](UtilsDialogTextsTest& t) {
                       Utils::showDeafultWithMessage(kLongLine());
                       return t.overlaysOn(*t.window);
                   },
                   1, false},
        DialogCase{"AWaitOverlay",
                   [](UtilsDialogTextsTest& t) {
                       Utils::showWaitWithMessage(kLongLine());
                       return t.overlaysOn(*t.window);
                   },
                   1, false},
        DialogCase{"AScreensErrorToast",
                   [](UtilsDialogTextsTest& t) {
                       auto screen = MISViewController::create();
                       t.show(screen);
                       MISHUD::showErrorMessage(*screen, kLongMessage());
                       return t.overlaysOn(*screen->view());
                   },
                   1, false},
        DialogCase{"AScreensWait",
                   [](UtilsDialogTextsTest& t) {
                       auto screen = MISViewController::create();
                       t.show(screen);
                       MISHUD::showWaitMessage(*screen, kLongLine());
                       return t.overlaysOn(*screen->view());
                   },
                   1, false}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(UtilsOverlaysTest, BarItemsAreThirtyPointImageButtonsThatRunTheirAction) {
    int backs = 0, cancels = 0;
    auto back = Utils::backItemWith([&] { ++backs; });
    auto cancel = Utils::cancelItemWith([&] { ++cancels; });
    auto button = std::dynamic_pointer_cast<UIButton>(back->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), CGRectMake(0, 0, 30, 30));
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->name(), "NavigationAndTabBar.bundle/NavigationButtonBack");
    EXPECT_EQ(button->imageForState(UIControlStateHighlighted)->name(),
              "NavigationAndTabBar.bundle/NavigationButtonBackHL");
    auto cancelButton = std::dynamic_pointer_cast<UIButton>(cancel->customView());
    EXPECT_EQ(cancelButton->imageForState(UIControlStateNormal)->name(),
              "NavigationAndTabBar.bundle/NavigationButtonCancel");
    EXPECT_EQ(cancelButton->imageForState(UIControlStateHighlighted)->name(),
              "NavigationAndTabBar.bundle/NavigationButtonCancelHL");

    auto screen = UIViewController::create();
    screen->navigationItem()->setLeftBarButtonItem(back);
    screen->navigationItem()->setRightBarButtonItem(cancel);
    show(UINavigationController::initWithRootViewController(screen));
    // The left item comes first. The labels "返回" and "取消" are not set in this test; they come with
    // the items Utils makes.
    EXPECT_NE(driver.snapshot().find("navbar\n      button label=\"返回\" image=\"NavigationAndTabBar.bundle/NavigationButtonBack\"\n"
                                     "      button label=\"取消\" image=\"NavigationAndTabBar.bundle/NavigationButtonCancel\""),
              std::string::npos)
        << driver.snapshot();
    driver.back();
    driver.tap(cancelButton);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(cancels, 1);
}

TEST_F(UtilsOverlaysTest, WindowLookupsFollowTheDelegatesRootPage) {
    EXPECT_EQ(Utils::currentViewController(), nullptr); // no root yet
    EXPECT_EQ(Utils::appDeletegate(), app);

    auto login = MISLoginViewController::create();
    show(login);
    EXPECT_EQ(Utils::navigationController(), nullptr);
    EXPECT_EQ(Utils::currentViewController(), login);
    EXPECT_EQ(Utils::mainViewController(), nullptr);

    auto main = MISMainViewController::create();
    show(main);
    // The test selects no tab, yet navigationController() below must return this one: the main
    // page starts on index 1.
    auto selected = std::dynamic_pointer_cast<UINavigationController>(main->viewControllers().at(1));
    ASSERT_NE(selected, nullptr);
    auto pushed = UIViewController::create();
    // Pushed without animation. The current page is then the top of the selected tab's stack, not
    // the tab or the main page.
    selected->pushViewController(pushed, false);
    EXPECT_EQ(Utils::navigationController(), selected);
    EXPECT_EQ(Utils::currentViewController(), pushed);
    EXPECT_EQ(Utils::mainViewController(), main);

    auto visitor = MISVisitorMainViewController::create();
    show(visitor);
    EXPECT_EQ(Utils::mainViewController(), nullptr);
    EXPECT_NE(Utils::navigationController(), nullptr);

    // Another key window does not matter: the delegate's window does.
    app->window = nullptr;
    EXPECT_EQ(Utils::currentViewController(), nullptr);
}

TEST_F(UtilsOverlaysTest, NotificationSoundsPlayAlertSoundsFromNumber1307) {
    using platform::media::SystemSound;
    auto setting = MISSetting::sharedSetting();
    // Nobody has signed in yet, so the speaker switch has a new object's value (off).
    EXPECT_FALSE(setting->isSpeakerMode);
    setting->isSpeakerMode = true;
    // Ids are offsets from 1307: id 0 plays 1307 and id 2 plays 1309. With the speaker mode on the
    // category becomes solo ambient, with it off playback.
    Utils::playSoundeffectWithSoundId(0);
    EXPECT_EQ(platform::media::AVAudioSession::sharedInstance()->category(), "AVAudioSessionCategorySoloAmbient");
    setting->notifySoundId = 2;
    setting->isSpeakerMode = false;
    Utils::playSoundeffect();
    EXPECT_EQ(platform::media::AVAudioSession::sharedInstance()->category(), "AVAudioSessionCategoryPlayback");
    // 2^40 has zeros in its low 32 bits, so a sum cut to 32 bits would play 1307 a second time;
    // 1307 - 2000 is below zero. Neither may add to the list of played sounds.
    Utils::playSoundeffectWithSoundId(int64_t(1) << 40); // no such sound: nothing plays
    Utils::playSoundeffectWithSoundId(-2000);
    EXPECT_EQ(SystemSound::playedAlertSounds(), (std::vector<uint32_t>{1307, 1309}));
}

TEST_F(UtilsOverlaysTest, CallPhoneOpensTheTelURLOrSaysTheDeviceCannotCall) {
    Utils::callPhone("13800138000");
    EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{"tel://13800138000"}));
    EXPECT_TRUE(driver.dialogs().empty());

    UIApplication::sharedApplication()->setCanOpenScheme("tel", false);
    Utils::callPhone("13800138000");
    // Still the one URL of the first call: with the scheme switched off the alert takes its place.
    EXPECT_EQ(driver.openedURLs().size(), 1u);
    EXPECT_EQ(driver.snapshot(), "window 375x667\nalert \"提示\" message=\"您的设备不支持电话功能\"\n"
                                 "  button[0] \"确定\" cancel\n");
}
