// The kept messages of a folder and the page of one kept message, on the message tab's
// stack above the folder list, over the real session, store and favourites manager: rows,
// edit mode with its selection, deleting and moving, and the page's bubble, links,
// avatars, picture and the files a deletion removes.
#include "Messaging/ChatScreenTestSupport.h"
#include "Protocol/FavoriteWire.h"
#include "support/Pictures.h"

#include "Campus/MISWebViewController.h"
#include "Contacts/MISContactDetailViewController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISMessageLable.h"
#include "Messaging/Favorites/MISFavoriteMessageDetailViewController.h"
#include "Messaging/Favorites/MISFavoriteMessageViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Platform/Paths.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"

#include <filesystem>
#include <fstream>

using namespace platform::ui;
using chatscreentest::kPresetParent;
using sessiontest::kTeacherId;
using testsupport::kStartTime;
namespace fs = std::filesystem;

namespace {

// The folder list shows kKeptFolder in row 0 and kOtherFolder in row 1, so rows run against the
// ids: openFolder() opens folder 2 and openFolder(1) opens folder 1.
constexpr int64_t kOtherFolder = 1;  // "默认分类"
constexpr int64_t kKeptFolder = 2;   // "家长沟通"

// The fixture writes rows into the store, lets the shared manager load them and drives the screens
// by taps. A test first stores messages with keepTexts or keep, then calls openFolder, then
// openDetail if it needs the page; list and detail are null until those helpers set them. Results
// are checked on the screen, in the manager's memory, in the store's tables and in the requests
// the server received.
class KeptMessagesTest : public chatscreentest::ChatScreenFixture {
protected:
    // The base SetUp goes first because the inserts need its store. Holding image loads keeps
    // avatars pending until a test calls completeLoad. The manager is fetched but not loaded, so a
    // test can still add rows before loadFavorite reads them.
    void SetUp() override {
        ChatScreenFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        store->insertFavoriteInfoWithFavoriteId(kKeptFolder, "家长沟通", false, 0);
        store->insertFavoriteInfoWithFavoriteId(kOtherFolder, "默认分类", true, 0);
        manager = MISFavoriteManager::manager();
    }

    // Kept messages 501, 502, … in the folder, oldest first.
    void keepTexts(int count, int64_t folder = kKeptFolder) {
        // Ids and texts run together: i = 0 gives 501 with "第1条", i = 1 gives 502 with "第2条". In a
        // freshly opened folder row r is therefore message 501 + r.
        for (int i = 0; i < count; ++i)
            keep(folder, 501 + i, 1, 1, "第" + std::to_string(i + 1) + "条");
    }
    // A kept message takes two inserts: the message itself and the link that puts it in a folder.
    // The sender is the preset parent whatever ownerFlag says. In these tests type 1 is a text, 2
    // a picture and 4 a voice.
    void keep(int64_t folder, int64_t messageId, int8_t ownerFlag, int16_t type, const std::string& content) {
        // The id also sets the date: 501 is dated kStartTime - 499 and 502 kStartTime - 498, so a
        // higher id is a later message.
        store->insertFavoriteMessageWithMsgId(messageId, ownerFlag, kPresetParent, "", "张小雨妈妈", type, content,
                                              platform::Date{kStartTime - 1000 + static_cast<double>(messageId)}, 0);
        store->insertFavoriteDetailWithFavoriteId(folder, messageId, 0);
    }

    // The folder list, then the folder's messages, as a person opens them.
    std::shared_ptr<MISFavoriteMessageViewController> openFolder(int64_t row = 0) {
        // The manager reads the store here, so whatever a test wants to see in the folder has to
        // be kept before openFolder is called.
        manager->loadFavorite();
        // The same tap on a folder row opens the folder or moves messages into it, depending on
        // this action. The manager is shared, so the action is set and not taken as it was left.
        manager->favoriteAction = MISFavoriteManager::kActionOpen;
        folders = MISFavoriteViewController::create();
        folders->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(folders, false);
        driver.settle();
        driver.tapRow(folders->table(), {0, row});
        driver.settle();
        // The cast gives null when the tap led to some other page. EXPECT records that failure and
        // lets the helper return, so the test carries on with a null list.
        list = std::dynamic_pointer_cast<MISFavoriteMessageViewController>(stack->topViewController());
        EXPECT_NE(list, nullptr);
        return list;
    }
    // Works on list, so openFolder has to come first. Outside edit mode a row tap pushes the page;
    // in edit mode the same tap would choose the row.
    std::shared_ptr<MISFavoriteMessageDetailViewController> openDetail(int64_t row) {
        driver.tapRow(list->table(), {0, row});
        driver.settle();
        detail = std::dynamic_pointer_cast<MISFavoriteMessageDetailViewController>(stack->topViewController());
        EXPECT_NE(detail, nullptr);
        return detail;
    }

