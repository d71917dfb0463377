// Acting on one message of the chat screen: the long-press menu by the bubble's style with
// its copy, delete, keep and play-mode items, the avatars, the call sheet, quick replies
// and the contact-request alert, over the real session, store and fake server. Every
// answer acts on the bubble's own message, and on nothing once it has left the
// conversation.
#include "Messaging/ChatScreenTestSupport.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Core/MISSetting.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Media/Audio/QXAudioPlayer.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISMessageLable.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"
#include "Shell/XButton.h"

#include "Platform/net/Reachability.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UITextField.h"

#include <nlohmann/json.hpp>

using namespace chatscreentest;
using namespace platform::ui;
using sessiontest::kTeacherId;
using testsupport::kStartTime;

namespace {

struct Kind {
    MISMessageContentType type;
    const char* content;
};

// Builds a message in memory, with no row in the store. A server id of 0 stands for a message that
// has no id from the server yet, which takes the keep item off its menu. Voice gets a length of 3
// and other types 0. The default time lies 100 before kStartTime, so the message is already in the
// past when the screen opens.
std::shared_ptr<MISMessage> actionsMessage(MISMessageContentType type, int64_t sender, int64_t serverId,
                                           const std::string& content, double time = kStartTime - 100) {
    auto m = MISMessage::create();
    m->mType = type;
    m->mSenderId = sender;
    m->mContent = content;
    m->mRecvTime = platform::Date{time};
    m->length = type == MISMessageContentType::Voice ? 3 : 0;
    m->setMOriginateMessageID(serverId);
    return m;
}

// The number of articles follows the template: actionsNews(3) carries one article, actionsNews(4)
// two. articleCount is read from the finished array, so the two can't disagree when the loop's
// limit changes.
std::string actionsNews(int tmpl) {
    nlohmann::json articles = nlohmann::json::array();
    for (int i = 1; i <= (tmpl >= 4 ? 2 : 1); ++i)
        articles.push_back({{"title", "标题" + std::to_string(i)},
                            {"picUrl", "http://pics.example/n" + std::to_string(i) + ".jpg"},
                            {"url", "http://news.example/a" + std::to_string(i) + ".html"},
                            {"description", "摘要"}});
    return nlohmann::json{{"template", tmpl}, {"articleCount", articles.size()}, {"articles", articles}}.dump();
}

// Searches depth first, the root itself included and a parent before its children, and stops at
// the first match in subview order. It returns nullptr when the tree holds no T, so a caller that
// needs the view has to be sure of the kind of bubble it passes.
template <class T>
std::shared_ptr<T> actionsFirstOf(const std::shared_ptr<UIView>& root) {
    if (auto t = std::dynamic_pointer_cast<T>(root)) return t;
    for (const auto& sub : root->subviews())
        if (auto t = actionsFirstOf<T>(sub)) return t;
    return nullptr;
}

// A hidden menu gives an empty list, so a press that opened nothing fails the comparison with the
// expected titles. It reads the visible items, not the ones that were set: items whose action the
// focused responder refuses don't appear here.
std::vector<std::string> shownMenu() {
    std::vector<std::string> titles;
    auto menu = UIMenuController::sharedMenuController();
    if (!menu->isMenuVisible()) return titles;
    for (const auto& item : menu->visibleItems()) titles.push_back(item.title);
    return titles;
}

} // namespace

