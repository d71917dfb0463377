// The chat data handler with the real store and contacts and a session stand-in
// that records what would go to the server: the rebuild of the conversations, the
// unread total, pins, deletion and media files, receiving, parked messages of
// senders who became known, sending and acknowledgements, and the open conversation.
#include "Data/Chat/MISMessageDataHandler.h"

#include "support/AppFixture.h"
#include "support/StoreKillPoint.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/MISTopicMultiGroup.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactParent.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/Chat/MISSendMessageProtocol.h"
#include "Protocol/Contacts/MISContactAliasModifyProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISMainViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace messagedatahandlertest {
namespace {

constexpr int64_t kTeacherId = 42;
constexpr int64_t kParentA = 5;
constexpr int64_t kParentB = 6;
constexpr int64_t kStranger = 77;
constexpr int64_t kClassId = 30;

// What the chat data handler asks of the session.
struct RecordingSession : MISMessageHandler {
    struct Sent {
        std::shared_ptr<MISMessage> message;
        std::vector<int64_t> ids;
        int8_t type;
    };
    std::vector<Sent> sent;
    std::vector<std::shared_ptr<MISTopic>> deletedSessions;
    std::vector<std::shared_ptr<MISMessage>> deletedMessages;
    std::vector<std::shared_ptr<MISMessage>> quickReplies;
    void sendMessage(const std::shared_ptr<MISMessage>& message, const std::vector<int64_t>& ids,
                     int8_t type) override {
        sent.push_back({message, ids, type});
    }
    void deleteSession(const std::shared_ptr<MISTopic>& topic) override { deletedSessions.push_back(topic); }
    void deleteMessage(std::shared_ptr<MISMessage> message) override { deletedMessages.push_back(message); }
    void quickReplyMessage(const std::shared_ptr<MISMessage>& message) override { quickReplies.push_back(message); }
};

class ChatHandlerTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setting = MISSetting::sharedSetting();
        setting->userId = kTeacherId;
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(kTeacherId);
        session = std::make_shared<RecordingSession>();
        platform::Singletons::set<MISMessageHandler>(session);
        contacts = MISContactDataHandler::handler();
        addParent(kParentA, "王妈妈", "wang");
        addParent(kParentB, "李爸爸", "li");
        chat = MISMessageDataHandler::handler();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "", [this](const platform::Notification& n) { posted.push_back(n.name); });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        AppFixture::TearDown();
    }

    std::shared_ptr<MISContactParent> addParent(int64_t id, const std::string& alias, const std::string& pinyin) {
        auto parent = MISContactParent::create();
        parent->contactID = id;
        parent->contactType = 2;
        parent->alias = alias;
        parent->pinyinName = pinyin;
        contacts->contactCache[id] = parent;
        return parent;
    }

    int64_t insertTopicRow(const std::string& name, int64_t receiverId, int type, int unread = 0, bool top = false) {
        store->db()->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                                   "topic_create_time, topic_is_top, topic_unread_count) values (?,?,?,?,?,?)",
                                   {name, receiverId, type, 1000.0, top ? 1 : 0, unread});
        return store->db()->lastInsertRowId();
    }
    int64_t insertMessageRow(int64_t topicId, int64_t sender, int64_t serverId, double time, int type = 1,
                             const std::string& content = "hi") {
        store->db()->executeUpdate("insert into message_table (message_originate_id, message_sender_id, "
                                   "message_topic_id, message_content, message_content_type, message_receive_time, "
                                   "message_audio_len, message_reply_state, message_reply_content, message_uid) "
                                   "values (?,?,?,?,?,?,0,2,'','u')",
                                   {serverId, sender, topicId, content, type, time});
        return store->db()->lastInsertRowId();
    }
    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = store->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
    size_t postedCount(std::string_view name) const {
        return static_cast<size_t>(std::count(posted.begin(), posted.end(), std::string(name)));
    }
    std::shared_ptr<MISTopic> loaded(const std::string& title) const {
        for (const auto& t : chat->topics())
            if (t->mTopicTilte == title) return t;
        return nullptr;
    }

    // The main page with a chat screen pushed on the stack of the tab `tab`.
    void openChatScreen(size_t tab = 1) {
        app = std::make_shared<AppDelegate>();
        app->window = platform::ui::UIWindow::create();
        platform::ui::UIApplication::sharedApplication()->setDelegate(app);
        auto main = MISMainViewController::create();
        app->window->setRootViewController(main);
        main->view(); // builds the four tabs
        auto stack = std::dynamic_pointer_cast<platform::ui::UINavigationController>(main->viewControllers().at(tab));
        ASSERT_NE(stack, nullptr);
        stack->pushViewController(MISChatViewController::create(), false);
    }

    static std::string cacheFile(const std::string& name) {
        const std::string path = Utils::cachePathForMedia(name);
        std::ofstream(path) << "bytes";
        return path;
    }

    std::shared_ptr<MISSetting> setting;
    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<RecordingSession> session;
    std::shared_ptr<MISContactDataHandler> contacts;
    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<AppDelegate> app;
    std::vector<std::string> posted;
};

// ---- The rebuild ---------------------------------------------------------------------------------

TEST_F(ChatHandlerTest, AStoredReceiverStillSendingIsLoadedAsFailed) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t msgId = insertMessageRow(topicId, kTeacherId, 0, 2000);
    store->insertMessageStateWithMsgId(msgId, 0, kParentA, 0);
    // A receiver who is no longer a contact is not loaded.
    store->insertMessageStateWithMsgId(msgId, 0, kStranger, 1);
    chat->loadTopics();
    auto t = chat->getTopicWithTopicId(topicId);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->mMsgs.size(), 1u);
    ASSERT_EQ(t->mMsgs[0]->mReceivers.size(), 1u);
    EXPECT_EQ(t->mMsgs[0]->mReceivers[0]->msgState, MISReceiverState::Failed);
    EXPECT_EQ(chat->getMessageWithMessageId(msgId), t->mMsgs[0]);
    EXPECT_EQ(t->mLatestRecTime, platform::Date{2000});
}

