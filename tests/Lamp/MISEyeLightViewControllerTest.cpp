// The lamp page on a navigation stack, over the simulated radio with two lamps in range:
// scanning by the adapter's state, the chooser, connecting, switching on and off, the
// slider, leaving the page, lamps without name, and the layout.
#include "support/UIFixture.h"

#include "Lamp/BleHalo.h"
#include "Lamp/MISEyeLightViewController.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/bluetooth/BluetoothRadio.h"
#include "Platform/bluetooth/CBPeripheral.h"
#include "Platform/bluetooth/ScriptedLamp.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISViewController.h"

using namespace platform::ui;
using namespace platform::bluetooth;

namespace {
// The ids are the handles by which the tests remove, weaken, drop or fail one lamp on the radio.
// The page itself is operated by lamp name, as in pick("EyeLamp-01").
constexpr const char* kPageLampOne = "A1000000-0000-4000-8000-0000000000A1";
constexpr const char* kPageLampTwo = "B2000000-0000-4000-8000-0000000000B2";
constexpr const char* kPageNameless = "C3000000-0000-4000-8000-0000000000C3";
// The three buttons are found by their image name, so tapImage depends on these strings matching
// what the page loads.
constexpr const char* kScanImage = "EyeLight.bundle/EyeLightScan";
constexpr const char* kOpenImage = "EyeLight.bundle/EyeLightOpen";
constexpr const char* kCloseImage = "EyeLight.bundle/EyeLightClose";
} // namespace

// Base of all the page tests. SetUp puts two named lamps in range and a plain home page on the
// stack but leaves the lamp page unopened, so a test can change the radio or the adapter state
// before it calls open().
class EyeLightPageTest : public testsupport::UIFixture {
protected:
    // The base fixture is set up first, then the lamps are added. Their pointers are kept so that
    // a test can read the brightness a lamp really received, not just what the page shows.
    void SetUp() override {
        UIFixture::SetUp();
        radio = BluetoothRadio::shared();
        one = ScriptedLamp::addTo(radio, kPageLampOne, "EyeLamp-01", -55);
        two = ScriptedLamp::addTo(radio, kPageLampTwo, "EyeLamp-02", -80);
        home = MISViewController::create();
        home->setTitle("校园");
        nav = UINavigationController::initWithRootViewController(home);
        show(nav);
    }

    // The member page holds its own reference to the controller. A test that wants the page to go
    // away has to reset it as well as leave the page.
    void open() {
        page = MISEyeLightViewController::create();
        nav->pushViewController(page, true);
        settle();
    }
    // The driver queue, the main loop and the layout, until nothing is left.
    void settle() {
        // The empty sync waits for driver work queued before it, and that work may post to the
        // main loop. While the main loop still had something to do, the turn starts again and
        // layout is put off. Layout can itself cause work, so queue and loop are looked at once
        // more, and only an idle loop at that point ends the settling.
        auto queue = BleHalo::sharedBleHalo()->bleQueue();
        for (int turn = 0; turn < 10000; ++turn) {
            queue->sync([] {});
            if (platform::RunLoop::main().runOnce()) continue;
            driver.settle();
            queue->sync([] {});
            if (!platform::RunLoop::main().runOnce()) return;
        }
        // The bound turns work that keeps reposting itself into a failure instead of a hang. FAIL
        // leaves only this function, so the calling test carries on.
        FAIL() << "the page never settled";
    }
    void pass(double seconds) {
        advance(seconds);
        settle();
    }
    void tapImage(const char* image) {
        driver.tap(Driver::byImage(image));
        settle();
    }
    void pick(const std::string& button) {
        driver.pickButton(button);
        settle();
    }
    // The overlays a person sees: a wait overlay, or a toast within its second.
    std::vector<std::string> overlayTexts() {
        // An empty result means that no overlay is up. Comparing the whole list with a single text
        // therefore also proves that no second overlay is stacked on it.
        std::vector<std::string> texts;
        for (const auto& o : driver.all(Driver::byKind<ProgressOverlay>()))
            texts.push_back(std::static_pointer_cast<ProgressOverlay>(o)->labelText());
        return texts;
    }
    // The buttons of the chooser on screen, "" when none is.
    std::vector<std::string> chooser() {
        std::vector<std::string> titles;
        // Without a sheet the list is empty, not a list holding only the cancel title. With one,
        // the titles come in button order and the cancel button is checked to be last, which is
        // why the expected lists end in "取消".
        auto sheet = driver.topSheet();
        if (!sheet) return titles;
        EXPECT_EQ(sheet->title(), "选择连接设备");
        for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(sheet->cancelButtonIndex(), sheet->numberOfButtons() - 1);
        return titles;
    }
    // Scans from the page and connects to the lamp chosen.
    void connectFromPage(const std::string& name) {
        // The name must be one the scan offers, since it is picked from the chooser. The second
        // that passes afterwards leaves room for the first brightness to reach the lamp, so
        // callers start from a connected lamp set to 50.
        tapImage(kScanImage);
        pick(name);
        pass(1);
    }
    std::shared_ptr<BleHalo> halo() { return BleHalo::sharedBleHalo(); }

