// The favourite folders over the real session, store and favourites manager, on the
// message tab's stack: the rows of the three modes, saving and moving messages, deleting,
// renaming and adding folders with their pending marks and requests, and the one-time
// synchronisation with the server.
#include "Messaging/ChatScreenTestSupport.h"
#include "Protocol/FavoriteWire.h"
#include "support/WaitProbe.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Messaging/Favorites/MISAddFavoriteViewController.h"
#include "Messaging/Favorites/MISFavoriteMessageViewController.h"
#include "Messaging/Favorites/MISFavoriteRenameViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Shell/Settings/MISSettingTitleOnlyCell.h"

#include "Platform/Singletons.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextField.h"

using namespace platform::ui;
using chatscreentest::kOwnParent;
using chatscreentest::kPresetParent;

namespace {

constexpr int64_t kPresetFolder = 1; // "默认分类", made by the school
constexpr int64_t kParentsFolder = 2; // "家长沟通", two messages

// Two folders with two saved messages, in a real store behind a real manager. Tests act on the
// page through the driver, then compare the rows shown, the rows stored and the requests that
// reached the server.
class FavoriteFoldersTest : public chatscreentest::ChatScreenFixture {
protected:
    void SetUp() override {
        ChatScreenFixture::SetUp();
        // The folder with id 2 goes in first and is listed first, so row 0 is folder 2 and row 1
        // is folder 1 throughout the tests.
        store->insertFavoriteInfoWithFavoriteId(kParentsFolder, "家长沟通", false, 0);
        store->insertFavoriteInfoWithFavoriteId(kPresetFolder, "默认分类", true, 0);
        keep(kParentsFolder, 501, 1, "王老师好");
        keep(kParentsFolder, 502, 0, "明天见");
        manager = MISFavoriteManager::manager();
        // The manager works on a list in memory, so it is loaded after the rows are in the store.
        // A test that writes to the store itself has to load again.
        manager->loadFavorite();
    }

    // A saved message takes two rows: the message, and a link that puts it in a folder. Both are
    // stored with nothing pending. The owner flag comes back as the last number of a move's
    // request: 501 with 1, 502 with 0.
    void keep(int64_t folder, int64_t messageId, int8_t ownerFlag, const std::string& text) {
        store->insertFavoriteMessageWithMsgId(messageId, ownerFlag, kPresetParent, "", "张小雨妈妈", 1, text,
                                              platform::Date{1000}, 0);
        store->insertFavoriteDetailWithFavoriteId(folder, messageId, 0);
    }

    // Opens the folder page in mode 0 (browse), 1 (add a message) or 2 (move messages). The mode
    // is set on the manager before the page exists, so the page finds it on opening. The helpers
    // below read through folders, so this has to come first.
    std::shared_ptr<MISFavoriteViewController> openFolders(int8_t mode) {
        manager->favoriteAction = mode;
        auto page = MISFavoriteViewController::create();
        page->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(page, false);
        driver.settle();
        folders = page;
        return page;
    }

    // Settles first, so a reload still waiting is done before the cells are read.
    std::vector<std::string> rows() {
        driver.settle();
        std::vector<std::string> texts;
        auto table = folders->table();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<MISSettingTitleOnlyCell>(table->cellForRowAtIndexPath({0, r}));
            // A cell of another kind gives "?" instead of being left out, so the row count stays
            // right and the mismatch shows in the comparison.
            texts.push_back(cell ? cell->titleLabel()->text() : "?");
        }
        return texts;
    }
    void tapFolderRow(int64_t row) {
        driver.tapRow(folders->table(), {0, row});
        driver.settle();
    }
    std::shared_ptr<UIView> rowLabel(int64_t row) {
        auto cell = std::dynamic_pointer_cast<MISSettingTitleOnlyCell>(folders->table()->cellForRowAtIndexPath({0, row}));
        // Null when the row has no cell of the expected kind.
        return cell ? cell->titleLabel() : nullptr;
    }

    // The favourites requests the server holds once it holds `count` of them.
    std::vector<std::string> requests(size_t count) {
        // Waits for at least the count but returns whatever is there, so comparing with a full
        // list also catches an extra request that has come by then. The first number of a
        // description is the operation: 1 check, 2 fetch, 3 add a folder, 4 rename, 5 delete, 6
        // put a message in a folder, 7 take messages out.
        EXPECT_TRUE(runUntil([&] { return server->requestCount(0x1227) >= count; })) << "fewer than " << count;
        std::vector<std::string> out;
        for (const auto& r : server->requestsWithCode(0x1227)) out.push_back(favoritewire::describeRequest(r));
        return out;
    }
    // After real I/O had its moment: the requests that arrived.
    std::vector<std::string> requestsNow() {
        // A count of 0 is met at once, so without this pause a request still on its way would be
        // missed. Tests use this to show that nothing was sent.
        settleIO();
        return requests(0);
    }

    // The folder rows and link rows of the store as "id:name:mark" and "folder:message:mark".
    std::vector<std::string> folderRows() {
        std::vector<std::string> out;
        // The mark is 0 when nothing is pending; otherwise it is the operation the server has yet
        // to acknowledge, such as 4 for a rename or 5 for a deletion.
        auto rs = store->db()->executeQuery("select favorite_id || ':' || favorite_name || ':' || "
                                            "favorite_detail_upload_action from favorite_table");
        while (rs && rs->next()) out.push_back(rs->stringForColumnIndex(0).value_or(""));
        return out;
    }
    // The same for the links: "1:600:6" is message 600 in folder 1, its saving not yet
    // acknowledged.
    std::vector<std::string> linkRows() {
        std::vector<std::string> out;
        auto rs = store->db()->executeQuery("select favorite_id || ':' || favorite_msg_id || ':' || "
                                            "favorite_detail_upload_action from favorite_detail_table");
        while (rs && rs->next()) out.push_back(rs->stringForColumnIndex(0).value_or(""));
        return out;
    }

    // The overlay shown with the text, as the snapshot prints it.
    bool overlayShows(const std::string& text, const std::string& image) {
        // The closing quote is part of the search, so an overlay whose text merely starts the same
        // does not match, and neither does one with the right text but another image.
        return driver.snapshot().find("overlay \"" + text + "\" image=\"" + image + "\"") != std::string::npos;
    }
    bool syncButtonShown() {
        auto button = folders->syncButton();
        // A button counts as shown when it is neither hidden nor shrunk to no width.
        return !button->isHidden() && button->frame().width() > 0;
    }

    // Builds a received text message as the chat would hold it. The server id matters most here:
    // it is what a saved message is stored under and looked up by.
    std::shared_ptr<MISMessage> chatMessage(int64_t serverId, int64_t sender) {
        auto m = MISMessage::create();
        m->setMOriginateMessageID(serverId);
        m->mSenderId = sender;
        m->mType = MISMessageContentType::Text;
        m->mContent = "周五开家长会";
        m->mRecvTime = platform::Date{2000};
        return m;
    }

