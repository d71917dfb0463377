#include "support/UIFixture.h"

#include "Pickers/MISContactClassCheckCell.h"
#include "Pickers/MISContactSchoolCheckCell.h"
#include "Pickers/MISContactsMultiSelectedViewController.h"
#include "Pickers/MISSelectedUsersFooterView.h"
#include "Pickers/RecipientTreeSources.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISViewController.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UITableView.h"

#include <string>
#include <vector>

using namespace platform::ui;
using namespace recipienttree;
using Page = MISContactsMultiSelectedViewController;

namespace {
// Root of the navigation stack. Finding it on top again is how the tests tell that the page was
// popped.
struct ComposerStandIn : MISViewController {
    void initialize() override { setTitle("发通知"); }
};
} // namespace

class RecipientTreePageTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        // The composer has to be the root before the page is pushed, since leaving the page needs
        // a screen to return to.
        composer = platform::ui::create<ComposerStandIn>();
        nav = MISNavigationViewController::initWithRootViewController(composer);
        show(nav);
    }

    // Pushes the page with the opener's callbacks recorded; unless `settle`, nothing
    // posted to the main loop has run when it returns.
    void open(std::shared_ptr<Page> p, bool settle = true) {
        // The fixture keeps its own reference, so the page can still be inspected after it was
        // popped. The test about page lifetime has to drop this reference by hand.
        page = std::move(p);
        // Both callbacks write into the same list, so comparing that list checks their order and
        // number as well as their arguments.
        page->selectedBlock = [this](const std::string& json, const std::string& names, int64_t count, uint64_t kind) {
            calls.push_back("selected " + json + " " + names + " " + std::to_string(count) + " " +
                            std::to_string(kind));
        };
        // The nodes themselves are kept too, because a test can feed them to a second page as the
        // earlier choice.
        page->ReSelectedUserCompletion = [this](const Page::ItemList& rows, const Page::ItemList& tops, uint64_t kind) {
            handedRows = rows;
            handedTops = tops;
            calls.push_back("reselected " + std::to_string(rows.size()) + " rows " + std::to_string(tops.size()) +
                            " tops " + std::to_string(kind));
        };
        // Without settling, the push is not animated either, so the page is in place at once while
        // the main loop has not yet run.
        nav->pushViewController(page, settle);
        if (settle) driver.settle();
    }
    // A forward: the page builds the tree of the school groups.
    void openForward(std::vector<std::shared_ptr<MISMasterSchoolGroup>> schools, int64_t kind = 1) {
        // The empty row list together with the forward flag is what makes the page build a tree
        // from the schools. Flag and model type are set before the push, because the build starts
        // when the page opens.
        auto p = Page::initWithItems({}, std::move(schools), 0);
        p->isForword = true;
        p->setModelType(kind);
        open(p);
        // The rows arrive later through the main loop. A failed ASSERT here leaves only this
        // helper, so the calling test would still run on.
        ASSERT_TRUE(runUntil([&] { return !page->items().empty(); }));
        driver.settle();
    }
    // Reopening on the nodes of an earlier choice.
    void openOn(const MISRecipientTreeSelection& earlier) {
        // Passes the earlier nodes on without copying them here, and leaves the forward flag
        // alone, so the page shows these rows instead of building new ones.
        auto p = Page::initWithItems(earlier.items, earlier.topItems(), earlier.memberType);
        p->setModelType(earlier.modelType);
        open(p);
    }

    std::shared_ptr<UITableView> table() { return page->table(); }
    std::shared_ptr<UITableViewCell> cellAt(int64_t row) {
        return table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
    }
    std::vector<std::string> shownTitles() {
        std::vector<std::string> titles;
        for (int64_t r = 0; r < table()->numberOfRowsInSection(0); ++r) {
            // A cell of another type becomes "?", so a wrong row shows up as a readable mismatch
            // in the compared list rather than as a null dereference.
            auto cell = std::dynamic_pointer_cast<MISContactCheckCell>(cellAt(r));
            titles.push_back(cell ? cell->titleLabel()->text() : "?");
        }
        return titles;
    }
    void tapRowTitled(const std::string& title) {
        auto s = page->selection();
        // The row is looked up by title at the moment of the tap, because opening or closing a
        // group shifts the rows below it. A negative row means the title is not currently shown.
        const int64_t row = rowOf(*s, title);
        ASSERT_GE(row, 0) << title;
        driver.tapRow(table(), NSIndexPath::indexPathForRow(row, 0));
    }
    void tapCheckOf(const std::string& title) {
        const int64_t row = rowOf(*page->selection(), title);
        ASSERT_GE(row, 0) << title;
        auto cell = std::dynamic_pointer_cast<MISContactCheckCell>(cellAt(row));
        ASSERT_TRUE(cell);
        // Taps the image inside the cell, not the row. On a group the two differ: the image checks
        // the whole group, while a tap on the row only opens or closes it.
        driver.tap(cell->checkImageView());
    }
    std::string buttonTitle() { return page->contactsFooterView()->selectedConfirmButton()->currentTitle(); }
    // The text of the newest overlay on the page, a toast on its way out included (read
    // without running the main loop).
    std::string overlayText() {
        std::string text;
        // Runs through all subviews and lets later ones overwrite earlier ones, so the last
        // overlay wins. With no overlay the text stays empty.
        for (const auto& v : page->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v)) text = overlay->labelText();
        return text;
    }
    bool pageOnTop() { return driver.topController() == page; }

    std::shared_ptr<ComposerStandIn> composer;
    std::shared_ptr<MISNavigationViewController> nav;
    std::shared_ptr<Page> page;
    std::vector<std::string> calls;
    // Filled by the reselect callback only, so both lists stay empty until the page has handed
    // something back.
    Page::ItemList handedRows, handedTops;
};