class ChatActionsTest : public ChatScreenFixture {
protected:
    // The base fixture is set up first, since the tests build on its screen, store and server. The
    // topic made here lives in memory; a test that needs rows in the database inserts them itself
    // and opens the topic read back from there.
    void SetUp() override {
        ChatScreenFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        topic = MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact);
        topic->mTopicTilte = "张小雨妈妈";
    }

    // The conversation with the messages, oldest first, on screen.
    void openWith(const std::vector<std::shared_ptr<MISMessage>>& oldestFirst) {
        // A topic keeps its messages newest first while the screen lists them oldest first, hence
        // the reverse iterators. Given {A, B}, mMsgs becomes {B, A} and row(0) shows A.
        topic->mMsgs.assign(oldestFirst.rbegin(), oldestFirst.rend());
        openTopic(topic);
    }
    // Counts from the oldest message on screen, and at() throws on an index past the end. The
    // returned pointer keeps the view alive after the screen has rebuilt its rows, which some
    // tests use on purpose and others must undo with reset().
    std::shared_ptr<MISChatMessageView> row(size_t index) const { return screen->messageItems().at(index).view; }

    // A finger held on the bubble where a person would: a text's text, a news item's
    // article, any other bubble.
    void press(const std::shared_ptr<MISChatMessageView>& bubble) {
        // The style is worked out anew from the bubble's message, so the press lands on the view
        // which that style shows. Styles numbered 1001 and up are the news layouts, where the
        // first XButton in the tree takes the press. Style None has no such view, so the menu is
        // asked for directly through the screen.
        const auto style = bubble->styleWithMessage(bubble->message());
        if (style == ChatMessageStyle::TextIn || style == ChatMessageStyle::TextOut)
            driver.longPress(bubble->contentLabel());
        else if (static_cast<int64_t>(style) >= 1001)
            driver.longPress(actionsFirstOf<XButton>(bubble));
        else if (style == ChatMessageStyle::None)
            screen->showMenuFormView(*bubble, bubble->bgBubbleButton(), style); // nothing to hold on
        else
            driver.longPress(bubble->bgBubbleButton());
        driver.settle();
    }

    // A conversation stored with texts of the given server ids (oldest first), opened.
    int64_t openStored(const std::vector<std::pair<int64_t, std::string>>& texts) {
        // Returns the topic's id so that a test can query the rows or fetch the topic again after
        // a reload.
        const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
        double time = kStartTime - 1000;
        // The time is raised before each insert, so the texts get rising times in the order given:
        // the first at kStartTime - 990, the second at kStartTime - 980. The rows on screen follow
        // that order, which makes row(0) the first pair.
        for (const auto& [serverId, text] : texts) insertMessageRow(topicId, kPresetParent, serverId, time += 10, text);
        // The rows went straight into the database, so the topics have to be read again before
        // getTopicWithTopicId can find the new one.
        chat->loadTopics();
        openTopic(chat->getTopicWithTopicId(topicId));
        return topicId;
    }

    // The conversation that openWith fills and shows. A test may replace it before that call, as
    // the group status test does; tests that open a stored topic leave it alone.
    std::shared_ptr<MISTopic> topic;
};

// ---- The menu by style --------------------------------------------------------------------------------------

struct MenuCase {
    // Becomes the suffix of the test's name, so it must be unique among the cases and made of
    // characters googletest accepts there: letters and digits, no spaces.
    const char* name;
    MISMessageContentType type;
    bool own;
    std::string content;
    // 700 serves as an ordinary id; 0 means the server has given none, and the keep item must then
    // be missing.
    int64_t serverId;
    // The speaker setting in force when the menu is built. It decides the title of the play-mode
    // item and so matters to the voice cases.
    bool speaker;
    // The expected titles in order. The comparison is exact, so an extra, missing or moved item
    // fails the case.
    std::vector<std::string> items;
};
// googletest finds this overload by the argument's type and prints the case's name in its
// messages, in place of a dump of the struct's bytes.
inline void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class ChatMenuTest : public ChatActionsTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ChatMenuTest, OffersTheItemsOfTheBubblesStyle) {
    const auto& c = GetParam();
    // Set before the screen opens and the bubble is pressed, because the voice menu takes its
    // title from this setting.
    MISSetting::sharedSetting()->isSpeakerMode = c.speaker;
    openWith({actionsMessage(c.type, c.own ? kTeacherId : kPresetParent, c.serverId, c.content)});
    press(row(0));
    EXPECT_EQ(shownMenu(), c.items);
    // The screen took the focus, pointed at the pressed bubble.
    EXPECT_TRUE(screen->view()->isFirstResponder());
    // The target is compared by identity with the view in the row, so a menu that points at some
    // other bubble with an equal message would fail.
    EXPECT_EQ(UIMenuController::sharedMenuController()->targetView(), row(0));
    // The screen holds the pressed message weakly. lock() yields it here because the conversation
    // still owns it; the tests on menus that outlive their message depend on this.
    EXPECT_EQ(screen->currentMessage.lock(), row(0)->message());
}

