// The notification settings over a signed-in session: the confirmation filter sent at
// each switch, the alert sound chosen and played locally, and the reminding window,
// changed locally and sent once whenever its page leaves the stack.
#include "Shell/SettingsTestSupport.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/media/SystemSound.h"
#include "Platform/ui/UIDatePicker.h"
#include "Shell/Settings/MISMsgNotifyTimeIntevalViewController.h"
#include "Shell/Settings/MISNotifySoundSettingViewController.h"
#include "Shell/Settings/MISRecMsgNotifySettingViewController.h"

#include <functional>

using namespace settingstest;
using namespace platform::ui;
using platform::media::SystemSound;

namespace {
constexpr int64_t kAllDay = MISSetting::kNoNotifyTimeWindow;
// One byte each for start hour, start minute, end hour and end minute, from the high byte down: 08
// 00 14 00 is 08:00 to 20:00, as 0x14 is 20.
constexpr int64_t kEightToEight = 0x08001400;
} // namespace

// The helpers used by the case tables are public because the tables' lambdas are not members of
// the fixture and could not reach protected ones.
class NotifyTimeFixture : public SettingsFixture {
protected:
    std::shared_ptr<MISMsgNotifyTimeIntevalViewController> openTimePage(int64_t notifyTime) {
        // Stored before the page is made, so that the page opens on this window.
        setting->notifyTime = notifyTime;
        page = open(MISMsgNotifyTimeIntevalViewController::create());
        return page;
    }
    // Finds the picker by kind, so it serves the start and the end sheet alike, but a sheet has to
    // be open.
    std::shared_ptr<UIDatePicker> picker() { return driver.get<UIDatePicker>(Driver::byKind<UIDatePicker>()); }
    // Opens the sheet of the start (row 1) or the end (row 2), turns it to the time and
    // confirms with "完成".
    void chooseTime(int64_t row, const std::string& time) {
        tapRow(page, 1, row);
        auto p = picker();
        // The picker holds a full date, and its limits are full dates too. Keeping its own day and
        // replacing just the time makes the limits compare by time of day.
        const std::string day = UIDatePicker::displayText(p->date(), UIDatePickerMode::Date);
        driver.pickDate(p, *Utils::dateFromString(day + " " + time, "yyyy-MM-dd HH:mm"));
        driver.tap(Driver::byText("完成"));
    }
    // The request expected for a window, its four bytes written as hex in the order they are
    // stored.
    static std::string window(const char* bytes) { return requestHex(0x2120, testsupport::hex(bytes)); }

    // A strong reference: a test that checks the page's destruction must reset it first, and can't
    // use the row helpers after that.
    std::shared_ptr<MISMsgNotifyTimeIntevalViewController> page;

public:
    // What a person does on the page, for the tables of cases.
    void pick(int64_t row, const std::string& time) { chooseTime(row, time); }
    void toggleAllDay() { toggleRow(page, 0, 0); }
    void backItem() { driver.back(); }
    void dragBack() { driver.dragBack(200); }
    // Animated, so the caller has to let the driver settle before looking at the stack.
    void popToRoot() { nav->popToRootViewControllerAnimated(true); }
    // Another screen comes over the page and goes again: the page stays in its stack.
    void coverAndUncover() {
        nav->pushViewController(MISViewController::create(), true);
        // The push has to finish first, or the back that follows would meet a transition still
        // running.
        driver.settle();
        driver.back();
    }
};

// ---- The reminding window: what leaving the page sends -------------------------------------------------------