// Opens without settling in order to catch the state between the start of the build and its
// handover, then waits and checks the finished tree.
TEST_F(RecipientTreePageTest, AForwardBuildsAFreshTreeBehindTheWaitOverlay) {
    auto p = Page::initWithItems({}, std::vector{sunnySchool()}, 0);
    p->isForword = true;
    p->setModelType(1);
    open(p, false);
    ASSERT_TRUE(page->isViewLoaded());
    EXPECT_EQ(page->title(), "修改联系人");
    // Until the build is handed over on the main loop the page shows nothing.
    EXPECT_EQ(overlayText(), "加载中...");
    EXPECT_TRUE(page->items().empty());
    ASSERT_TRUE(runUntil([&] { return !page->items().empty(); }));
    driver.settle();
    EXPECT_TRUE(driver.overlays().empty());
    // A fresh tree has its two headings open and its classes closed: two headings, two teacher
    // groups and two classes make six rows.
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "二班"}));
    auto top = std::dynamic_pointer_cast<MISContactSchoolCheckCell>(cellAt(0));
    ASSERT_TRUE(top);
    // An open row carries the up arrow and a closed one the down arrow. Row 0 is open, while class
    // row 4 is still closed.
    EXPECT_EQ(top->expandImageView()->image()->name(), "MISNotification.bundle/MISSendNotifiSelectUpArrow");
    auto cls = std::dynamic_pointer_cast<MISContactClassCheckCell>(cellAt(4));
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->expandImageView()->image()->name(), "MISNotification.bundle/MISSendNotifiSelectDownArrow");
    EXPECT_EQ(cls->selectedCountLabel()->text(), "(0/3)");
    // No result step yet: an empty strip and the bare button.
    EXPECT_EQ(buttonTitle(), "确认");
    EXPECT_EQ(page->contactsFooterView()->selectedUsersLabel()->text(), "");
    EXPECT_EQ(page->selectedUsersCount(), 0);
    ASSERT_EQ(page->selection()->topItems().size(), 2u);
}