    std::shared_ptr<BluetoothRadio> radio;
    std::shared_ptr<ScriptedLamp> one, two;
    std::shared_ptr<MISViewController> home;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<MISEyeLightViewController> page;
};

// State 5 is the powered-on state of the scan table below. The driver's scanning flag is set
// although the radio is not scanning, so bScanning tells what was asked for and not what the radio
// is doing.
TEST_F(EyeLightPageTest, TheFirstOpeningsOwnScanFindsNothing) {
    open();
    EXPECT_EQ(page->title(), "护眼灯");
    EXPECT_EQ(halo()->getDriverState(), 5);
    EXPECT_TRUE(halo()->bEnabled());
    EXPECT_TRUE(halo()->bScanning());
    EXPECT_FALSE(radio->isScanning()); // asked before the adapter said it was on
    EXPECT_TRUE(chooser().empty());
    EXPECT_TRUE(page->devices.empty());
    EXPECT_FALSE(page->isStartScan());
    EXPECT_EQ(page->lastSliderValue, 0);
    EXPECT_EQ(page->brightnessSlider()->value(), 0);
}

// Discovery by the driver alone is not enough for a chooser: both lamps are in its list, yet the
// page, whose scan button was not tapped, records and shows nothing.
TEST_F(EyeLightPageTest, LampsFoundByALaterOpeningsOwnScanAreNotOffered) {
    open();
    halo()->bleStartScan(true); // as a later opening's scan would
    pass(1);
    EXPECT_TRUE(radio->isScanning());
    EXPECT_EQ(halo()->discoveredPeripherals().size(), 2u);
    EXPECT_TRUE(chooser().empty());
    EXPECT_TRUE(page->devices.empty());
}

// One row of the scan table. The name becomes the ending of the test's name, so it has to be
// unique and made of letters and digits only.
struct ScanStateCase {
    const char* name;
    int64_t state;     // the adapter's; -1: it never reports
    const char* shown; // the overlay
};

class EyeLightScanStateTest : public EyeLightPageTest, public ::testing::WithParamInterface<ScanStateCase> {};

TEST_P(EyeLightScanStateTest, ScanSaysWhatTheAdapterAllows) {
    const auto& c = GetParam();
    // Nothing in range: a scan keeps its overlay.
    radio->removePeripheral(kPageLampOne);
    radio->removePeripheral(kPageLampTwo);
    // The adapter is prepared before the page opens. For -1 the report is delayed by an hour, far
    // beyond the time this test lets pass, so the tap finds a state that is still unknown.
    if (c.state < 0)
        radio->setStateReportDelay(3600);
    else
        radio->setState(c.state);
    open();
    tapImage(kScanImage);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{c.shown});
    // Of the six states only 5 may start a scan, and page and radio must agree on it. The
    // opening's settle has delivered the adapter's report by the time of the tap, so this scan
    // does start, unlike the one made by the opening itself.
    EXPECT_EQ(page->isStartScan(), c.state == 5);
    EXPECT_EQ(radio->isScanning(), c.state == 5);
}