    // The shared manager as it was at set-up. The restart test installs another one, and from then
    // on this still points to the old.
    std::shared_ptr<MISFavoriteManager> manager;
    // The folder page opened last. This reference keeps it alive after it was popped, so compare
    // it with the top of the stack to know whether it is showing.
    std::shared_ptr<MISFavoriteViewController> folders;
};

// ---- Rows ------------------------------------------------------------------------------------------------

struct RowsCase {
    const char* name;
    int8_t mode;
    std::vector<std::string> texts;
    // Whether a long press on a row brings up the sheet with delete and rename.
    bool longPressOffered;
};

class FavoriteFolderRowsTest : public FavoriteFoldersTest, public ::testing::WithParamInterface<RowsCase> {};

// An empty folder shows no count at all, not "(0)". In the add mode the hint follows the name and
// count, and a long press brings up nothing.
TEST_P(FavoriteFolderRowsTest, ShowTheModesTextsAndOfferTheLongPressOutsideTheAddMode) {
    openFolders(GetParam().mode);
    EXPECT_EQ(rows(), GetParam().texts);
    driver.longPress(rowLabel(0));
    EXPECT_EQ(driver.topSheet() != nullptr, GetParam().longPressOffered);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FavoriteFolderRowsTest,
    ::testing::Values(RowsCase{"Add", 1, {"家长沟通(2) 添加到此分类", "默认分类 添加到此分类"}, false},
                      RowsCase{"Browse", 0, {"家长沟通(2)", "默认分类"}, true},
                      RowsCase{"Move", 2, {"家长沟通(2)", "默认分类"}, true}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

TEST_F(FavoriteFoldersTest, TheListFillsTheScreenAboveTheSyncButton) {
    openFolders(0);
    // On the 375 by 667 screen the list is 559 high. The button starts 2 below it, at 561, and
    // leaves 10 free on both sides, which makes it 355 wide.
    EXPECT_EQ(folders->table()->frame(), (CGRect{{0, 0}, {375, 667 - 108}}));
    EXPECT_EQ(folders->syncButton()->frame(), (CGRect{{10, 667 - 108 + 2}, {355, 40}}));
    EXPECT_EQ(folders->syncButton()->titleForState(UIControlStateNormal), "同步收藏夹");
    EXPECT_EQ(folders->syncButton()->superview(), folders->view());
    // The alert of the next test belongs to an empty list, so none may come up here.
    EXPECT_EQ(driver.topAlert(), nullptr);
}

TEST_F(FavoriteFoldersTest, WithoutFoldersTheAlertSaysToAddOrSynchronise) {
    // Deleted in the store behind the manager's back, hence the second load before the page opens.
    store->db()->executeUpdate("delete from favorite_table");
    manager->loadFavorite();
    openFolders(0);
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), "您还没有收藏分类，请先添加分类或者同步收藏夹");
}

TEST_F(FavoriteFoldersTest, ABrowsedFolderOpensItsMessagesUnderItsName) {
    openFolders(0);
    tapFolderRow(0);
    auto messages = std::dynamic_pointer_cast<MISFavoriteMessageViewController>(stack->topViewController());
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->title(), "家长沟通");
    // The tap also makes the folder the manager's current one.
    EXPECT_EQ(manager->curFavorite()->favoriteId, kParentsFolder);
}

// A folder's name of megabytes (a store keeps whatever it was given): each mode's row
// lays out (and measures) one line's start of it with its count and words after, and
// the folder keeps the name whole; the folder's page is titled by its start too.
TEST_F(FavoriteFoldersTest, AFolderNamedWithMegabytesShowsALineOfItsNameAndKeepsItWhole) {
    std::string name = "家长沟通";
    name.reserve(3 * 1024 * 1024);
    while (name.size() < 3 * 1024 * 1024) name += "张小雨妈妈的留言 ";
    store->db()->executeUpdate("update favorite_table set favorite_name = ? where favorite_id = ?",
                               {name, kParentsFolder});
    manager->loadFavorite();
    const std::string line = Utils::shownText(name, Utils::kShownLineLength);
    // Makes sure that the expected line really is a cut. If shownText gave back the whole name,
    // the comparisons below would still agree with each other.
    ASSERT_LT(line.size(), 1024u);
    // The element types are spelled out because the list needs a single type, and the mode is an
    // int8_t.
    for (int8_t mode : {int8_t(1), int8_t(0), int8_t(2)}) {
        SCOPED_TRACE(int(mode));
        openFolders(mode);
        // The count comes after the cut name, so it stays visible however long the name is.
        EXPECT_EQ(rows(), (std::vector<std::string>{line + "(2)" + (mode == 1 ? " 添加到此分类" : ""),
                                                    std::string("默认分类") + (mode == 1 ? " 添加到此分类" : "")}));
        // Leaves the page before the next mode opens its own, so the pages do not pile up on the
        // stack.
        stack->popViewControllerAnimated(false);
        driver.settle();
    }
    // Compared inside EXPECT_TRUE, so a failure does not print two strings of megabytes.
    EXPECT_TRUE(manager->favorites.front()->favoriteName == name);
    openFolders(0);
    tapFolderRow(0);
    auto messages = std::dynamic_pointer_cast<MISFavoriteMessageViewController>(stack->topViewController());
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->title(), line);
    EXPECT_TRUE(manager->curFavorite()->favoriteName == name);
}

// ---- Adding a chat message (mode 1) ----------------------------------------------------------------------

TEST_F(FavoriteFoldersTest, ANewMessageIsSavedSentAndThePageStaysBrowsingWithTheNewCount) {
    // The message to save is taken from the chat's current message, so it is set before the folder
    // is tapped.
    chat->currentMessage = chatMessage(600, kOwnParent);
    openFolders(1);
    tapFolderRow(1);
    // Operation 6, folder 1, message 600, owner flag 1.
    EXPECT_EQ(requests(1), (std::vector<std::string>{"6 1 600 1"}));
    // No reply is given in this test, so the link keeps the mark 6 of a saving not yet
    // acknowledged.
    EXPECT_NE(std::find(linkRows().begin(), linkRows().end(), "1:600:6"), linkRows().end());
    EXPECT_EQ(rows(), (std::vector<std::string>{"家长沟通(2)", "默认分类(1)"}));
    EXPECT_EQ(stack->topViewController(), folders);
    // Saving ends the add mode: the rows lose their hint, and the next tap on a folder would open
    // it.
    EXPECT_EQ(manager->favoriteAction, 0);
}

TEST_F(FavoriteFoldersTest, AMessageKeptInAnyFolderIsRefusedAndTheModeStays) {
    // Message 501 is in folder 2 while the tap goes to folder 1, so the refusal looks at the
    // message's id and not at the folder chosen.
    chat->currentMessage = chatMessage(501, kPresetParent);
    openFolders(1);
    tapFolderRow(1);
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), "您已收藏过该信息");
    EXPECT_EQ(driver.topAlert()->buttonTitleAtIndex(0), "确定");
    // The mode is left alone, unlike after a saving that went through.
    EXPECT_EQ(manager->favoriteAction, 1);
    EXPECT_TRUE(requestsNow().empty());
}

// ---- Moving saved messages (mode 2) ----------------------------------------------------------------------