// The full text menu: copy, delete, keep. A case whose message has no server id loses the last
// item, which is why those cases spell out shorter lists.
const std::vector<std::string> kTextMenu{"复制", "删除", "收藏"};
const std::vector<std::string> kDeleteAndKeep{"删除", "收藏"};
const std::vector<std::string> kDeleteOnly{"删除"};
constexpr auto kText = MISMessageContentType::Text;
constexpr auto kPicture = MISMessageContentType::Picture;
constexpr auto kVoice = MISMessageContentType::Voice;
constexpr auto kFlower = MISMessageContentType::Flower;
constexpr auto kNews = MISMessageContentType::News;

// The play-mode title names the mode to switch to, not the current one: with the speaker on the
// item offers the earpiece (听筒播放), with it off the speaker (扬声器播放). News offers delete alone
// whether or not it has a server id, while the other styles drop 收藏 when the id is 0. A new style
// needs a case here for each direction it can be shown in.
INSTANTIATE_TEST_SUITE_P(
    Styles, ChatMenuTest,
    ::testing::Values(
        MenuCase{"TextIn", kText, false, "好的", 700, false, kTextMenu},
        MenuCase{"TextOut", kText, true, "好的", 700, false, kTextMenu},
        MenuCase{"VoiceInSpeakerOn", kVoice, false, "v.amr", 700, true, {"听筒播放", "删除", "收藏"}},
        MenuCase{"VoiceOutSpeakerOff", kVoice, true, "v.amr", 700, false, {"扬声器播放", "删除", "收藏"}},
        MenuCase{"News1", kNews, false, actionsNews(1), 700, false, kDeleteOnly},
        MenuCase{"News2", kNews, false, actionsNews(2), 700, false, kDeleteOnly},
        MenuCase{"News3", kNews, false, actionsNews(3), 700, false, kDeleteOnly},
        MenuCase{"News4", kNews, false, actionsNews(4), 700, false, kDeleteOnly},
        MenuCase{"News5", kNews, false, actionsNews(5), 700, false, kDeleteOnly},
        MenuCase{"News6", kNews, false, actionsNews(6), 700, false, kDeleteOnly},
        MenuCase{"PictureIn", kPicture, false, "http://pics.example/s.png#http://pics.example/b.png", 700, false,
                 kDeleteAndKeep},
        MenuCase{"PictureOut", kPicture, true, "1.5.webp", 700, false, kDeleteAndKeep},
        MenuCase{"FlowerIn", kFlower, false, "发小红花", 700, false, kDeleteAndKeep},
        MenuCase{"FlowerOut", kFlower, true, "发小红花", 700, false, kDeleteAndKeep},
        MenuCase{"StyleNone", MISMessageContentType::Note, false, "", 700, false, kDeleteAndKeep},
        MenuCase{"TextWithoutServerId", kText, true, "好的", 0, false, {"复制", "删除"}},
        MenuCase{"VoiceWithoutServerId", kVoice, true, "v.amr", 0, true, {"听筒播放", "删除"}},
        MenuCase{"PictureWithoutServerId", kPicture, true, "1.5.webp", 0, false, kDeleteOnly},
        MenuCase{"NewsWithoutServerId", kNews, false, actionsNews(1), 0, false, kDeleteOnly}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatActionsTest, WhileTheMenuIsOpenOnlyItsFourActionsArePerformed) {
    openWith({actionsMessage(kText, kPresetParent, 700, "好的")});
    press(row(0));
    // The play-mode action is allowed even though this is a text bubble whose menu has no such
    // item: the answer depends on the menu's state, not on the kind of message. The names must
    // match the screen's action strings letter for letter, unusual spelling included.
    for (const char* action : {"goCopy", "goDelete", "goChagePlayMode", "goFavorite"})
        EXPECT_TRUE(screen->canPerformAction(action)) << action;
    // With text on the pasteboard there is something to paste, so the refusal of "paste:" below
    // can't be put down to an empty pasteboard.
    UIPasteboard::generalPasteboard()->setString("剪贴板");
    for (const char* action : {"paste:", "copy:", "selectAll:", "goEdit"})
        EXPECT_FALSE(screen->canPerformAction(action)) << action;
}

TEST_F(ChatActionsTest, WithTheTextViewFocusedItsOwnMenuWorks) {
    openWith({actionsMessage(kText, kPresetParent, 700, "好的")});
    // Focus decides who answers for the actions. With the text view as first responder the screen
    // must let "paste:" through and refuse its own bubble actions, the reverse of the test above.
    ASSERT_TRUE(fieldInput()->becomeFirstResponder());
    UIPasteboard::generalPasteboard()->setString("明天见");
    EXPECT_TRUE(screen->canPerformAction("paste:"));
    EXPECT_FALSE(screen->canPerformAction("goCopy"));

    auto menu = UIMenuController::sharedMenuController();
    // Offers bubble actions next to paste on purpose. The menu filters its items by what can be
    // performed, so of the three titles set one is shown.
    menu->setMenuItems({{"粘贴", "paste:"}, {"复制", "goCopy"}, {"删除", "goDelete"}});
    menu->setTargetRect(fieldInput()->bounds(), fieldInput());
    menu->setMenuVisible(true);
    EXPECT_EQ(shownMenu(), std::vector<std::string>{"粘贴"});
    driver.pickMenuItem("粘贴");
    EXPECT_EQ(field()->text(), "明天见");
    // The single message is still there and no second one was added, so pasting neither deleted
    // nor sent anything.
    EXPECT_EQ(chat->messageArray().size(), 1u);
}

// ---- The items ------------------------------------------------------------------------------------------------

TEST_F(ChatActionsTest, CopyPutsTheTextOnThePasteboard) {
    // Two different texts, so that copying the wrong row would leave "收到" on the pasteboard.
    openWith({actionsMessage(kText, kPresetParent, 700, "周五开家长会"), actionsMessage(kText, kTeacherId, 701, "收到")});
    press(row(0));
    driver.pickMenuItem("复制");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "周五开家长会");
    EXPECT_FALSE(UIMenuController::sharedMenuController()->isMenuVisible());
}