// Unknown, resetting and unauthorized share one text, while unsupported and powered off have their
// own. The last argument names each case by its row instead of its index, for example
// ".../PoweredOff".
INSTANTIATE_TEST_SUITE_P(States, EyeLightScanStateTest,
                         ::testing::Values(ScanStateCase{"Unsupported", 2, "蓝牙不支持"},
                                           ScanStateCase{"PoweredOff", 4, "蓝牙未开启，请开启蓝牙"},
                                           ScanStateCase{"Unknown", -1, "蓝牙连接失败"},
                                           ScanStateCase{"Resetting", 1, "蓝牙连接失败"},
                                           ScanStateCase{"Unauthorized", 3, "蓝牙连接失败"},
                                           ScanStateCase{"PoweredOn", 5, "正在扫描"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts with one lamp in range so that the second can turn up while the first chooser is open.
TEST_F(EyeLightPageTest, EachLampFoundBringsUpTheChooserWithAllFoundSoFar) {
    radio->removePeripheral(kPageLampTwo);
    open();
    tapImage(kScanImage);
    EXPECT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "取消"}));
    EXPECT_TRUE(overlayTexts().empty()); // the scan's overlay went with the chooser
    auto first = driver.topSheet();

    ScriptedLamp::addTo(radio, kPageLampTwo, "EyeLamp-02", -80);
    pass(0.5); // the continuous scan hears it
    EXPECT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-02", "取消"}));
    EXPECT_EQ(driver.dialogs().size(), 1u); // the first chooser made way
    auto second = driver.topSheet();
    // A new lamp brings a new sheet instead of a button added to the old one. The sheet compared
    // after the next two seconds must be this same one, which shows that repeated reports of known
    // lamps do not rebuild it.
    EXPECT_NE(second, first);

    pass(2); // heard again and again, offered once
    EXPECT_EQ(driver.topSheet(), second);
    EXPECT_EQ(page->devices, (std::vector<std::string>{"EyeLamp-01", "EyeLamp-02"}));
}

// The weaker lamp is chosen, so the result can't come from simply taking the first one. The 50 has
// to show up in the page's stored value, the slider and the lamp itself.
TEST_F(EyeLightPageTest, ChoosingALampConnectsItAndSetsItTo50) {
    open();
    tapImage(kScanImage);
    pick("EyeLamp-02");
    EXPECT_EQ(page->lastDeviceName, "EyeLamp-02");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"连接成功"});
    pass(1);
    EXPECT_EQ(page->lastSliderValue, 50);
    EXPECT_EQ(page->brightnessSlider()->value(), 50);
    EXPECT_EQ(two->brightness(), 50); // not lost while the lamp was being checked
    EXPECT_FALSE(one->brightness());
    // The first write to the lamp already carries the brightness: 0x32 is 50. Any other command
    // sent ahead of it would fail this check.
    EXPECT_EQ(radio->writes(ScriptedLamp::kConfigUUID).front(), (Bytes{0xBB, 0x32}));
    EXPECT_NE(driver.snapshot().find("slider 50/255"), std::string::npos);
}

// The failure has to end the wait and leave the page usable. The driver goes on trying the same
// lamp while it scans, so more than one connect call is expected although the message appears
// once.
TEST_F(EyeLightPageTest, AFailedConnectionEndsTheWaitAndSaysSo) {
    radio->setConnectionFails(kPageLampOne, true);
    open();
    tapImage(kScanImage);
    pick("EyeLamp-01");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{MISEyeLightViewController::kConnectFailedText});
    EXPECT_EQ(halo()->getDeviceState(), 3);
    pass(1); // the scan tries the lamp again and again: said once
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_GT(radio->calls("connectPeripheral").size(), 1u);

    // The controls answer again: the other lamp is chosen and connects.
    tapImage(kScanImage);
    pick("EyeLamp-02");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"连接成功"});
    EXPECT_TRUE(radio->isConnected(kPageLampTwo));
}