// Opens one class and checks one of its two members, so a single picture covers an open heading, a
// partly chosen class, and a checked and an unchecked person.
TEST_F(RecipientTreePageTest, TheSnapshotShowsTheRowsAndTheStrip) {
    // Homework: the school's teacher group is not offered.
    openForward({school(3301, {group(401, "语文组", false, {{10001, 0, "王芳"}})},
                        {group(501, "一班", true, {{20001, 3001, "张丽"}, {20002, 3002, "刘强"}})})},
                2);
    tapRowTitled("一班");
    tapRowTitled("刘强");
    // One of two members gives "(1/2)", and the class keeps its unselected image because it is not
    // wholly chosen. The strip names the person, not the class.
    EXPECT_EQ(driver.snapshot(),
              "window 375x667\n"
              "  nav (MISNavigationViewController)\n"
              "    navbar \"修改联系人\"\n"
              "      button label=\"返回\" image=\"NavigationAndTabBar.bundle/NavigationButtonBack\"\n"
              "    screen (MISContactsMultiSelectedViewController) \"修改联系人\"\n"
              "      table\n"
              "        cell 0.0 (MISContactSchoolCheckCell)\n"
              "          image \"ContactUnselected\"\n"
              "          label \"班级(全选)\"\n"
              "          image \"MISNotification.bundle/MISSendNotifiSelectUpArrow\"\n"
              "        cell 0.1 (MISContactClassCheckCell)\n"
              "          image \"ContactUnselected\"\n"
              "          label \"一班\"\n"
              "          label \"(1/2)\"\n"
              "          image \"MISNotification.bundle/MISSendNotifiSelectUpArrow\"\n"
              "        cell 0.2 (MISContactUserCheckCell)\n"
              "          image \"ContactUnselected\"\n"
              "          image \"Avatar_default_medium\"\n"
              "          label \"张丽\"\n"
              "        cell 0.3 (MISContactUserCheckCell)\n"
              "          image \"ContactSelected\"\n"
              "          image \"Avatar_default_medium\"\n"
              "          label \"刘强\"\n"
              "      view (MISSelectedUsersFooterView)\n"
              "        label \"已选择:\"\n"
              "        scroll\n"
              "          label \"刘强\"\n"
              "        button \"确认(1)\"\n");
}

// The earlier selection is prepared without a page: one class opened with one member checked, the
// other class checked whole while closed.
TEST_F(RecipientTreePageTest, ReopeningShowsTheHandedNodesAsTheyWereLeft) {
    auto earlier = built({sunnySchool()});
    earlier->expandItemAtIndexPath(rowOf(*earlier, "一班"));
    earlier->checkItem(node(*earlier, "刘强"));
    earlier->checkItem(node(*earlier, "二班"));
    openOn(*earlier);
    EXPECT_EQ(page->items(), earlier->items);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "张丽",
                                                       "刘强", "陈静", "二班"}));
    EXPECT_EQ(buttonTitle(), "确认(3)");
    // In tree order: the member of 一班, then the whole 二班.
    EXPECT_EQ(page->contactsFooterView()->selectedUsersLabel()->text(), "刘强,二班");
    EXPECT_EQ(page->memberType(), 2u);
    // A class chosen whole is sent by its id alone, here 502. A single member is sent as a pair,
    // 20002 under members and 3002 under childrens.
    EXPECT_EQ(page->selectedIdsJSONString(),
              R"({"classIds":[502],"members":[20002],"childrens":[3002],"groupIds":[]})");
    // Row 4 is 一班, and its three members follow in rows 5 to 7, which puts 刘强 in row 6.
    auto one = std::dynamic_pointer_cast<MISContactClassCheckCell>(cellAt(4));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->selectedCountLabel()->text(), "(1/3)");
    EXPECT_EQ(one->expandImageView()->image()->name(), "MISNotification.bundle/MISSendNotifiSelectUpArrow");
    auto liu = std::dynamic_pointer_cast<MISContactCheckCell>(cellAt(6));
    EXPECT_EQ(liu->checkImageView()->image()->name(), "ContactSelected");
}