    // Reads the texts from the cells after pending work has settled, so it checks what the table
    // shows and not what the manager holds. A row without a MISTopicCell gives "?", which matches
    // none of the expected texts.
    std::vector<std::string> rowTexts() {
        driver.settle();
        std::vector<std::string> texts;
        auto table = list->table();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<MISTopicCell>(table->cellForRowAtIndexPath({0, r}));
            texts.push_back(cell ? cell->messageLabel()->text() : "?");
        }
        return texts;
    }
    std::shared_ptr<UIBarButtonItem> rightItem() { return list->navigationItem()->rightBarButtonItem(); }
    // False can mean no item, an item without a button, a button without an image, or another
    // image. EXPECT_FALSE on it says that the edit icon is gone, not what replaced it.
    bool rightItemIsEditIcon() {
        auto item = rightItem();
        auto button = item ? std::dynamic_pointer_cast<UIButton>(item->customView()) : nullptr;
        auto image = button ? button->imageForState(UIControlStateNormal) : nullptr;
        return image && image->name() == "NavigationAndTabBar.bundle/NavigationButtonEdit";
    }
    // The button is found by its picture, so this works while the edit icon is shown, that is,
    // outside edit mode.
    void tapEdit() {
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonEdit"));
        driver.settle();
    }
    void tapRow(int64_t row) {
        driver.tapRow(list->table(), {0, row});
        driver.settle();
    }

    // Waits for at least count requests but returns all that have come, so comparing with a full
    // list also catches an extra one received by then. In the described form "7 2 [503]" takes
    // message 503 out of folder 2, and "5 2" deletes folder 2.
    std::vector<std::string> requests(size_t count) {
        EXPECT_TRUE(runUntil([&] { return server->requestCount(0x1227) >= count; })) << "fewer than " << count;
        std::vector<std::string> out;
        for (const auto& r : server->requestsWithCode(0x1227)) out.push_back(favoritewire::describeRequest(r));
        return out;
    }
    // Taken from the manager's memory, in the folder's order. An unknown folder gives the same
    // empty list as an empty one, so a test that must tell them apart asks getFavoriteById itself.
    std::vector<int64_t> keptIds(int64_t folderId) {
        std::vector<int64_t> ids;
        if (auto folder = manager->getFavoriteById(folderId))
            for (const auto& m : folder->favoriteMessages) ids.push_back(m->favoriteMsgId);
        return ids;
    }
    // Reads the links straight from the database as "folder:message:action", so the link of
    // message 501 in folder 2 starts with "2:501:". A null column comes back as "".
    std::vector<std::string> linkRows() {
        std::vector<std::string> out;
        auto rs = store->db()->executeQuery("select favorite_id || ':' || favorite_msg_id || ':' || "
                                            "favorite_detail_upload_action from favorite_detail_table");
        while (rs && rs->next()) out.push_back(rs->stringForColumnIndex(0).value_or(""));
        return out;
    }
    // The photo browser is looked for among main's child controllers, not on the navigation stack;
    // null means that none is shown.
    std::shared_ptr<MISPhotoBrowserController> shownBrowser() {
        for (const auto& child : main->childViewControllers())
            if (auto b = std::dynamic_pointer_cast<MISPhotoBrowserController>(child)) return b;
        return nullptr;
    }

    // The screens and the test share this one manager, so a value a test sets on it is the value
    // the screens act on.
    std::shared_ptr<MISFavoriteManager> manager;
    std::shared_ptr<MISFavoriteViewController> folders;
    std::shared_ptr<MISFavoriteMessageViewController> list;
    std::shared_ptr<MISFavoriteMessageDetailViewController> detail;
};

} // namespace

// ---- The list ------------------------------------------------------------------------------------------------

TEST_F(KeptMessagesTest, RowsShowTheKeptMessagesUnderTheFoldersName) {
    keepTexts(2);
    // A picture's content is two addresses joined by '#', thumbnail first. The row shows the word
    // 图片 in place of either.
    keep(kKeptFolder, 503, 1, 2, "http://pics.example/s.png#http://pics.example/b.png");
    openFolder();
    EXPECT_EQ(list->title(), "家长沟通");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"第1条", "第2条", "图片"}));
    auto cell = std::dynamic_pointer_cast<MISTopicCell>(list->table()->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(cell->nameLabel()->text(), "张小雨妈妈");
    EXPECT_EQ(cell->reuseIdentifier(), "cellId");
    EXPECT_EQ(list->table()->rectForRowAtIndexPath({0, 1}).height(), 66);
    // 667 - 108 leaves 559 for the table. The footer starts at that same 559, directly below it,
    // and is hidden by its alpha of 0 and not by its frame.
    EXPECT_EQ(list->table()->frame(), (CGRect{{0, 0}, {375, 667 - 108}}));
    EXPECT_EQ(list->table()->style(), UITableViewStyle::Plain);
    EXPECT_EQ(list->editFooterView()->frame(), (CGRect{{0, 667 - 108}, {375, 44}}));
    EXPECT_EQ(list->editFooterView()->alpha(), 0);
    EXPECT_TRUE(rightItemIsEditIcon());
    EXPECT_TRUE(rightItem()->isEnabled());
}

TEST_F(KeptMessagesTest, TheEditIconIsDisabledForAnEmptyFolder) {
    // Row 1 is kOtherFolder, in which nothing was kept. The icon stays in its place and is merely
    // disabled.
    openFolder(1);
    EXPECT_EQ(list->title(), "默认分类");
    EXPECT_TRUE(rightItemIsEditIcon());
    EXPECT_FALSE(rightItem()->isEnabled());
}