struct WindowCase {
    // One way of changing the window and one way of leaving the page. The name becomes part of the
    // test's name, so it must be made of letters and digits.
    const char* name;
    // The stored window the page opens on.
    int64_t notifyTime;
    // Runs while the fixture still holds the page, so it may tap and toggle rows.
    std::function<void(NotifyTimeFixture&)> change;
    // Runs after the fixture has let go of the page, so it may work through the driver and the
    // stack but not through page.
    std::function<void(NotifyTimeFixture&)> leave;
    // The four bytes of the one request expected, as hex text.
    const char* sent;
    // The stored window expected once the change is made, and still the same after leaving.
    int64_t kept;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class NotifyTimeLeaveTest : public NotifyTimeFixture, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(NotifyTimeLeaveTest, TheWindowGoesToTheServerOnceWhenThePageLeavesItsStack) {
    const WindowCase& c = GetParam();
    openTimePage(c.notifyTime);
    c.change(*this);
    // Nothing is sent while the page is open.
    EXPECT_TRUE(requestsOf(0x2120).empty());
    // The stored value changes at once, ahead of the request, which waits until the page leaves.
    EXPECT_EQ(setting->notifyTime, c.kept);

    // With the fixture's reference dropped before leaving, the stack's is the one that should end;
    // a page kept alive by its own sheet or handlers would fail the expiry check.
    std::weak_ptr<MISMsgNotifyTimeIntevalViewController> gone = page;
    page.reset();
    c.leave(*this);
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(gone.expired());
    // The whole list is compared, so a missing request and a second one both fail.
    EXPECT_EQ(requestsOf(0x2120), (std::vector<std::string>{window(c.sent)}));
    EXPECT_EQ(setting->notifyTime, c.kept);
}

// The default window is sent even though nothing was changed. Times go out as plain numbers in
// bytes: 07:30 is 07 1E, 21:15 is 15 0F and 18:05 is 12 05. Covering the page counts as the
// change, not the leaving, so a page that sent its window whenever it disappeared would fail the
// check that nothing has gone out yet.
INSTANTIATE_TEST_SUITE_P(
    Roads, NotifyTimeLeaveTest,
    ::testing::Values(
        WindowCase{"BackOnTheDefault", kAllDay, [](NotifyTimeFixture&) {}, [](NotifyTimeFixture& t) { t.backItem(); }, "FF FF FF FF", kAllDay},
        WindowCase{"AllDayOffThenBack", kAllDay, [](NotifyTimeFixture& t) { t.toggleAllDay(); }, [](NotifyTimeFixture& t) { t.backItem(); },
                   "08 00 14 00", kEightToEight},
        WindowCase{"AllDayOnAgainFromAChosenWindow", 0x071E150F, [](NotifyTimeFixture& t) { t.toggleAllDay(); },
                   [](NotifyTimeFixture& t) { t.backItem(); }, "FF FF FF FF", kAllDay},
        WindowCase{"StartAloneThenBack", kEightToEight, [](NotifyTimeFixture& t) { t.pick(1, "07:30"); },
                   [](NotifyTimeFixture& t) { t.backItem(); }, "07 1E 14 00", 0x071E1400},
        WindowCase{"StartAndEndThenBack", kEightToEight,
                   [](NotifyTimeFixture& t) {
                       // Each pick opens its own sheet and replaces two of the four bytes:
                       // 08001400 becomes 071E1400, then 071E150F.
                       t.pick(1, "07:30");
                       t.pick(2, "21:15");
                   },
                   [](NotifyTimeFixture& t) { t.backItem(); }, "07 1E 15 0F", 0x071E150F},
        WindowCase{"CoveredByAnotherScreenThenBack", kEightToEight, [](NotifyTimeFixture& t) { t.coverAndUncover(); },
                   [](NotifyTimeFixture& t) { t.backItem(); }, "08 00 14 00", kEightToEight},
        WindowCase{"DragBack", kAllDay, [](NotifyTimeFixture& t) { t.toggleAllDay(); }, [](NotifyTimeFixture& t) { t.dragBack(); },
                   "08 00 14 00", kEightToEight},
        WindowCase{"PopToTheRoot", kEightToEight, [](NotifyTimeFixture& t) { t.pick(2, "18:05"); }, [](NotifyTimeFixture& t) { t.popToRoot(); },
                   "08 00 12 05", 0x08001205}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

class NotifyTimePageTest : public NotifyTimeFixture {};

TEST_F(NotifyTimePageTest, AllDayShowsOneSectionWithTheFooterAndAWindowShowsItsTimes) {
    openTimePage(kAllDay);
    EXPECT_NE(driver.snapshot().find("navbar \"信息提醒时间段\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(rows(page), "cell 0.0 (MISSettingTitleSwitchCell)\n  label \"全天提醒\"\n  switch on\n");
    EXPECT_EQ(page->titleForFooterInSection(*page->table(), 0), "关闭全天提醒后，消息只在设定时间内提醒。");
    EXPECT_NE(driver.snapshot().find("关闭全天提醒后，消息只在设定时间内提醒。"), std::string::npos) << driver.snapshot();

    // Turning all-day reminding off from the default stores 08:00 to 20:00, which the rows of the
    // second section then show.
    toggleRow(page, 0, 0);
    EXPECT_EQ(rows(page), "cell 0.0 (MISSettingTitleSwitchCell)\n  label \"全天提醒\"\n  switch off\n"
                          "cell 1.0 (MISSettingTitleOnlyCell)\n  label \"分时段提醒\"\n"
                          "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"开始时间\"\n  label \"08:00\"\n"
                          "cell 1.2 (MISSettingTitleContentSelectCell) disclosure\n  label \"结束时间\"\n  label \"20:00\"\n");
    // The footer goes with all-day reminding.
    EXPECT_EQ(page->titleForFooterInSection(*page->table(), 0), std::nullopt);
    EXPECT_EQ(page->titleForFooterInSection(*page->table(), 1), std::nullopt);
    EXPECT_EQ(driver.snapshot().find("关闭全天提醒后"), std::string::npos) << driver.snapshot();
}

TEST_F(NotifyTimePageTest, AnUnsetByteShowsAsTheStartOrTheEndOfTheDay) {
    // A window from the server with a byte left at 255 in each time.
    openTimePage(0x08FFFF0A);
    // The window 08 FF FF 0A has the start's minute and the end's hour unset. An unset start
    // minute shows as 00, giving 08:00; an unset end hour shows as 23, giving 23:10.
    EXPECT_EQ(rowText(page, 1, 1), "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"开始时间\"\n  label \"08:00\"\n");
    EXPECT_EQ(rowText(page, 1, 2), "cell 1.2 (MISSettingTitleContentSelectCell) disclosure\n  label \"结束时间\"\n  label \"23:10\"\n");
    // The replacement is for display alone: the page's own values keep the 255.
    EXPECT_EQ(page->startMinute(), 255);
    EXPECT_EQ(page->endHour(), 255);
}

TEST_F(NotifyTimePageTest, TheStartCannotPassTheEndNorTheEndComeBeforeTheStart) {
    openTimePage(kEightToEight);
    tapRow(page, 1, 1);
    auto start = picker();
    EXPECT_EQ(start->datePickerMode(), UIDatePickerMode::Time);
    EXPECT_EQ(start->displayText(), "08:00");
    // Each sheet is limited on one side, by the other time: the start has a maximum and no
    // minimum, the end a minimum and no maximum.
    ASSERT_TRUE(start->maximumDate());
    EXPECT_EQ(UIDatePicker::displayText(*start->maximumDate(), UIDatePickerMode::Time), "20:00");
    EXPECT_FALSE(start->minimumDate());
    // Turned past the end, the wheel stops at it.
    const std::string day = UIDatePicker::displayText(start->date(), UIDatePickerMode::Date);
    // 22:40 lies past the 20:00 limit, so the wheel comes to rest on 20:00.
    driver.pickDate(start, *Utils::dateFromString(day + " 22:40", "yyyy-MM-dd HH:mm"));
    EXPECT_EQ(start->displayText(), "20:00");
    driver.tap(Driver::byText("完成"));
    // The limit itself is allowed, so the start may equal the end: 14 00 14 00 is 20:00 to 20:00.
    EXPECT_EQ(setting->notifyTime, 0x14001400);
    EXPECT_EQ(rowText(page, 1, 1), "cell 1.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"开始时间\"\n  label \"20:00\"\n");

    // The start was just moved to 20:00, which would be the end sheet's minimum. Putting 08:00
    // back gives the second half a range to turn in, and the sheet opened next goes by this value.
    setting->notifyTime = kEightToEight;
    tapRow(page, 1, 2);
    auto end = picker();
    EXPECT_EQ(end->displayText(), "20:00");
    ASSERT_TRUE(end->minimumDate());
    EXPECT_EQ(UIDatePicker::displayText(*end->minimumDate(), UIDatePickerMode::Time), "08:00");
    EXPECT_FALSE(end->maximumDate());
    const std::string endDay = UIDatePicker::displayText(end->date(), UIDatePickerMode::Date);
    // The mirror case: 06:00 lies before the start, so the end is held at 08:00.
    driver.pickDate(end, *Utils::dateFromString(endDay + " 06:00", "yyyy-MM-dd HH:mm"));
    EXPECT_EQ(end->displayText(), "08:00");
}

TEST_F(NotifyTimePageTest, ASheetClosedWithoutDoneChangesNothingAndOtherRowsOnlyLetGo) {
    openTimePage(kEightToEight);
    // Row 0 is the section's heading: a tap opens no sheet, and the row doesn't stay selected.
    tapRow(page, 1, 0);
    EXPECT_EQ(driver.query(Driver::byKind<UIDatePicker>()), nullptr);
    EXPECT_FALSE(page->table()->indexPathForSelectedRow());
    tapRow(page, 1, 1);
    // An hour earlier is 07:00, which is within the start's limit. It would be accepted if
    // confirmed, so an unchanged setting shows that closing the sheet discarded it.
    driver.pickDate(picker(), picker()->date().dateByAddingTimeInterval(-3600));
    // A tap beside the picker closes the sheet without taking the time.
    driver.tapAt(driver.window(), CGPoint{187, 100});
    EXPECT_EQ(driver.query(Driver::byKind<UIDatePicker>()), nullptr);
    EXPECT_EQ(setting->notifyTime, kEightToEight);
}

TEST_F(NotifyTimePageTest, ATimeConfirmedAfterThePageIsGoneTouchesNothing) {
    openTimePage(kEightToEight);
    tapRow(page, 1, 1);
    // Held by the test so that the picker can still be turned once the page is destroyed.
    auto p = picker();
    std::weak_ptr<MISMsgNotifyTimeIntevalViewController> gone = page;
    // The stack's reference goes with the pop below. The open sheet must not own the page, or the
    // expiry check would fail.
    page.reset();
    nav->popToRootViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(gone.expired());
    driver.pickDate(p, p->date().dateByAddingTimeInterval(-3600));
    // The sheet is still there to be confirmed after its page has gone, so its handler has to cope
    // with a missing page. Had the time been taken, the setting would read 07 00 14 00.
    driver.tap(Driver::byText("完成"));
    EXPECT_EQ(setting->notifyTime, kEightToEight);
}

// ---- The new-message page and the alert sound ----------------------------------------------------------------

class NewMessageSettingsTest : public SettingsFixture {
protected:
    std::shared_ptr<MISRecMsgNotifySettingViewController> openPage() {
        page = open(MISRecMsgNotifySettingViewController::create());
        return page;
    }
    // Held so that a test can return from a deeper page and read these rows again.
    std::shared_ptr<MISRecMsgNotifySettingViewController> page;
};

TEST_F(NewMessageSettingsTest, TheDefaultsShowTheFilterOffAndTheFirstSound) {
    openPage();
    EXPECT_NE(driver.snapshot().find("navbar \"接收新消息提醒\""), std::string::npos) << driver.snapshot();
    // The label numbers sounds from one while the stored id counts from zero, so the first sound,
    // id 0, shows as \"提示音1\".
    EXPECT_EQ(rows(page), "cell 0.0 (MISSettingTitleSwitchCell)\n  label \"不提醒确认信息\"\n  switch off\n"
                          "cell 1.0 (MISSettingTitleContentSelectCell) disclosure\n  label \"提示音设置\"\n  label \"提示音1\"\n"
                          "cell 2.0 (MISSettingTitleSelectCell) disclosure\n  label \"信息提醒时间段\"\n");
    EXPECT_EQ(page->titleForFooterInSection(*page->table(), 0),
              "开启将不再对家长的确认信息进行声音提醒。例如：已收到、谢谢等类似的确认信息。");
    EXPECT_EQ(page->titleForFooterInSection(*page->table(), 1), std::nullopt);
}

TEST_F(NewMessageSettingsTest, TheFilterSwitchSendsEachNewValue) {
    openPage();
    toggleRow(page, 0, 0);
    EXPECT_TRUE(setting->isFilterConfirmMsg);
    EXPECT_EQ(rowText(page, 0, 0), "cell 0.0 (MISSettingTitleSwitchCell)\n  label \"不提醒确认信息\"\n  switch on\n");
    toggleRow(page, 0, 0);
    EXPECT_FALSE(setting->isFilterConfirmMsg);
    // Unlike the reminding window, which waits for its page to leave, the filter goes out at each
    // toggle: first 1, then 0.
    EXPECT_EQ(requestsOf(0x2124), (std::vector<std::string>{requestHex(0x2124, {1}), requestHex(0x2124, {0})}));
}

TEST_F(NewMessageSettingsTest, TheRowsOpenTheSoundAndTimePagesWithTheTabBarHidden) {
    openPage();
    tapRow(page, 1, 0);
    // The dynamic cast tells which page was opened; it gives null for a page of another type,
    // which stops the test before the pointer is used.
    auto sound = std::dynamic_pointer_cast<MISNotifySoundSettingViewController>(nav->viewControllers().back());
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->hidesBottomBarWhenPushed());
    driver.back();
    // The row lets go of its selection by the time its page has been left.
    EXPECT_FALSE(page->table()->indexPathForSelectedRow());
    tapRow(page, 2, 0);
    auto time = std::dynamic_pointer_cast<MISMsgNotifyTimeIntevalViewController>(nav->viewControllers().back());
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->hidesBottomBarWhenPushed());
    // The switch row opens nothing.
    driver.back();
    tapRow(page, 0, 0);
    EXPECT_EQ(nav->viewControllers().back(), page);
}

TEST_F(NewMessageSettingsTest, AChosenSoundIsCheckedPlayedAndShownButNotSent) {
    setting->isSpeakerMode = true;
    openPage();
    tapRow(page, 1, 0);
    auto sound = std::dynamic_pointer_cast<MISNotifySoundSettingViewController>(nav->viewControllers().back());
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(driver.snapshot().find("navbar \"提示音设置\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(rows(sound), "cell 0.0 (MISSettingTitleOnlyCell) checked\n  label \"铃声1\"\n"
                           "cell 0.1 (MISSettingTitleOnlyCell)\n  label \"铃声2\"\n"
                           "cell 0.2 (MISSettingTitleOnlyCell)\n  label \"铃声3\"\n"
                           "cell 0.3 (MISSettingTitleOnlyCell)\n  label \"铃声4\"\n");
    // Drops what opening the pages may have sent, so that the list read after the tap holds just
    // what came later.
    server->clearRequests();

    driver.tap(Driver::byText("铃声3"));
    // The id is the row's index, so the third row stores 2.
    EXPECT_EQ(setting->notifySoundId.get(), 2);
    EXPECT_EQ(sound->curentIndexPath, at(0, 2));
    EXPECT_EQ(rowText(sound, 0, 0), "cell 0.0 (MISSettingTitleOnlyCell)\n  label \"铃声1\"\n");
    EXPECT_EQ(rowText(sound, 0, 2), "cell 0.2 (MISSettingTitleOnlyCell) checked\n  label \"铃声3\"\n");
    EXPECT_FALSE(sound->table()->indexPathForSelectedRow());
    EXPECT_EQ(SystemSound::playedAlertSounds(), (std::vector<uint32_t>{1309}));
    // Called for its side effect and not its result: it puts a marker request behind anything
    // already sent. Finding the marker alone afterwards shows that the choice sent nothing under
    // any command, not just under this one.
    requestsOf(0x2122);
    EXPECT_EQ(requestCodes(), (std::vector<int16_t>{testsupport::kMarkerCommand})) << "only the marker reached the server";

    // The page below follows the choice.
    driver.back();
    // The page below was built while another sound was set, so its row has to be refreshed; id 2
    // shows as \"提示音3\".
    EXPECT_EQ(rowText(page, 1, 0),
              "cell 1.0 (MISSettingTitleContentSelectCell) disclosure\n  label \"提示音设置\"\n  label \"提示音3\"\n");
}

TEST_F(NewMessageSettingsTest, ASoundOutsideTheFourChecksNoRow) {
    // The four rows stand for ids 0 to 3. Id 7 matches none of them, yet the label is still worked
    // out as id plus one, giving \"提示音8\".
    setting->notifySoundId = 7;
    openPage();
    EXPECT_EQ(rowText(page, 1, 0),
              "cell 1.0 (MISSettingTitleContentSelectCell) disclosure\n  label \"提示音设置\"\n  label \"提示音8\"\n");
    tapRow(page, 1, 0);
    auto sound = std::dynamic_pointer_cast<MISNotifySoundSettingViewController>(nav->viewControllers().back());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(rows(sound).find("checked"), std::string::npos) << rows(sound);
    // A tap then checks the row.
    tapRow(sound, 0, 3);
    EXPECT_EQ(setting->notifySoundId.get(), 3);
    EXPECT_EQ(rowText(sound, 0, 3), "cell 0.3 (MISSettingTitleOnlyCell) checked\n  label \"铃声4\"\n");
}