TEST_F(ChatHandlerTest, OnlyLoadedConversationsCountTowardsTheUnreadTotal) {
    insertTopicRow("王妈妈", kParentA, 100, 2);
    insertTopicRow("未知", 8, 7, 4);      // an unknown kind
    insertTopicRow("", kParentB, 100, 3); // no name
    insertTopicRow("无人", 0, 100, 5);    // no receiver
    insertTopicRow("无班", 0, 0, 6);
    chat->loadTopics();
    ASSERT_EQ(chat->topics().size(), 1u);
    EXPECT_EQ(chat->topics()[0]->mTopicTilte, "王妈妈");
    EXPECT_EQ(chat->unReadMessageCount.get(), 2);
    EXPECT_EQ(postedCount(MISChatMessageRefreshNotify), 1u);
}

TEST_F(ChatHandlerTest, ASeveralContactConversationIsTitledAfterItsFirstSortedKnownReceiver) {
    const int64_t topicId = insertTopicRow("旧标题", 0, 200);
    for (int64_t id : {kParentA, kStranger, kParentB}) store->insertTopicReceiverInfoWithTopicId(topicId, id);
    chat->loadTopics();
    auto multi = std::dynamic_pointer_cast<MISTopicMulti>(chat->getTopicWithTopicId(topicId));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->mReceiverId, topicId);
    // "li" sorts before "wang"; the stranger is no contact.
    EXPECT_EQ(multi->receivers, (std::vector<int64_t>{kParentB, kParentA}));
    EXPECT_EQ(multi->mTopicTilte, "李爸爸等");
}

TEST_F(ChatHandlerTest, ALongFirstAliasIsCutToNinetyEightPointsAndKeepsTheMark) {
    addParent(kParentA, "一二三四五六七八九十", "a");
    const int64_t topicId = insertTopicRow("旧标题", 0, 200);
    store->insertTopicReceiverInfoWithTopicId(topicId, kParentA);
    chat->loadTopics();
    // 11 characters of 15 points are 67 points too wide: 5 are dropped.
    EXPECT_EQ(chat->getTopicWithTopicId(topicId)->mTopicTilte, "一二三四五六等");
}

TEST_F(ChatHandlerTest, SeveralContactConversationsThatCannotBeTitledStillLoad) {
    addParent(kParentA, "\t\t\t\t\t\t\t\t", "a"); // wider than the title's length can make up
    const int64_t tabs = insertTopicRow("制表", 0, 200);
    store->insertTopicReceiverInfoWithTopicId(tabs, kParentA);
    const int64_t strangers = insertTopicRow("陌生人们", 0, 200);
    store->insertTopicReceiverInfoWithTopicId(strangers, kStranger);
    chat->loadTopics();
    EXPECT_EQ(chat->topics().size(), 2u);
    EXPECT_EQ(chat->getTopicWithTopicId(tabs)->mTopicTilte, "等");
    auto unknown = std::dynamic_pointer_cast<MISTopicMulti>(chat->getTopicWithTopicId(strangers));
    EXPECT_EQ(unknown->mTopicTilte, "陌生人们");
    EXPECT_TRUE(unknown->receivers.empty());
}

TEST_F(ChatHandlerTest, ASeveralGroupConversationKeepsItsTitleAndAllItsStoredReceivers) {
    const int64_t topicId = insertTopicRow("两个班", 0, 300);
    store->insertTopicReceiverInfoWithTopicId(topicId, 900);
    store->insertTopicReceiverInfoWithTopicId(topicId, 901);
    chat->loadTopics();
    auto groups = std::dynamic_pointer_cast<MISTopicMultiGroup>(chat->getTopicWithTopicId(topicId));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->receivers, (std::vector<int64_t>{900, 901}));
    EXPECT_EQ(groups->mTopicTilte, "两个班");
}

TEST_F(ChatHandlerTest, TheOpenConversationIsPointedAtItsRebuiltSelf) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    chat->loadTopics();
    auto before = chat->getTopicWithTopicId(topicId);
    chat->topic = before;
    chat->loadTopics();
    EXPECT_NE(chat->topic, before);
    EXPECT_EQ(chat->topic, chat->getTopicWithTopicId(topicId));
    store->deleteTopicWithTopicId(topicId);
    chat->loadTopics();
    EXPECT_EQ(chat->topic, nullptr);
}

TEST_F(ChatHandlerTest, AnUnsavedOpenConversationOutlivesARebuildAndStillSends) {
    auto unsaved = MISTopicMulti::initWithReceiverId(-1, {kParentA, kParentB});
    unsaved->mTopicTilte = "王妈妈等";
    chat->topic = unsaved;
    chat->loadTopics();
    ASSERT_EQ(chat->topic, unsaved);
    auto message = std::make_shared<MISMessage>();
    message->mSenderId = kTeacherId;
    message->mType = MISMessageContentType::Text;
    message->mContent = "明天开会";
    chat->sendMessage(message);
    EXPECT_GT(unsaved->mTopicId, 0);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {unsaved->mTopicId}), 1);
    EXPECT_EQ(session->sent.size(), 1u);
}

// ---- Titles ----------------------------------------------------------------------------------------