TEST_F(KeptMessagesTest, EditModeShowsTheFooterAndTheCancelItemAndLeavesAsItCame) {
    keepTexts(3);
    openFolder();
    tapEdit();
    EXPECT_TRUE(list->table()->isEditing());
    EXPECT_EQ(list->editFooterView()->alpha(), 1);
    EXPECT_FALSE(rightItemIsEditIcon());
    EXPECT_EQ(list->selectButton()->titleForState(UIControlStateNormal), "全选");
    // Without a chosen row there is nothing to delete or move, so edit mode starts with both
    // buttons disabled.
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    EXPECT_FALSE(list->reGroupButton()->isEnabled());
    // The buttons share the footer's width, 5 apart, 2.5 from its top and bottom.
    const CGRect select = list->selectButton()->frame();
    EXPECT_EQ(select.origin, (CGPoint{5, 2.5}));
    // Three buttons and four gaps of 5 fill the 375 points: (375 - 20) / 3 = 118.33. The first
    // ends at 123.33, the second starts at 128.33 and the third ends at 370. Thirds have no exact
    // binary value, hence the tolerance.
    EXPECT_NEAR(select.width(), (375 - 20) / 3.0, 1e-9);
    EXPECT_EQ(select.height(), 39);
    EXPECT_NEAR(list->deleteButton()->frame().minX(), select.maxX() + 5, 1e-9);
    EXPECT_NEAR(list->reGroupButton()->frame().maxX(), 370, 1e-9);

    // One row is chosen so that cancelling has something to clear; otherwise the empty selection
    // and the disabled button checked afterwards would prove nothing.
    tapRow(1);
    EXPECT_TRUE(list->deleteButton()->isEnabled());
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel"));
    driver.settle();
    EXPECT_FALSE(list->table()->isEditing());
    EXPECT_TRUE(list->selecteIndexPaths.empty());
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    EXPECT_EQ(list->editFooterView()->alpha(), 0);
    EXPECT_TRUE(rightItemIsEditIcon());
}

TEST_F(KeptMessagesTest, ChoosingEveryRowTurnsTheButtonToDeselectAndGivingThemUpTurnsItBack) {
    keepTexts(3);
    openFolder();
    tapEdit();
    // Two of the three rows, out of order. The title has to stay 全选 until the tap on row 1
    // completes the selection.
    for (int64_t r : {2, 0}) {
        tapRow(r);
        EXPECT_EQ(list->selectButton()->titleForState(UIControlStateNormal), "全选");
    }
    tapRow(1);
    EXPECT_EQ(list->selectButton()->titleForState(UIControlStateNormal), "取消选择");
    EXPECT_TRUE(list->deleteButton()->isEnabled());
    EXPECT_TRUE(list->reGroupButton()->isEnabled());
    // A tap on a chosen row gives it up again, so these three taps bring the selection from three
    // rows back to none.
    for (int64_t r : {0, 1, 2}) tapRow(r);
    EXPECT_EQ(list->selectButton()->titleForState(UIControlStateNormal), "全选");
    EXPECT_TRUE(list->selecteIndexPaths.empty());
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    EXPECT_FALSE(list->reGroupButton()->isEnabled());
}

TEST_F(KeptMessagesTest, SelectAllChoosesEveryRowAndDeselectAllGivesThemUp) {
    keepTexts(4);
    openFolder();
    tapEdit();
    driver.tap(list->selectButton());
    // The controller keeps its own list of chosen rows beside the table's selection. Both are
    // checked, because a change to just one would let the marks on screen and the rows acted upon
    // drift apart.
    EXPECT_EQ(list->selecteIndexPaths.size(), 4u);
    EXPECT_EQ(list->table()->indexPathsForSelectedRows().size(), 4u);
    EXPECT_EQ(list->selectButton()->titleForState(UIControlStateNormal), "取消选择");
    driver.tap(list->selectButton());
    EXPECT_TRUE(list->selecteIndexPaths.empty());
    EXPECT_TRUE(list->table()->indexPathsForSelectedRows().empty());
    EXPECT_EQ(list->selectButton()->titleForState(UIControlStateNormal), "全选");
}

struct DeleteOrderCase {
    const char* name;
    // Rows in the order they are tapped. The requests are expected in that same order, not in the
    // order of the rows.
    std::vector<int64_t> chosen;
    std::vector<std::string> requests;
};
// GoogleTest prints a failing parameter through this function; without it the struct would appear
// as raw bytes.
inline void PrintTo(const DeleteOrderCase& c, std::ostream* os) { *os << c.name; }

class KeptDeleteOrderTest : public KeptMessagesTest, public ::testing::WithParamInterface<DeleteOrderCase> {};

// A chosen row has to go on meaning the message it stood for when tapped. Were row 0 removed first
// and row 2 looked up afterwards, the second removal would hit 504 in place of 503, because the
// rows had moved up. Both tap orders are run to cover this.
TEST_P(KeptDeleteOrderTest, DeletingRowsZeroAndTwoOfFiveRemovesExactlyThoseAfterTheConfirmation) {
    keepTexts(5);
    openFolder();
    tapEdit();
    for (int64_t r : GetParam().chosen) tapRow(r);
    driver.tap(list->deleteButton());
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "确定删除所选消息吗？");
    EXPECT_EQ(sheet->tag(), MISFavoriteMessageViewController::kTagDeleteSheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    EXPECT_EQ(keptIds(kKeptFolder).size(), 5u); // nothing before the answer
    driver.pickButton("确定");

    // The result is checked in the manager, on screen, at the server and in the store, where 5 - 2
    // = 3 messages remain.
    EXPECT_EQ(keptIds(kKeptFolder), (std::vector<int64_t>{502, 504, 505}));
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"第2条", "第4条", "第5条"}));
    EXPECT_EQ(requests(2), GetParam().requests);
    EXPECT_EQ(count("select count(*) from favorite_msg_table"), 3);
    EXPECT_TRUE(list->selecteIndexPaths.empty());
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    EXPECT_FALSE(list->reGroupButton()->isEnabled());
    // Three messages are left, so edit mode stays on with an empty selection. It ends by itself
    // when the deletion empties the folder.
    EXPECT_TRUE(list->table()->isEditing());
    EXPECT_TRUE(rightItem()->isEnabled());
    EXPECT_EQ(list->selectButton()->titleForState(UIControlStateNormal), "全选");
}