TEST_F(FavoriteFoldersTest, ThreeSelectedMessagesMoveInSelectionOrderAsPairsOfRemoveAndAdd) {
    // A third message is added after set-up, so the manager has to load again before it can be
    // looked up by id.
    keep(kParentsFolder, 503, 1, "收到");
    manager->loadFavorite();
    auto from = manager->getFavoriteById(kParentsFolder);
    manager->favoriteReAllotFrom = from;
    // Picked in an order that differs from the order of the ids, so the requests below show which
    // of the two is followed.
    manager->selectedFavoriteMsgs = {manager->getFavoriteMsgById(503), manager->getFavoriteMsgById(501),
                                     manager->getFavoriteMsgById(502)};
    openFolders(2);
    tapFolderRow(1);
    // Three messages make six requests. Each message is taken out of folder 2 and put into folder
    // 1 before the next one starts, and its own owner flag goes with it.
    EXPECT_EQ(requests(6), (std::vector<std::string>{"7 2 [503]", "6 1 503 1", "7 2 [501]", "6 1 501 1", "7 2 [502]",
                                                     "6 1 502 0"}));
    EXPECT_TRUE(manager->selectedFavoriteMsgs.empty());
    EXPECT_EQ(manager->favoriteAction, 0);
    // The source folder is empty now and shows no count, while the target has all three.
    EXPECT_EQ(rows(), (std::vector<std::string>{"家长沟通", "默认分类(3)"}));
}

// With nothing selected, the move falls back on the manager's current message, and clears it
// afterwards so that a later move does not take it again.
TEST_F(FavoriteFoldersTest, OneMessageFromItsDetailMovesWhenNoneIsSelected) {
    manager->favoriteReAllotFrom = manager->getFavoriteById(kParentsFolder);
    manager->curFavoriteMsg = manager->getFavoriteMsgById(502);
    openFolders(2);
    tapFolderRow(1);
    EXPECT_EQ(requests(2), (std::vector<std::string>{"7 2 [502]", "6 1 502 0"}));
    EXPECT_EQ(manager->curFavoriteMsg, nullptr);
}

// The target is where the messages already are. Both ways of naming a message are set, to show
// that both are cleared although nothing moves.
TEST_F(FavoriteFoldersTest, AMoveIntoTheSourceFolderSendsNothingAndEndsTheMove) {
    manager->favoriteReAllotFrom = manager->getFavoriteById(kParentsFolder);
    manager->selectedFavoriteMsgs = {manager->getFavoriteMsgById(501)};
    manager->curFavoriteMsg = manager->getFavoriteMsgById(502);
    openFolders(2);
    tapFolderRow(0);
    EXPECT_TRUE(requestsNow().empty());
    EXPECT_TRUE(manager->selectedFavoriteMsgs.empty());
    EXPECT_EQ(manager->curFavoriteMsg, nullptr);
    EXPECT_EQ(manager->favoriteAction, 0);
    // The links keep their mark 0, so no later replay would send anything for them either.
    EXPECT_EQ(linkRows(), (std::vector<std::string>{"2:501:0", "2:502:0"}));
}

// ---- Deleting a folder -----------------------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    int64_t row;
    bool bySwipe;
    // The id behind the row: row 0 is folder 2, row 1 is folder 1.
    int64_t folder;
    std::vector<std::string> rowsLeft;
};

class FavoriteFolderDeleteTest : public FavoriteFoldersTest, public ::testing::WithParamInterface<DeleteCase> {};

// The folder leaves the page at once, but its row stays in the store with mark 5 until the server
// answers. The links do not wait for that and are gone already.
TEST_P(FavoriteFolderDeleteTest, TheConfirmedFolderGoesAtOnceMarkedUntilTheServerAcknowledges) {
    const auto& c = GetParam();
    openFolders(0);
    // The swipe leads straight to the confirmation; the long press goes through the sheet first.
    // From the alert on, both ways are the same.
    if (c.bySwipe) {
        driver.swipeToDelete(folders->table(), {0, c.row});
    } else {
        driver.longPress(rowLabel(c.row));
        ASSERT_NE(driver.topSheet(), nullptr);
        EXPECT_EQ(driver.topSheet()->buttonTitleAtIndex(0), "删除");
        EXPECT_EQ(driver.topSheet()->buttonTitleAtIndex(1), "重命名");
        driver.pickButton("删除");
    }
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "确认删除");
    EXPECT_EQ(driver.topAlert()->message(), "是否删除选定的收藏夹？");
    EXPECT_EQ(rows().size(), 2u); // nothing goes before the confirmation
    driver.pickButton("确认");

    EXPECT_EQ(rows(), c.rowsLeft);
    EXPECT_EQ(requests(1), (std::vector<std::string>{"5 " + std::to_string(c.folder)}));
    // A search from position 0 that finds its text at 0 means "starts with". The colon belongs to
    // the prefix, so folder 2 would not match a folder 21.
    for (const auto& link : linkRows()) EXPECT_NE(link.rfind(std::to_string(c.folder) + ":", 0), 0u) << link;
    const auto marked = folderRows();
    // Looks for the deleted folder's row by its id in front and its mark 5 at the end.
    EXPECT_NE(std::find_if(marked.begin(), marked.end(),
                           [&](const std::string& r) { return r.rfind(std::to_string(c.folder) + ":", 0) == 0 &&
                                                              r.back() == '5'; }),
              marked.end());

    // The acknowledgement removes the marked row itself, which leaves the other folder's.
    reply(0x1228, 0, favoritewire::folderReply(5, c.folder));
    EXPECT_EQ(folderRows().size(), 1u);
}

// The last case shows that a folder made by the school can be deleted like one's own.
INSTANTIATE_TEST_SUITE_P(
    Gestures, FavoriteFolderDeleteTest,
    ::testing::Values(DeleteCase{"LongPress", 0, false, kParentsFolder, {"默认分类"}},
                      DeleteCase{"Swipe", 0, true, kParentsFolder, {"默认分类"}},
                      DeleteCase{"PresetFolder", 1, true, kPresetFolder, {"家长沟通(2)"}}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// The two saved messages were in this folder and in no other, so the message table is left empty.
TEST_F(FavoriteFoldersTest, DeletingAFolderDeletesItsSavedMessages) {
    openFolders(0);
    driver.swipeToDelete(folders->table(), {0, 0});
    driver.pickButton("确认");
    EXPECT_EQ(manager->getFavoriteMsgById(501), nullptr);
    EXPECT_EQ(count("select count(*) from favorite_msg_table"), 0);
}

// Swiping alone changes nothing: the row stays and no request goes out.
TEST_F(FavoriteFoldersTest, CancellingTheDeletionKeepsTheFolder) {
    openFolders(0);
    driver.swipeToDelete(folders->table(), {0, 0});
    driver.pickButton("取消");
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(requestsNow().empty());
}

TEST_F(FavoriteFoldersTest, AFolderDeletedOfflineStaysAwayAndIsDeletedOnTheServerAfterARestart) {
    // Cut off before the deletion, so its request cannot reach the server and the mark in the
    // store is what remains of it.
    session->disconnect();
    openFolders(0);
    driver.swipeToDelete(folders->table(), {0, 0});
    driver.pickButton("确认");
    // The marked row is the memory of the deletion. If it were removed now, nothing would be left
    // to tell the server after a restart.
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"2:家长沟通:5", "1:默认分类:0"}));

    // A new start: the manager loads the store again, then the session comes back and
    // the pending changes are replayed.
    stack->popToRootViewControllerAnimated(false);
    // A new manager knows just what the store holds, as after a real start. It is loaded first and
    // then takes the place of the shared one.
    auto restarted = std::make_shared<MISFavoriteManager>();
    restarted->loadFavorite();
    platform::Singletons::set<MISFavoriteManager>(restarted);
    connect();
    // Empties the list after connecting, so what is counted below comes from the replay.
    server->clearRequests();
    // The row is still in the store, but its mark 5 keeps the folder out of the loaded list.
    EXPECT_EQ(MISFavoriteManager::manager()->getFavoriteById(kParentsFolder), nullptr);
    // Goes through the pending marks and sends their requests: folder 2 with mark 5 becomes "5 2".
    MISFavoriteManager::manager()->synFavortieOpear();
    EXPECT_EQ(requests(1), (std::vector<std::string>{"5 2"}));
}

