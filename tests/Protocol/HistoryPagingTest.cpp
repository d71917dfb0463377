// Older messages for the chat screen: the chat data handler pages through the real
// store ten at a time and, once the store runs short, asks the fake message server
// for the conversation's cloud session; what comes back is shown with the store's
// short page.
#include "Protocol/ChatWire.h"
#include "support/WaitProbe.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactParent.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <ostream>

using namespace sessiontest;
using chatwire::cloudBody;
using testsupport::hex;
using testsupport::toHex;

namespace {

// These ids serve as cache keys in SetUp, as topic_receiver_id in the stored rows and as the
// values expected in a session's receiverIds, so a change here carries through all three.
constexpr int64_t kParentA = 5;
constexpr int64_t kParentB = 6;
constexpr int64_t kClassId = 30;

// Joins three parts that the tests drive together: the real store, filled by direct SQL, the chat
// handler that reads it, and a session manager whose list each test sets by hand. Results are read
// from the handler's message array, from the requests the fake server received and from
// loadMoreCounts.
class HistoryPagingTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        manager = std::make_shared<MISSyncSessionManager>();
        // The object registered as the singleton is also kept in the fixture, so a test can put
        // sessions into it and read back syncIndex and receiverIds after the handler has used it.
        platform::Singletons::set<MISSyncSessionManager>(manager);
        chat = MISMessageDataHandler::handler();
        for (auto [id, alias] : {std::pair<int64_t, const char*>{kParentA, "王妈妈"}, {kParentB, "李爸爸"}}) {
            auto parent = MISContactParent::create();
            parent->contactID = id;
            parent->alias = alias;
            contacts->contactCache[id] = parent;
        }
        auto cls = MISContactGroupClass::create();
        cls->groupId = kClassId;
        cls->groupName = "一年级一班";
        // The members are taken from contactCache, so the loop above has to fill it first. Having
        // exactly two of them is what gives a class message its two receivers in the tests below.
        cls->users = {contacts->contactCache[kParentA], contacts->contactCache[kParentB]};
        contacts->classCache[kClassId] = cls;
        connectedTeacher();
        store = MISSQLiteHandler::handler();
        // Each load-more notification carries the number of messages added as an int64_t. The cast
        // throws if another type is posted, so a change of the payload's type shows up here.
        platform::NotificationCenter::defaultCenter().addObserver(this, MISChatMessageLoadMoreNotify,
                                                                  [this](const platform::Notification& n) {
                                                                      loadMoreCounts.push_back(
                                                                          std::any_cast<int64_t>(n.object));
                                                                  });
    }

    // Writes the row behind the handler's back: a conversation made this way is unknown to the
    // handler until loadTopics runs. The types used here are 100 for one contact, 200 for several
    // and 0 for a class. The returned row id is the conversation's id.
    int64_t insertTopicRow(const std::string& name, int64_t receiverId, int type) {
        store->db()->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                                   "topic_create_time, topic_is_top, topic_unread_count) values (?,?,?,?,0,0)",
                                   {name, receiverId, type, 500.0});
        return store->db()->lastInsertRowId();
    }
    // `count` messages, the oldest at time 1000 and each a second later; the even ones
    // received from parent A, the odd ones the teacher's own to `receivers`.
    void insertMessages(int64_t topicId, int count, const std::vector<int64_t>& receivers) {
        // Row i gets originate id 100 + i, text "m" + i and time 1000 + i. With a count of 23 the
        // newest is m22 at 1022, and since 22 is even it comes from parent A.
        for (int i = 0; i < count; ++i) {
            const bool own = i % 2 == 1;
            store->db()->executeUpdate(
                "insert into message_table (message_originate_id, message_sender_id, message_topic_id, "
                "message_content, message_content_type, message_receive_time, message_audio_len, "
                "message_reply_state, message_reply_content, message_uid) values (?,?,?,?,1,?,0,2,'','u')",
                {int64_t{100} + i, own ? kTeacherId : kParentA, topicId, "m" + std::to_string(i), 1000.0 + i});
            // Taken straight after the message insert, because the last row id moves on with the
            // next insert, and the state rows below must all point at this message.
            const int64_t msgId = store->db()->lastInsertRowId();
            if (own)
                for (int64_t r : receivers) store->insertMessageStateWithMsgId(msgId, 0, r, 1);
        }
    }
    // The conversation's cloud session, second in the list after one linked to nothing.
    std::shared_ptr<SessionInfo> linkSession(int64_t topicId, int8_t type, int64_t index) {
        // The empty session in front puts the linked one at position 1. A lookup that simply took
        // the first entry would then be seen in syncIndex and in the linked session's untouched
        // receiverIds.
        auto unlinked = SessionInfo::create();
        auto linked = SessionInfo::create();
        linked->sessionType = type;
        linked->sessionIndex = index;
        linked->topicId = topicId;
        manager->sessions = {unlinked, linked};
        return linked;
    }
    // Opens the conversation as the chat screen does.
    void open(int64_t topicId) {
        // Loading comes first because the rows were written directly to the store. A fatal
        // assertion in a helper ends only the helper, so callers wrap this in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        chat->loadTopics();
        chat->topic = chat->getTopicWithTopicId(topicId);
        ASSERT_NE(chat->topic, nullptr);
        chat->fetchRefreshMessages();
    }
    // Whatever the handler sent before this point has reached the server.
    void flushRequests() {
        // Needed before expecting that no request, or no further one, was sent: without it a count
        // of zero could just mean that the request was still on its way.
        ASSERT_TRUE(testsupport::requestsFlushed(*server));
    }

    // Gives the texts in display order, oldest first, which lets a test compare content and order
    // in one step.
    std::vector<std::string> contents() const {
        std::vector<std::string> shown;
        for (const auto& m : chat->messageArray()) shown.push_back(m->mContent);
        return shown;
    }

    std::shared_ptr<MISSyncSessionManager> manager;
    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<MISSQLiteHandler> store;
    // One entry per notification, in order of arrival, so a page reported twice or too early
    // changes the vector: {10, 5} means two notifications, not fifteen messages in one.
    std::vector<int64_t> loadMoreCounts;
};