TEST_F(ChatActionsTest, DeleteRemovesTheMessageEverywhereAtOnceAndTellsTheServer) {
    // The middle one of three is deleted: an index off by one in either direction would take a
    // neighbour and show up in the list of remaining texts.
    const int64_t topicId = openStored({{801, "第一条"}, {802, "第二条"}, {803, "第三条"}});
    ASSERT_EQ(screen->messageItems().size(), 3u);
    press(row(1));
    driver.pickMenuItem("删除");
    // Neither a sheet nor an alert may ask for confirmation; the row has to be gone from the store
    // straight after the pick.
    EXPECT_EQ(driver.topSheet(), nullptr);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(count("select count(*) from message_table where message_originate_id = 802"), 0);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topicId}), 2);
    std::vector<std::string> shown;
    for (const auto& item : screen->messageItems()) shown.push_back(item.view->message()->mContent);
    EXPECT_EQ(shown, (std::vector<std::string>{"第一条", "第三条"}));
    EXPECT_EQ(chat->getTopicWithTopicId(topicId)->mMsgs.size(), 2u);
    // The server hears of it later than the store and the screen, so the request is waited for,
    // while the checks above run at once.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x211B) == 1; }));
    auto body = server->requestsWithCode(0x211B).front().body();
    (void)body->readInt(); // no own ids
    // The body is read in sequence, so the field before this one must be consumed first. Here
    // comes the number of server ids, then the ids themselves: one, 802.
    ASSERT_EQ(body->readInt(), 1);
    EXPECT_EQ(body->readLong(), 802);
}

TEST_F(ChatActionsTest, ThePlayModeItemFlipsTheSpeakerAndThePlayerBackAndForth) {
    MISSetting::sharedSetting()->isSpeakerMode = true;
    // The play mode is static and would carry over from another test, so it is set to match the
    // speaker setting: 0 goes with the speaker, 1 with the earpiece.
    QXAudioPlayer::setPlayMode(0);
    openWith({actionsMessage(kVoice, kPresetParent, 700, "v.amr")});
    press(row(0));
    driver.pickMenuItem("听筒播放");
    EXPECT_FALSE(MISSetting::sharedSetting()->isSpeakerMode);
    EXPECT_EQ(QXAudioPlayer::playMode(), 1);
    // A second press builds the menu afresh, and its title must now come from the setting that the
    // first pick changed.
    press(row(0));
    EXPECT_EQ(shownMenu().front(), "扬声器播放");
    driver.pickMenuItem("扬声器播放");
    EXPECT_TRUE(MISSetting::sharedSetting()->isSpeakerMode);
    EXPECT_EQ(QXAudioPlayer::playMode(), 0);
}