TEST_F(EyeLightPageTest, AnotherLampsFailedConnectionLeavesTheWaitForTheChosenOne) {
    open();
    tapImage(kScanImage);
    radio->setConnectionFails(kPageLampTwo, true);
    // There is no settle between this call and the pick, so the failure of the second lamp can
    // arrive while the page is waiting for the first. The page has to tell by the lamp whose
    // failure it is.
    ASSERT_TRUE(halo()->bleConnectWithName("EyeLamp-02")); // not asked for by the page
    pick("EyeLamp-01");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"连接成功"});
}

TEST_F(EyeLightPageTest, ALampThatNeverAnswersEndsTheWaitAfterItsTimeOut) {
    open();
    tapImage(kScanImage);
    ASSERT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-02", "取消"}));
    radio->removePeripheral(kPageLampOne); // gone quietly: the attempt waits for it for ever
    pick("EyeLamp-01");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"正在连接"});
    // The two steps bracket the time-out: half a second before its end the wait is still shown,
    // and the remaining half second replaces it with the failure text. A shorter or longer wait
    // fails one of the two checks.
    pass(MISEyeLightViewController::kConnectWaitSeconds - 0.5);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"正在连接"});
    pass(0.5);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{MISEyeLightViewController::kConnectFailedText});
    EXPECT_EQ(radio->calls("cancelPeripheralConnection").size(), 1u); // the attempt is given up
    pass(1);
    EXPECT_TRUE(overlayTexts().empty());

    // Back in reach, the lamp given up is not connected behind the page's back; the
    // controls answer again.
    ScriptedLamp::addTo(radio, kPageLampOne, "EyeLamp-01", -55);
    pass(1);
    EXPECT_FALSE(radio->isConnected(kPageLampOne));
    // Tapping scan is needed only when no chooser is up.
    if (chooser().empty()) tapImage(kScanImage); // the scan going on may have offered it already
    ASSERT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-02", "取消"}));
    pick("EyeLamp-02");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"连接成功"});
    EXPECT_TRUE(radio->isConnected(kPageLampTwo));
}

// One second has already passed in connectFromPage, so the full wait added here goes beyond the
// time-out. A time-out still alive after the success would show the failure text or cancel the
// good connection, and both are checked.
TEST_F(EyeLightPageTest, AConnectionInTimeSaysNothingWhenItsWaitWouldHaveEnded) {
    open();
    connectFromPage("EyeLamp-01");
    pass(MISEyeLightViewController::kConnectWaitSeconds);
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_TRUE(radio->isConnected(kPageLampOne));
    EXPECT_TRUE(radio->calls("cancelPeripheralConnection").empty());
}

TEST_F(EyeLightPageTest, ALampTheDriverNoLongerListsIsNotWaitedFor) {
    open();
    tapImage(kScanImage);
    // The chooser is filled before the lamp weakens, so it still offers a name that the driver has
    // dropped by the time it is picked. The page then has to report failure at once, without a
    // connect call, instead of waiting out the time-out.
    ASSERT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-02", "取消"}));
    radio->setRSSI(kPageLampOne, -100); // too weak: the driver lets it go at the next report
    pass(0.5);
    ASSERT_EQ(halo()->discoveredPeripherals().size(), 1u);
    pick("EyeLamp-01");
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{MISEyeLightViewController::kConnectFailedText});
    EXPECT_TRUE(radio->calls("connectPeripheral").empty());
}