// ---- Renaming a folder -----------------------------------------------------------------------------------

class FavoriteRenameTest : public FavoriteFoldersTest {
protected:
    // Opens the rename screen the way a user does, for row 0, the folder 家长沟通. If another screen
    // is on top it returns null, so callers check before using it.
    std::shared_ptr<MISFavoriteRenameViewController> openRename() {
        openFolders(0);
        driver.longPress(rowLabel(0));
        driver.pickButton("重命名");
        auto screen = std::dynamic_pointer_cast<MISFavoriteRenameViewController>(stack->topViewController());
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    void save(const std::shared_ptr<MISFavoriteRenameViewController>& screen, const std::string& name) {
        auto field = screen->fieldCell()->textField();
        // Sets the whole text at once instead of typing it; what typing lets through is checked by
        // FavoriteNameLengthTest.
        field->setText(name);
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK"));
        driver.settle();
    }
};

// A name the rename screen turns down, with the overlay's text and image that tell why.
struct RefusedNameCase {
    const char* name;
    const char* typed;
    const char* overlay;
    const char* image;
};

class FavoriteRenameRefusedTest : public FavoriteRenameTest, public ::testing::WithParamInterface<RefusedNameCase> {};

// A refusal leaves the screen open for another try, and neither the stored names and marks nor the
// server hear of it.
TEST_P(FavoriteRenameRefusedTest, ShowsItsOverlayAndChangesNothing) {
    auto screen = openRename();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "重命名");
    EXPECT_EQ(screen->fieldCell()->textField()->placeholder(), "请输入新的名字");
    save(screen, GetParam().typed);
    EXPECT_TRUE(overlayShows(GetParam().overlay, GetParam().image)) << driver.snapshot();
    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"2:家长沟通:0", "1:默认分类:0"}));
    EXPECT_TRUE(requestsNow().empty());
}

// The empty and the blank name get different texts, so a name of spaces is not treated as no name.
// The spaces around 默认分类 do not hide that it is taken, and a folder's own name counts as taken
// too.
INSTANTIATE_TEST_SUITE_P(
    Names, FavoriteRenameRefusedTest,
    ::testing::Values(RefusedNameCase{"Empty", "", "请输入新的名字", "HUD_error.png"},
                      RefusedNameCase{"Blank", "  ", "不支持特殊字符", "HUD_error.png"},
                      RefusedNameCase{"ItsOwnName", "家长沟通", "该分类已存在", "HUD_info.png"},
                      RefusedNameCase{"AnotherFoldersName", " 默认分类 ", "该分类已存在", "HUD_info.png"}),
    [](const ::testing::TestParamInfo<RefusedNameCase>& info) { return std::string(info.param.name); });

// The name is trimmed before it is stored and sent. It shows at once, while the mark 4 stays until
// the reply for operation 4 sets it back to 0.
TEST_F(FavoriteRenameTest, ANewNameIsStoredMarkedSentAndShown) {
    auto screen = openRename();
    save(screen, " 家校沟通 ");
    EXPECT_EQ(stack->topViewController(), folders);
    EXPECT_EQ(requests(1), (std::vector<std::string>{"4 2 家校沟通"}));
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"2:家校沟通:4", "1:默认分类:0"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"家校沟通(2)", "默认分类"}));
    reply(0x1228, 0, favoritewire::folderReply(4, kParentsFolder));
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"2:家校沟通:0", "1:默认分类:0"}));
}

// A rename needs no connection: the new name is stored with its mark, and the replay sends the
// name from the store.
TEST_F(FavoriteRenameTest, ANameChangedOfflineKeepsItsMarkAndIsReplayed) {
    session->disconnect();
    auto screen = openRename();
    save(screen, "家校沟通");
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"2:家校沟通:4", "1:默认分类:0"}));
    connect();
    server->clearRequests();
    manager->synFavortieOpear();
    EXPECT_EQ(requests(1), (std::vector<std::string>{"4 2 家校沟通"}));
}

// ---- Adding a folder -------------------------------------------------------------------------------------

class FavoriteAddTest : public FavoriteFoldersTest {
protected:
    // Goes through the add button in the navigation bar. Like openRename it returns null when
    // another screen is on top.
    std::shared_ptr<MISAddFavoriteViewController> openAdd() {
        openFolders(0);
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonAdd"));
        driver.settle();
        auto screen = std::dynamic_pointer_cast<MISAddFavoriteViewController>(stack->topViewController());
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    void save(const std::shared_ptr<MISAddFavoriteViewController>& screen, const std::string& name) {
        screen->textFieldCell()->textField()->setText(name);
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK"));
        driver.settle();
    }
};

// Walks through the refusals on one screen, which stays open after each, then saves a name that is
// accepted.
TEST_F(FavoriteAddTest, RefusedNamesShowTheirOverlaysThenANewNameIsAskedForAndKept) {
    auto screen = openAdd();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "添加分类");
    EXPECT_EQ(screen->textFieldCell()->textField()->placeholder(), "请输入分类的名字");
    EXPECT_TRUE(screen->textFieldCell()->textField()->isFirstResponder());

    save(screen, "");
    EXPECT_TRUE(overlayShows("请输入新的名字", "HUD_error.png"));
    save(screen, "  ");
    EXPECT_TRUE(overlayShows("不支持特殊字符", "HUD_error.png"));
    // Adding needs the connection because the folder's id comes from the server. Renaming and
    // deleting work offline, as those folders have an id already.
    session->disconnect();
    save(screen, "班务");
    EXPECT_TRUE(overlayShows("没有连接网络", "HUD_error.png"));
    connect();
    server->clearRequests();
    // Refused after trimming, as on the rename screen, but here with the error image instead of
    // the info one.
    save(screen, " 家长沟通 ");
    EXPECT_TRUE(overlayShows("该分类已存在", "HUD_error.png"));
    EXPECT_TRUE(requestsNow().empty());