TEST_F(ChatActionsTest, KeepOpensTheFolderListInItsAddModeForTheMessage) {
    openWith({actionsMessage(kText, kPresetParent, 700, "好的"), actionsMessage(kText, kPresetParent, 701, "再见")});
    // Starts from another action, so that finding kActionSaveMessage afterwards proves that the
    // pick set it.
    MISFavoriteManager::manager()->favoriteAction = MISFavoriteManager::kActionOpen;
    press(row(1));
    driver.pickMenuItem("收藏");
    // The message is handed over through the chat object, not through the screen's own
    // currentMessage. The second row is used so that a fixed choice of the first would fail.
    EXPECT_EQ(chat->currentMessage, row(1)->message());
    EXPECT_EQ(MISFavoriteManager::manager()->favoriteAction, MISFavoriteManager::kActionSaveMessage);
    auto folders = std::dynamic_pointer_cast<MISFavoriteViewController>(stack->topViewController());
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(folders->hidesBottomBarWhenPushed());
}

TEST_F(ChatActionsTest, AMessageWithoutServerIdIsNeverKept) {
    openWith({actionsMessage(kText, kTeacherId, 0, "还在发送")});
    MISFavoriteManager::manager()->favoriteAction = MISFavoriteManager::kActionOpen;
    // The menu of such a message has no keep item, so the state is set by hand and the action
    // called directly. This checks that goFavorite itself refuses a message without a server id,
    // apart from the menu's filter.
    screen->currentMessage = row(0)->message();
    screen->goFavorite();
    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(chat->currentMessage, nullptr);
    EXPECT_EQ(MISFavoriteManager::manager()->favoriteAction, MISFavoriteManager::kActionOpen);
}

// ---- A menu that outlives its message -------------------------------------------------------------------------

TEST_F(ChatActionsTest, AnItemChosenAfterAReloadFreedItsMessageDoesNothing) {
    const int64_t topicId = openStored({{801, "第一条"}, {802, "第二条"}});
    // No shared pointer to the row or its message may be kept in this test: either could keep the
    // old message alive, and the expiry check below would then fail.
    press(row(0));
    // The conversations are read again from the store: every message is a new object.
    chat->loadTopics();
    // chat->topic still points at the topic object from before the reload. It has to be replaced
    // by the new one before the refresh, or the screen would go on with the old messages.
    chat->topic = chat->getTopicWithTopicId(topicId);
    chat->fetchRefreshMessages();
    driver.settle();
    EXPECT_TRUE(screen->currentMessage.expired());
    UIPasteboard::generalPasteboard()->setString("之前");
    // The menu opened before the reload is still up, so its item can be chosen although the
    // message it was opened for no longer exists.
    driver.pickMenuItem("复制");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "之前");
    // The same again with delete, where a fallback to the row's position would do lasting harm:
    // both rows must stay in the store.
    press(row(1));
    chat->loadTopics();
    chat->topic = chat->getTopicWithTopicId(topicId);
    chat->fetchRefreshMessages();
    driver.pickMenuItem("删除");
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topicId}), 2);
    // Pending input and output is run to its end first; a count of zero taken at once would also
    // pass for a request still on its way.
    settleIO();
    EXPECT_EQ(server->requestCount(0x211B), 0u);
}

TEST_F(ChatActionsTest, AnItemForAMessageThatLeftTheConversationDoesNothing) {
    // Held by the test, so the screen's weak pointer stays valid after the deletion. Expiry can't
    // stop the action here; the screen has to find out that the message is no longer in the
    // conversation.
    auto gone = actionsMessage(kText, kPresetParent, 700, "已删除");
    openWith({gone, actionsMessage(kText, kPresetParent, 701, "留下")});
    press(row(0));
    chat->deleteMessage(gone, topic); // elsewhere, while the menu is open; the test still holds it
    driver.settle();
    UIPasteboard::generalPasteboard()->setString("之前");
    driver.pickMenuItem("复制");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "之前");
    // The pick above has closed the menu, so keep is called directly, with the same departed
    // message still current.
    screen->goFavorite();
    EXPECT_EQ(stack->topViewController(), screen);
}

// ---- Rows that moved: every answer takes the bubble's own message ---------------------------------------------

