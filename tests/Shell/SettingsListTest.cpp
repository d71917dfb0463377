// The settings list, the general settings, the about page and the update notes over a
// signed-in session: the rows and the pages they open, the sign-out and the reset with
// what each leaves on the device and tells the server.
#include "Shell/SettingsTestSupport.h"

#include "Core/MISSetting.h"
#include "Core/MISUserLoginSetting.h"
#include "Platform/Bundle.h"
#include "Platform/Paths.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextView.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/Settings/MISAboutViewController.h"
#include "Shell/Settings/MISFontSizeViewController.h"
#include "Shell/Settings/MISGeneralViewController.h"
#include "Shell/Settings/MISPrivateViewController.h"
#include "Shell/Settings/MISRecMsgNotifySettingViewController.h"
#include "Shell/Settings/MISSettingViewController.h"
#include "Shell/Settings/MISUpdateDescribeViewController.h"

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace settingstest;
using namespace platform::ui;

namespace {

// The files under Documents/Users, the users' databases and the flag file (without the
// databases' journals, which come and go with their connections).
std::vector<std::string> usersFiles() {
    // Builds a sorted list of paths relative to Documents/Users, so tests can compare the lists
    // taken before and after a sign-out or reset with a plain ==.
    std::vector<std::string> names;
    const auto folder = std::filesystem::path(platform::paths::documents()) / "Users";
    std::error_code ec;
    // The error_code forms of the constructor and of increment do not throw: when the folder is
    // missing, ec is set, the loop body never runs and the result is an empty list. An error in
    // the middle of the walk ends it with the names gathered so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) {
            // Relative to the folder, so a name keeps its user's subfolder but not the test's
            // root.
            const std::string name = std::filesystem::relative(it->path(), folder).string();
            if (!name.ends_with("-wal") && !name.ends_with("-shm")) names.push_back(name);
        }
    // A directory walk has no defined order, and without the sort two lists of the same files
    // could compare unequal.
    std::sort(names.begin(), names.end());
    return names;
}

// True for a Page or a class derived from it, false for null. Each instantiation is a plain
// function that fits ListRow::opens.
template <class Page>
bool isPage(const std::shared_ptr<UIViewController>& vc) {
    return std::dynamic_pointer_cast<Page>(vc) != nullptr;
}

} // namespace

// Drives the settings list over the signed-in session that SettingsFixture supplies. A test opens
// a page, taps through the driver and then compares three things: the page on top or at the root,
// the requests the fake server received, and the analytics events.
class SettingsListTest : public SettingsFixture {
protected:
    // The base goes first because it builds the session. Analytics starts before a test opens its
    // page, so an event sent merely by opening one would show up in the whole-list comparisons
    // below.
    void SetUp() override {
        SettingsFixture::SetUp();
        platform::sdk::Analytics::startWithAppkey("key");
    }
    // The page is also kept in list, where tests and derived fixtures can read its table after
    // other pages have covered it.
    std::shared_ptr<MISSettingViewController> openList() {
        list = open(MISSettingViewController::create());
        return list;
    }
    // Signs out through the button and the sheet's "确定".
    void signOutWithTheButton() {
        // The tap brings up the confirming sheet, the pick answers it, and settling comes last so
        // that callers see the finished change of root page.
        driver.tap(Driver::byText("退出登录"));
        driver.pickButton("确定");
        driver.settle();
    }

    // A strong reference: the page outlives its removal from the window when a sign-out replaces
    // the root.
    std::shared_ptr<MISSettingViewController> list;
};