// The 23 rows split into 10 on opening (m13 to m22), 10 on the first load (m3 to m12) and a
// remainder of 3 (m0 to m2), which is short of a page and so brings in the server.
TEST_F(HistoryPagingTest, TwentyThreeStoredMessagesComeTenThenThreeShownWithTheServersPage) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    insertMessages(topicId, 23, {kParentA});
    auto linked = linkSession(topicId, 0, 3);
    ASSERT_NO_FATAL_FAILURE(open(topicId));
    ASSERT_EQ(chat->messageArray().size(), 10u);

    chat->fetchLoadMoreMessages();
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{10});
    ASSERT_EQ(chat->messageArray().size(), 20u);
    EXPECT_EQ(chat->messageArray().front()->mContent, "m3");
    EXPECT_EQ(chat->messageArray().back()->mContent, "m22");

    chat->fetchLoadMoreMessages();
    // The three left wait for the server's page.
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{10});
    EXPECT_EQ(chat->messageArray().size(), 20u);
    // The short page is already in the conversation's own list, 23 messages, while the displayed
    // array and messageCount stay at 20. The gap between them is the part held back until the
    // reply.
    EXPECT_EQ(chat->topic->mMsgs.size(), 23u);
    EXPECT_EQ(chat->messageCount, 20);
    EXPECT_EQ(manager->syncIndex, 1);
    // The oldest loaded message (m0, at 1000 s) was received: the session is named by
    // the conversation's contact.
    EXPECT_EQ(linked->receiverIds, std::vector<int64_t>{kParentA});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 1; }));
    // The body is the session type (00), the index 3 in four bytes, the date in eight and the page
    // size 10 in two. The date is that of m0 in milliseconds: 1000 s is 1000000, or 0F 42 40.
    EXPECT_EQ(toHex(server->requestsWithCode(0x2112)[0].bytes),
              requestHex(0x2112, hex("00 00 00 00 03 00 00 00 00 00 0F 42 40 00 0A")));

    // The reply lists its messages newest first, at 999 s and 998 s, both older than m0. This
    // makes the order checked below depend on sorting rather than on the order of arrival.
    reply(0x2113, 0,
          cloudBody(0, 3, {{.id = 50, .sender = kTeacherId, .timeMS = 999000, .content = "云1"},
                           {.id = 51, .sender = kParentA, .timeMS = 998000, .content = "云2"}}));
    // The 3 held messages and the 2 from the server are announced together as 5, which takes the
    // display from 20 to 25.
    EXPECT_EQ(loadMoreCounts, (std::vector<int64_t>{10, 5}));
    const auto shown = contents();
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
              (std::vector<std::string>{"云2", "云1", "m0", "m1", "m2", "m3"}));
    EXPECT_EQ(shown.back(), "m22");
    // Both are kept in the conversation, the user's own to its contact.
    auto rs = store->db()->executeQuery(
        "select count(*) from message_table where message_topic_id = ? and message_originate_id in (50, 51)", {topicId});
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumnIndex(0), 2);
    rs->close();
    // The flag has to be down again once the reply is handled; the sync is over at this point.
    EXPECT_FALSE(session->isSyncHistoryMessage);
}

