// Changing and searching the message tab's list: the long-press sheet with pinning
// and deleting, the swipe and batch deletions with their confirmation, and the search
// over titles and loaded messages.
#include "Messaging/MessageListTestSupport.h"
#include "Protocol/ChatWire.h"

#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UISearchDisplayController.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UITextField.h"

#include <gtest/gtest.h>

using namespace messagelisttest;
using namespace platform::ui;

namespace {
// The content types of chat messages.
constexpr int kEditText = 1, kEditPicture = 2, kEditVoice = 4, kEditFlower = 8;
// Unlike the preset and own parents, this contact has to be added with addParent before a
// conversation can be stored for it, which threeConversations does.
constexpr int64_t kZihanParent = 8;

// A chat push (0x2103) to the teacher with one text of the sender.
std::vector<uint8_t> editingPushBody(int64_t sender, int64_t serverId, const std::string& text) {
    // The body is the receiver's id, one byte and then the record in its wire form. appendLong,
    // appendByte and write have to stay in this order, because the packet carries its values one
    // after another without names.
    chatwire::Record record;
    record.id = serverId;
    record.sender = sender;
    // Ten seconds before the test clock's start, in milliseconds. That is newer than the
    // conversations of threeConversations, so a push built here moves its conversation to the top
    // of the list.
    record.timeMS = static_cast<int64_t>(testsupport::kStartTime * 1000) - 10000;
    record.content = text;
    MISMessagePacket p;
    p.appendLong(sessiontest::kTeacherId);
    p.appendByte(1);
    record.write(p);
    return p.data();
}
} // namespace

// Adds to the shared list fixture the gestures and lookups that the editing and searching tests
// need. KindSearchTest inherits from it as well, so a change to threeConversations also reaches
// the parameterized search cases.
class MessageListEditingTest : public MessageListFixture {
protected:
    void longPress(const std::string& name) { driver.longPress(rowLabel(name)); }
    std::shared_ptr<UIBarButtonItem> rightItem() { return page->navigationItem()->rightBarButtonItem(); }
    std::shared_ptr<UIBarButtonItem> leftItem() { return page->navigationItem()->leftBarButtonItem(); }
    // The toasts on screen, as the snapshot lists them.
    std::vector<std::string> overlayTexts() {
        // Reads the toasts out of the snapshot's text. The marker of two spaces, the word overlay,
        // a space and an opening quote is 11 characters long, so the toast's text starts at at +
        // 11 and runs to the next quote. A toast that itself contained a quote would be cut there.
        std::vector<std::string> texts;
        const std::string shot = driver.snapshot();
        for (size_t at = shot.find("  overlay \""); at != std::string::npos; at = shot.find("  overlay \"", at + 1)) {
            const size_t from = at + 11;
            texts.push_back(shot.substr(from, shot.find('"', from) - from));
        }
        return texts;
    }
    // Gives the full titles of the conversations the search found, not the copies its rows show.
    // They are sorted by their UTF-8 bytes, so the expected lists follow the code points and not
    // the time order: 刘 comes before 张, and 张 before 李.
    std::vector<std::string> results() {
        std::vector<std::string> titles;
        for (const auto& t : page->searchTopicsArray()) titles.push_back(t->mTopicTilte);
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // Three parents' conversations: one from an hour ago, two from yesterday.
    void threeConversations() {
        // addTopic writes to the store and the list shows nothing of it until reload. The times
        // fix the order of the rows as 张小雨妈妈, 李爸爸, 刘子涵爸爸, the last two being 60 seconds apart, and
        // many expectations below rely on that order.
        parentTopic = addTopic("张小雨妈妈", kPresetParent, 100, kHourAgo);
        ownTopic = addTopic("李爸爸", kOwnParent, 100, kDayAgo);
        addParent(kZihanParent, "刘子涵爸爸", false);
        zihanTopic = addTopic("刘子涵爸爸", kZihanParent, 100, kDayAgo - 60);
        reload();
    }
    // The ids addTopic returned, for looking up the rows in the database. They stay 0 until
    // threeConversations has run.
    int64_t parentTopic = 0, ownTopic = 0, zihanTopic = 0;
};

// ---- Long press ---------------------------------------------------------------------------------------

TEST_F(MessageListEditingTest, TheSheetOffersPinningOrUnpinning) {
    threeConversations();
    longPress("李爸爸");
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 2000);
    EXPECT_EQ(sheet->title(), "");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "删除");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "置顶");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    // The long press has already made the pressed conversation the page's topic, before a button
    // is picked; the sheet's actions work on it.
    EXPECT_EQ(page->topic->mTopicTilte, "李爸爸");
    driver.pickButton("置顶");
    EXPECT_EQ(sectionTitles().front(), "置顶的消息");
    EXPECT_EQ(rowNames(0), (std::vector<std::string>{"李爸爸"}));

    longPress("李爸爸");
    EXPECT_EQ(driver.topSheet()->buttonTitleAtIndex(1), "取消置顶");
    driver.pickButton("取消置顶");
    // The unpinned conversations are in the last section, whatever comes before it. Once unpinned,
    // 李爸爸 returns to the place its time gives it, between the other two.
    EXPECT_EQ(rowNames(sectionTitles().size() - 1), (std::vector<std::string>{"张小雨妈妈", "李爸爸", "刘子涵爸爸"}));
    // Here count gives the selected column's value rather than a number of rows: 0 means that the
    // pin was taken back in the store too, not just on screen.
    EXPECT_EQ(count("select topic_is_top from topic_table where topic_id = ?", {ownTopic}), 0);
}