    save(screen, "班务");
    EXPECT_FALSE(screen->textFieldCell()->textField()->isFirstResponder());
    EXPECT_EQ(requests(1), (std::vector<std::string>{"3 班务"}));
    EXPECT_EQ(stack->topViewController(), screen); // it waits for the server's id

    // The reply brings the id 77 and no name, so the name has to come from the request that is
    // waiting.
    reply(0x1228, 0, favoritewire::folderReply(3, 77));
    EXPECT_EQ(stack->topViewController(), folders);
    // Stored with mark 0: the server made this folder itself, so nothing is left to send.
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"2:家长沟通:0", "1:默认分类:0", "77:班务:0"}));
    EXPECT_EQ(count("select favorite_prsete from favorite_table where favorite_id = 77"), 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"家长沟通(2)", "默认分类", "班务"}));
    // The new folder becomes the current one as well.
    EXPECT_EQ(manager->curFavorite()->favoriteName, "班务");
    EXPECT_FALSE(manager->curFavorite()->preset);
}

// Two ways to lose the answer to an add request.
struct AddLossCase {
    const char* name;
    bool closeConnection; // else the connection stays up and never answers
};

class FavoriteAddLossTest : public FavoriteAddTest, public ::testing::WithParamInterface<AddLossCase> {};

// Losing the answer ends the wait with an overlay and leaves the screen open. After the reconnect,
// the same screen can ask again and gets its answer.
TEST_P(FavoriteAddLossTest, AFolderThatWillNotComeEndsTheWaitAndTheNextSaveIsAnswered) {
    auto screen = openAdd();
    ASSERT_NE(screen, nullptr);
    server->clearRequests();
    save(screen, "班务");
    EXPECT_EQ(requests(1), (std::vector<std::string>{"3 班务"}));
    ASSERT_TRUE(screen->isWaiting());
    if (GetParam().closeConnection) {
        server->closeConnections();
        // The close is heard of later than it is made, so the test runs on until the wait has
        // ended.
        ASSERT_TRUE(runUntil([&] { return !screen->isWaiting(); }));
    } else {
        // Goes to one second before the deadline with the connection up, to show that the wait
        // does not end early.
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        EXPECT_TRUE(screen->isWaiting()) << "not before its time";
        // The silent server's connection ends: no answer of its stream can come late.
        EXPECT_FALSE(testsupport::passTimeConnected(*server, 1));
        ASSERT_TRUE(runUntil([&] { return !screen->isWaiting(); }));
    }
    driver.settle();
    EXPECT_FALSE(screen->isWaiting());
    EXPECT_TRUE(overlayShows(MISAddFavoriteViewController::kAddLostText, "HUD_error.png"));
    EXPECT_EQ(stack->topViewController(), screen);

    // The clock is moved by hand, so the reconnect timer must be armed first; otherwise the time
    // would pass before the timer starts counting.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.advance(MISMessageHandler::kReconnectDelay);
    // Two connections: the one from set-up and the one made now.
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    server->clearRequests();
    // Another name than the lost one, so the request list shows which of them went out.
    save(screen, "作业");
    EXPECT_EQ(requests(1), (std::vector<std::string>{"3 作业"}));
    reply(0x1228, 0, favoritewire::folderReply(3, 78));
    EXPECT_EQ(stack->topViewController(), folders);
}

INSTANTIATE_TEST_SUITE_P(Losses, FavoriteAddLossTest,
                         ::testing::Values(AddLossCase{"ConnectionClosed", true},
                                           AddLossCase{"NoAnswerOnALiveConnection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavoriteAddTest, AReplyAfterTheScreenWasLeftStillKeepsTheFolderOnce) {
    auto screen = openAdd();
    save(screen, "班务");
    // Makes sure the request has reached the server before the screen is left, since a reply
    // without a request would test something else.
    requests(1);
    driver.back();
    // Lets go of the test's own reference, so the screen can be destroyed and the reply has to be
    // handled without it.
    screen.reset();
    driver.settle();
    EXPECT_EQ(stack->topViewController(), folders);

    reply(0x1228, 0, favoritewire::folderReply(3, 77));
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"2:家长沟通:0", "1:默认分类:0", "77:班务:0"}));
    ASSERT_NE(manager->getFavoriteById(77), nullptr);
    // An answer with an id stored already adds no second row, whatever name waits.
    MISRequestWait wait;
    manager->addFavoriteWithName("作业", wait, {});
    // Waits for the second name's request, so that the repeated id 77 arrives as its answer.
    requests(2);
    reply(0x1228, 0, favoritewire::folderReply(3, 77));
    EXPECT_EQ(count("select count(*) from favorite_table where favorite_id = 77"), 1);
    // The two folders from set-up and folder 77.
    EXPECT_EQ(manager->favorites.size(), 3u);
}

// A new folder's reply carries its id alone: the second name waits unsent until the
// first's id came, so each id goes with the name its own request carried.
TEST_F(FavoriteAddTest, TwoNamesAskedForGoOutOneAtATimeAndEachKeepsItsOwnName) {
    MISRequestWait first, second;
    manager->addFavoriteWithName("班务", first, {});
    manager->addFavoriteWithName("作业", second, {});
    EXPECT_EQ(requests(1), (std::vector<std::string>{"3 班务"}));
    // Once what was sent has reached the server, a count of 1 means that the second request was
    // held back, not that it is late.
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    EXPECT_EQ(server->requestCount(0x1227), 1u) << "the second waits for the first's id";
    // The id 77 settles the first name and lets the second one go out; 78 then belongs to 作业.
    reply(0x1228, 0, favoritewire::folderReply(3, 77));
    EXPECT_EQ(requests(2), (std::vector<std::string>{"3 班务", "3 作业"}));
    reply(0x1228, 0, favoritewire::folderReply(3, 78));
    EXPECT_EQ(manager->getFavoriteById(77)->favoriteName, "班务");
    EXPECT_EQ(manager->getFavoriteById(78)->favoriteName, "作业");
}

// A second add screen asks while the first still waits: each screen takes only the
// answer to its own request.
TEST_F(FavoriteAddTest, EachAddScreenTakesOnlyTheAnswerToItsOwnRequest) {
    auto first = openAdd();
    save(first, "作业");
    // Pushed on top of the first screen, which goes on waiting underneath.
    auto second = MISAddFavoriteViewController::create();
    stack->pushViewController(second, false);
    driver.settle();
    save(second, "家长来信");
    // A new folder's answer names only its id: the second waits unsent for the first's.
    EXPECT_EQ(requests(1), (std::vector<std::string>{"3 作业"}));
    // Answers the covered screen. If the upper one took it, it would close with a folder it had
    // not asked for.
    reply(0x1228, 0, favoritewire::folderReply(3, 12));
    EXPECT_EQ(stack->topViewController(), second) << "the second still waits for its own folder";
    EXPECT_EQ(requests(2), (std::vector<std::string>{"3 作业", "3 家长来信"}));
    reply(0x1228, 0, favoritewire::folderReply(3, 13));
    // The second screen closes on its own answer, and the first, still on the stack, comes into
    // view again.
    EXPECT_EQ(stack->topViewController(), first);
    EXPECT_EQ(manager->getFavoriteById(12)->favoriteName, "作业");
    EXPECT_EQ(manager->getFavoriteById(13)->favoriteName, "家长来信");
}