// With no session to ask, the remainder of 3 is announced during the second call itself, with no
// wait for a reply.
TEST_F(HistoryPagingTest, WithoutACloudSessionTheShortPageIsShownAtOnce) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    insertMessages(topicId, 23, {kParentA});
    ASSERT_NO_FATAL_FAILURE(open(topicId));
    chat->fetchLoadMoreMessages();
    chat->fetchLoadMoreMessages();
    EXPECT_EQ(loadMoreCounts, (std::vector<int64_t>{10, 3}));
    EXPECT_EQ(chat->messageArray().size(), 23u);
    EXPECT_EQ(chat->messageArray().front()->mContent, "m0");
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_EQ(server->requestCount(0x2112), 0u);
}

// Twenty messages make exactly two full pages. A session is linked, so it is the full page from
// the store, not a lack of somewhere to ask, that keeps the request from being sent.
TEST_F(HistoryPagingTest, AWholePageFromTheStoreNeverAsksTheServer) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    insertMessages(topicId, 20, {kParentA});
    linkSession(topicId, 0, 3);
    ASSERT_NO_FATAL_FAILURE(open(topicId));
    chat->fetchLoadMoreMessages();
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{10});
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_EQ(server->requestCount(0x2112), 0u);
    EXPECT_FALSE(session->isSyncHistoryMessage);
}

// With nothing stored there is no oldest message to take a date or a receiver from. The class id
// comes from the conversation instead, and nothing is announced until the reply arrives.
TEST_F(HistoryPagingTest, AClassConversationWithNoMessageAsksWithNoDateAndTheClassAsOnlyReceiver) {
    const int64_t topicId = insertTopicRow("一年级一班", kClassId, 0);
    auto linked = linkSession(topicId, 1, 2);
    ASSERT_NO_FATAL_FAILURE(open(topicId));
    chat->fetchLoadMoreMessages();
    EXPECT_TRUE(loadMoreCounts.empty());
    EXPECT_EQ(linked->receiverIds, std::vector<int64_t>{kClassId});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 1; }));
    // Type 01 and index 2 are followed by eight zero bytes where the date would stand, then the
    // usual page size of 10.
    EXPECT_EQ(toHex(server->requestsWithCode(0x2112)[0].bytes),
              requestHex(0x2112, hex("01 00 00 00 02 00 00 00 00 00 00 00 00 00 0A")));

    reply(0x2113, 0, cloudBody(1, 2, {{.id = 50, .sender = kTeacherId, .content = "通知"}}));
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{1});
    EXPECT_EQ(contents(), std::vector<std::string>{"通知"});
    // The two receivers are the members set up for the class: a message fetched for a class is
    // addressed to each of them, although the session itself names just the class.
    EXPECT_EQ(chat->topic->mMsgs.front()->mReceivers.size(), 2u);
}

// A message the teacher sent to a class lists its members as receivers; the class
// itself is what names the session.
TEST_F(HistoryPagingTest, AClassConversationWithMessagesNamesItsSessionByTheClass) {
    const int64_t topicId = insertTopicRow("一年级一班", kClassId, 0);
    // Four messages are less than one page, so opening shows them all and the load that follows
    // finds nothing older in the store. The count of 1 announced later is therefore the server's
    // message alone.
    insertMessages(topicId, 4, {kParentA, kParentB});
    // Only the teacher's own messages go to a class conversation.
    store->db()->executeUpdate("update message_table set message_sender_id = ?", {kTeacherId});
    auto linked = linkSession(topicId, 1, 2);
    ASSERT_NO_FATAL_FAILURE(open(topicId));
    chat->fetchLoadMoreMessages();
    EXPECT_EQ(linked->receiverIds, std::vector<int64_t>{kClassId});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 1; }));
    reply(0x2113, 0, cloudBody(1, 2, {{.id = 50, .sender = kTeacherId, .timeMS = 999000, .content = "旧通知"}}));
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{1});
    EXPECT_EQ(contents().front(), "旧通知");
}

struct NoAskCase {
    // Becomes the suffix of the test's name, so it may hold only letters and digits and must
    // differ between cases.
    const char* name;
    int type;
    int64_t receiverId;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const NoAskCase& c, std::ostream* os) { *os << c.name; }

// The base fixture already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class HistoryNoAskTest : public HistoryPagingTest, public ::testing::WithParamInterface<NoAskCase> {};