TEST_F(MessageListEditingTest, AFourthPinIsRefusedUntilOneOfTheThreeIsUnpinned) {
    threeConversations();
    // Two minutes older than 李爸爸 and so the oldest of the four. That makes its place in the pinned
    // section at the end of the test predictable.
    const int64_t fourth = addTopic("陈一鸣妈妈", 9, 100, kDayAgo - 120);
    reload();
    for (const char* name : {"张小雨妈妈", "李爸爸", "刘子涵爸爸"}) {
        longPress(name);
        driver.pickButton("置顶");
    }
    EXPECT_EQ(rowNames(0).size(), 3u);
    longPress("陈一鸣妈妈");
    driver.pickButton("置顶");
    // The refusal is a toast and not an alert, so no button has to be picked. The pinned section
    // keeps its three rows and the store keeps the fourth conversation unpinned.
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"最多只能置顶三个会话"}));
    EXPECT_EQ(rowNames(0).size(), 3u);
    EXPECT_EQ(count("select topic_is_top from topic_table where topic_id = ?", {fourth}), 0);
    // Lets the toast run out. Without this wait the check further down that no toast is showing
    // could still find this one.
    driver.advance(3);

    longPress("刘子涵爸爸");
    driver.pickButton("取消置顶");
    longPress("陈一鸣妈妈");
    driver.pickButton("置顶");
    EXPECT_TRUE(overlayTexts().empty());
    // Pinned rows are sorted by time and not by the moment of pinning. The new pin is last because
    // its conversation is the oldest of the three.
    EXPECT_EQ(rowNames(0), (std::vector<std::string>{"张小雨妈妈", "李爸爸", "陈一鸣妈妈"}));
}

TEST_F(MessageListEditingTest, DeletingTheLongPressedConversationAsksTheServerAndDropsItsRows) {
    threeConversations();
    // Gives the conversation a message and a session, so that the deletion has more to clear than
    // the conversation's own row. The message count checked at the end would be 0 from the start
    // without the message.
    addMessage(ownTopic, kEditText, "谢谢老师", kDayAgo, 501);
    addSession(ownTopic, 77);
    reload();
    longPress("李爸爸");
    driver.pickButton("删除");
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    // The alert after a long press has the tag 1010, while swipe and batch deletion share 1009.
    // The tag separates deleting the page's topic from deleting the selected rows.
    EXPECT_EQ(alert->tag(), 1010);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "删除选中对话，并清空对话中的所有消息，确定删除？");
    driver.pickButton("取消");
    EXPECT_EQ(storedTopics(), 3);

    // Cancelling closed the whole exchange, so the confirmed round starts again from the long
    // press.
    longPress("李爸爸");
    driver.pickButton("删除");
    driver.pickButton("确定");
    // The request travels over the simulated connection and is not there as soon as the button is
    // picked, so the test runs on until the server has counted it.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x211B) == 1; }));
    EXPECT_EQ(storedTopics(), 2);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {ownTopic}), 0);
    // The page must let go of the deleted conversation; otherwise a later action on its topic
    // would work on one that the store no longer has.
    EXPECT_EQ(page->topic, nullptr);
    EXPECT_FALSE(rowShows("李爸爸"));
}

