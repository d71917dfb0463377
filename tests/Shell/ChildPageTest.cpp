// The child information page over a signed-in session: its sections by role, the class
// rows from the class text, the flower row and whose count it takes, and the sheets and
// editors its rows open.
#include "Shell/ProfileTestSupport.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIDatePicker.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Shell/Profile/MISModifySignViewController.h"
#include "Shell/Profile/MISUserChildViewController.h"
#include "Shell/Settings/MISFlowerInfoViewController.h"

#include <optional>
#include <string>

using namespace profiletest;
using namespace platform::ui;

// Runs each test on a page opened over the base fixture's session. The helpers read the page
// member, so openPage() must come before them, and opening again points them at the new page.
class ChildPageTest : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        // Held image loads stay pending, which lets a test read the requested addresses and see
        // the placeholder still in place.
        ImageLoader::setHoldsLoads(true);
        setting->userName = "王老师";
        setting->signature = "好好学习";
        setting->childName = "小明";
        // The child's sex and the user's differ (1 shows as 男, 2 as 女), so the sex row tells whose
        // value the page took.
        setting->childSex = 1;
        setting->sex = 2;
    }

    // An empty optional and an empty string are different inputs here: the first gives no class
    // row, the second gives one row with a title only.
    void asParent(std::optional<std::string> classes, int32_t isRegisterUser = 0) {
        setting->role = 2;
        setting->isRegisterUser = isRegisterUser;
        setting->childClassInfo = std::move(classes);
    }

    std::shared_ptr<MISUserChildViewController> openPage() {
        page = open(MISUserChildViewController::create());
        return page;
    }
    void tapRow(int64_t section, int64_t row) {
        driver.tapRow(page->table(), NSIndexPath::indexPathForRow(row, section));
    }
    int64_t sections() { return page->table()->numberOfSections(); }
    int64_t rows(int64_t section) { return page->table()->numberOfRowsInSection(section); }
    // The texts of a row's labels that show one, joined with "|".
    std::string rowTexts(int64_t section, int64_t row) {
        driver.settle();
        auto cell = page->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section));
        if (!cell) return "(none)";
        std::string texts;
        for (const auto& v : driver.all(Driver::byKind<UILabel>().within(cell))) {
            const std::string& text = std::static_pointer_cast<UILabel>(v)->text();
            // Skipping empty labels keeps stray separators out: a row whose detail is blank reads
            // "小红花", not "小红花|".
            if (text.empty()) continue;
            if (!texts.empty()) texts += "|";
            texts += text;
        }
        return texts;
    }
    // The page's flower-count request went out; the server answers with `count`.
    void answerFlowerCount(int32_t count) {
        // The body is a single int after a status of 0; the refusal test sends status 4 with an
        // error text instead.
        reply(0x210C, 0, bytesOf([&](MISMessagePacket& p) { p.appendInt(count); }));
    }

    std::shared_ptr<MISUserChildViewController> page;
};