// ---- Name length (both screens) --------------------------------------------------------------------------

struct FolderNameLengthCase {
    const char* name;
    // The field starts with this text, which is set and not typed; the next field is what the
    // driver types after it.
    const char* before;
    const char* typed;
    const char* after;
};

class FavoriteNameLengthTest : public FavoriteAddTest, public ::testing::WithParamInterface<FolderNameLengthCase> {};

// The same edit is made on both screens, since both have to hold to the same limit.
TEST_P(FavoriteNameLengthTest, KeepsAtMostTenUnitsAndNoLineBreak) {
    auto add = openAdd();
    auto field = add->textFieldCell()->textField();
    field->setText(GetParam().before);
    driver.type(field, GetParam().typed);
    EXPECT_EQ(field->text(), GetParam().after);

    // Leaves the add screen first, so the rename screen opens over the folder page as it would in
    // use.
    driver.back();
    auto rename = MISFavoriteRenameViewController::create();
    stack->pushViewController(rename, false);
    driver.settle();
    auto renameField = rename->fieldCell()->textField();
    renameField->setText(GetParam().before);
    driver.type(renameField, GetParam().typed);
    EXPECT_EQ(renameField->text(), GetParam().after);
}

// The emoji takes two UTF-16 units: with nine in the field it would end at eleven, so it is
// refused whole instead of being cut in half.
INSTANTIATE_TEST_SUITE_P(
    Edits, FavoriteNameLengthTest,
    ::testing::Values(FolderNameLengthCase{"TenthCharacter", "一二三四五六七八九", "十", "一二三四五六七八九十"},
                      FolderNameLengthCase{"EleventhCharacter", "一二三四五六七八九十", "多", "一二三四五六七八九十"},
                      FolderNameLengthCase{"EmojiAcrossUnitTen", "一二三四五六七八九", "😀", "一二三四五六七八九"},
                      FolderNameLengthCase{"LineBreak", "班务", "\n", "班务"}),
    [](const ::testing::TestParamInfo<FolderNameLengthCase>& info) { return std::string(info.param.name); });

TEST_F(FavoriteAddTest, APastedLongNameIsCutWithoutItsLineBreaks) {
    auto add = openAdd();
    auto field = add->textFieldCell()->textField();
    // Eleven characters and a line break. The break is taken out before the cut to ten; the other
    // way round it would use up one of the ten places and leave nine characters.
    driver.paste(field, "一二三\n四五六七八九十多");
    EXPECT_EQ(field->text(), "一二三四五六七八九十");
}

// ---- Synchronisation -------------------------------------------------------------------------------------

TEST_F(FavoriteFoldersTest, SyncOfflineSaysSoAndChangesNothing) {
    session->disconnect();
    openFolders(0);
    driver.tap(Driver::byText("同步收藏夹"));
    EXPECT_TRUE(overlayShows("没有连接网络", "HUD_error.png"));
    // The button stays, so the sync can be tried again once there is a connection.
    EXPECT_TRUE(syncButtonShown());
    EXPECT_FALSE(setting->isSyncFavorite);
}

TEST_F(FavoriteFoldersTest, MissingFoldersAreFetchedAndTheButtonGoesWhenTheyArrive) {
    // The answer names the folders on the server with their messages. Folder 2 is here with both
    // of its messages and 9 is not, so 9 is what is missing.
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
    openFolders(0);
    driver.tap(Driver::byText("同步收藏夹"));
    // The check was answered before the tap, so the tap goes straight to the fetch and no "1" is
    // sent.
    EXPECT_EQ(requests(1), (std::vector<std::string>{"2 [9]"}));
    // Asking is not enough: the button goes when the folders have arrived.
    EXPECT_TRUE(syncButtonShown());

    favoritewire::SavedMessage saved;
    saved.id = 700;
    saved.contactId = kPresetParent;
    saved.content = "谢谢老师";
    reply(0x1228, 0, favoritewire::fetchReply({{9, "班务", 0, {saved}}}));
    EXPECT_TRUE(overlayShows("收藏夹同步完成", "HUD_success.png"));
    EXPECT_FALSE(syncButtonShown());
    EXPECT_TRUE(setting->isSyncFavorite);
    // The flag is in the setting table too and not just in memory, so it lasts beyond this run.
    EXPECT_EQ(count("select isSyncFavorite from setting"), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"家长沟通(2)", "默认分类", "班务(1)"}));
}

// The server has nothing that is missing here. That also completes the sync: the button goes
// without a fetch.
TEST_F(FavoriteFoldersTest, AnEmptyCheckAnswerEndsTheSyncForGood) {
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}}));
    openFolders(0);
    driver.tap(Driver::byText("同步收藏夹"));
    EXPECT_TRUE(overlayShows("暂时没有可同步的消息", "HUD_info.png"));
    EXPECT_FALSE(syncButtonShown());
    EXPECT_TRUE(requestsNow().empty());

    driver.back();
    // Opens a new page, which has to hide its button from the start because the sync is done.
    openFolders(0);
    EXPECT_FALSE(syncButtonShown());
    EXPECT_TRUE(folders->syncButton()->isHidden());
}

// The sync trusts only the answer to the last check: before it, the button asks for the
// check (again) and goes on with its answer.
TEST_F(FavoriteFoldersTest, BeforeTheCheckIsAnsweredTheSyncAsksForItAndGoesOnWithTheAnswer) {
    openFolders(0);
    driver.tap(Driver::byText("同步收藏夹"));
    EXPECT_EQ(requests(1), (std::vector<std::string>{"1"}));
    // With no answer yet, the page cannot know whether something is missing and must not say that
    // nothing is.
    EXPECT_FALSE(overlayShows("暂时没有可同步的消息", "HUD_info.png"));
    EXPECT_TRUE(syncButtonShown());
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
    // The fetch follows without a second tap: the page remembers that the sync was asked for.
    EXPECT_EQ(requests(2), (std::vector<std::string>{"1", "2 [9]"}));
    EXPECT_TRUE(syncButtonShown());
    EXPECT_FALSE(setting->isSyncFavorite);
}

// Another asker's check was out before the page's: its answer settles the manager's list,
// but the page goes on with its sync only on the answer to its own check.
TEST_F(FavoriteFoldersTest, TheSyncGoesOnWithTheAnswerToItsOwnCheckOnly) {
    MISRequestWait another;
    // Asked through the manager directly, so the page has no part in this check.
    manager->checkFavorites(another, {});
    openFolders(0);
    driver.tap(Driver::byText("同步收藏夹"));
    // Two checks a reply cannot tell apart: the page's waits for the other's answer.
    EXPECT_EQ(requests(1), (std::vector<std::string>{"1"}));
    // Answers the other check. The page's own goes out after that, which gives the second "1".
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
    EXPECT_EQ(requests(2), (std::vector<std::string>{"1", "1"})) << "no fetch before the page's own check is answered";
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
    // The second answer is the page's own and lets it go on to the fetch.
    EXPECT_EQ(requests(3).back(), "2 [9]");
}