TEST_F(ChatActionsTest, TheResendSheetAnsweredAfterOlderHistoryPagedInSendsThatBubblesMessage) {
    const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
    // Twenty texts are more than the screen loads at first, which leaves older ones to page in
    // later. With the text sent below the conversation comes to 21 rows.
    for (int i = 0; i < 20; ++i)
        insertMessageRow(topicId, kPresetParent, 100 + i, kStartTime - 10000 + i * 10, "第" + std::to_string(i) + "条");
    chat->loadTopics();
    openTopic(chat->getTopicWithTopicId(topicId));
    // The network is reported as down before sending, so that the message ends in the failed state
    // whose button opens the resend sheet.
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    sendText("重发我");
    // The first attempt is waited for and counted, so that a count of 2 further down can stand for
    // the resend alone.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 1; }));
    auto failed = screen->messageItems().back().view;
    ASSERT_EQ(failed->message()->mContent, "重发我");
    ASSERT_EQ(failed->statusType, 2);
    // The position is noted before the older messages arrive. It serves to show later that the
    // same index has come to mean another message.
    const int64_t index = failed->index();
    driver.tap(failed->msgStatusButton());
    ASSERT_NE(driver.topSheet(), nullptr);
    failed.reset(); // the sheet's row is the screen's alone, until the rows are built anew

    // Older history pages in under the open sheet: every row moves down by ten.
    chat->fetchLoadMoreMessages();
    driver.settle();
    ASSERT_EQ(screen->messageItems().size(), 21u);
    // Guards the test's own premise: if this index still led to the failed text, a resend by
    // position would pass unnoticed.
    ASSERT_NE(chat->messageArray()[static_cast<size_t>(index)]->mContent, "重发我");

    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);
    driver.pickButton("确定");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 2; }));
    const auto body = sentBody(2);
    EXPECT_EQ(body, oneContactBody(kPresetParent, 1, "重发我", 1));
}

TEST_F(ChatActionsTest, APictureTappedAfterOlderHistoryPagedInOpensThatBubblesPicture) {
    const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
    for (int i = 0; i < 19; ++i)
        insertMessageRow(topicId, kPresetParent, 100 + i, kStartTime - 10000 + i * 10, "第" + std::to_string(i) + "条");
    // The newest of the twenty messages, so it is on the first page and in the last row before and
    // after paging.
    insertMessageRow(topicId, kPresetParent, 200, kStartTime - 100, "http://pics.example/s.png#http://pics.example/b.png");
    // Type 2 turns the stored text into a picture. This must come before loadTopics, which reads
    // the type into the message objects.
    store->db()->executeUpdate("update message_table set message_content_type = 2 where message_originate_id = 200");
    chat->loadTopics();
    openTopic(chat->getTopicWithTopicId(topicId));
    auto picture = screen->messageItems().back().view;
    chat->fetchLoadMoreMessages();
    driver.settle();
    ASSERT_EQ(screen->messageItems().size(), 20u);

    // The bubble of before, still on its way out, answers for its own message.
    screen->didClicekWithImageView(*picture, picture->contentImageView());
    std::shared_ptr<MISPhotoBrowserController> browser;
    // The browser is looked for among the children of the main controller, since it is not pushed
    // onto the navigation stack. If there were several, the last would be taken.
    for (const auto& child : main->childViewControllers())
        if (auto b = std::dynamic_pointer_cast<MISPhotoBrowserController>(child)) browser = b;
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->photos().size(), 1u);
    // The content joins two addresses with "#", and the browser gets the one after it:
    // "…/s.png#…/b.png" opens b.png.
    EXPECT_EQ(browser->photos()[0]->imageURL, "http://pics.example/b.png");
}

TEST_F(ChatActionsTest, TheGroupStatusOfAMessageThatLeftOpensNothing) {
    addClass({kPresetParent, kOwnParent});
    auto gone = actionsMessage(kText, kTeacherId, 700, "明天春游");
    auto receiver = MISMessageRecevier::create();
    receiver->receiverId = kPresetParent;
    receiver->msgState = MISReceiverState::Received;
    gone->mReceivers = {receiver};
    // Replaces the contact topic from SetUp before the screen opens; the status of a message per
    // receiver belongs to a class conversation.
    topic = MISTopicGroup::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
    openWith({gone});
    auto bubble = row(0);
    // Checks that the bubble really shows the group status before the message is deleted.
    // Otherwise the missing page at the end would prove nothing.
    ASSERT_EQ(bubble->statusType, 3);
    chat->deleteMessage(gone, topic);
    driver.settle();
    // The handler is called with the bubble kept by the test, as a late tap on a row that has just
    // been removed would do.
    screen->didCheckMessageStatusGroupMessage(*bubble);
    EXPECT_EQ(stack->topViewController(), screen);
}