// Both cases remove 501 and 503; they differ in the order of the taps and so in the order of the
// requests.
INSTANTIATE_TEST_SUITE_P(
    Orders, KeptDeleteOrderTest,
    ::testing::Values(DeleteOrderCase{"TwoThenZero", {2, 0}, {"7 2 [503]", "7 2 [501]"}},
                      DeleteOrderCase{"ZeroThenTwo", {0, 2}, {"7 2 [501]", "7 2 [503]"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptMessagesTest, CancellingTheConfirmationDeletesNothing) {
    keepTexts(2);
    openFolder();
    tapEdit();
    tapRow(0);
    driver.tap(list->deleteButton());
    driver.pickButton("取消");
    EXPECT_EQ(keptIds(kKeptFolder).size(), 2u);
    // Gives a request that should not have been sent the time to arrive. Counting zero straight
    // after the tap would prove little.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1227), 0u);
}

TEST_F(KeptMessagesTest, ASwipeDeletesTheRowWithoutAsking) {
    keepTexts(3);
    openFolder();
    // Row 1 is message 502. The swipe works outside edit mode and goes straight to the deletion,
    // while the footer's button asks first.
    driver.swipeToDelete(list->table(), {0, 1});
    driver.settle();
    EXPECT_EQ(driver.topSheet(), nullptr);
    EXPECT_EQ(keptIds(kKeptFolder), (std::vector<int64_t>{501, 503}));
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"第1条", "第3条"}));
    EXPECT_EQ(requests(1), (std::vector<std::string>{"7 2 [502]"}));
    EXPECT_EQ(count("select count(*) from favorite_msg_table where favorite_msg_id = 502"), 0);
}

TEST_F(KeptMessagesTest, DeletingTheLastOneEndsEditModeAndDisablesTheEditIcon) {
    keepTexts(2);
    openFolder();
    tapEdit();
    driver.tap(list->selectButton());
    driver.tap(list->deleteButton());
    driver.pickButton("确定");
    EXPECT_TRUE(keptIds(kKeptFolder).empty());
    // With no row left there is nothing to edit: the list leaves edit mode, hides the footer and
    // shows its icon disabled, the same state as a folder opened empty.
    EXPECT_FALSE(list->table()->isEditing());
    EXPECT_TRUE(rightItemIsEditIcon());
    EXPECT_FALSE(rightItem()->isEnabled());
    EXPECT_EQ(list->editFooterView()->alpha(), 0);
    EXPECT_EQ(list->table()->numberOfRowsInSection(0), 0);
}

TEST_F(KeptMessagesTest, RegroupingTwoGoesToTheFolderListWhichMovesBoth) {
    keepTexts(4);
    openFolder();
    tapEdit();
    // Row 3 is 504 and row 1 is 502. The order of the taps is kept through selectedFavoriteMsgs,
    // the requests and the new folder, so 504 stays ahead of 502.
    tapRow(3);
    tapRow(1);
    driver.tap(list->reGroupButton());
    // A move has two halves. The list leaves the messages and their source folder with the manager
    // and goes back to the folder list; the tap on a folder there carries the move out.
    EXPECT_EQ(stack->topViewController(), folders);
    EXPECT_EQ(manager->favoriteAction, MISFavoriteManager::kActionMoveMessages);
    EXPECT_EQ(manager->favoriteReAllotFrom->favoriteId, kKeptFolder);
    ASSERT_EQ(manager->selectedFavoriteMsgs.size(), 2u);
    EXPECT_EQ(manager->selectedFavoriteMsgs[0]->favoriteMsgId, 504);
    EXPECT_EQ(manager->selectedFavoriteMsgs[1]->favoriteMsgId, 502);

    driver.tapRow(folders->table(), {0, 1});
    driver.settle();
    EXPECT_EQ(keptIds(kKeptFolder), (std::vector<int64_t>{501, 503}));
    EXPECT_EQ(keptIds(kOtherFolder), (std::vector<int64_t>{504, 502}));
    // Two requests for each message, out of folder 2 and then into folder 1, and the first message
    // is finished before the second is begun.
    EXPECT_EQ(requests(4), (std::vector<std::string>{"7 2 [504]", "6 1 504 1", "7 2 [502]", "6 1 502 1"}));
}

TEST_F(KeptMessagesTest, BackLeavesTheList) {
    keepTexts(1);
    openFolder();
    driver.back();
    driver.settle();
    EXPECT_EQ(stack->topViewController(), folders);
}

// ---- The page of one kept message ------------------------------------------------------------------------------