TEST_F(ChildPageTest, ParentAccountsThatAreNotRegisteredOnlySeeClassesAndFlowers) {
    struct Case {
        int8_t role;
        int32_t isRegisterUser;
        int64_t sections;
        const char* title;
    };
    // Among these cases only role 2 with isRegisterUser 0 gets four sections; the others get two.
    // The title follows the role alone: the child's name for role 2, the user's name for roles 1
    // and 3.
    for (const Case c :
         {Case{2, 0, 4, "小明"}, Case{2, 1, 2, "小明"}, Case{1, 0, 2, "王老师"}, Case{3, 0, 2, "王老师"}}) {
        SCOPED_TRACE(testing::Message() << "role " << int(c.role) << ", registered " << c.isRegisterUser);
        setting->role = c.role;
        setting->isRegisterUser = c.isRegisterUser;
        setting->childClassInfo = "实验小学-一年级1班";
        openPage();
        EXPECT_EQ(sections(), c.sections);
        EXPECT_EQ(page->title(), c.title);
        EXPECT_EQ(rows(0), 4);
        EXPECT_EQ(rows(1), 1);
        EXPECT_EQ(rowTexts(1, 0), "成长宣言|好好学习");
        // Going back to the root starts the next case from the same navigation stack instead of
        // piling pages up.
        nav->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(ChildPageTest, TheAccountRowsShowTheChildForAParentAndTheUserOtherwise) {
    asParent("实验小学-一年级1班");
    // The setting holds two addresses joined by "#". The page must request just the part after it,
    // so the pending list below has one entry, the small picture.
    setting->avatarURL = "http://a/big.jpg#http://a/small.jpg";
    openPage();
    EXPECT_EQ(rowTexts(0, 0), "头像");
    EXPECT_NE(driver.snapshot().find("image \"Avatar_default_medium\""), std::string::npos);
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://a/small.jpg"}));
    EXPECT_EQ(rowTexts(0, 1), "名字|小明");
    EXPECT_EQ(rowTexts(0, 2), "性别|男");
    EXPECT_EQ(rowTexts(0, 3), "生日|请填写");
    EXPECT_EQ(page->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).height(), 80);

    nav->popToRootViewControllerAnimated(false);
    setting->role = 1;
    // A sex of 0 counts as not filled in and shows the same prompt as a missing birthday.
    setting->sex = 0;
    openPage();
    EXPECT_EQ(rowTexts(0, 1), "名字|王老师");
    EXPECT_EQ(rowTexts(0, 2), "性别|请填写");
}

TEST_F(ChildPageTest, EachClassIsARowWithSchoolAndClassOnTwoLines) {
    struct Case {
        const char* what;
        std::optional<std::string> classes;
        std::vector<std::string> rows;
    };
    // Commas separate classes and "-" separates school from class, so "s1-c1,s2-c2" becomes two
    // rows, the first reading "s1" over "c1". With no text the section itself remains, as the
    // count of four sections shows, but it has no rows.
    const Case cases[] = {
        {"two classes", std::string("s1-c1,s2-c2"), {"班级|s1\nc1", "班级|s2\nc2"}},
        {"an empty text", std::string(""), {"班级"}},
        {"no text at all", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asParent(c.classes);
        openPage();
        ASSERT_EQ(sections(), 4);
        // This has to be an ASSERT: the loop below reads one table row for each expected text, so
        // a wrong row count must end the test first.
        ASSERT_EQ(rows(2), static_cast<int64_t>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(rowTexts(2, static_cast<int64_t>(i)), c.rows[i]);
        nav->popToRootViewControllerAnimated(false);
        driver.settle();
    }
    // The class rows are as high as their two lines.
    asParent("s1-c1");
    openPage();
    EXPECT_EQ(page->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 2)).height(), 66);
}

TEST_F(ChildPageTest, TheFlowerRowShowsTheCountTheServerGaveThisPage) {
    asParent("s1-c1");
    openPage();
    // The page sends its count request on opening. Waiting for it here makes sure the reply that
    // follows has a request to answer.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210B) == 1; }));
    EXPECT_EQ(testsupport::toHex(server->requestsWithCode(0x210B)[0].bytes),
              requestHex(0x210B, testsupport::hex("00 00 00 00 00 00 00 2A")));
    // Before the reply, and while the count is 0, the row has its title only.
    EXPECT_EQ(rowTexts(3, 0), "小红花");
    answerFlowerCount(3);
    EXPECT_EQ(page->flowerCount, 3);
    EXPECT_EQ(rowTexts(3, 0), "小红花|已获3朵小红花");

    // A count some other screen asked for (a contact's) is not this account's.
    answerFlowerCount(9);
    EXPECT_EQ(rowTexts(3, 0), "小红花|已获3朵小红花");

    nav->popToRootViewControllerAnimated(false);
    openPage();
    // requestCount() adds up over the whole test, so the second page's request brings it to 2.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210B) == 2; }));
    answerFlowerCount(0);
    EXPECT_EQ(rowTexts(3, 0), "小红花");
    // The row opens the flower records of the account.
    tapRow(3, 0);
    auto records = std::dynamic_pointer_cast<MISFlowerInfoViewController>(nav->viewControllers().back());
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->parentId, kTeacherId);
    EXPECT_TRUE(records->hidesBottomBarWhenPushed());
}