TEST_F(ChatActionsTest, TheQuickReplySheetAnsweredAfterOlderHistoryPagedInRepliesToThatBubblesMessage) {
    const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
    for (int i = 0; i < 20; ++i)
        insertMessageRow(topicId, kPresetParent, 100 + i, kStartTime - 10000 + i * 10, "第" + std::to_string(i) + "条");
    chat->loadTopics();
    openTopic(chat->getTopicWithTopicId(topicId));
    auto asked = screen->messageItems().back().view;
    // Kept apart from the bubble, which is let go below, so that the reply can be checked on the
    // very object that was asked about.
    auto message = asked->message();
    // Reply type 2 gives the bubble its quick-reply button, without which there is nothing to tap.
    asked->setQReplyType(2);
    driver.tap(asked->quickReplyButton());
    ASSERT_NE(driver.topSheet(), nullptr);
    asked.reset(); // the sheet's row is the screen's alone, until the rows are built anew

    chat->fetchLoadMoreMessages();
    driver.settle();
    ASSERT_EQ(screen->messageItems().size(), 20u);
    driver.pickButton("老师您辛苦了。");
    EXPECT_EQ(message->replyContent, "老师您辛苦了。");
    // The ids run from 100 to 119, so 119 is the newest text, the one whose bubble opened the
    // sheet. The count is 1 if the reply was stored on that row.
    EXPECT_EQ(count("select count(*) from message_table where message_reply_content = '老师您辛苦了。' "
                    "and message_originate_id = 119"),
              1);
}

TEST_F(ChatActionsTest, AQuickReplyToABubbleWhoseMessageLeftDoesNothing) {
    auto gone = actionsMessage(kText, kPresetParent, 700, "请回复");
    openWith({gone});
    auto bubble = row(0);
    chat->deleteMessage(gone, topic);
    driver.settle();
    // Skips the sheet and delivers the answer directly. The message object still exists through
    // gone, so an unguarded handler would write its reply into it.
    screen->didQuickReplyMessageWithContent(*bubble, "已收到，谢谢老师。");
    EXPECT_EQ(gone->replyContent, "");
    settleIO();
    EXPECT_EQ(server->requestCount(0x2116), 0u);
}

// ---- Avatars -------------------------------------------------------------------------------------------------------

TEST_F(ChatActionsTest, AnotherUsersAvatarOpensTheContactPageOfThatId) {
    openWith({actionsMessage(kText, kPresetParent, 700, "好的")});
    // Spoken as the sender's name, as the lists show it.
    EXPECT_EQ(row(0)->avatarImageButton()->accessibilityLabel(), "张小雨妈妈");
    driver.tap(row(0)->avatarImageButton());
    auto page = std::dynamic_pointer_cast<MISContactDetailViewController>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    // The page must have found the contact for the id, not merely have been opened.
    ASSERT_NE(page->contact(), nullptr);
    EXPECT_EQ(page->contact()->contactID, kPresetParent);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(ChatActionsTest, TheOwnAvatarOpensTheOwnProfileNotAContactPage) {
    // Set before the screen opens, since the bubble takes the label of the own avatar from this
    // name.
    setting->userName = std::string("王芳");
    openWith({actionsMessage(kText, kTeacherId, 700, "好的")});
    EXPECT_EQ(row(0)->avatarImageButton()->accessibilityLabel(), "王芳");
    // The own user id is what separates this from the test above: the same handler has to choose
    // the profile page for it.
    screen->didGoUserPage(kTeacherId);
    auto page = std::dynamic_pointer_cast<MISUserInfoViewController>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

// ---- The call sheet ------------------------------------------------------------------------------------------------

struct CallCase {
    const char* name;
    const char* button;
    // The addresses that must have been opened after the button. An empty list means that nothing
    // was dialled, so one check serves both buttons.
    std::vector<std::string> opened;
};
inline void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class ChatCallSheetTest : public ChatActionsTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(ChatCallSheetTest, TheNumberTappedIsCalledOnlyFromTheCallButton) {
    openWith({actionsMessage(kText, kPresetParent, 700, "13900000001 有事请打电话")});
    // The number sits inside a longer text. The label has to have made a link of just those digits
    // for the tap to find it.
    driver.tapLink(row(0)->contentLabel()->label(), "13900000001");
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "拨打电话？");
    EXPECT_EQ(sheet->tag(), MISChatViewController::kTagCallSheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "呼叫13900000001");
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    // The number waits here while the sheet is open. For the cancel case this shows that a number
    // was ready and still wasn't called.
    EXPECT_EQ(chat->tempPhoneNumber, "13900000001");
    driver.pickButton(GetParam().button);
    EXPECT_EQ(driver.openedURLs(), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ChatCallSheetTest,
                         ::testing::Values(CallCase{"Call", "呼叫13900000001", {"tel://13900000001"}},
                                           CallCase{"Cancel", "取消", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Quick reply ----------------------------------------------------------------------------------------------------

TEST_F(ChatActionsTest, AQuickReplyStoresReplyStateOneWithItsText) {
    const int64_t topicId = openStored({{801, "请确认"}});
    (void)topicId;
    auto bubble = row(0);
    bubble->setQReplyType(2);
    driver.tap(bubble->quickReplyButton());
    driver.pickButton("谢谢老师关心。");
    EXPECT_EQ(bubble->message()->reply, MISReplyState::Positive);
    EXPECT_EQ(bubble->message()->replyContent, "谢谢老师关心。");
    // Checked in the store as well as on the message, because a reply kept in memory alone would
    // be lost at the next loadTopics.
    EXPECT_EQ(count("select message_reply_state from message_table where message_originate_id = 801"), 1);
    auto rs = store->db()->executeQuery(
        "select message_reply_content from message_table where message_originate_id = 801");
    // A result set stands before its first row, so next() must succeed before a column can be
    // read.
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumnIndex(0).value_or(""), "谢谢老师关心。");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2116) == 1; }));
}