// Rows are compared as one complete text, so an extra, missing or reordered row fails as surely as
// a wrong title. The button is looked up separately because it lives in the table's footer, not in
// a row.
TEST_F(SettingsListTest, TheListShowsItsRowsAndTheRedSignOutButton) {
    openList();
    EXPECT_NE(driver.snapshot().find("navbar \"设置\""), std::string::npos) << driver.snapshot();
    // In this text "cell 1.1" is section 1, row 1, followed by the cell's class and accessory,
    // with its labels indented below.
    EXPECT_EQ(rows(list), "cell 0.0 (MISSettingTitleSelectCell) disclosure\n  label \"新消息提醒\"\n"
                          "cell 1.0 (MISSettingTitleSelectCell) disclosure\n  label \"通用\"\n"
                          "cell 1.1 (MISSettingTitleSelectCell) disclosure\n  label \"隐私\"\n"
                          "cell 2.0 (MISSettingTitleSelectCell) disclosure\n  label \"关于岚州栖枫园\"\n");
    auto button = driver.get<UIButton>(Driver::byText("退出登录"));
    EXPECT_EQ(button->superview(), list->table()->tableFooterView());
    EXPECT_EQ(list->table()->tableFooterView()->frame().size, (CGSize{375, 60}));
    // Ten points are left on each side of the 375×60 footer: 375 - 20 = 355 wide and 60 - 20 = 40
    // high.
    EXPECT_EQ(button->frame(), (CGRect{{10, 10}, {355, 40}}));
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
    EXPECT_EQ(button->titleLabel()->font(), UIFont::boldSystemFontOfSize(16));
    EXPECT_EQ(button->layer().cornerRadius, 5);
    EXPECT_TRUE(button->clipsToBounds());
    auto background = button->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(background && background->bitmap());
    // Samples the first pixel, as red, green, blue and alpha. The bytes become ints so that a
    // failure prints numbers rather than characters.
    const uint8_t* pixel = background->bitmap()->data();
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::vector<int>{234, 65, 61, 255}));
}

// One case of the row test: where to tap, a predicate for the page that must open, and the
// analytics event the tap must send. The name becomes part of the test's name.
struct ListRow {
    const char* name;
    int64_t section, row;
    std::function<bool(const std::shared_ptr<UIViewController>&)> opens;
    const char* event;
};
// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ListRow& r, std::ostream* os) { *os << r.name; }

// A class of its own, since GoogleTest wants all tests of a suite to share one fixture class and
// the plain TEST_F tests take no parameter.
class SettingsListRowTest : public SettingsListTest, public ::testing::WithParamInterface<ListRow> {};

TEST_P(SettingsListRowTest, EachRowSendsItsEventAndOpensItsPageWithTheTabBarHidden) {
    const ListRow& r = GetParam();
    openList();
    tapRow(list, r.section, r.row);
    // The last controller of the navigation stack is the one on screen.
    auto top = nav->viewControllers().back();
    EXPECT_TRUE(r.opens(top));
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    // The whole list is compared, so the tap must send exactly one event and opening the list must
    // send none.
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{r.event}));
    driver.back();
    // The row stays selected no longer than the visit: back on the list, the optional index path
    // is empty.
    EXPECT_FALSE(list->table()->indexPathForSelectedRow());
}

// The last argument turns a case's name into the test suffix, for example ".../General".
// GoogleTest needs these suffixes to be unique and free of spaces, so a new row needs such a name
// too.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsListRowTest,
    ::testing::Values(ListRow{"NewMessages", 0, 0, isPage<MISRecMsgNotifySettingViewController>,
                              "event_setting_new_message_alter"},
                      ListRow{"General", 1, 0, isPage<MISGeneralViewController>, "event_setting_general"},
                      ListRow{"Privacy", 1, 1, isPage<MISPrivateViewController>, "event_setting_privacy"},
                      ListRow{"About", 2, 0, isPage<MISAboutViewController>, "event_setting_about"}),
    [](const ::testing::TestParamInfo<ListRow>& info) { return std::string(info.param.name); });

// Checks the sheet's wording and button order first, then that backing out leaves the page, the
// account, the connection, the server and the analytics untouched.
TEST_F(SettingsListTest, CancellingTheSignOutSheetChangesNothing) {
    openList();
    driver.tap(Driver::byText("退出登录"));
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "确定退出登录？");
    EXPECT_EQ(sheet->tag(), MISSettingViewController::kLogoutSheet);
    ASSERT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "确定");
    // The destructive button is index 0, the confirming one, so the choice that ends the session
    // is the one marked.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "取消");
    driver.pickButton("取消");
    driver.settle();

    EXPECT_EQ(nav->viewControllers().back(), list);
    EXPECT_TRUE(rootIs<MISNavigationViewController>());
    EXPECT_EQ(setting->userId, kTeacherId);
    // Auto-login must survive a cancel; the sign-out test below expects it to be switched off.
    EXPECT_TRUE(setting->isAutoLogin);
    EXPECT_TRUE(session->isConnected());
    EXPECT_TRUE(requestsOf(0x1103).empty());
    EXPECT_TRUE(platform::sdk::Analytics::events().empty());
}