TEST_F(KeptMessagesTest, ARowOpensItsMessageAsABubbleWhoseHeightIsTheRowsAndFollowsItsRelayout) {
    keepTexts(3);
    openFolder();
    openDetail(1);
    EXPECT_EQ(detail->title(), "消息内容");
    // The manager's current message follows the tapped row, and row 1 is 502. A deletion on the
    // page clears it again.
    EXPECT_EQ(manager->curFavoriteMsg->favoriteMsgId, 502);
    // The row must not stay selected, or it would still be marked on the way back to the list.
    EXPECT_TRUE(list->table()->indexPathsForSelectedRows().empty());
    ASSERT_TRUE(detail->messageItem().has_value());
    auto bubble = detail->messageItem()->view;
    EXPECT_EQ(bubble->message()->mContent, "第2条");
    EXPECT_EQ(detail->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(detail->table()->rectForRowAtIndexPath({0, 0}).height(), bubble->bounds().height());
    EXPECT_EQ(detail->table()->frame(), (CGRect{{0, 0}, {375, 667 - 108}}));
    EXPECT_EQ(detail->detailFooterView()->frame(), (CGRect{{0, 667 - 108}, {375, 44}}));
    // (375 - 90) / 2 = 142.5: two buttons of that width and three gaps of 30 fill the 375 points.
    EXPECT_EQ(detail->deleteButton()->frame(), (CGRect{{30, 2}, {(375 - 90) / 2.0, 40}}));

    // The bubble gets a new height by hand and the page is told directly, in place of a real
    // relayout. The page has to store the 250 and make the table take up the new row height;
    // updating just one would leave the other check failing.
    bubble->setFrame(CGRect{bubble->frame().origin, {bubble->frame().width(), 250}});
    detail->didRelayoutMessage(*bubble);
    EXPECT_EQ(detail->messageItem()->height, 250);
    EXPECT_EQ(detail->table()->rectForRowAtIndexPath({0, 0}).height(), 250);
}

TEST_F(KeptMessagesTest, DeletingOnThePageRemovesItTellsTheListsAndGoesBack) {
    keepTexts(3);
    openFolder();
    openDetail(0);
    // Opening the folder and the page may already have posted this notification, so the test
    // compares with the count before the deletion and not with zero.
    const size_t before = postedCount(MISNotifyFavoriteModify);
    driver.tap(detail->deleteButton());
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "删除该条消息吗？");
    EXPECT_EQ(sheet->tag(), MISFavoriteMessageDetailViewController::kTagDeleteSheet);
    driver.pickButton("确定");
    EXPECT_EQ(requests(1), (std::vector<std::string>{"7 2 [501]"}));
    EXPECT_EQ(postedCount(MISNotifyFavoriteModify), before + 1);
    EXPECT_EQ(stack->topViewController(), list);
    // The list lay below the page while the message was deleted, so it has to have taken up the
    // change by the time it is on top again.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"第2条", "第3条"}));
    // Left set, the current message would go on naming one that has been deleted.
    EXPECT_EQ(manager->curFavoriteMsg, nullptr);
}

struct ReusedKeptCase {
    const char* name;
    // The sender or group of the message kept after 张小雨妈妈's; set up in the contacts.
    int64_t contactId;
    // Runs before the list is opened, so the rows are built with these contacts. An empty function
    // leaves the contacts as the fixture made them.
    std::function<void(MISContactDataHandler&)> setUp;
    std::string shownName;
    // The image the row must still carry after the late face has arrived.
    std::string placeholder;
};
inline void PrintTo(const ReusedKeptCase& c, std::ostream* os) { *os << c.name; }

class ReusedKeptRowTest : public KeptMessagesTest, public ::testing::WithParamInterface<ReusedKeptCase> {};

// 张小雨妈妈's face is still on its way when her kept message is deleted on its page;
// back on the list the next message takes her row, and the face must not land on it.
TEST_P(ReusedKeptRowTest, AFaceStillLoadingNeverLandsOnTheMessageThatTookItsRow) {
    const auto& c = GetParam();
    const std::string face = "http://pics.example/mum-small.png";
    // The address has a large and a small picture joined by '#'. The row asks for the small one,
    // after the '#', and that is the address looked for among the pending loads.
    contacts->contactCache[kPresetParent]->avatarAdress = "http://pics.example/mum-big.png#" + face;
    c.setUp(*contacts);
    keep(kKeptFolder, 501, 1, 1, "第1条");
    // Written without keep because the sender differs and the stored name stays empty, so the name
    // shown has to come from the contacts. Its date of kStartTime - 400 lies after 501's
    // kStartTime - 499, which makes it the later message by date as well as by id.
    store->insertFavoriteMessageWithMsgId(502, 1, c.contactId, "", "", 1, "第2条", platform::Date{kStartTime - 400}, 0);
    store->insertFavoriteDetailWithFavoriteId(kKeptFolder, 502, 0);
    openFolder();
    ASSERT_EQ(rowTexts(), (std::vector<std::string>{"第1条", "第2条"}));
    const auto pending = ImageLoader::pendingURLs();
    // Without a load still pending, the rest would pass for the wrong reason, so the test stops
    // here if there is none.
    ASSERT_NE(std::find(pending.begin(), pending.end(), face), pending.end());

    openDetail(0);
    driver.tap(detail->deleteButton());
    driver.pickButton("确定");
    ASSERT_EQ(stack->topViewController(), list);
    ASSERT_EQ(rowTexts(), (std::vector<std::string>{"第2条"}));
    // The load finishes after row 0 has passed to message 502. A load that wrote into the view it
    // was started for, without asking what the row shows now, would put the red picture there.
    ImageLoader::completeLoad(face, testsupport::redPNG(8, 8));
    driver.settle();
    auto cell = std::dynamic_pointer_cast<MISTopicCell>(list->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), c.shownName);
    ASSERT_NE(cell->avatarImageView()->image(), nullptr);
    EXPECT_EQ(cell->avatarImageView()->image()->name(), c.placeholder);
}