// ---- The contact-request alert ------------------------------------------------------------------------------------

TEST_F(ChatActionsTest, TheContactRequestSendsTheGreetingAndDropsTheNotes) {
    const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
    insertMessageRow(topicId, kPresetParent, 801, kStartTime - 100, "你好");
    // The update covers whatever rows the topic has at this moment, which is the one just
    // inserted. The ordinary message 802 must therefore be added afterwards, or it too would
    // become a note of type 200 without a server id.
    store->db()->executeUpdate("update message_table set message_content_type = 200, message_originate_id = 0 "
                               "where message_topic_id = ?",
                               {topicId});
    insertMessageRow(topicId, kPresetParent, 802, kStartTime - 50, "在吗");
    chat->loadTopics();
    openTopic(chat->getTopicWithTopicId(topicId));
    ASSERT_EQ(screen->messageItems().size(), 2u);

    // The user id 77 comes with the call and differs from the sender of the bubble, so the request
    // can't pass by taking the sender's id.
    screen->didclickedWithUserId(*row(1), 77);
    EXPECT_EQ(screen->relaContactId, 77);
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "添加联系人");
    EXPECT_EQ(alert->message(), "打个招呼吧，对方确认后就可以添加为联系人");
    EXPECT_EQ(alert->tag(), MISChatViewController::kTagAddContactAlert);
    EXPECT_EQ(alert->alertViewStyle(), UIAlertViewStyle::PlainTextInput);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    // The greeting has to be typed before the button is picked, since the answer reads the field
    // at that moment.
    driver.typeInAlert(0, "我是王老师");
    driver.pickButton("确定");

    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1209) == 1; }));
    auto body = server->requestsWithCode(0x1209).front().body();
    // The id comes first in the body, then the greeting; reading them in another order would give
    // wrong values.
    EXPECT_EQ(body->readLong(), 77);
    EXPECT_EQ(body->readUTF8StringOrEmpty(), "我是王老师");
    // The notes must go from the store and from the open conversation alike, while the ordinary
    // message stays in both.
    EXPECT_EQ(count("select count(*) from message_table where message_content_type = 200"), 0);
    ASSERT_EQ(chat->messageArray().size(), 1u);
    EXPECT_EQ(chat->messageArray()[0]->mContent, "在吗");
}

TEST_F(ChatActionsTest, CancellingTheContactRequestSendsNothing) {
    openWith({actionsMessage(kText, kPresetParent, 700, "你好")});
    screen->didclickedWithUserId(*row(0), 77);
    driver.pickButton("取消");
    // Gives a wrongly sent request time to reach the server before the count of zero is taken.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1209), 0u);
    EXPECT_EQ(chat->messageArray().size(), 1u);
}