// The same refusal reached through the on button. Weakening takes the lamp off the discovered list
// but leaves its connection up, so being connected does not imply being listed. The earlier toast
// must be gone first, or the overlay check could not tell the two messages apart.
TEST_F(EyeLightPageTest, OnForALampTheDriverNoLongerListsIsNotWaitedFor) {
    open();
    connectFromPage("EyeLamp-01");
    radio->setRSSI(kPageLampOne, -100);
    pass(1); // the success toast is gone, and the weak lamp left the driver's list
    ASSERT_TRUE(radio->isConnected(kPageLampOne));
    ASSERT_EQ(halo()->discoveredPeripherals().size(), 1u);
    tapImage(kOpenImage);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{MISEyeLightViewController::kConnectFailedText});
}

TEST_F(EyeLightPageTest, AScanThatFindsNoLampEndsItsWaitAndSaysSoButGoesOn) {
    radio->removePeripheral(kPageLampOne);
    radio->removePeripheral(kPageLampTwo);
    open();
    tapImage(kScanImage);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"正在扫描"});
    // As with connecting, the wait is checked half a second before its end and at its end. What
    // ends is only the overlay: the radio must still be scanning afterwards, or the lamp added
    // below would not be offered.
    pass(MISEyeLightViewController::kScanWaitSeconds - 0.5);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"正在扫描"});
    pass(0.5);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{MISEyeLightViewController::kNoLampFoundText});
    pass(1);
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_TRUE(radio->isScanning());

    // A lamp that comes into reach later is still offered.
    ScriptedLamp::addTo(radio, kPageLampOne, "EyeLamp-01", -55);
    pass(0.5);
    EXPECT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "取消"}));
}

// Finding lamps settles the scan's wait, whether or not one is chosen. After the cancel there is
// no connection, so a message at the end of the wait could only come from a time-out left running.
TEST_F(EyeLightPageTest, AScanThatFoundALampSaysNothingWhenItsWaitWouldHaveEnded) {
    open();
    tapImage(kScanImage);
    pick("取消");
    pass(MISEyeLightViewController::kScanWaitSeconds);
    EXPECT_TRUE(overlayTexts().empty());
}

// Cancelling is tried in both situations: before a choice the name stays unset, and after one it
// keeps the connected lamp's name.
TEST_F(EyeLightPageTest, CancelLeavesTheNameAsItWas) {
    open();
    tapImage(kScanImage);
    pick("取消");
    EXPECT_FALSE(page->lastDeviceName);
    EXPECT_TRUE(radio->calls("connectPeripheral").empty());

    connectFromPage("EyeLamp-01");
    tapImage(kScanImage); // connected: the chooser of what was offered
    EXPECT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-02", "取消"}));
    // The earlier connection has already been counted, so the check compares with this number
    // instead of expecting no calls.
    const size_t connects = radio->calls("connectPeripheral").size();
    pick("取消");
    EXPECT_EQ(page->lastDeviceName, "EyeLamp-01");
    EXPECT_EQ(radio->calls("connectPeripheral").size(), connects);
}

// Off sends 0 to the lamp but leaves the slider and lastSliderValue at 120. That remembered value
// is what on sends back, so storing the 0 would make on leave the lamp dark.
TEST_F(EyeLightPageTest, TheSliderSetsTheBrightnessAndOnRestoresItAfterOff) {
    open();
    connectFromPage("EyeLamp-01");
    driver.slide(page->brightnessSlider(), 120);
    settle();
    EXPECT_EQ(one->brightness(), 120);
    EXPECT_EQ(page->lastSliderValue, 120);

    tapImage(kCloseImage);
    pass(0.2);
    EXPECT_EQ(one->brightness(), 0);
    EXPECT_EQ(page->brightnessSlider()->value(), 120);
    EXPECT_EQ(page->lastSliderValue, 120);

    tapImage(kOpenImage); // the lamp is announced again
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"连接成功"});
    pass(1);
    EXPECT_EQ(one->brightness(), 120);
    EXPECT_EQ(page->brightnessSlider()->value(), 120);
}