// Two ways to lose the answer to a check.
struct CheckLossCase {
    const char* name;
    bool closeConnection; // else the connection stays up and never answers
};

class FavoriteCheckLossTest : public FavoriteFoldersTest, public ::testing::WithParamInterface<CheckLossCase> {};

// An earlier check found nothing missing; the server has a new folder since, and the
// check sent on opening the favourites is never answered.
TEST_P(FavoriteCheckLossTest, ALostCheckNeverSaysNothingIsToSyncAndTheNextTapAsksAgain) {
    // This earlier answer would lead to "nothing to synchronise" if the page fell back on it after
    // losing the newer check.
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}}));
    openFolders(0);
    folders->checkFavorites();
    EXPECT_EQ(requests(1), (std::vector<std::string>{"1"}));
    // Tapped while the check is out, so the sync now hangs on an answer that will not come.
    driver.tap(Driver::byText("同步收藏夹"));
    if (GetParam().closeConnection) {
        server->closeConnections();
        // The socket reports the close before the main loop hears of it: the check's
        // answer is given up on in a later turn.
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            // Ends on either overlay, so that the wrong one is caught by the checks below instead
            // of by running out of time.
            return overlayShows(MISFavoriteViewController::kSyncFailedText, "HUD_error.png") ||
                   overlayShows("暂时没有可同步的消息", "HUD_info.png");
        }));
    } else {
        // The silent server's connection ends at the deadline, and the check with it.
        EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return overlayShows(MISFavoriteViewController::kSyncFailedText, "HUD_error.png");
        }));
    }
    driver.settle();
    EXPECT_FALSE(overlayShows("暂时没有可同步的消息", "HUD_info.png"));
    EXPECT_TRUE(overlayShows(MISFavoriteViewController::kSyncFailedText, "HUD_error.png"));
    // The button stays and the flag is not set: a lost check must not count as a finished sync.
    EXPECT_TRUE(syncButtonShown());
    EXPECT_FALSE(setting->isSyncFavorite);

    // The connection ended with the check (closed, or its sign-in lost too), heard on a
    // turn of its own: the clock moves once the reconnect is armed.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.advance(2); // the toast goes, and the reconnect is made
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    server->clearRequests();
    driver.tap(Driver::byText("同步收藏夹"));
    // The lost check left no answer to rely on, so the tap starts again with a check and not with
    // a fetch.
    EXPECT_EQ(requests(1), (std::vector<std::string>{"1"}));
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
    EXPECT_EQ(requests(2), (std::vector<std::string>{"1", "2 [9]"}));
}