TEST_P(HistoryNoAskTest, APersonConversationWithoutAnyMessageNeverAsksTheServer) {
    const int64_t topicId = insertTopicRow("王妈妈", GetParam().receiverId, GetParam().type);
    // A conversation with several contacts keeps its receivers in rows of their own, so parent A
    // has to be added here; for type 100 the receiver id in the topic row is enough.
    if (GetParam().type == 200) store->insertTopicReceiverInfoWithTopicId(topicId, kParentA);
    linkSession(topicId, 0, 3);
    ASSERT_NO_FATAL_FAILURE(open(topicId));
    chat->fetchLoadMoreMessages();
    // The load still ends with one notification, of 0, unlike the empty class conversation, which
    // stays silent while it waits for the server.
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{0});
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_EQ(server->requestCount(0x2112), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HistoryNoAskTest,
                         ::testing::Values(NoAskCase{"OneContact", 100, kParentA}, NoAskCase{"SeveralContacts", 200, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A class conversation not stored yet has no session, though sessions that nothing
// was filed from hold the same -1.
TEST_F(HistoryPagingTest, AConversationNotStoredYetHasNoSession) {
    auto unlinked = SessionInfo::create();
    // Type 1 is the one used for class sessions, so the type alone cannot rule this session out
    // for the class conversation opened below.
    unlinked->sessionType = 1;
    manager->sessions = {unlinked};
    chat->topic = MISTopic::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
    chat->fetchLoadMoreMessages();
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{0});
    EXPECT_TRUE(unlinked->receiverIds.empty());
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_EQ(server->requestCount(0x2112), 0u);
}

// Of the 13 messages, 10 are shown on opening and 3 are held while the request is out. A refusal
// must release those 3 exactly once and must not start another request.
TEST_F(HistoryPagingTest, ARefusedPageShowsTheStoresPageOnceAndAsksNoFurther) {
    const int64_t topicId = insertTopicRow("王妈妈", kParentA, 100);
    insertMessages(topicId, 13, {kParentA});
    linkSession(topicId, 0, 3);
    ASSERT_NO_FATAL_FAILURE(open(topicId));
    chat->fetchLoadMoreMessages();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 1; }));
    // A non-zero status with an error text takes the place of the page, so there is no cloud
    // message to merge in.
    reply(0x2113, 9, errorText("稍后再试"));
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{3});
    EXPECT_EQ(chat->messageArray().size(), 13u);
    EXPECT_EQ(server->requestCount(0x2112), 1u);
    EXPECT_EQ(server->requestCount(0x2107), 0u);
    EXPECT_FALSE(rootIs<MISMainViewController>());
}

// Conversation ids are row ids and come back: the conversation stored after the
// newest one was deleted gets its id.
TEST_F(HistoryPagingTest, AConversationThatTakesADeletedOnesIdGetsNoneOfItsMessagesOrHistory) {
    const int64_t deleted = insertTopicRow("王妈妈", kParentA, 100);
    chat->loadTopics();
    // Stored while the conversation was loaded: in the store only.
    insertMessages(deleted, 13, {kParentA});
    linkSession(deleted, 0, 3);
    // Puts the session list into the store before the deletion, so that the queries below can tell
    // whether the stored link was dropped too, not just the one in memory.
    manager->saveData();
    chat->deleteTopic(chat->getTopicWithTopicId(deleted));
    // Its cloud session is deleted on the server, then linked to nothing here.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x211B) == 1; }));
    // Deleting the conversation cuts the link but keeps the session: its topicId falls to 0 and
    // the store still holds both entries, while a query by the old id finds none.
    EXPECT_EQ(manager->sessions[1]->topicId, 0);
    EXPECT_EQ(store->querySessionWithTopicId(deleted, kTeacherId), nullptr);
    EXPECT_EQ(store->querySessions(kTeacherId).size(), 2u);

    // A message from another parent makes that parent's conversation.
    auto message = MISMessage::create();
    // 900 lies outside the ids 100 to 112 given to the deleted conversation's messages, so the new
    // message cannot be taken for one of them.
    message->setMOriginateMessageID(900);
    message->mSenderId = kParentB;
    message->mType = MISMessageContentType::Text;
    message->mContent = "李爸爸的";
    chat->processReceiverMessage(message);
    auto made = chat->getTopicWithContactId(kParentB, 100);
    ASSERT_NE(made, nullptr);
    // The rest of the test rests on this: if the id were not reused, leftovers of the deleted
    // conversation could not show up under the new one and the checks would prove nothing.
    ASSERT_EQ(made->mTopicId, deleted);

    // Opening loads the conversations from the store again, so any of the 13 old rows still filed
    // under this id would appear beside the new message.
    ASSERT_NO_FATAL_FAILURE(open(made->mTopicId));
    EXPECT_EQ(contents(), std::vector<std::string>{"李爸爸的"});
    chat->fetchLoadMoreMessages();
    // Nothing older is stored and no session is linked to the reused id any more, so the load ends
    // at once with 0 and sends no request.
    EXPECT_EQ(loadMoreCounts, std::vector<int64_t>{0});
    EXPECT_EQ(contents(), std::vector<std::string>{"李爸爸的"});
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_EQ(server->requestCount(0x2112), 0u);
}

} // namespace