struct FitCase {
    const char* name;
    std::string title;
    float width;
    std::string fitted;
    std::string mark = "等";
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TitleFitTest : public testsupport::AppFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(TitleFitTest, TheTitleKeepsWhatFitsAndEndsInTheMark) {
    EXPECT_EQ(MISTopic::titleFittedToWidth(GetParam().title, GetParam().width, GetParam().mark), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleFitTest,
    ::testing::Values(FitCase{"FitsUnchanged", "王妈妈", 98, "王妈妈"},
                      FitCase{"ExactlyTheWidth", "一二三四五六七", 105, "一二三四五六七"},
                      FitCase{"OneStartedFifteenPointsDropsOne", "一二三四五六七八", 105, "一二三四五六七等"},
                      FitCase{"MoreToDropThanTheTitleHolds", "一二", -100, "等"},
                      // "a" is 7.5 points and the emoji 15: one unit must go, and it is
                      // half of the emoji's surrogate pair, so the whole emoji goes.
                      FitCase{"NeverHalfASurrogatePair", "a😀", 20, "a等"},
                      // Nine tabs and a character are 285 points: 161 over asks for eleven
                      // to go. Without a mark the first stays, so the title is never empty.
                      FitCase{"WithoutAMarkTheFirstCharacterStays", std::string(9, '\t') + "一", 124, "\t", ""},
                      FitCase{"WithoutAMarkNeverHalfASurrogatePair", "😀😀😀😀😀😀😀😀😀", -300, "😀", ""}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// ---- Pins, the unread count, deletion ---------------------------------------------------------------

TEST_F(ChatHandlerTest, AFourthPinIsRefusedUntilOneIsUnpinned) {
    for (int i = 0; i < 4; ++i) insertTopicRow("会话" + std::to_string(i), 100 + i, 100);
    chat->loadTopics();
    auto t = [&](int i) { return loaded("会话" + std::to_string(i)); };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(chat->setTopicTop(t(i)));
    const size_t updates = postedCount(MISNotifyMessageUpdate);
    EXPECT_FALSE(chat->setTopicTop(t(3)));
    EXPECT_FALSE(t(3)->isTop);
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), updates);
    chat->removeTopTopic(t(1));
    EXPECT_TRUE(chat->setTopicTop(t(3)));
    EXPECT_EQ(count("select count(*) from topic_table where topic_is_top = 1"), 3);
    chat->loadTopics();
    EXPECT_EQ(chat->topTopics().size(), 3u);
}

TEST_F(ChatHandlerTest, UnpinningWithNothingPinnedChangesNothing) {
    insertTopicRow("王妈妈", kParentA, 100);
    chat->loadTopics();
    posted.clear();
    chat->removeTopTopic(loaded("王妈妈"));
    EXPECT_TRUE(posted.empty());
}

TEST_F(ChatHandlerTest, DeletingAPinnedConversationWithFiveUnreadLowersTheTotalByFiveAndFreesAPin) {
    const int64_t other = insertTopicRow("李爸爸", kParentB, 100, 2);
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100, 5, true);
    const int64_t msgId = insertMessageRow(topicId, kParentA, 11, 2000);
    chat->loadTopics();
    ASSERT_EQ(chat->unReadMessageCount.get(), 7);
    auto t = chat->getTopicWithTopicId(topicId);
    ASSERT_EQ(chat->topTopics().size(), 1u);
    chat->deleteTopic(t);
    EXPECT_EQ(chat->unReadMessageCount.get(), 2);
    EXPECT_TRUE(chat->topTopics().empty());
    EXPECT_EQ(chat->topics().size(), 1u);
    EXPECT_EQ(chat->getTopicWithTopicId(topicId), nullptr);
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
    EXPECT_EQ(count("select count(*) from message_table where message_id = ?", {msgId}), 0);
    ASSERT_EQ(session->deletedSessions.size(), 1u);
    EXPECT_EQ(session->deletedSessions[0], t);
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), 1u);
    EXPECT_NE(chat->getTopicWithTopicId(other), nullptr);
}

TEST_F(ChatHandlerTest, DeletingSeveralConversationsLowersTheTotalOnceAndKeepsTheGroupReceivers) {
    const int64_t multi = insertTopicRow("多人", 0, 200, 1);
    store->insertTopicReceiverInfoWithTopicId(multi, kParentA);
    const int64_t groups = insertTopicRow("两个班", 0, 300, 3);
    store->insertTopicReceiverInfoWithTopicId(groups, 900);
    chat->loadTopics();
    std::vector<int64_t> totals;
    chat->unReadMessageCount.addObserver(this, [&](const int64_t&, const int64_t& now) { totals.push_back(now); });
    chat->deleteTopics({chat->getTopicWithTopicId(multi), chat->getTopicWithTopicId(groups)});
    EXPECT_EQ(totals, std::vector<int64_t>{0});
    EXPECT_EQ(count("select count(*) from topic_receiver_table where topic_id = ?", {multi}), 0);
    EXPECT_EQ(count("select count(*) from topic_receiver_table where topic_id = ?", {groups}), 1);
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), 1u);
    chat->unReadMessageCount.removeObserver(this);
}

TEST_F(ChatHandlerTest, ClearingTheUnreadCountWritesItAndLowersTheTotal) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100, 4);
    chat->loadTopics();
    chat->clearTopicUnreadMsg(chat->getTopicWithTopicId(topicId));
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    EXPECT_EQ(count("select topic_unread_count from topic_table"), 0);
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), 1u);
    chat->clearTopicUnreadMsg(chat->getTopicWithTopicId(topicId));
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), 1u);
}

TEST_F(ChatHandlerTest, ShowingTheOpenConversationClearsItsUnreadCount) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100, 3);
    insertMessageRow(topicId, kParentA, 11, 2000);
    chat->loadTopics();
    ASSERT_EQ(chat->unReadMessageCount.get(), 3);
    chat->topic = chat->getTopicWithTopicId(topicId);
    chat->fetchRefreshMessages();
    EXPECT_EQ(chat->messageArray().size(), 1u);
    EXPECT_EQ(chat->topic->unReadMsg(), 0);
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    EXPECT_EQ(count("select topic_unread_count from topic_table"), 0);
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), 1u);
}

TEST_F(ChatHandlerTest, ClearingAConversationDeletesEveryStoredMessageLoadedOrNot) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t other = insertTopicRow("李爸爸", kParentB, 100);
    const int64_t kept = insertMessageRow(other, kParentB, 31, 2000);
    const int64_t parked = insertMessageRow(0, kStranger, 32, 2000);
    chat->loadTopics();
    // Stored after the conversation was loaded: none of these is in memory.
    insertMessageRow(topicId, kParentA, 11, 2000);
    const int64_t own = insertMessageRow(topicId, kTeacherId, 12, 2001, 2, "1700000000.000000.webp");
    store->insertMessageStateWithMsgId(own, 0, kParentA, 1);
    const std::string picture = cacheFile("1700000000.000000.webp");
    auto t = chat->getTopicWithTopicId(topicId);
    ASSERT_TRUE(t->mMsgs.empty());
    chat->clearTopicMsg(t, true);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topicId}), 0);
    EXPECT_EQ(count("select count(*) from message_state_table"), 0);
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), 1u);
    // Another conversation's messages and those kept for unknown senders stay.
    EXPECT_EQ(count("select count(*) from message_table where message_id in (?, ?)", {kept, parked}), 2);
    // Neither an unsaved conversation nor one of id 0 names stored messages.
    for (int64_t id : {int64_t{-1}, int64_t{0}}) {
        auto unsaved = MISTopic::initWithReceiverId(kStranger, MISTopicReceiverType::Contact);
        unsaved->mTopicId = id;
        chat->clearTopicMsg(unsaved, false);
    }
    EXPECT_EQ(count("select count(*) from message_table where message_id = ?", {parked}), 1);
}