// Follows a sign-out from the button to the server and back to local state. The order matters
// here: the requests have to leave on the connection before it is closed.
TEST_F(SettingsListTest, SigningOutTellsTheServerBeforeTheCloseAndKeepsTheUsersFiles) {
    auto logins = MISUserLoginSetting::sharedSetting();
    // Filled in beforehand so that the empty strings expected at the end prove a clearing rather
    // than values that were never set.
    logins->normalParentPhoneNumber = "13900000009";
    logins->normalParentPassword = "secret";
    openList();
    // Taken before the sign-out for the comparison at the end. The assertion below keeps that
    // comparison from passing on two empty lists.
    const auto files = usersFiles();
    ASSERT_FALSE(files.empty());

    signOutWithTheButton();
    EXPECT_TRUE(rootIs<MISLoginViewController>());
    EXPECT_EQ(platform::sdk::Analytics::events(), (std::vector<std::string>{"event_setting_exit"}));
    // The push token cleared, then the sign-out, on the connection that then closed.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1103) == 1; }));
    // Read after the wait for 0x1103, since the server takes in requests in its own time and an
    // earlier look could miss the last ones.
    const auto codes = requestCodes();
    // Guards the end() - 2 below, which would be undefined on a shorter list.
    ASSERT_GE(codes.size(), 2u);
    // Just the last two requests are compared, so whatever the session sent earlier does not
    // matter, while their order does.
    EXPECT_EQ(std::vector<int16_t>(codes.end() - 2, codes.end()), (std::vector<int16_t>{0x1257, 0x1103}));
    // Both sides are complete requests written as hex text, so a mismatch can be read in the
    // failure message. at(0) throws if no such request arrived.
    EXPECT_EQ(testsupport::toHex(server->requestsWithCode(0x1257).at(0).bytes),
              requestHex(0x1257, testsupport::hex("00 00 00 00 00 00 00 2A 00 00")));
    EXPECT_FALSE(session->isConnected());
    // The client has closed already, but the server notices a little later, hence the wait here
    // and none in the line above.
    EXPECT_TRUE(runUntil([&] { return server->openConnections() == 0; }));
    // Signed out, the remembered sign-ins forgotten in memory, the files kept.
    EXPECT_EQ(setting->userId, 0);
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_EQ(logins->normalParentPhoneNumber, "");
    EXPECT_EQ(logins->normalParentPassword, "");
    // This is what separates a sign-out from the reset, which deletes the same files.
    EXPECT_EQ(usersFiles(), files);
}

// ---- General settings ------------------------------------------------------------------------------------

class GeneralSettingsTest : public SettingsListTest {
protected:
    // Keeps the page in general, which fontRow and the tests read from.
    std::shared_ptr<MISGeneralViewController> openGeneral() {
        general = open(MISGeneralViewController::create());
        return general;
    }
    // The font size is row 1 of section 0. The text is read anew on each call, so it follows a
    // changed setting.
    std::string fontRow() { return rowText(general, 0, 1); }
    // The complete text expected of the font row, with the size's name as its second label.
    static std::string fontRowShowing(const std::string& name) {
        return "cell 0.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"字体大小\"\n  label \"" + name + "\"\n";
    }

    std::shared_ptr<MISGeneralViewController> general;
};