INSTANTIATE_TEST_SUITE_P(Losses, FavoriteCheckLossTest,
                         ::testing::Values(CheckLossCase{"ConnectionClosed", true},
                                           CheckLossCase{"NoAnswerOnALiveConnection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fetch of the folders a check found missing, never answered: the connection
// closes after the ask, or stays up and the server keeps silent past the deadline.
struct FetchLossCase {
    const char* name;
    bool closeConnection; // else the connection stays up and never answers the fetch
};

class FavoriteFetchLossTest : public FavoriteFoldersTest, public ::testing::WithParamInterface<FetchLossCase> {
protected:
    // Folder 9 with its one message 700, matching what the check answers of these tests name as
    // missing.
    favoritewire::Folder missingFolder() {
        favoritewire::SavedMessage saved;
        saved.id = 700;
        saved.contactId = kPresetParent;
        saved.content = "谢谢老师";
        return {9, "班务", 0, {saved}};
    }
    // Back on a live connection, whichever way the fetch was lost: the connection ended
    // with it (closed, or its sign-in, never answered, lost too), heard on a turn of its
    // own, so the clock moves once the reconnect is armed.
    void connectedAgain() {
        // A failed ASSERT here leaves just this helper, so the caller wraps the call to stop the
        // test as well.
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
        driver.advance(2); // the toast goes, and the reconnect is made
        // The server has the new connection: what it pushes goes there.
        ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
        driver.settle();
    }
};

// Follows one fetch from the tap to its loss, then through an answer nobody waits for, to a second
// fetch that completes the sync.
TEST_P(FavoriteFetchLossTest, ALostFetchSaysTheSyncFailedAndTheNextTapFetchesAgain) {
    reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
    openFolders(0);
    driver.tap(Driver::byText("同步收藏夹"));
    EXPECT_EQ(requests(1), (std::vector<std::string>{"2 [9]"}));
    EXPECT_TRUE(folders->awaitsFetch());
    // A second tap while the fetch is out must not send another.
    driver.tap(Driver::byText("同步收藏夹"));
    EXPECT_EQ(requestsNow(), (std::vector<std::string>{"2 [9]"})) << "one fetch out at a time";

    if (GetParam().closeConnection) {
        server->closeConnections();
    } else {
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        driver.settle();
        EXPECT_TRUE(folders->awaitsFetch()) << "not before its time";
        EXPECT_FALSE(overlayShows(MISFavoriteViewController::kSyncFailedText, "HUD_error.png"));
        // The connection may end with the deadline: what counts is what the page says.
        testsupport::passTimeConnected(*server, 1);
    }
    ASSERT_TRUE(runUntil([&] {
        // The loss reaches the page through the main loop, so each try lets the loop run before it
        // looks.
        driver.settle();
        return overlayShows(MISFavoriteViewController::kSyncFailedText, "HUD_error.png");
    }));
    EXPECT_FALSE(folders->awaitsFetch());
    EXPECT_FALSE(overlayShows("收藏夹同步完成", "HUD_success.png"));
    EXPECT_TRUE(syncButtonShown());
    EXPECT_FALSE(setting->isSyncFavorite);
    // No busy sign may be left on the window once the wait is over.
    EXPECT_TRUE(testsupport::busySigns(*window).empty());

    ASSERT_NO_FATAL_FAILURE(connectedAgain());
    // A fetch answer nobody on this page waits for any more changes nothing on it.
    reply(0x1228, 0, favoritewire::fetchReply({missingFolder()}));
    EXPECT_FALSE(overlayShows("收藏夹同步完成", "HUD_success.png"));
    // The folder in this late answer does not complete the sync, because the page ended its wait
    // when it reported the failure.
    EXPECT_TRUE(syncButtonShown());
    EXPECT_FALSE(setting->isSyncFavorite);

    server->clearRequests();
    driver.tap(Driver::byText("同步收藏夹"));
    // No "1" comes first: the check was answered before the loss, and its list of missing folders
    // still holds.
    EXPECT_EQ(requests(1), (std::vector<std::string>{"2 [9]"}));
    reply(0x1228, 0, favoritewire::fetchReply({missingFolder()}));
    EXPECT_TRUE(overlayShows("收藏夹同步完成", "HUD_success.png"));
    EXPECT_FALSE(syncButtonShown());
    EXPECT_TRUE(setting->isSyncFavorite);
    EXPECT_EQ(rows(), (std::vector<std::string>{"家长沟通(2)", "默认分类", "班务(1)"}));
}

INSTANTIATE_TEST_SUITE_P(Losses, FavoriteFetchLossTest,
                         ::testing::Values(FetchLossCase{"ConnectionClosed", true},
                                           FetchLossCase{"NoAnswerOnALiveConnection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Answers the page takes no part of ------------------------------------------------------------------

// The server answers the request, but refuses it or sends what cannot be read. A refusal
// shows the server's text, an unreadable answer says the request failed; either way the
// wait ends with the answer (no deadline is left to end it), so the page asks again at
// the next tap and takes that answer.
enum class Asked { Check, Fetch, AddFolder };
// One request, the answer it gets and the overlay that must follow. A result code other than 0 is
// a refusal whose body holds the server's text; with 0 the body itself is cut short.
struct AnswerCase {
    const char* name;
    Asked asked;
    int16_t resultCode;
    std::vector<uint8_t> body;
    const char* overlay;
};

class FavoriteAnswerTest : public FavoriteAddTest, public ::testing::WithParamInterface<AnswerCase> {
protected:
    // Asks the case's request from its page; true while the page waits for its answer.
    bool ask() {
        switch (GetParam().asked) {
        case Asked::Check:
            openFolders(0);
            driver.tap(Driver::byText("同步收藏夹"));
            EXPECT_EQ(requests(1), (std::vector<std::string>{"1"}));
            return true; // the page's check wait is private: its next tap shows it ended
        case Asked::Fetch:
            // The check is answered beforehand, so the tap leads to the fetch that this case is
            // about.
            reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
            openFolders(0);
            driver.tap(Driver::byText("同步收藏夹"));
            EXPECT_EQ(requests(1), (std::vector<std::string>{"2 [9]"}));
            return folders->awaitsFetch();
        case Asked::AddFolder:
            addScreen = openAdd();
            save(addScreen, "班务");
            EXPECT_EQ(requests(1), (std::vector<std::string>{"3 班务"}));
            return addScreen->isWaiting();
        }
        // Reached for no listed kind; false makes the caller's ASSERT_TRUE stop the test.
        return false;
    }
    // Whether the page still waits. For a check this cannot be read from outside, so the proof is
    // left to the second ask.
    bool waits() {
        switch (GetParam().asked) {
        case Asked::Check: return false;
        case Asked::Fetch: return folders->awaitsFetch();
        case Asked::AddFolder: return addScreen->isWaiting();
        }
        // Reached for no listed kind; true fails the caller's check that the wait has ended.
        return true;
    }
    // Asks again from the same page and answers it: the page takes the answer.
    void askAgainAndAnswer() {
        // Emptied first, so that requests(1) waits for the new request and does not find the old
        // one.
        server->clearRequests();
        switch (GetParam().asked) {
        case Asked::Check:
            driver.tap(Driver::byText("同步收藏夹"));
            EXPECT_EQ(requests(1), (std::vector<std::string>{"1"}));
            reply(0x1228, 0, favoritewire::checkReply({{kParentsFolder, {501, 502}}, {9, {700}}}));
            // That the fetch follows shows that the page took this check's answer.
            EXPECT_EQ(requests(2), (std::vector<std::string>{"1", "2 [9]"}));
            break;
        case Asked::Fetch: {
            driver.tap(Driver::byText("同步收藏夹"));
            EXPECT_EQ(requests(1), (std::vector<std::string>{"2 [9]"}));
            favoritewire::SavedMessage saved;
            saved.id = 700;
            saved.contactId = kPresetParent;
            saved.content = "谢谢老师";
            reply(0x1228, 0, favoritewire::fetchReply({{9, "班务", 0, {saved}}}));
            EXPECT_TRUE(overlayShows("收藏夹同步完成", "HUD_success.png"));
            EXPECT_FALSE(syncButtonShown());
            break;
        }
        case Asked::AddFolder:
            save(addScreen, "作业");
            EXPECT_EQ(requests(1), (std::vector<std::string>{"3 作业"}));
            reply(0x1228, 0, favoritewire::folderReply(3, 78));
            EXPECT_EQ(stack->topViewController(), folders);
            // The refused name is not given to the next folder.
            ASSERT_NE(manager->getFavoriteById(78), nullptr);
            EXPECT_EQ(manager->getFavoriteById(78)->favoriteName, "作业");
            break;
        }
    }

    // Set by ask() for the AddFolder cases and null in the others, so it is read just in their
    // branches.
    std::shared_ptr<MISAddFavoriteViewController> addScreen;
};

// An answer the page cannot use still ends the wait. The connection stays up, so the second ask
// needs no reconnect, unlike in the tests of lost answers.
TEST_P(FavoriteAnswerTest, TheWaitEndsWithTheAnswerAndTheNextAskIsAnswered) {
    ASSERT_TRUE(ask());
    ASSERT_TRUE(session->isConnected());
    reply(0x1228, GetParam().resultCode, GetParam().body);
    driver.settle();
    EXPECT_FALSE(waits());
    EXPECT_TRUE(overlayShows(GetParam().overlay, "HUD_error.png")) << driver.snapshot();
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    EXPECT_TRUE(session->isConnected()) << "an answer is no silence";
    // The add screen has no sync button to look at; there, staying on top is the sign that nothing
    // was taken as done.
    if (GetParam().asked != Asked::AddFolder) {
        EXPECT_TRUE(syncButtonShown());
        EXPECT_FALSE(setting->isSyncFavorite);
    } else {
        EXPECT_EQ(stack->topViewController(), addScreen);
    }
    driver.advance(2); // the toast goes
    ASSERT_NO_FATAL_FAILURE(askAgainAndAnswer());
}

// The unreadable bodies hold one byte, the operation type: 2 for the fetch and 3 for the new
// folder. The reply can be matched to its request, but the rest is missing.
INSTANTIATE_TEST_SUITE_P(
    Answers, FavoriteAnswerTest,
    ::testing::Values(
        AnswerCase{"RefusedCheck", Asked::Check, 3, sessiontest::errorText("收藏服务维护中"), "收藏服务维护中"},
        AnswerCase{"RefusedFetch", Asked::Fetch, 3, sessiontest::errorText("收藏服务维护中"), "收藏服务维护中"},
        AnswerCase{"RefusedAddFolder", Asked::AddFolder, 3, sessiontest::errorText("分类数量已达上限"),
                   "分类数量已达上限"},
        // A success the page cannot read (cut short after its operation type).
        AnswerCase{"UnreadableFetch", Asked::Fetch, 0, {2}, MISFavoriteViewController::kSyncFailedText},
        AnswerCase{"UnreadableAddFolder", Asked::AddFolder, 0, {3}, MISAddFavoriteViewController::kAddLostText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavoriteFoldersTest, ModifiedFolderMessagesReloadTheRows) {
    openFolders(0);
    auto folder = manager->getFavoriteById(kParentsFolder);
    // Changes the folder in memory without telling anyone, so the row goes from (2) to (1) only
    // because the notification makes the page read it again.
    folder->favoriteMessages.pop_back();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyFavoriteModify);
    EXPECT_EQ(rows(), (std::vector<std::string>{"家长沟通(1)", "默认分类"}));
}

} // namespace