TEST_F(ChatHandlerTest, RenamingWritesTheTitleAndTellsTheScreens) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    chat->renameTopicWithId(topicId, "家委会");
    EXPECT_EQ(count("select count(*) from topic_table where topic_name = '家委会'"), 1);
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(MISNotifyModifyTopicTitle),
                                                std::string(MISNotifyMessageUpdate)}));
}

// ---- Media files ------------------------------------------------------------------------------------

struct MediaCase {
    const char* name;
    MISMessageContentType type;
    bool favourite;
    bool fileKept;
};

void PrintTo(const MediaCase& c, std::ostream* os) { *os << c.name; }

class MediaDeletionTest : public ChatHandlerTest, public ::testing::WithParamInterface<MediaCase> {};

TEST_P(MediaDeletionTest, DeletingAMessageDeletesOnlyItsOwnMediaFile) {
    const auto& c = GetParam();
    const std::string path = cacheFile("1700000000.000000.webp");
    if (c.favourite)
        store->db()->executeUpdate("insert into favorite_msg_table (favorite_msg_id, favorite_msg_content) values (?,?)",
                                   {11, "1700000000.000000.webp"});
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    insertMessageRow(topicId, kParentA, 11, 2000, static_cast<int>(c.type), "1700000000.000000.webp");
    chat->loadTopics();
    auto t = chat->getTopicWithTopicId(topicId);
    chat->deleteMessage(t->mMsgs.at(0), t);
    EXPECT_EQ(std::filesystem::exists(path), c.fileKept);
    EXPECT_EQ(count("select count(*) from message_table"), 0);
}

INSTANTIATE_TEST_SUITE_P(Media, MediaDeletionTest,
                         ::testing::Values(MediaCase{"Picture", MISMessageContentType::Picture, false, false},
                                           MediaCase{"Voice", MISMessageContentType::Voice, false, false},
                                           MediaCase{"FavouritePicture", MISMessageContentType::Picture, true, true},
                                           MediaCase{"TextNamingACachedFile", MISMessageContentType::Text, false, true},
                                           MediaCase{"NewsNamingACachedFile", MISMessageContentType::News, false, true}),
                         [](const ::testing::TestParamInfo<MediaCase>& info) { return std::string(info.param.name); });

TEST_F(ChatHandlerTest, DeletingOneMessageTellsTheServerAndLeavesTheOthers) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t keep = insertMessageRow(topicId, kParentA, 11, 2000);
    const int64_t gone = insertMessageRow(topicId, kTeacherId, 12, 3000);
    store->insertMessageStateWithMsgId(gone, 0, kParentA, 1);
    chat->loadTopics();
    auto t = chat->getTopicWithTopicId(topicId);
    auto message = chat->getMessageWithMessageId(gone);
    chat->deleteMessage(message, t);
    EXPECT_EQ(t->mMsgs.size(), 1u);
    EXPECT_EQ(chat->getMessageWithMessageId(gone), nullptr);
    EXPECT_NE(chat->getMessageWithMessageId(keep), nullptr);
    EXPECT_EQ(count("select count(*) from message_state_table"), 0);
    EXPECT_EQ(session->deletedMessages, std::vector<std::shared_ptr<MISMessage>>{message});
    // A message the conversation does not hold is left alone.
    chat->deleteMessage(message, t);
    EXPECT_EQ(session->deletedMessages.size(), 1u);
}

TEST_F(ChatHandlerTest, DeletingTheNewestMessageByItsPlaceInTheListDeletesThatMessage) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t older = insertMessageRow(topicId, kParentA, 11, 2000);
    const int64_t newer = insertMessageRow(topicId, kParentA, 12, 3000);
    chat->loadTopics();
    auto t = chat->getTopicWithTopicId(topicId);
    ASSERT_EQ(t->mMsgs.at(0)->msgId, newer);
    // The element itself, as the chat screen's menu hands it over: the deletion
    // empties that very slot.
    chat->deleteMessage(t->mMsgs.at(0), t);
    ASSERT_EQ(t->mMsgs.size(), 1u);
    EXPECT_EQ(t->mMsgs[0]->msgId, older);
    EXPECT_NE(chat->getMessageWithMessageId(older), nullptr);
    EXPECT_EQ(chat->getMessageWithMessageId(newer), nullptr);
    ASSERT_EQ(session->deletedMessages.size(), 1u);
    EXPECT_EQ(session->deletedMessages[0]->msgId, newer);
    EXPECT_EQ(count("select count(*) from message_table where message_id = ?", {older}), 1);
}

TEST_F(ChatHandlerTest, AMessageTheServerNeverAcknowledgedIsDeletedHereOnly) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t unsent = insertMessageRow(topicId, kTeacherId, 0, 2000);
    store->insertMessageStateWithMsgId(unsent, 0, kParentA, 2);
    chat->loadTopics();
    auto t = chat->getTopicWithTopicId(topicId);
    chat->deleteMessage(t->mMsgs.at(0), t);
    EXPECT_TRUE(t->mMsgs.empty());
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(count("select count(*) from message_state_table"), 0);
    EXPECT_TRUE(session->deletedMessages.empty());
    EXPECT_EQ(postedCount(MISNotifyMessageUpdate), 1u);
}