// A forward opened again on the rows of its first pick is not built anew: it shows that
// pick's names and count.
TEST_F(RecipientTreePageTest, AForwardReopenedOnItsRowsShowsTheirNamesAndCount) {
    openForward({sunnySchool()});
    tapRowTitled("一班");
    tapRowTitled("张丽");
    tapRowTitled("陈静");
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    ASSERT_EQ(driver.topController(), composer);

    // The flag still says forward, but the rows are not empty, and that decides against a new
    // build. The 2 is the member type the first page reported for parents.
    auto p = Page::initWithItems(handedRows, handedTops, 2);
    p->isForword = true;
    p->setModelType(1);
    open(p);
    EXPECT_EQ(buttonTitle(), "确认(2)");
    EXPECT_EQ(page->contactsFooterView()->selectedUsersLabel()->text(), "张丽,陈静");
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "张丽",
                                                       "刘强", "陈静", "二班"}));
    driver.back();
    // Nothing was changed on the second page, yet leaving still hands back all nine rows: the six
    // of a fresh tree plus the three members of the opened class.
    EXPECT_EQ(calls.back(), "reselected 9 rows 2 tops 2");
}

// Checks that the label and the scrollable width both equal the measured text, then how strip and
// table share the height of the page.
TEST_F(RecipientTreePageTest, TheStripScrollsOverExactlyTheMeasuredNames) {
    openForward({sunnySchool()}, 2);
    // Checking the heading selects both classes whole, so the strip shows the class names and not
    // those of the members.
    tapCheckOf("班级(全选)");
    auto strip = page->contactsFooterView();
    EXPECT_EQ(strip->selectedUsersLabel()->text(), "一班,二班");
    // "一班,二班" at 14 points: four wide characters and a comma.
    EXPECT_EQ(strip->selectedUsersScrollView()->contentSize().width, 60);
    EXPECT_EQ(strip->selectedUsersLabel()->frame().width(), 60);
    EXPECT_TRUE(strip->selectedUsersScrollView()->isPagingEnabled());
    EXPECT_EQ(strip->frame().height(), 44);
    EXPECT_EQ(strip->frame().maxY(), page->view()->bounds().height());
    // The table ends where the strip begins and the strip ends at the bottom of the page, so the
    // strip covers no row.
    EXPECT_EQ(table()->frame().maxY(), strip->frame().minY());
    EXPECT_EQ(strip->titleLabel()->text(), "已选择:");
    auto button = strip->selectedConfirmButton();
    EXPECT_EQ(button->currentTitleColor(), UIColor::rgb(58, 193, 54));
    EXPECT_EQ(button->layer().borderWidth, 1);
    EXPECT_EQ(button->layer().borderColor, UIColor::rgb(58, 193, 54));
    EXPECT_GT(button->layer().cornerRadius, 0);
}

// Walks through the two kinds of tap in turn: a person's row toggles the check, a group's row
// toggles its opening, and a heading's image checks everything below it.
TEST_F(RecipientTreePageTest, RowTapsCheckMembersAndOpenGroupsAndTheCheckImageTakesAWholeList) {
    openForward({sunnySchool()});
    tapRowTitled("一班");
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"教师组(全选)", "语文组", "数学组", "班级(全选)", "一班", "张丽",
                                                       "刘强", "陈静", "二班"}));
    tapRowTitled("刘强");
    EXPECT_TRUE(node(*page->selection(), "刘强")->isChecked);
    EXPECT_EQ(buttonTitle(), "确认(1)");
    // The table's own row selection is cleared after a tap, so the check image alone shows what is
    // chosen.
    EXPECT_FALSE(table()->indexPathForSelectedRow());
    tapRowTitled("刘强");
    EXPECT_FALSE(node(*page->selection(), "刘强")->isChecked);
    // After a choice has been made and undone the button reads "确认(0)", not the bare "确认" of a
    // fresh tree, because the count has been worked out by then.
    EXPECT_EQ(buttonTitle(), "确认(0)");
    tapRowTitled("一班");
    EXPECT_EQ(shownTitles().size(), 6u);
    // A tap on a group row opens it and does not check it.
    EXPECT_FALSE(node(*page->selection(), "一班")->isChecked);

    tapCheckOf("班级(全选)");
    EXPECT_TRUE(node(*page->selection(), "一班")->isChecked);
    EXPECT_TRUE(node(*page->selection(), "二班")->isChecked);
    EXPECT_EQ(buttonTitle(), "确认(4)");
    // Row 4 is a class that was never tapped on its image. Its check picture has to follow the
    // heading's.
    EXPECT_EQ(std::dynamic_pointer_cast<MISContactCheckCell>(cellAt(4))->checkImageView()->image()->name(),
              "ContactSelected");
}