// Three senders without a picture of their own: a group, a known contact and an id the contacts do
// not have. The last one shows the group placeholder and an empty name.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReusedKeptRowTest,
    ::testing::Values(ReusedKeptCase{"AGroupWithoutAPicture", 5003,
                                     [](MISContactDataHandler& contacts) {
                                         auto group = MISContactGroupCustom::create();
                                         group->groupId = 5003;
                                         group->groupName = "家委会";
                                         contacts.groupCache[5003] = group;
                                     },
                                     "家委会", "Avatar_group_small.png"},
                      ReusedKeptCase{"AContactWithoutAFace", chatscreentest::kOwnParent,
                                     [](MISContactDataHandler&) {}, "李爸爸", "Avatar_default_medium.png"},
                      ReusedKeptCase{"NoOneKnown", 777, [](MISContactDataHandler&) {}, "",
                                     "Avatar_group_small.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptMessagesTest, RegroupingOnThePageMovesOnlyThatMessageDespiteAnUnusedSelection) {
    keepTexts(3);
    openFolder();
    // A move chosen on the list earlier and never finished.
    manager->selectedFavoriteMsgs = {manager->getFavoriteMsgById(501), manager->getFavoriteMsgById(503)};
    // Row 1 is 502, while the stale selection holds 501 and 503. The two sets do not overlap, so
    // the folders at the end tell which of them was moved.
    openDetail(1);
    driver.tap(detail->reGroupButton());
    EXPECT_EQ(stack->topViewController(), folders);
    // The page moves one message, so it has to drop the older selection before the folder list
    // comes up; the tap there then moves the page's message.
    EXPECT_TRUE(manager->selectedFavoriteMsgs.empty());
    EXPECT_EQ(manager->favoriteAction, MISFavoriteManager::kActionMoveMessages);
    driver.tapRow(folders->table(), {0, 1});
    driver.settle();
    EXPECT_EQ(keptIds(kKeptFolder), (std::vector<int64_t>{501, 503}));
    EXPECT_EQ(keptIds(kOtherFolder), (std::vector<int64_t>{502}));
}

struct PictureCase {
    const char* name;
    int8_t ownerFlag;
    std::string content;
    // A function and not a string, so that the cache path is worked out while the test runs, after
    // SetUp, and not when the cases are registered.
    std::function<std::string()> opened;
};
inline void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class KeptPictureTest : public KeptMessagesTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(KeptPictureTest, TheTappedPictureOpensInThePhotoBrowser) {
    const auto& c = GetParam();
    keep(kKeptFolder, 501, c.ownerFlag, 2, c.content);
    openFolder();
    openDetail(0);
    auto bubble = detail->messageItem()->view;
    driver.tap(bubble->bgBubbleButton());
    auto browser = shownBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->photos().size(), 1u);
    EXPECT_EQ(browser->photos()[0]->imageURL, c.opened());
    // The browser has to hold the very image view of the bubble, the same object and not a copy.
    EXPECT_EQ(browser->photos()[0]->fromImageView, bubble->contentImageView());
}