// The switch shows the opposite of the stored flag: with isSpeakerMode true the earpiece switch is
// off. Font type 1 appears as "中字体".
TEST_F(GeneralSettingsTest, TheRowsShowTheEarpieceTheFontSizeAndTheReset) {
    setting->isSpeakerMode = true;
    setting->fontSizeType = 1;
    openGeneral();
    EXPECT_NE(driver.snapshot().find("navbar \"通用\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(rows(general), "cell 0.0 (MISSettingTitleSwitchCell)\n  label \"听筒模式\"\n  switch off\n"
                             "cell 0.1 (MISSettingTitleContentSelectCell) disclosure\n  label \"字体大小\"\n  label \"中字体\"\n"
                             "cell 1.0 (MISSettingTitleSelectCell) disclosure\n  label \"重置软件\"\n");
    // No footer is nullopt, which is distinct from an empty title. Section 1 holds the reset row,
    // and its footer explains when to use it.
    EXPECT_EQ(general->titleForFooterInSection(*general->table(), 0), std::nullopt);
    EXPECT_EQ(general->titleForFooterInSection(*general->table(), 1), "若发现软件数据错误或莫名退出，请尝试“重置软件”。");
}

TEST_F(GeneralSettingsTest, EachFontSizeHasItsName) {
    // Types 0, 1 and 2 have names of their own. Values outside that range, here 5 and -1, fall
    // back to the small size's name.
    const std::vector<std::pair<int64_t, std::string>> cases{{0, "小字体"}, {1, "中字体"}, {2, "大字体"}, {5, "小字体"}, {-1, "小字体"}};
    openGeneral();
    for (const auto& [type, name] : cases) {
        setting->fontSizeType = type; // the page follows the value
        EXPECT_EQ(fontRow(), fontRowShowing(name)) << type;
    }
}

// Toggles twice to check both directions: the speaker goes from true to false as the switch turns
// on, then back to true.
TEST_F(GeneralSettingsTest, TheEarpieceSwitchIsOnWhileTheSpeakerIsOff) {
    setting->isSpeakerMode = true;
    openGeneral();
    toggleRow(general, 0, 0);
    EXPECT_FALSE(setting->isSpeakerMode);
    EXPECT_EQ(rowText(general, 0, 0), "cell 0.0 (MISSettingTitleSwitchCell)\n  label \"听筒模式\"\n  switch on\n");
    toggleRow(general, 0, 0);
    EXPECT_TRUE(setting->isSpeakerMode);
    // Nothing goes to the server.
    requestsOf(0x2122);
    // The call above is made for its effect, and its result is dropped. Afterwards the marker is
    // the one request on record, so neither toggle sent anything.
    EXPECT_EQ(requestCodes(), (std::vector<int16_t>{testsupport::kMarkerCommand})) << "only the marker reached the server";
}

TEST_F(GeneralSettingsTest, AFontChosenOnTheFontPageShowsOnReturn) {
    // An unknown type to start from: the general page names it as the small size, yet the font
    // page must not check the small row.
    setting->fontSizeType = 5;
    openGeneral();
    tapRow(general, 0, 1);
    auto font = std::dynamic_pointer_cast<MISFontSizeViewController>(nav->viewControllers().back());
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->hidesBottomBarWhenPushed());
    EXPECT_NE(driver.snapshot().find("navbar \"字体大小\""), std::string::npos) << driver.snapshot();
    // A type outside the three checks no row.
    EXPECT_EQ(rows(font), "cell 0.0 (MISSettingTitleOnlyCell)\n  label \"小字体\"\n"
                          "cell 0.1 (MISSettingTitleOnlyCell)\n  label \"中字体\"\n"
                          "cell 0.2 (MISSettingTitleOnlyCell)\n  label \"大字体\"\n");
    // Each title is drawn in the size it offers, two points apart: 14, 16 and 18.
    EXPECT_EQ(driver.get<UILabel>(Driver::byText("小字体"))->font(), UIFont::systemFontOfSize(14));
    EXPECT_EQ(driver.get<UILabel>(Driver::byText("中字体"))->font(), UIFont::systemFontOfSize(16));
    EXPECT_EQ(driver.get<UILabel>(Driver::byText("大字体"))->font(), UIFont::systemFontOfSize(18));

    driver.tap(Driver::byText("大字体"));
    EXPECT_EQ(setting->fontSizeType.get(), 2);
    EXPECT_EQ(rowText(font, 0, 2), "cell 0.2 (MISSettingTitleOnlyCell) checked\n  label \"大字体\"\n");
    // The check mark shows the choice, so the tapped row does not stay selected as well.
    EXPECT_FALSE(font->table()->indexPathForSelectedRow());
    driver.tap(Driver::byText("中字体"));
    EXPECT_EQ(setting->fontSizeType.get(), 1);
    // The mark moves rather than adding up: row 2 loses it when row 1 gains it.
    EXPECT_EQ(rowText(font, 0, 2), "cell 0.2 (MISSettingTitleOnlyCell)\n  label \"大字体\"\n");
    EXPECT_EQ(rowText(font, 0, 1), "cell 0.1 (MISSettingTitleOnlyCell) checked\n  label \"中字体\"\n");
    driver.back();
    EXPECT_EQ(fontRow(), fontRowShowing("中字体"));
}

TEST_F(GeneralSettingsTest, CancellingTheResetChangesNothing) {
    openGeneral();
    // The list to compare with after the cancel, because confirming this alert would delete these
    // files.
    const auto files = usersFiles();
    tapRow(general, 1, 0);
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "重要提示");
    EXPECT_EQ(alert->message(), "本操作将注销登录并进行云同步（消息、联系人），是否继续重置？");
    EXPECT_EQ(alert->tag(), MISGeneralViewController::kResetAlert);
    // Cancel comes first here, at index 0, the reverse of the sign-out sheet. The test therefore
    // picks by title and not by index.
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确认");
    driver.pickButton("取消");
    driver.settle();
    EXPECT_EQ(nav->viewControllers().back(), general);
    EXPECT_EQ(setting->userId, kTeacherId);
    EXPECT_EQ(usersFiles(), files);
    EXPECT_TRUE(requestsOf(0x1103).empty());
}