TEST_F(MessageListEditingTest, ReceivedRowsTakeNoLongPress) {
    threeConversations();
    // holdNotices brings the notice into the list without a further reload. Its row is labelled by
    // its kind, 通知, and not by its text.
    holdNotices({notice(1, timeText(kHourAgo), "明天放假")});
    longPress("通知");
    EXPECT_TRUE(driver.dialogs().empty());
}

// ---- Swipe -----------------------------------------------------------------------------------------------

TEST_F(MessageListEditingTest, ASwipeCancelledDeletesNothingAndEmptiesTheSelection) {
    threeConversations();
    driver.swipeToDelete(page->table(), rowOf("李爸爸"));
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->tag(), 1009);
    // A swipe puts its row into the same selection that batch mode fills with ticks, and the same
    // alert confirms both. That is why cancelling has to empty it: a row left behind would count
    // as ticked in the next batch.
    EXPECT_EQ(page->selectedIndexPath().size(), 1u);
    driver.pickButton("取消");
    EXPECT_TRUE(page->selectedIndexPath().empty());
    EXPECT_EQ(page->table()->swipedRowInternal(), std::nullopt);
    EXPECT_EQ(storedTopics(), 3);

    // A later batch starts from nothing.
    page->clickBatchDeleteTopic();
    // A disabled delete item shows that the selection is really empty: it would be enabled if the
    // swiped row were still in it.
    EXPECT_FALSE(rightItem()->isEnabled());
}

TEST_F(MessageListEditingTest, ASwipeConfirmedDeletesThatConversation) {
    threeConversations();
    driver.swipeToDelete(page->table(), rowOf("李爸爸"));
    driver.pickButton("确定");
    EXPECT_EQ(storedTopics(), 2);
    EXPECT_FALSE(rowShows("李爸爸"));
    EXPECT_FALSE(page->table()->isEditing());
    EXPECT_TRUE(page->selectedIndexPath().empty());
}

TEST_F(MessageListEditingTest, PlaceholderAndReceivedRowsCannotBeSwiped) {
    setting->avatarURL = std::string();
    holdNotices({notice(1, timeText(kDayAgo), "明天放假")});
    reload();
    // Each of the three sections holds one row, so the loop's {s, 0} reaches the avatar prompt,
    // the empty today row and the notice in turn. The notice is a day old because one from today
    // would remove the today row.
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"提示", "今天的消息", "新收取的消息"}));
    for (int64_t s = 0; s < 3; ++s) EXPECT_FALSE(page->table()->userSwipeToDeleteInternal({s, 0})) << s;
}

// ---- Batch mode -----------------------------------------------------------------------------------------