INSTANTIATE_TEST_SUITE_P(
    Contents, KeptPictureTest,
    ::testing::Values(
        PictureCase{"ThumbnailAndPicture", 1, "http://pics.example/s.png#http://pics.example/b.png",
                    [] { return std::string("http://pics.example/b.png"); }},
        PictureCase{"WithoutHash", 1, "http://pics.example/only.png",
                    [] { return std::string("http://pics.example/only.png"); }},
        PictureCase{"OwnPicture", 0, "1700000000.000001.webp",
                    [] { return "file://" + Utils::cachePathForMedia("1700000000.000001.webp"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptMessagesTest, AWebLinkOpensTheBrowserPage) {
    // The text holds a number and a web address, so both kinds of link have to be found side by
    // side. Here the address is tapped, in KeptCallTest the number.
    keep(kKeptFolder, 501, 1, 1, "13900000001 作业要求见 http://example.com/hw");
    openFolder();
    openDetail(0);
    driver.tapLink(detail->messageItem()->view->contentLabel()->label(), "http://example.com/hw");
    auto page = std::dynamic_pointer_cast<MISWebViewController>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->showActionButton);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    ASSERT_TRUE(page->request());
    EXPECT_EQ(page->request()->url, "http://example.com/hw");
}

struct KeptCallCase {
    const char* name;
    const char* button;
    // The addresses the app is expected to have opened; empty when the sheet is cancelled.
    std::vector<std::string> opened;
};
inline void PrintTo(const KeptCallCase& c, std::ostream* os) { *os << c.name; }

class KeptCallTest : public KeptMessagesTest, public ::testing::WithParamInterface<KeptCallCase> {};

TEST_P(KeptCallTest, ANumberOffersTheCallSheet) {
    keep(kKeptFolder, 501, 1, 1, "13900000001 作业要求见 http://example.com/hw");
    openFolder();
    openDetail(0);
    driver.tapLink(detail->messageItem()->view->contentLabel()->label(), "13900000001");
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "拨打电话？");
    EXPECT_EQ(sheet->tag(), MISFavoriteMessageDetailViewController::kTagCallSheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "呼叫13900000001");
    // The page keeps the tapped number while the sheet is open, because the call is made later,
    // when a button has been picked.
    EXPECT_EQ(detail->tempPhoneNumber, "13900000001");
    driver.pickButton(GetParam().button);
    EXPECT_EQ(driver.openedURLs(), GetParam().opened);
    EXPECT_EQ(stack->topViewController(), detail);
}

INSTANTIATE_TEST_SUITE_P(Buttons, KeptCallTest,
                         ::testing::Values(KeptCallCase{"Call", "呼叫13900000001", {"tel://13900000001"}},
                                           KeptCallCase{"Cancel", "取消", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptMessagesTest, TheSendersAvatarOpensTheContactPageAndTheOwnIdTheOwnProfile) {
    keepTexts(1);
    openFolder();
    openDetail(0);
    driver.tap(detail->messageItem()->view->avatarImageButton());
    auto contact = std::dynamic_pointer_cast<MISContactDetailViewController>(stack->topViewController());
    ASSERT_NE(contact, nullptr);
    ASSERT_NE(contact->contact(), nullptr);
    EXPECT_EQ(contact->contact()->contactID, kPresetParent);
    EXPECT_TRUE(contact->hidesBottomBarWhenPushed());
    // Back to the message's page, without an animation, so that the next push starts from there.
    stack->popViewControllerAnimated(false);
    driver.settle();
    // Called directly, because the avatar of this message leads to its sender, the preset parent.
    // The teacher's own id takes the other way, to the profile page.
    detail->didGoUserPage(kTeacherId);
    auto own = std::dynamic_pointer_cast<MISUserInfoViewController>(stack->topViewController());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->hidesBottomBarWhenPushed());
}

// ---- Files a deletion removes -----------------------------------------------------------------------------------

struct KeptFileCase {
    const char* name;
    int16_t type;
    std::string content;
    // True also puts the message, with the same id and content, into a chat that still needs the
    // file.
    bool chatCopy;
    bool removed;
};
inline void PrintTo(const KeptFileCase& c, std::ostream* os) { *os << c.name; }

class KeptFilesTest : public KeptMessagesTest, public ::testing::WithParamInterface<KeptFileCase> {};

TEST_P(KeptFilesTest, OnlyAPicturesOwnCacheFileGoesAndOnlyWhenTheChatHoldsNoCopy) {
    const auto& c = GetParam();
    const fs::path documents = platform::paths::documents();
    const fs::path cacheFile = Utils::cachePathForMedia("a.webp");
    const fs::path outside = documents / "keep.txt";
    // Each stream is a temporary and closes at the end of its statement, so both files are
    // complete on disk before anything is deleted.
    std::ofstream(cacheFile) << "picture";
    std::ofstream(outside) << "kept";
    keep(kKeptFolder, 501, 1, c.type, c.content);
    if (c.chatCopy) {
        // The topic comes first because the message row is tied to it by the id returned here.
        const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
        insertMessageRow(topicId, kPresetParent, 501, kStartTime - 100, c.content);
    }
    openFolder();
    openDetail(0);
    driver.tap(detail->deleteButton());
    driver.pickButton("确定");
    EXPECT_TRUE(keptIds(kKeptFolder).empty());
    EXPECT_EQ(fs::exists(cacheFile), !c.removed);
    EXPECT_TRUE(fs::exists(outside));
    // Joined to the path of a folder, "../" names the folder above it and "" the folder itself.
    // That is why the directories and the file outside the cache are checked in each case,
    // whatever the content.
    EXPECT_TRUE(fs::is_directory(cacheFile.parent_path()));
    EXPECT_TRUE(fs::is_directory(documents));
}

// Just the first of the nine cases loses its file. The file a.webp is there in all of them, also
// where the content names something else, so a removal too many would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Contents, KeptFilesTest,
    ::testing::Values(KeptFileCase{"PictureWithoutChatCopy", 2, "a.webp", false, true},
                      KeptFileCase{"PictureWithChatCopy", 2, "a.webp", true, false},
                      KeptFileCase{"TextNamingTheFile", 1, "a.webp", false, false},
                      KeptFileCase{"PictureParentFolder", 2, "../", false, false},
                      KeptFileCase{"TextParentFolder", 1, "../", false, false},
                      KeptFileCase{"PictureFolderName", 2, "a/", false, false},
                      KeptFileCase{"TextFolderName", 1, "a/", false, false},
                      KeptFileCase{"PictureEmpty", 2, "", false, false},
                      KeptFileCase{"TextEmpty", 1, "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptMessagesTest, ASwipeDeletesTheCacheFileOfAPictureTheChatNoLongerHolds) {
    const std::string cacheFile = Utils::cachePathForMedia("b.webp");
    std::ofstream(cacheFile) << "picture";
    // The picture has ownerFlag 0 here, while KeptFilesTest uses 1, and it is deleted from the
    // list instead of on its page.
    keep(kKeptFolder, 501, 0, 2, "b.webp");
    openFolder();
    driver.swipeToDelete(list->table(), {0, 0});
    driver.settle();
    EXPECT_FALSE(fs::exists(cacheFile));
}

// ---- Deleting the folder a move comes from -------------------------------------------------------------------

TEST_F(KeptMessagesTest, DeletingTheFolderAMoveComesFromEndsTheMoveAndNothingIsMovedAfterwards) {
    keepTexts(2);
    openFolder();
    tapEdit();
    tapRow(0);
    driver.tap(list->reGroupButton());
    ASSERT_EQ(stack->topViewController(), folders);
    ASSERT_EQ(manager->favoriteAction, MISFavoriteManager::kActionMoveMessages);

    // Row 0 is folder 2, the source of the pending move. Its messages go with it, so a later tap
    // on a folder would otherwise move a message that is gone.
    driver.swipeToDelete(folders->table(), {0, 0});
    driver.pickButton("确认");
    // The move is spread over four fields of the manager: action, selection, current message and
    // source folder. One left behind would still point at something deleted or turn the next tap
    // into a move.
    EXPECT_EQ(manager->favoriteAction, MISFavoriteManager::kActionOpen);
    EXPECT_TRUE(manager->selectedFavoriteMsgs.empty());
    EXPECT_EQ(manager->curFavoriteMsg, nullptr);
    EXPECT_EQ(manager->favoriteReAllotFrom, nullptr);

    // The folder left is browsed: its messages open, nothing is moved into it.
    driver.tapRow(folders->table(), {0, 0});
    driver.settle();
    // A message list on top shows that the tap opened the folder and was not taken as the end of
    // the move.
    EXPECT_NE(std::dynamic_pointer_cast<MISFavoriteMessageViewController>(stack->topViewController()), nullptr);
    EXPECT_TRUE(keptIds(kOtherFolder).empty());
    // The links of folder 2 went with it, and none was written for folder 1.
    EXPECT_TRUE(linkRows().empty());
    // The folder goes with one request; no request for its single messages is expected beside it.
    EXPECT_EQ(requests(1), (std::vector<std::string>{"5 2"}));

    // What the next start reads back agrees with what was shown.
    auto restarted = std::make_shared<MISFavoriteManager>();
    // A second manager has none of the shared one's memory, so what it holds comes from the store.
    restarted->loadFavorite();
    ASSERT_NE(restarted->getFavoriteById(kOtherFolder), nullptr);
    EXPECT_TRUE(restarted->getFavoriteById(kOtherFolder)->favoriteMessages.empty());
}

TEST_F(KeptMessagesTest, DeletingAnotherFolderDuringAMoveLetsTheMoveGoOn) {
    // Stored after the other two, this folder stands in row 2. Deleting it leaves kOtherFolder in
    // row 1, where the move is finished below.
    store->insertFavoriteInfoWithFavoriteId(3, "班务", false, 0);
    keepTexts(2);
    openFolder();
    tapEdit();
    tapRow(1);
    driver.tap(list->reGroupButton());
    ASSERT_EQ(stack->topViewController(), folders);
    driver.swipeToDelete(folders->table(), {0, 2});
    driver.pickButton("确认");
    // The source folder and the chosen message 502 are untouched, so the move stays pending.
    EXPECT_EQ(manager->favoriteAction, MISFavoriteManager::kActionMoveMessages);
    driver.tapRow(folders->table(), {0, 1});
    driver.settle();
    EXPECT_EQ(keptIds(kKeptFolder), (std::vector<int64_t>{501}));
    EXPECT_EQ(keptIds(kOtherFolder), (std::vector<int64_t>{502}));
}

TEST_F(KeptMessagesTest, ADeletedFolderTakesTheCacheFilesOfItsPicturesAndVoicesTheChatNoLongerHolds) {
    const fs::path picture = Utils::cachePathForMedia("p.webp");
    const fs::path voice = Utils::cachePathForMedia("v.amr");
    const fs::path chatPicture = Utils::cachePathForMedia("c.webp");
    const fs::path named = Utils::cachePathForMedia("t.webp");
    // One file for each message: two pictures, a voice, and a file that a text happens to name.
    for (const auto& file : {picture, voice, chatPicture, named}) std::ofstream(file) << "media";
    keep(kKeptFolder, 501, 1, 2, "p.webp");
    keep(kKeptFolder, 502, 1, 4, "v.amr");
    keep(kKeptFolder, 503, 1, 2, "c.webp");
    keep(kKeptFolder, 504, 1, 1, "t.webp"); // a text that reads like a file name
    const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
    insertMessageRow(topicId, kPresetParent, 503, kStartTime - 100, "c.webp");

    // The steps of openFolder without its tap on a row, because the folder is deleted from the
    // folder list and not opened.
    manager->loadFavorite();
    manager->favoriteAction = MISFavoriteManager::kActionOpen;
    folders = MISFavoriteViewController::create();
    stack->pushViewController(folders, false);
    driver.settle();
    driver.swipeToDelete(folders->table(), {0, 0});
    driver.pickButton("确认");
    EXPECT_EQ(manager->getFavoriteById(kKeptFolder), nullptr);
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_FALSE(fs::exists(voice));
    // c.webp stays because the chat still holds message 503, and t.webp stays because a text's
    // content is not taken as a file.
    EXPECT_TRUE(fs::exists(chatPicture));
    EXPECT_TRUE(fs::exists(named));
    // The message rows go for all four, including the two whose files stay.
    EXPECT_EQ(count("select count(*) from favorite_msg_table"), 0);
}