TEST_F(ChatHandlerTest, DeletingConversationsHandedOverAsTheLoadedListItself) {
    insertTopicRow("王妈妈", kParentA, 100, 1);
    insertTopicRow("李爸爸", kParentB, 100, 2);
    chat->loadTopics();
    chat->deleteTopic(chat->topics().at(0));
    ASSERT_EQ(chat->topics().size(), 1u);
    chat->deleteTopics(chat->topics());
    EXPECT_TRUE(chat->topics().empty());
    EXPECT_TRUE(chat->topicCache.empty());
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
}

// ---- Receiving -------------------------------------------------------------------------------------

std::shared_ptr<MISMessage> received(int64_t serverId, int64_t sender, double time) {
    auto m = MISMessage::create();
    m->setMOriginateMessageID(serverId);
    m->mSenderId = sender;
    m->mType = MISMessageContentType::Text;
    m->mContent = "老师好";
    m->mRecvTime = platform::Date{time};
    return m;
}

TEST_F(ChatHandlerTest, AKnownSenderWithoutAConversationGetsOneTitledByAlias) {
    chat->loadTopics();
    auto message = received(11, kParentA, 2000);
    chat->processReceiverMessage(message);
    auto t = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "王妈妈");
    EXPECT_GT(t->mTopicId, 0);
    EXPECT_EQ(t->unReadMsg(), 1);
    EXPECT_EQ(chat->unReadMessageCount.get(), 1);
    EXPECT_EQ(message->mTopicId, t->mTopicId);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ? and message_id = ?",
                    {t->mTopicId, message->msgId}),
              1);
    EXPECT_EQ(count("select topic_unread_count from topic_table where topic_id = ?", {t->mTopicId}), 1);
    // The next message finds the same conversation.
    chat->processReceiverMessage(received(12, kParentA, 2001));
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
    EXPECT_EQ(chat->unReadMessageCount.get(), 2);
    EXPECT_EQ(t->mMsgs.front()->mOriginateMessageID(), 12);
}

TEST_F(ChatHandlerTest, AContactWithoutAliasTitlesTheConversationByName) {
    contacts->contactCache[kParentA]->alias.clear();
    contacts->contactCache[kParentA]->contactName = "王芳";
    chat->processReceiverMessage(received(11, kParentA, 2000));
    chat->loadTopics();
    auto t = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "王芳");
}

TEST_F(ChatHandlerTest, AMessageFromANonContactLeavesStoreAndTotalAlone) {
    chat->processReceiverMessage(received(11, kStranger, 2000));
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
}

TEST_F(ChatHandlerTest, WithTheChatScreenOfTheConversationOpenAReceivedMessageIsReadAtOnce) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    chat->loadTopics();
    chat->topic = chat->getTopicWithTopicId(topicId);
    openChatScreen();
    posted.clear();
    auto message = received(11, kParentA, 2000);
    chat->processReceiverMessage(message);
    EXPECT_EQ(chat->topic->unReadMsg(), 0);
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    EXPECT_EQ(count("select topic_unread_count from topic_table"), 0);
    ASSERT_EQ(chat->messageArray().size(), 1u);
    EXPECT_EQ(chat->messageArray()[0], message);
    EXPECT_EQ(postedCount(MISChatMessageRefreshNotify), 1u);

    // A message into another conversation stays unread.
    chat->processReceiverMessage(received(12, kParentB, 2001));
    EXPECT_EQ(chat->unReadMessageCount.get(), 1);
}

TEST_F(ChatHandlerTest, AChatScreenInTheFirstOrLastTabDoesNotCount) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    chat->loadTopics();
    chat->topic = chat->getTopicWithTopicId(topicId);
    openChatScreen(0);
    chat->processReceiverMessage(received(11, kParentA, 2000));
    EXPECT_EQ(chat->unReadMessageCount.get(), 1);
    // A chat screen shows its conversation when it opens, which reads what was unread.
    openChatScreen(3);
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    chat->processReceiverMessage(received(12, kParentA, 2001));
    EXPECT_EQ(chat->unReadMessageCount.get(), 1);
    // The campus tab opens chats too.
    openChatScreen(2);
    chat->processReceiverMessage(received(13, kParentA, 2002));
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
}

// A received message the store cannot keep says so and is neither shown nor counted:
// it comes again with the next pull, and would otherwise be in its conversation twice.
TEST_F(ChatHandlerTest, AReceivedMessageTheStoreCannotKeepIsNeitherShownNorCounted) {
    auto db = store->db();
    // A deferred foreign key is checked at the commit: the row is written, the commit
    // fails and takes it back.
    ASSERT_TRUE(db->executeUpdate("pragma foreign_keys = on"));
    ASSERT_TRUE(db->executeUpdate("create table guard_parent (id integer primary key)"));
    ASSERT_TRUE(db->executeUpdate(
        "create table guard (ref integer references guard_parent(id) deferrable initially deferred)"));
    struct Case {
        const char* name;
        const char* trigger;
    };
    const Case cases[] = {
        {"TheRowIsRefused", "create trigger refuse before insert on message_table "
                            "begin select raise(abort, 'database or disk is full'); end"},
        {"TheCommitFails", "create trigger refuse after insert on message_table begin insert into guard values (1); end"},
    };
    chat->loadTopics();
    int64_t serverId = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++serverId;
        const int64_t rows = count("select count(*) from message_table");
        const int64_t unread = chat->unReadMessageCount.get();
        ASSERT_TRUE(db->executeUpdate(c.trigger));
        auto message = received(serverId, kParentA, 2000.0 + serverId);
        EXPECT_FALSE(chat->processReceiverMessage(message));
        EXPECT_FALSE(chat->parkMessage(received(100 + serverId, kStranger, 2000.0 + serverId)));
        EXPECT_EQ(count("select count(*) from message_table"), rows);
        EXPECT_EQ(chat->unReadMessageCount.get(), unread);
        auto t = chat->getTopicWithContactId(kParentA, 100);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::count(t->mMsgs.begin(), t->mMsgs.end(), message), 0);

        // Once the store keeps it, it is shown once.
        ASSERT_TRUE(db->executeUpdate("drop trigger refuse"));
        EXPECT_TRUE(chat->processReceiverMessage(message));
        EXPECT_TRUE(chat->parkMessage(received(100 + serverId, kStranger, 2000.0 + serverId)));
        EXPECT_EQ(count("select count(*) from message_table"), rows + 2);
        EXPECT_EQ(chat->unReadMessageCount.get(), unread + 1);
        EXPECT_EQ(std::count(t->mMsgs.begin(), t->mMsgs.end(), message), 1);
        EXPECT_EQ(chat->getMessageWithMessageId(message->msgId), message);
    }
}