// Parents and teachers exclude each other. With the three parents of 一班 checked, the teacher group
// is refused and the earlier choice stays as it was, still counting 3.
TEST_F(RecipientTreePageTest, ACheckOfTheOtherKindShowsTheRefusal) {
    openForward({sunnySchool()});
    tapCheckOf("一班");
    tapCheckOf("语文组");
    EXPECT_EQ(overlayText(), "不能同时选择家长和教师");
    EXPECT_FALSE(node(*page->selection(), "语文组")->isChecked);
    EXPECT_EQ(buttonTitle(), "确认(3)");
}

// The back item and the confirm button share one rule: with an empty choice they show a toast,
// stay on the page and call neither callback.
TEST_F(RecipientTreePageTest, NeitherWayOutLeavesWithNothingChosen) {
    openForward({sunnySchool()});
    driver.back();
    EXPECT_EQ(overlayText(), "您还未选择接收人");
    EXPECT_TRUE(pageOnTop());
    // Time moves on between the two attempts, so that the first toast can go away before the
    // second one is provoked.
    driver.advance(2);
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    EXPECT_EQ(overlayText(), "您还未选择接收人");
    EXPECT_TRUE(pageOnTop());
    EXPECT_TRUE(calls.empty());
}

// The expected list fixes the order: the ids, names, count and kind come first, then the nodes.
// Both arrive before the test finds the composer on top.
TEST_F(RecipientTreePageTest, TheButtonHandsTheChoiceBackThenLeaves) {
    openForward({sunnySchool()});
    tapRowTitled("一班");
    tapRowTitled("张丽");
    tapRowTitled("陈静");
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    EXPECT_EQ(calls, (std::vector<std::string>{
                         R"(selected {"classIds":[],"members":[20001,20003],"childrens":[3001,3003],"groupIds":[]} 张丽,陈静 2 2)",
                         "reselected 9 rows 2 tops 2"}));
    EXPECT_EQ(handedTops, page->selection()->topItems());
    EXPECT_EQ(driver.topController(), composer);
}

TEST_F(RecipientTreePageTest, TheBackItemHandsTheChoiceBackAsTheButtonDoes) {
    openForward({sunnySchool()});
    tapCheckOf("语文组");
    driver.back();
    // A teacher group goes into groupIds and reports kind 1, where parents report 2. The count is
    // the group's 2 people although the strip would hold one name.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         R"(selected {"classIds":[],"members":[],"childrens":[],"groupIds":[401]} 语文组 2 1)",
                         "reselected 6 rows 2 tops 1"}));
    EXPECT_EQ(driver.topController(), composer);
}

// Dragging back cannot be refused with a toast as the back item can, so an emptied choice is
// delivered as well and the opener learns that nobody is left.
TEST_F(RecipientTreePageTest, DragBackHandsBackWhatTheNodesNowShow) {
    auto earlier = built({sunnySchool()});
    earlier->checkItem(node(*earlier, "二班"));
    earlier->calcCheckedResult();
    openOn(*earlier);
    // The page unchecks the only choice; the shared nodes keep that edit.
    tapCheckOf("二班");
    driver.dragBack(200);
    // The two spaces before "0 0" enclose the empty string of names. Count and kind both drop to 0
    // once nothing is checked.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         R"(selected {"classIds":[],"members":[],"childrens":[],"groupIds":[]}  0 0)",
                         "reselected 6 rows 2 tops 0"}));
    EXPECT_FALSE(node(*earlier, "二班")->isChecked);
    EXPECT_EQ(driver.topController(), composer);
}