// On has two ways of not connecting. With no lamp chosen it is silent; with a chosen lamp whose
// link has dropped it shows a message. Neither may add a connect call.
TEST_F(EyeLightPageTest, OnBeforeAChoiceDoesNothingAndWithoutALampSaysSo) {
    open();
    tapImage(kOpenImage);
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_TRUE(radio->calls("connectPeripheral").empty());

    connectFromPage("EyeLamp-01");
    pass(1); // the success toast is gone
    radio->drop(kPageLampOne);
    settle();
    EXPECT_EQ(halo()->getDeviceState(), 2);
    const size_t connects = radio->calls("connectPeripheral").size();
    tapImage(kOpenImage);
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"无已连接设备"});
    EXPECT_EQ(radio->calls("connectPeripheral").size(), connects);
}

TEST_F(EyeLightPageTest, ScanWhileConnectedListsTheConnectedLampsAndStartsNoScan) {
    open();
    // Connected by the driver, not from this page: the page has offered nothing yet.
    halo()->bleStartScan(false);
    settle();
    ASSERT_TRUE(halo()->bleConnectWithName("EyeLamp-02"));
    settle();
    pass(1);
    // Earlier scans are counted here, so the tap is measured by whether it adds one. The chooser
    // then holds only the connected lamp, although the other one is in range too.
    const size_t scans = radio->calls("scanForPeripheralsWithServices").size();
    tapImage(kScanImage);
    EXPECT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-02", "取消"}));
    EXPECT_EQ(radio->calls("scanForPeripheralsWithServices").size(), scans);
    EXPECT_FALSE(page->isStartScan());
}

// The nameless lamp is the strongest in range and still has to be missing from the chooser. The
// second half checks the other source of names, the connected lamps.
TEST_F(EyeLightPageTest, LampsWithoutNameAreNotOffered) {
    ScriptedLamp::addTo(radio, kPageNameless, std::nullopt, -50);
    open();
    tapImage(kScanImage);
    EXPECT_EQ(chooser(), (std::vector<std::string>{"EyeLamp-01", "EyeLamp-02", "取消"}));
    pick("取消");

    // A nameless lamp connected (by the driver): nothing to choose from.
    page.reset();
    nav->popViewControllerAnimated(false);
    settle();
    radio->removePeripheral(kPageLampOne);
    radio->removePeripheral(kPageLampTwo);
    open();
    halo()->bleStartScan(false);
    settle();
    // A lamp without a name can be addressed only by its id. It is then the one connected lamp,
    // and with no name to list the tap must not bring up a chooser that has only a cancel button.
    ASSERT_TRUE(halo()->bleConnectWithUUIDString(kPageNameless));
    settle();
    pass(1);
    tapImage(kScanImage);
    EXPECT_TRUE(chooser().empty());
    EXPECT_TRUE(page->devices.empty());
}

TEST_F(EyeLightPageTest, LeavingThePageStopsTheScanAndDisconnectsForGood) {
    open();
    connectFromPage("EyeLamp-01");
    ASSERT_TRUE(radio->isConnected(kPageLampOne));
    // Clearing the record makes the counts below cover the leaving alone: one stopped scan and one
    // cancelled connection.
    radio->clearCalls();
    std::weak_ptr<MISEyeLightViewController> gone = page;
    page.reset();
    driver.back();
    settle();
    // The weak pointer shows that nothing, such as an observer or a pending time-out, keeps the
    // page alive after it is left.
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(radio->calls("stopScan").size(), 1u);
    EXPECT_EQ(radio->calls("cancelPeripheralConnection").size(), 1u);
    EXPECT_FALSE(radio->isConnected(kPageLampOne));
    EXPECT_FALSE(radio->isScanning());
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(BleNotifyDidConnect), 0u);
    // The lamp is still in range, so these seconds would give the driver the chance to connect it
    // again. It must stay disconnected.
    pass(3);
    EXPECT_FALSE(radio->isConnected(kPageLampOne));
    EXPECT_TRUE(halo()->connectToPeripherals().empty());

    // Opened again: from the start, slider at 0.
    open();
    EXPECT_EQ(page->brightnessSlider()->value(), 0);
    EXPECT_FALSE(page->lastDeviceName);
}