TEST_F(ChatHandlerTest, ParkedMessagesAreFiledOnceTheirSenderBecomesAContact) {
    const int64_t newer = insertMessageRow(0, kStranger, 22, 3000, 1, "第二条");
    const int64_t older = insertMessageRow(0, kStranger, 21, 2000, 1, "第一条");
    insertMessageRow(0, 88, 23, 2500);                 // still unknown
    insertMessageRow(0, kTeacherId, 0, 2600);          // the user's own, never filed
    chat->loadTopics();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyContactUpdate);
    EXPECT_EQ(chat->getTopicWithContactId(kStranger, 100), nullptr);

    addParent(kStranger, "张爷爷", "zhang");
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyContactUpdate);
    auto t = chat->getTopicWithContactId(kStranger, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "张爷爷");
    ASSERT_EQ(t->mMsgs.size(), 2u);
    EXPECT_EQ(t->mMsgs[0]->msgId, newer);
    EXPECT_EQ(t->mMsgs[1]->msgId, older);
    EXPECT_EQ(t->unReadMsg(), 2);
    EXPECT_EQ(chat->unReadMessageCount.get(), 2);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {t->mTopicId}), 2);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = 0"), 2);

    // Filed once: the next update rebuilds them from their conversation.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyContactUpdate);
    t = chat->getTopicWithContactId(kStranger, 100);
    EXPECT_EQ(t->mMsgs.size(), 2u);
    EXPECT_EQ(chat->unReadMessageCount.get(), 2);
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
}

TEST_F(ChatHandlerTest, OnlyTheNewestFiveHundredParkedMessagesAreKept) {
    // 501 kept before there was a limit, the oldest first.
    store->db()->beginTransaction();
    for (int i = 0; i < 501; ++i) insertMessageRow(0, kStranger, 1000 + i, 2000.0 + i, 1, "m" + std::to_string(i));
    store->db()->commit();
    chat->loadTopics();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyContactUpdate);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = 0"), 500);
    EXPECT_EQ(count("select count(*) from message_table where message_content = 'm0'"), 0);
    EXPECT_EQ(count("select count(*) from message_table where message_content = 'm1'"), 1);

    // One more from someone unknown: the oldest kept goes.
    auto newest = received(5000, 88, 9000);
    chat->parkMessage(newest);
    EXPECT_EQ(newest->mTopicId, 0);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = 0"), 500);
    EXPECT_EQ(count("select count(*) from message_table where message_content = 'm1'"), 0);
    EXPECT_EQ(count("select count(*) from message_table where message_id = ?", {newest->msgId}), 1);
}

TEST_F(ChatHandlerTest, AnAliasChangeRetitlesTheContactsConversationOnlyWhileAOneContactChatIsOpen) {
    contacts->contactCache[kParentA]->contactRelaID = 500;
    store->db()->executeUpdate("insert into contact_table (contact_id, contact_server_id) values (?,?)",
                               {kParentA, 500});
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t classTopic = insertTopicRow("一班", kClassId, 0);
    chat->loadTopics();
    auto reply = MISContactAliasModifyProtocol::create();
    reply->contactId = 500;
    reply->alias = "王老师家长";

    chat->topic = chat->getTopicWithTopicId(classTopic);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias, reply);
    EXPECT_EQ(count("select count(*) from topic_table where topic_name = '王老师家长'"), 0);

    chat->topic = chat->getTopicWithTopicId(topicId);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias, reply);
    EXPECT_EQ(count("select count(*) from topic_table where topic_name = '王老师家长'"), 1);
    EXPECT_EQ(chat->getTopicWithTopicId(topicId)->mTopicTilte, "王老师家长");
    EXPECT_EQ(postedCount(MISChatMessageRefreshNotify), 3u);
}

TEST_F(ChatHandlerTest, AnAliasTakenAwayRetitlesTheConversationByTheContactsName) {
    auto parent = contacts->contactCache[kParentA];
    parent->contactRelaID = 500;
    parent->contactName = "王芳";
    contacts->contactCacheWithRelayId[500] = parent;
    store->db()->executeUpdate("insert into contact_table (contact_id, contact_server_id) values (?,?)",
                               {kParentA, 500});
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    chat->loadTopics();
    chat->topic = chat->getTopicWithTopicId(topicId);
    auto reply = MISContactAliasModifyProtocol::create();
    reply->contactId = 500;
    reply->alias = "";
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias, reply);
    ASSERT_NE(chat->getTopicWithTopicId(topicId), nullptr);
    EXPECT_EQ(chat->getTopicWithTopicId(topicId)->mTopicTilte, "王芳");
    EXPECT_EQ(count("select count(*) from topic_table where topic_name = '王芳'"), 1);
}

TEST_F(ChatHandlerTest, ASeveralContactConversationWhoseFirstReceiverHasNoAliasIsTitledByName) {
    auto parent = contacts->contactCache[kParentB]; // "li" sorts first
    parent->alias.clear();
    parent->contactName = "李强";
    const int64_t topicId = insertTopicRow("旧标题", 0, 200);
    for (int64_t id : {kParentA, kParentB}) store->insertTopicReceiverInfoWithTopicId(topicId, id);
    chat->loadTopics();
    EXPECT_EQ(chat->getTopicWithTopicId(topicId)->mTopicTilte, "李强等");
    // The pickers name a new one the same way.
    contacts->contacts = {contacts->contactCache[kParentA], parent};
    for (const auto& c : contacts->contacts) c->checked = true;
    ASSERT_TRUE(chat->setTopicTitle());
    EXPECT_EQ(chat->topic->mTopicTilte, "李强等");
}