// The whole list is compared, so a second delivery during or after the gesture would make the test
// fail.
TEST_F(RecipientTreePageTest, DragBackWithAChoiceDeliversItOnce) {
    openForward({sunnySchool()});
    tapRowTitled("一班");
    tapRowTitled("刘强");
    driver.dragBack(200);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         R"(selected {"classIds":[],"members":[20002],"childrens":[3002],"groupIds":[]} 刘强 1 2)",
                         "reselected 9 rows 2 tops 2"}));
    EXPECT_EQ(driver.topController(), composer);
}

// The button delivers and then pops, and a pop by dragging delivers too. Two entries, one for each
// callback, show that the button's pop does not repeat the delivery.
TEST_F(RecipientTreePageTest, LeavingByTheButtonDoesNotDeliverAgainOnThePop) {
    openForward({sunnySchool()});
    tapCheckOf("一班");
    driver.tap(page->contactsFooterView()->selectedConfirmButton());
    EXPECT_EQ(calls.size(), 2u);
}

// Without the forward flag an empty row list is taken as it is: no build starts and no overlay
// appears, although a school was passed in.
TEST_F(RecipientTreePageTest, OpenedWithNoRowsAndNoForwardTheListIsEmpty) {
    open(Page::initWithItems({}, std::vector{sunnySchool()}, 0));
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->selectedUsersCount(), 0);
    // The count is worked out on this path even for no rows, hence "(0)". A fresh forward shows
    // the bare title instead.
    EXPECT_EQ(buttonTitle(), "确认(0)");
}

// Does not use the forward helper, because that one requires rows to appear and here none ever do.
TEST_F(RecipientTreePageTest, AForwardWithoutATreeShowsAnEmptyList) {
    auto p = Page::initWithItems({}, std::vector<std::shared_ptr<MISMasterSchoolGroup>>{}, 0);
    p->isForword = true;
    open(p);
    // With no rows to wait for, the disappearance of the wait overlay is the sign that the build
    // has ended.
    ASSERT_TRUE(runUntil([&] { return driver.overlays().empty(); }));
    driver.settle();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(buttonTitle(), "确认");
    driver.back();
    EXPECT_EQ(overlayText(), "您还未选择接收人");
    EXPECT_TRUE(pageOnTop());
}

TEST_F(RecipientTreePageTest, APageLeftWhileBuildingIsNotKeptByTheBuild) {
    auto p = Page::initWithItems({}, std::vector{sunnySchool()}, 0);
    p->isForword = true;
    // The local pointer is moved from, so the fixture's pointer is the only reference the test
    // itself still holds.
    open(std::move(p), false);
    std::weak_ptr<Page> weak = page;
    // Popping without animation lets the navigation stack give up the page without the main loop
    // running, which would otherwise also run the handover.
    nav->popViewControllerAnimated(false);
    page.reset();
    // Nothing has run on the main loop since the build started: neither the build nor
    // its handover holds the page.
    EXPECT_TRUE(weak.expired());
    // The handover then finds no page.
    runUntil([] { return false; }, 0.2);
    // The condition of the wait above is never true, so it simply runs for its 0.2 limit and gives
    // the handover its chance. The test then only needs the composer to be undisturbed on top.
    driver.settle();
    EXPECT_EQ(driver.topController(), composer);
}

// Every picture the rows and the strip name is drawn by the project's artwork.
TEST_F(RecipientTreePageTest, ThePageShowsNoPictureTheBundleLacks) {
    // The tree is chosen for variety: an empty class beside a filled one, later an open and a
    // closed class, and a checked and an unchecked person, so that the differing images are all
    // drawn.
    openForward({school(3301, {group(401, "语文组", false, {{10001, 0, "王芳"}})},
                        {group(501, "一班", true, {{20001, 3001, "张丽"}, {20002, 3002, "刘强"}}),
                         group(503, "空班", true, {})})});
    tapRowTitled("一班");
    tapRowTitled("刘强");
    std::vector<std::string> lightBoxes;
    auto picture = driver.picture(root() + "/recipient-tree.png", &lightBoxes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(lightBoxes, std::vector<std::string>{});
    // The window is 375 points wide, so 750 pixels means the picture is drawn at two pixels per
    // point.
    EXPECT_EQ(picture->pixelWidth(), 750);
}