// Confirming goes further than the sign-out button: the account is left in the same way and the
// server is told, but the users' files are removed too.
TEST_F(GeneralSettingsTest, TheResetSignsOutAndDeletesTheUsersFiles) {
    openGeneral();
    // With no files at the start, the emptiness expected below would prove nothing.
    ASSERT_FALSE(usersFiles().empty());
    tapRow(general, 1, 0);
    driver.pickButton("确认");
    driver.settle();
    EXPECT_TRUE(rootIs<MISLoginViewController>());
    EXPECT_EQ(setting->userId, 0);
    EXPECT_TRUE(usersFiles().empty()) << ::testing::PrintToString(usersFiles());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1103) == 1; }));
    // No event marks a reset.
    EXPECT_TRUE(platform::sdk::Analytics::events().empty());
}

// ---- About and update notes ------------------------------------------------------------------------------

TEST_F(SettingsListTest, TheAboutPageShowsTheIconEditionAndExactVersion) {
    // Set before the page opens, so the version row has a known value to show.
    platform::Bundle::setInfoValue("CFBundleShortVersionString", "3.0.1");
    auto about = open(MISAboutViewController::create());
    EXPECT_NE(driver.snapshot().find("navbar \"关于\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(rows(about), "cell 0.0 (MISSettingTitleContentCell)\n  label \"版本\"\n  label \"3.0.1\"\n"
                           "cell 0.1 (MISSettingTitleSelectCell) disclosure\n  label \"更新说明\"\n");
    auto header = about->table()->tableHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame(), (CGRect{{0, 0}, {375, 100}}));
    // The search stays within the header, so an image view elsewhere on the screen cannot be found
    // by mistake.
    auto icon = driver.get<UIImageView>(Driver::byKind<UIImageView>().within(header));
    // Centred across the screen, (375 - 50) / 2 = 162.5. The icon ends at 25 + 50 = 75, which is
    // where the edition label starts.
    EXPECT_EQ(icon->frame(), (CGRect{{162.5, 25}, {50, 50}}));
    ASSERT_TRUE(icon->image() && icon->image()->bitmap()) << "the icon is the bundled picture";
    auto edition = driver.get<UILabel>(Driver::byText("教师版"));
    EXPECT_EQ(edition->frame(), (CGRect{{162.5, 75}, {50, 20}}));
    EXPECT_EQ(edition->font(), UIFont::systemFontOfSize(12));
    EXPECT_EQ(edition->textAlignment(), NSTextAlignment::Center);

    tapRow(about, 0, 0); // only lets go
    EXPECT_EQ(nav->viewControllers().back(), about);
    tapRow(about, 0, 1);
    auto notes = std::dynamic_pointer_cast<MISUpdateDescribeViewController>(nav->viewControllers().back());
    ASSERT_NE(notes, nullptr);
    // Unlike the pages opened from the settings list, this one does not ask for the tab bar to be
    // hidden.
    EXPECT_FALSE(notes->hidesBottomBarWhenPushed());
    EXPECT_TRUE(platform::sdk::Analytics::events().empty());
    driver.back();
    EXPECT_FALSE(about->table()->indexPathForSelectedRow());
}

TEST_F(SettingsListTest, TheUpdateNotesFillThePageTenPointsIn) {
    auto notes = open(MISUpdateDescribeViewController::create());
    // The frame below is read after settling, once the pushed page has been laid out.
    driver.settle();
    EXPECT_NE(driver.snapshot().find("navbar \"更新说明\""), std::string::npos) << driver.snapshot();
    auto text = notes->textView();
    EXPECT_EQ(text->text(), "栖枫园老师版3.0.1版本更新：\n\n1.增加优拣（商城）功能；\n\n2.部分功能优化；");
    EXPECT_FALSE(text->isEditable());
    // Ten points inside the page on all sides: 355 = 375 - 20, the top is 64 + 10 = 74, and 74 +
    // 583 = 657 ends ten short of 667.
    EXPECT_EQ(Snapshot::frameInWindow(*text), (CGRect{{10, 74}, {355, 583}}));
    EXPECT_EQ(text->backgroundColor(), UIColor::rgb(247, 247, 247));
}