// A name far wider than a row (nine tabs are 270 points) is the conversation's whole, and
// comes back whole from the store.
TEST_F(ChatHandlerTest, AGroupConversationWiderThanARowKeepsItsWholeNameAfterAReload) {
    auto cls = MISContactGroupClass::create();
    cls->groupId = kClassId;
    cls->groupName = std::string(9, '\t') + "一";
    contacts->classCache[kClassId] = cls;
    ASSERT_TRUE(chat->setTopicTitleWithGroups({cls}));
    EXPECT_EQ(chat->topic->mTopicTilte, cls->groupName);
    const int64_t topicId = chat->saveTopic(chat->topic);
    chat->loadTopics();
    ASSERT_NE(chat->getTopicWithTopicId(topicId), nullptr);
    EXPECT_EQ(chat->getTopicWithContactId(kClassId, 0), chat->getTopicWithTopicId(topicId));
    EXPECT_EQ(chat->getTopicWithTopicId(topicId)->mTopicTilte, cls->groupName);
}

TEST_F(ChatHandlerTest, AReplacedConversationTakesTheOldOnesPlaceEverywhere) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100, 0, true);
    chat->loadTopics();
    auto rebuilt = MISTopic::initWithReceiverId(kParentA, MISTopicReceiverType::Contact);
    rebuilt->mTopicId = topicId;
    chat->replaceTopicWithTopic(rebuilt);
    EXPECT_EQ(chat->getTopicWithTopicId(topicId), rebuilt);
    EXPECT_EQ(chat->topics(), std::vector<std::shared_ptr<MISTopic>>{rebuilt});
    EXPECT_EQ(chat->topTopics(), std::vector<std::shared_ptr<MISTopic>>{rebuilt});
}

TEST_F(ChatHandlerTest, AfterSignOutNoConversationIsFoundButTheTotalStays) {
    insertTopicRow("王妈妈", kParentA, 100, 3);
    chat->loadTopics();
    chat->logout();
    EXPECT_EQ(chat->getTopicWithContactId(kParentA, 100), nullptr);
    EXPECT_TRUE(chat->topics().empty());
    EXPECT_EQ(chat->unReadMessageCount.get(), 3);
}

// ---- Sending and acknowledgements -------------------------------------------------------------------

std::shared_ptr<MISMessage> ownText(const std::string& text) {
    auto m = MISMessage::create();
    m->mSenderId = kTeacherId;
    m->mType = MISMessageContentType::Text;
    m->mContent = text;
    m->msgtype = 1;
    m->mRecvTime = platform::Date::now();
    return m;
}

TEST_F(ChatHandlerTest, TheFirstMessageOfANewSeveralContactConversationStoresConversationReceiversThenMessage) {
    chat->topic = MISTopicMulti::initWithReceiverId(-1, {kParentA, kParentB});
    chat->topic->mTopicTilte = "王妈妈等";
    auto message = ownText("明天开会");
    chat->sendMessage(message);
    const int64_t topicId = chat->topic->mTopicId;
    EXPECT_GT(topicId, 0);
    EXPECT_EQ(count("select count(*) from topic_receiver_table where topic_id = ?", {topicId}), 2);
    EXPECT_EQ(count("select message_topic_id from message_table where message_id = ?", {message->msgId}), topicId);
    EXPECT_EQ(count("select count(*) from message_state_table where message_id = ? and message_state = 0",
                    {message->msgId}),
              2);
    ASSERT_EQ(session->sent.size(), 1u);
    EXPECT_EQ(session->sent[0].ids, (std::vector<int64_t>{kParentA, kParentB}));
    EXPECT_EQ(session->sent[0].type, 0);
    EXPECT_EQ(chat->messageArray(), std::vector<std::shared_ptr<MISMessage>>{message});
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    EXPECT_NE(message->checkTimer, nullptr);
}

TEST_F(ChatHandlerTest, AClassTextGoesToTheClassWithOneReceiverPerActiveMember) {
    auto cls = MISContactGroupClass::create();
    cls->groupId = kClassId;
    auto left = MISContactParent::create();
    left->contactID = 9;
    cls->users = {contacts->contactCache[kParentA], contacts->contactCache[kParentB]};
    cls->allUsers = {contacts->contactCache[kParentA], contacts->contactCache[kParentB], left};
    contacts->classCache[kClassId] = cls;
    chat->topic = MISTopic::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
    chat->topic->mTopicTilte = "一班";
    auto message = ownText("家长会");
    chat->sendMessage(message);
    ASSERT_EQ(session->sent.size(), 1u);
    EXPECT_EQ(session->sent[0].ids, std::vector<int64_t>{kClassId});
    EXPECT_EQ(session->sent[0].type, 1);
    ASSERT_EQ(message->mReceivers.size(), 2u);
    EXPECT_EQ(message->mReceivers[1]->receiverId, kParentB);
}

// The end of the process while a class text is stored, after two of its three
// receiver rows: what is left on disk holds neither the message nor any of its rows
// (one found stored is never filed again, so it would stay without its third receiver).
TEST_F(ChatHandlerTest, AMessageAndItsReceiversAreStoredTogetherOrNotAtAll) {
    addParent(8, "赵奶奶", "zhao");
    auto cls = MISContactGroupClass::create();
    cls->groupId = kClassId;
    cls->users = {contacts->contactCache[kParentA], contacts->contactCache[kParentB], contacts->contactCache[8]};
    contacts->classCache[kClassId] = cls;
    chat->topic = MISTopic::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
    chat->topic->mTopicTilte = "一班";
    chat->saveTopic(chat->topic);

    testsupport::StoreKillPoint kill(std::to_string(kTeacherId) + ".sqlite", "message_state_table", 3);
    const std::string path = store->db()->databasePath();
    store->setUserDBWithUserId(kTeacherId);
    chat->sendMessage(ownText("家长会"));
    ASSERT_TRUE(kill.reached());
    EXPECT_EQ(count("select count(*) from message_state_table"), 3) << "the run itself stores all three";

    store->releaseUserDB();
    kill.restore(path);
    store->setUserDBWithUserId(kTeacherId);
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(count("select count(*) from message_state_table"), 0);
}