// Two ways for the page's own request to end without a count: the server refuses it, or the
// connection is down when it is made. In both, the next count to arrive belongs to another request
// and must not land on the page.
TEST_F(ChildPageTest, ACountAnsweredForAnotherScreenIsNotTakenWhenThePagesOwnWasRefusedOrDropped) {
    asParent("s1-c1");
    // A contact's flowers, asked for by another screen and answered with 7.
    auto sevenForAnotherScreen = [&] {
        // Counted from the current total because the helper runs twice, with a different number of
        // earlier requests each time.
        const size_t asked = server->requestCount(0x210B);
        auto other = session->safflowerCount(99);
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210B) == asked + 1; }));
        answerFlowerCount(7);
        // Shows that the 7 really was delivered to its asker, so a page still at 0 means the
        // answer was kept apart, not lost.
        EXPECT_EQ(other->totalCount, 7);
    };

    openPage();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210B) == 1; }));
    reply(0x210C, 4, errorText("查询失败"));
    sevenForAnotherScreen();
    EXPECT_EQ(page->flowerCount, 0);
    EXPECT_EQ(rowTexts(3, 0), "小红花");

    // The page opens while the connection is down: its request goes nowhere.
    nav->popToRootViewControllerAnimated(false);
    session->disconnect();
    // The page must not open before the session reports the loss, or its request could still go
    // out and the dropped case would not be tested.
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    openPage();
    connect();
    sevenForAnotherScreen();
    EXPECT_EQ(page->flowerCount, 0);
    EXPECT_EQ(rowTexts(3, 0), "小红花");
}

TEST_F(ChildPageTest, AParentsSexSheetChangesTheChildsSex) {
    asParent("s1-c1");
    openPage();
    tapRow(0, 2);
    EXPECT_EQ(driver.topSheet()->title(), "选择性别");
    driver.pickButton("女");
    // The sex goes out as field 4 with one raw byte, here 2 for 女. The setting and the row are
    // checked after the confirmation.
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(4, {2})}));
    confirm(4);
    EXPECT_EQ(setting->childSex.get(), 2);
    EXPECT_EQ(setting->sex.get(), 2);
    EXPECT_EQ(rowTexts(0, 2), "性别|女");
}

TEST_F(ChildPageTest, ATeachersSexSheetChangesTheUsersSex) {
    setting->role = 1;
    openPage();
    EXPECT_EQ(page->title(), "王老师");
    tapRow(0, 2);
    driver.pickButton("男");
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(4, {1})}));
    // A refusal leaves the stored sex at 2 and also ends the request, so the confirmation sent
    // next has nothing to match and must change nothing.
    refuse();
    EXPECT_EQ(setting->sex.get(), 2);
    confirm(4);
    EXPECT_EQ(setting->sex.get(), 2) << "no request of the page's was answered";
    // Asked again, and confirmed.
    tapRow(0, 2);
    driver.pickButton("男");
    // The list includes the refused request, so asking again makes two updates.
    EXPECT_EQ(updates(2).size(), 2u);
    confirm(4);
    EXPECT_EQ(setting->sex.get(), 1);
    EXPECT_EQ(setting->childSex.get(), 1);
    EXPECT_EQ(rowTexts(0, 2), "性别|男");
}

TEST_F(ChildPageTest, TheBirthdayAndStatementRowsOpenTheirSheetAndEditor) {
    setting->role = 1;
    openPage();
    tapRow(0, 3);
    auto picker = driver.get<UIDatePicker>(Driver::byKind<UIDatePicker>());
    EXPECT_EQ(picker->displayText(), "2023-11-15");
    driver.pickDate(picker, *Utils::dateFromString("2015-09-01", "yyyy-MM-dd"));
    driver.tap(Driver::byText("完成"));
    // The birthday goes out as field 3 in text form, unlike the single byte used for the sex, and
    // the row shows the same yyyy-MM-dd text once confirmed.
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(3, field("2015-09-01"))}));
    confirm(3);
    EXPECT_EQ(rowTexts(0, 3), "生日|2015-09-01");

    tapRow(1, 0);
    auto editor = std::dynamic_pointer_cast<MISModifySignViewController>(nav->viewControllers().back());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), "成长宣言");
}

TEST_F(ChildPageTest, TheAvatarSheetKeepsTheDefaultStyle) {
    setting->role = 1;
    openPage();
    tapRow(0, 0);
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "修改头像");
    EXPECT_EQ(sheet->actionSheetStyle(), UIActionSheetStyle::Automatic);
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    // Closing the first sheet makes sure the topSheet() call at the end finds the one opened by
    // the second tap.
    driver.pickButton("取消");
    // The sheet is built anew on each tap and asks for the camera then: without one it drops from
    // three buttons to two.
    platform::Device::setCameraAvailable(false);
    tapRow(0, 0);
    EXPECT_EQ(driver.topSheet()->numberOfButtons(), 2);
}