TEST_F(MessageListEditingTest, TheDeleteItemIsOnlyEnabledWhileARowIsTicked) {
    threeConversations();
    setting->avatarURL = std::string();
    holdNotices({notice(1, timeText(kDayAgo), "明天放假")});
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonFuction"));
    // Taken after the menu was opened, so the comparison below covers just the events that the
    // menu's batch item causes.
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byText("批量删除").within(page->popViewController()->view()));
    EXPECT_EQ(eventsSince(mark), (std::vector<std::string>{"event_interact_batch_delete"}));
    ASSERT_TRUE(page->table()->isEditing());
    EXPECT_FALSE(rightItem()->isEnabled());
    EXPECT_NE(driver.query(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDelete")), nullptr);
    EXPECT_NE(driver.query(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel")), nullptr);

    // The prompt and the received row show no mark and take no tick.
    EXPECT_FALSE(cellShowing("设置一下头像，让家长和好友更容易认出您")->showsSelectionMarkInternal());
    EXPECT_FALSE(cellShowing("通知")->showsSelectionMarkInternal());
    EXPECT_TRUE(cellShowing("李爸爸")->showsSelectionMarkInternal());
    driver.tap(rowLabel("通知"));
    EXPECT_FALSE(rightItem()->isEnabled());
    EXPECT_EQ(stack->viewControllers().size(), 1u); // rows open nothing in this mode

    // The tick is a toggle: the first tap selects and enables the delete item, the second takes
    // the row out again and disables it.
    driver.tap(rowLabel("李爸爸"));
    EXPECT_TRUE(rightItem()->isEnabled());
    driver.tap(rowLabel("李爸爸"));
    EXPECT_FALSE(rightItem()->isEnabled());
    EXPECT_TRUE(page->selectedIndexPath().empty());
}

TEST_F(MessageListEditingTest, TickedConversationsAreDeletedTogether) {
    threeConversations();
    page->clickBatchDeleteTopic();
    // Ticked from the bottom up, the third row before the first. Removing rows by position one
    // after another could hit the wrong row once the first removal has moved the others; the
    // result must not depend on the order of the ticks.
    driver.tap(rowLabel("刘子涵爸爸"));
    driver.tap(rowLabel("张小雨妈妈"));
    driver.tap(rightItem()->customView());
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->tag(), 1009);
    driver.pickButton("确定");
    EXPECT_EQ(storedTopics(), 1);
    EXPECT_EQ(rowNames(sectionTitles().size() - 1), (std::vector<std::string>{"李爸爸"}));
    EXPECT_FALSE(page->table()->isEditing());
    // After the deletion the bar has its usual two buttons again in place of delete and cancel,
    // which shows that batch mode ended together with the alert.
    EXPECT_NE(driver.query(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonFuction")), nullptr);
    EXPECT_NE(driver.query(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSetting")), nullptr);
}

TEST_F(MessageListEditingTest, AMessageArrivingBetweenTickAndConfirmationStillDeletesTheTickedOne) {
    threeConversations();
    page->clickBatchDeleteTopic();
    driver.tap(rowLabel("李爸爸"));
    driver.tap(rightItem()->customView());
    // 刘子涵爸爸 writes: his row moves above the ticked one before "确定".
    reply(0x2103, 0, editingPushBody(kZihanParent, 9001, "收到"));
    // The push is ten seconds old and the newest of the other conversations an hour, so 刘子涵爸爸 goes
    // from the third row to the first.
    EXPECT_EQ(rowNames(sectionTitles().size() - 1), (std::vector<std::string>{"刘子涵爸爸", "张小雨妈妈", "李爸爸"}));
    // The tick follows the conversation and not the position. 李爸爸 was ticked as row 1 and is now
    // row 2; a kept position would point at 张小雨妈妈 and delete the wrong conversation.
    EXPECT_EQ(page->table()->indexPathsForSelectedRows(), (std::vector<NSIndexPath>{rowOf("李爸爸")}));
    driver.pickButton("确定");
    EXPECT_EQ(storedTopics(), 2);
    EXPECT_EQ(count("select count(*) from topic_table where topic_id = ?", {ownTopic}), 0);
    EXPECT_EQ(rowNames(sectionTitles().size() - 1), (std::vector<std::string>{"刘子涵爸爸", "张小雨妈妈"}));
}

TEST_F(MessageListEditingTest, AConversationGoneBeforeTheConfirmationIsSkipped) {
    threeConversations();
    page->clickBatchDeleteTopic();
    driver.tap(rowLabel("李爸爸"));
    driver.tap(rowLabel("张小雨妈妈"));
    driver.tap(rightItem()->customView());
    // Deletes one of the two ticked conversations behind the page's back while the alert is up.
    // The selection shrinks from two to one by itself, and confirming then deletes just 李爸爸,
    // leaving 刘子涵爸爸.
    chat->deleteTopic(chat->getTopicWithTopicId(parentTopic));
    EXPECT_EQ(page->selectedIndexPath().size(), 1u);
    driver.pickButton("确定");
    EXPECT_EQ(storedTopics(), 1);
    EXPECT_EQ(count("select count(*) from topic_table where topic_id = ?", {zihanTopic}), 1);
}

TEST_F(MessageListEditingTest, TheLeftItemAndAppearingAgainEndBatchMode) {
    threeConversations();
    page->clickBatchDeleteTopic();
    driver.tap(rowLabel("李爸爸"));
    driver.tap(leftItem()->customView());
    EXPECT_FALSE(page->table()->isEditing());
    EXPECT_TRUE(page->selectedIndexPath().empty());

    // The second way out of batch mode: with a row still ticked, the user leaves for another tab
    // and comes back. The page clears the mode and the ticks when it appears, so no row may still
    // show its mark.
    page->clickBatchDeleteTopic();
    driver.tap(rowLabel("李爸爸"));
    driver.tapTab(2);
    driver.tapTab(1);
    EXPECT_FALSE(page->table()->isEditing());
    EXPECT_TRUE(page->selectedIndexPath().empty());
    EXPECT_FALSE(cellShowing("李爸爸")->showsSelectionMarkInternal());
    EXPECT_NE(driver.query(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonFuction")), nullptr);
    EXPECT_TRUE(page->popViewController()->view()->isHidden());
}

// ---- Search -----------------------------------------------------------------------------------------------

TEST_F(MessageListEditingTest, TheSearchFindsTitlesAndTheWordsOfPicturesButNotFileNames) {
    threeConversations();
    // A picture's content is a pair of addresses without the word 图片, so finding it shows that the
    // search uses the word the row displays. The text message below matches the same key through
    // its own content.
    addMessage(parentTopic, kEditPicture, "http://a/s.jpg#http://a/b.jpg", kHourAgo);
    addMessage(ownTopic, kEditVoice, "http://a/voice-123.amr", kDayAgo);
    addMessage(zihanTopic, kEditText, "本周的图片作业", kDayAgo);
    reload();
    page->searchTopicsWithKey("图片");
    EXPECT_EQ(results(), (std::vector<std::string>{"刘子涵爸爸", "张小雨妈妈"}));
    // The voice file's name contains this key, yet nothing is found: addresses are not searched,
    // and 录音 is the word that leads to this conversation.
    page->searchTopicsWithKey("voice");
    EXPECT_TRUE(results().empty());
    page->searchTopicsWithKey("录音");
    EXPECT_EQ(results(), (std::vector<std::string>{"李爸爸"}));
    page->searchTopicsWithKey("子涵");
    EXPECT_EQ(results(), (std::vector<std::string>{"刘子涵爸爸"}));
    page->searchTopicsWithKey("");
    EXPECT_TRUE(results().empty());
}

// A person chosen alone in the contact picker, by a name wider than a row: the
// conversation its first text stores keeps the whole name, as the contact's own page
// titles it, so that the search finds it by the end of the name, also after the
// conversations were loaded again (a restart); the list's row and the search's row show
// their own copy, cut to 175 points with "等".
TEST_F(MessageListEditingTest, APersonChosenInThePickerIsStoredWithTheWholeNameAndFoundByItsEnd) {
    const std::string name = "一二三四五六七八九十壹贰叁"; // 195 points: two characters over
    // The name is 195 - 175 = 20 points too wide, and at 15 points a character that costs two.
    // Eleven characters remain and 等 is added after them.
    const std::string rowName = "一二三四五六七八九十壹等";
    auto person = contacts->getContact(kOwnParent);
    person->alias = name;
    // Marks the person as chosen, as a tick in the picker would. setTopicTitle then forms the
    // conversation from the checked contacts.
    person->checked = true;
    ASSERT_TRUE(chat->setTopicTitle());
    openTopic(chat->topic);
    sendText("明天春游");
    sentBody();
    // Compares the whole name in the database, so a conversation stored under the shortened row
    // title would give 0.
    EXPECT_EQ(count("select count(*) from topic_table where topic_receiver_id = ? and topic_receiver_type = 100 "
                    "and topic_name = ?",
                    {kOwnParent, name}),
              1);
    stack->popToRootViewControllerAnimated(false);
    reload();
    EXPECT_TRUE(rowShows(rowName)) << driver.snapshot();

    // Pulls the list down by 60 points. The search bar rests 44 points above the list's top, and
    // the drag brings it into view so that it can be typed into.
    driver.drag(CGPoint{187.5, 300}, CGPoint{187.5, 360});
    // These are exactly the two characters the row has dropped, so a search over the shown titles
    // would find nothing.
    driver.type(page->searchBar()->textField(), "贰叁");
    EXPECT_EQ(results(), std::vector<std::string>{name});
    auto table = page->searchController()->searchResultsTableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    auto cell = std::dynamic_pointer_cast<MISTopicCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), rowName);
}

struct KindSearchCase {
    const char* name;
    std::string key;
    std::vector<std::string> shown;
};
// GoogleTest prints a parameter through this function. A failure then shows the case's name
// instead of the struct's bytes.
inline void PrintTo(const KindSearchCase& c, std::ostream* os) { *os << c.name; }

class KindSearchTest : public MessageListEditingTest, public ::testing::WithParamInterface<KindSearchCase> {};

// Typed into the search bar: pictures, voices and flowers are found by the word their
// rows show, whatever their content holds.
TEST_P(KindSearchTest, TheSearchBarFindsEachKindByItsWord) {
    // Each kind of message goes to a different conversation, so a single name in the results tells
    // which kind was matched.
    threeConversations();
    addMessage(parentTopic, kEditPicture, "http://a/s.jpg#http://a/b.jpg", kHourAgo);
    addMessage(ownTopic, kEditVoice, "http://a/voice-123.amr", kDayAgo);
    addMessage(zihanTopic, kEditFlower, "发小红花", kDayAgo);
    reload();
    driver.drag(CGPoint{187.5, 300}, CGPoint{187.5, 360});
    driver.type(page->searchBar()->textField(), GetParam().key);
    auto table = page->searchController()->searchResultsTableView();
    std::vector<std::string> shown;
    // Reads what the result rows display rather than the page's array, so this also covers the
    // table that is filled while typing. Cells of another type would be passed over.
    for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r)
        if (auto cell = std::dynamic_pointer_cast<MISTopicCell>(table->cellForRowAtIndexPath({0, r})))
            shown.push_back(cell->nameLabel()->text());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindSearchTest,
                         ::testing::Values(KindSearchCase{"Picture", "图片", {"张小雨妈妈"}},
                                           KindSearchCase{"Voice", "录音", {"李爸爸"}},
                                           KindSearchCase{"Flower", "小红花", {"刘子涵爸爸"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageListEditingTest, AResultTakesNoLongPressAndATapOpensItsChat) {
    threeConversations();
    addMessage(parentTopic, kEditPicture, "http://a/s.jpg#http://a/b.jpg", kHourAgo);
    reload();
    driver.drag(CGPoint{187.5, 300}, CGPoint{187.5, 360});
    ASSERT_EQ(page->searchBar()->frame().origin.y, 0);
    driver.type(page->searchBar()->textField(), "图片");
    // This local hides the fixture's results() for the rest of the test; it is the table of
    // results and not the list of titles.
    auto results = page->searchController()->searchResultsTableView();
    ASSERT_TRUE(page->searchController()->isShowingResultsInternal());
    ASSERT_EQ(results->numberOfRowsInSection(0), 1);
    EXPECT_EQ(results->rectForHeaderInSection(0).height(), 0);
    EXPECT_EQ(results->rectForRowAtIndexPath({0, 0}).height(), 60);
    EXPECT_FALSE(results->userSwipeToDeleteInternal({0, 0}));
    // The search is limited to the results table because the message list beneath it has a row
    // with the same name, and that one does take a long press.
    driver.longPress(driver.get(Driver::byText("张小雨妈妈").within(results)));
    EXPECT_TRUE(driver.dialogs().empty());

    driver.tapRow(results, {0, 0});
    // Opening a result also puts the keyboard away, so it does not stay up over the chat that
    // follows.
    EXPECT_FALSE(page->searchBar()->textField()->isFirstResponder());
    auto chatScreen = std::dynamic_pointer_cast<MISChatViewController>(topScreen());
    ASSERT_NE(chatScreen, nullptr);
    EXPECT_EQ(chat->topic->mTopicId, parentTopic);
    EXPECT_TRUE(chatScreen->hidesBottomBarWhenPushed());
}

TEST_F(MessageListEditingTest, EndingTheSearchGivesTheBarItsHeightBack) {
    threeConversations();
    driver.drag(CGPoint{187.5, 300}, CGPoint{187.5, 360});
    driver.type(page->searchBar()->textField(), "李");
    auto bar = page->searchBar();
    // Shrinks the bar to 20 points on purpose. Without that, the height of 44 checked after the
    // cancel would hold even if ending the search restored nothing.
    bar->setFrame(CGRect{bar->frame().origin, {bar->frame().width(), 20}});
    driver.tap(bar->cancelButton());
    EXPECT_FALSE(page->searchController()->isActive());
    EXPECT_EQ(bar->frame().height(), 44);
    EXPECT_EQ(bar->frame().width(), 375);
}