// The expected numbers are for a screen 375 wide and 667 high. The 50-wide on button is centred at
// (375 - 50) / 2 = 162.5. The gap between buttons is (375 - 210) / 3 = 55, which puts scan at
// 162.5 - 55 - 50 = 57.5 and off at 162.5 + 50 + 55 = 267.5.
TEST_F(EyeLightPageTest, TheViewsAreLaidOutForTheScreen) {
    open();
    EXPECT_EQ(page->view()->backgroundColor(), UIColor::rgb(149, 169, 199));
    EXPECT_EQ(page->iconImageView()->frame(), (CGRect{{97.5, 50}, {180, 180}}));
    EXPECT_EQ(page->openLightView()->frame(), (CGRect{{162.5, 280}, {50, 80}}));
    EXPECT_EQ(page->scanDeviceView()->frame(), (CGRect{{57.5, 280}, {50, 80}}));
    EXPECT_EQ(page->closeLightView()->frame(), (CGRect{{267.5, 280}, {50, 80}}));
    EXPECT_EQ(page->sliderIconImageView()->frame(), (CGRect{{57.5, 513}, {30, 30}}));
    // The slider starts 10 after its icon, at 57.5 + 30 + 10 = 97.5, and ends at 317.5, level with
    // the right edge of the off button.
    EXPECT_EQ(page->brightnessSlider()->frame(), (CGRect{{97.5, 513}, {220, 30}}));
    auto button = driver.get(Driver::byImage(kScanImage));
    EXPECT_EQ(button->frame(), (CGRect{{0, 10}, {50, 50}}));
    auto title = driver.get(Driver::byText("扫描"));
    EXPECT_EQ(title->frame(), (CGRect{{0, 70}, {50, 20}}));
    auto label = std::static_pointer_cast<UILabel>(title);
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::Center);
    auto slider = page->brightnessSlider();
    // A slider that is not continuous reports its value when the drag ends, so one drag does not
    // send a stream of brightness changes.
    EXPECT_FALSE(slider->isContinuous());
    EXPECT_EQ(slider->maximumValue(), 255);
    ASSERT_TRUE(slider->thumbImageForState(UIControlStateNormal));
    EXPECT_EQ(slider->thumbImageForState(UIControlStateNormal)->name(), "EyeLight.bundle/EyeLightSlider");
    EXPECT_EQ(page->iconImageView()->image()->name(), "EyeLight.bundle/EyeLightIcon");
    EXPECT_TRUE(driver.query(Driver::byText("开启")));
    EXPECT_TRUE(driver.query(Driver::byText("关闭")));
}

TEST_F(EyeLightPageTest, AShortScreenTightensTheLayout) {
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
    // SetUp has already built a window and a stack for the taller screen. Both are made anew after
    // the bounds change, so that the page is laid out for 320 by 480.
    window = UIWindow::create();
    window->makeKeyAndVisible();
    home = MISViewController::create();
    nav = UINavigationController::initWithRootViewController(home);
    show(nav);
    open();
    // Here the gap is 110 / 3, about 36.67, so scan starts near 48.33 and off near 221.67. Thirds
    // are not exact in floating point, hence the comparison with a tolerance.
    const double gap = (320.0 - 210) / 3;
    EXPECT_EQ(page->openLightView()->frame(), (CGRect{{135, 250}, {50, 80}}));
    EXPECT_NEAR(page->scanDeviceView()->frame().minX(), 135 - gap - 50, 1e-6);
    EXPECT_NEAR(page->closeLightView()->frame().minX(), 185 + gap, 1e-6);
    // This comes to 366, so the icon's lower edge is 20 above the bottom of the area left after
    // taking off 64. On the taller screen the same distance is 667 - 64 - 543 = 60.
    EXPECT_EQ(page->sliderIconImageView()->frame().minY(), 480 - 64 - 20 - 30);
    // The main screen is shared, so the size has to be put back for later tests. The checks in
    // this test are EXPECTs, which carry on after a failure; an ASSERT above would return early
    // and skip this line.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
}