TEST_F(ChatHandlerTest, AResentMessageIsNotFiledAgain) {
    chat->topic = MISTopic::initWithReceiverId(kParentA, MISTopicReceiverType::Contact);
    chat->topic->mTopicTilte = "王妈妈";
    auto message = ownText("在吗");
    chat->sendMessage(message);
    const int64_t msgId = message->msgId;
    chat->reSendMessage(message);
    EXPECT_EQ(chat->topic->mMsgs.size(), 1u);
    EXPECT_EQ(message->msgId, msgId);
    EXPECT_EQ(count("select count(*) from message_table"), 1);
    EXPECT_EQ(session->sent.size(), 2u);
    ASSERT_EQ(message->mReceivers.size(), 1u);
    EXPECT_EQ(message->mReceivers[0]->msgId, msgId);
}

TEST_F(ChatHandlerTest, TwoSendsBeforeAnyAcknowledgementEachFindTheirOwn) {
    chat->topic = MISTopicMulti::initWithReceiverId(-1, {kParentA, kParentB});
    chat->topic->mTopicTilte = "王妈妈等";
    auto first = ownText("一");
    auto second = ownText("二");
    chat->sendMessage(first);
    chat->sendMessage(second);
    ASSERT_NE(first->msgId, second->msgId);
    EXPECT_EQ(chat->topic->mMsgs.size(), 2u);
    setting->lastReceivedMsgID = 300;

    auto ack = [](int64_t msgId, int64_t serverId, std::map<int64_t, int64_t> copies) {
        auto body = MISSendMessageProtocol::create();
        body->clientMessageID = msgId;
        body->originateMessageID = serverId;
        body->terminateMessageIDs = std::move(copies);
        body->recvTime = platform::Date{1700000100};
        return body;
    };
    chat->processSendMessageProtocol(ack(second->msgId, 9002, {{kParentA, 501}, {kParentB, 601}}));
    chat->processSendMessageProtocol(ack(first->msgId, 9001, {{kParentA, 500}}));
    EXPECT_EQ(first->mOriginateMessageID(), 9001);
    EXPECT_EQ(second->mOriginateMessageID(), 9002);
    EXPECT_EQ(second->mReceivers[1]->sessionID, 601);
    // The receiver the map leaves out is accepted without a copy id.
    EXPECT_EQ(first->mReceivers[1]->sessionID, 0);
    EXPECT_EQ(first->mReceivers[1]->msgState, MISReceiverState::Accepted);
    EXPECT_EQ(count("select count(*) from message_state_table where message_id = ? and message_state = 1 and "
                    "message_terminate_id = 0 and message_receiver_user_id = ?",
                    {first->msgId, kParentB}),
              1);
    EXPECT_EQ(count("select message_originate_id from message_table where message_id = ?", {second->msgId}), 9002);
    EXPECT_EQ(first->mRecvTime, platform::Date{1700000100});
    EXPECT_EQ(first->checkTimer, nullptr);
    // The pull cursor is the received messages' business.
    EXPECT_EQ(setting->lastReceivedMsgID, 300);
    chat->processSendMessageProtocol(ack(first->msgId, 9001, {}));
    EXPECT_EQ(setting->lastReceivedMsgID, 300);
}

TEST_F(ChatHandlerTest, AnAcknowledgementForAMessageNotCachedStillUpdatesItsRow) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t msgId = insertMessageRow(topicId, kTeacherId, 0, 2000);
    auto body = MISSendMessageProtocol::create();
    body->clientMessageID = msgId;
    body->originateMessageID = 9100;
    body->recvTime = platform::Date{2500};
    chat->processSendMessageProtocol(body);
    EXPECT_EQ(count("select count(*) from message_table where message_originate_id = 9100 and "
                    "message_receive_time = 2500"),
              1);
}

TEST_F(ChatHandlerTest, DeliveryReportsWriteTheStoreOnly) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t msgId = insertMessageRow(topicId, kTeacherId, 9001, 2000);
    store->insertMessageStateWithMsgId(msgId, 501, kParentA, 1);
    chat->loadTopics();
    auto message = chat->getMessageWithMessageId(msgId);
    posted.clear();
    chat->setMessageState(501, 4);
    EXPECT_EQ(count("select message_state from message_state_table"), 4);
    EXPECT_EQ(message->mReceivers[0]->msgState, MISReceiverState::Accepted);
    EXPECT_TRUE(posted.empty());
}

TEST_F(ChatHandlerTest, AQuickReplyIsSentAndStored) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    const int64_t msgId = insertMessageRow(topicId, kParentA, 11, 2000);
    chat->loadTopics();
    auto message = chat->getMessageWithMessageId(msgId);
    chat->quickReply(message, "收到");
    EXPECT_EQ(message->reply, MISReplyState::Positive);
    EXPECT_EQ(session->quickReplies, std::vector<std::shared_ptr<MISMessage>>{message});
    EXPECT_EQ(count("select count(*) from message_table where message_reply_state = 1 and "
                    "message_reply_content = '收到'"),
              1);
}

TEST_F(ChatHandlerTest, LocalNotesOfTheOpenConversationAreDeleted) {
    chat->topic = MISTopic::initWithReceiverId(kParentA, MISTopicReceiverType::Contact);
    chat->topic->mTopicTilte = "王妈妈";
    auto message = ownText("在吗");
    chat->sendMessage(message);
    chat->processSendMessageInvalidReciver(message->msgId);
    ASSERT_EQ(chat->topic->mMsgs.size(), 2u);
    EXPECT_EQ(chat->topic->mMsgs[0]->mType, MISMessageContentType::Note);
    chat->fetchRefreshMessages();
    // Oldest first, as the chat screen lists them.
    ASSERT_EQ(chat->messageArray().size(), 2u);
    EXPECT_EQ(chat->messageArray()[0], message);
    EXPECT_EQ(chat->messageArray()[1]->mType, MISMessageContentType::Note);
    chat->deleteNoteMessages();
    EXPECT_EQ(chat->messageArray(), std::vector<std::shared_ptr<MISMessage>>{message});
    EXPECT_EQ(count("select count(*) from message_table where message_content_type = 200"), 0);
    EXPECT_TRUE(chat->containsMessage(message));
}

} // namespace
} // namespace messagedatahandlertest
