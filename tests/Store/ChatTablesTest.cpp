// The chat tables against a real user database file: conversations and their
// receivers, messages with the row id each store answers, delivery states, the
// newest message time across openings, the cloud-history sessions, and the indexes
// the duplicate checks and the pages read through.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/AppFixture.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/SessionInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Every test starts with the database of user 7 open and reopens it under the same id where it
// needs to. The other user ids, such as 5 and 42, are plain data in the rows and do not select a
// file.
class ChatTablesTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Taken after the base SetUp has prepared the application. A test that restarts the
        // application has to fetch the handler again, because this pointer belongs to the run
        // before.
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(7);
    }

    // Answers the first column of the first row, so it reads any single number and not just
    // counts. A failed query or an empty result gives -1, which no count can be.
    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = store->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    // One column of every row of a result set, as 64-bit integers.
    static std::vector<int64_t> column(const std::shared_ptr<MISResultSet>& rs, const char* name) {
        // Reads from the current position to the end and so uses the result set up. A null set
        // gives an empty list, the same as a query without rows.
        std::vector<int64_t> values;
        while (rs && rs->next()) values.push_back(rs->longLongIntForColumn(name));
        return values;
    }

    static std::shared_ptr<MISMessage> message(int64_t serverId, int64_t sender, int64_t topicId, double time,
                                               MISMessageContentType type = MISMessageContentType::Text) {
        auto m = MISMessage::create();
        // Server id 0 marks a message the server has not acknowledged yet, and such messages are
        // not matched against each other. Any other id takes part in the duplicate check when the
        // message is stored.
        m->setMOriginateMessageID(serverId);
        m->mSenderId = sender;
        m->mTopicId = topicId;
        m->mRecvTime = platform::Date{time};
        m->mType = type;
        m->mContent = "内容" + std::to_string(serverId);
        return m;
    }

    std::shared_ptr<MISSQLiteHandler> store;
};

// ---- Conversations ----------------------------------------------------------------------

TEST_F(ChatTablesTest, AConversationIsStoredWithItsDefaultsAndAnswersItsNewId) {
    auto first = MISTopic::initWithReceiverId(55, MISTopicReceiverType::Contact);
    first->mTopicTilte = "李家长";
    // A conversation with several contacts has no single receiver, so it carries -1 here and its
    // members go into the receiver table.
    auto second = MISTopic::initWithReceiverId(-1, MISTopicReceiverType::Contacts);
    EXPECT_EQ(store->insertTopicWithTopic(first), 1);
    EXPECT_EQ(store->insertTopicWithTopic(second), 2);

    auto rs = store->queryAllTopic();
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumn("topic_id"), 1);
    EXPECT_EQ(rs->stringForColumn("topic_name"), "李家长");
    EXPECT_EQ(rs->longLongIntForColumn("topic_receiver_id"), 55);
    // The receiver type is stored as a number: 100 for Contact and 200 for Contacts. These values
    // are in users' files, so changing the enum would change what existing rows mean.
    EXPECT_EQ(rs->intForColumn("topic_receiver_type"), 100);
    EXPECT_EQ(rs->doubleForColumn("topic_create_time"), testsupport::kStartTime);
    EXPECT_EQ(rs->intForColumn("topic_is_top"), 0);
    EXPECT_EQ(rs->intForColumn("topic_unread_count"), 0);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->intForColumn("topic_receiver_type"), 200);
    EXPECT_FALSE(rs->next());
}

TEST_F(ChatTablesTest, AConversationThatCannotBeStoredAnswersNoId) {
    // The id of an earlier insert must not be taken for the failed one.
    EXPECT_EQ(store->insertTopicWithTopic(MISTopic::initWithReceiverId(1, MISTopicReceiverType::Contact)), 1);
    store->db()->executeUpdate("drop table topic_table");
    // SQLite keeps the last insert id of a connection when a later insert fails, so asking for it
    // here would answer 1. The handler has to look at the result of the insert first and answer 0.
    EXPECT_EQ(store->insertTopicWithTopic(MISTopic::initWithReceiverId(2, MISTopicReceiverType::Contact)), 0);
    store->releaseUserDB();
    EXPECT_EQ(store->insertTopicWithTopic(MISTopic::initWithReceiverId(3, MISTopicReceiverType::Contact)), 0);
}

TEST_F(ChatTablesTest, ConversationUpdatesChangeOnlyTheirRows) {
    // Receivers 10, 20 and 10 become rows 1, 2 and 3. Two conversations share receiver 10, so an
    // update by receiver can be told from an update by conversation id.
    for (int64_t receiver : {10, 20, 10}) store->insertTopicWithTopic(MISTopic::initWithReceiverId(receiver, MISTopicReceiverType::Contact));
    store->updateTopicWithNameTopicId("一", 1);
    store->updateTopicWithUnReadCount(4, 2);
    store->updateTopicWithIsTop(true, 3);
    // Goes by receiver, so it renames rows 1 and 3 together and replaces the "一" that row 1 was
    // given before.
    store->updateTopicWithNameReceiverId("十", 10);
    // Sets name, receiver and type of row 2 in one call and must leave its unread count of 4
    // alone.
    store->updateTopicWithName("新组", 900, MISTopicReceiverType::Group, 2);
    store->updateTopicWithIsTop(false, 3);
    store->updateTopicWithIsTop(true, 1);

    struct Row {
        std::string name;
        int64_t receiver, type, top, unread;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    auto rs = store->queryAllTopic();
    while (rs && rs->next())
        rows.push_back({rs->stringForColumn("topic_name").value_or("(null)"), rs->longLongIntForColumn("topic_receiver_id"),
                        rs->longLongIntForColumn("topic_receiver_type"), rs->longLongIntForColumn("topic_is_top"),
                        rs->longLongIntForColumn("topic_unread_count")});
    // Row 1 ends on top and row 3 does not, since its flag was set and then taken back. Group is
    // stored as type 1.
    EXPECT_EQ(rows, (std::vector<Row>{{"十", 10, 100, 1, 0}, {"新组", 900, 1, 0, 4}, {"十", 10, 100, 0, 0}}));
}

TEST_F(ChatTablesTest, DeletingAConversationLeavesItsReceiversAndMessages) {
    const int64_t id = store->insertTopicWithTopic(MISTopic::initWithReceiverId(-1, MISTopicReceiverType::Contacts));
    store->insertTopicReceiverInfoWithTopicId(id, 5);
    store->insertMessageWithMessage(message(9, 5, id, 100));
    // Only the conversation's own row goes. Receivers and messages keep its id and can still be
    // read by it, so a caller that wants them gone has to delete them separately.
    store->deleteTopicWithTopicId(id);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
    EXPECT_EQ(column(store->queryReceiverWithTopicId(id), "topic_receiver_uid"), std::vector<int64_t>{5});
    EXPECT_EQ(column(store->queryMessageWithTopicId(id), "message_originate_id"), std::vector<int64_t>{9});
}

TEST_F(ChatTablesTest, ReceiversComeInStorageOrderAndGoByConversationOrByReceiver) {
    // The ids are stored unsorted on purpose: 30, 10, 20 must come back in that order, which a
    // query sorting by receiver would not give.
    for (int64_t r : {30, 10, 20}) store->insertTopicReceiverInfoWithTopicId(1, r);
    for (int64_t r : {10, 40}) store->insertTopicReceiverInfoWithTopicId(2, r);
    EXPECT_EQ(column(store->queryReceiverWithTopicId(1), "topic_receiver_uid"), (std::vector<int64_t>{30, 10, 20}));

    // Receiver 10 belongs to both conversations and disappears from both, whereas the deletion by
    // conversation further down leaves the other one untouched.
    store->deleteTopicReceiverInfoWithReceiverId(10);
    EXPECT_EQ(column(store->queryReceiverWithTopicId(1), "topic_receiver_uid"), (std::vector<int64_t>{30, 20}));
    EXPECT_EQ(column(store->queryReceiverWithTopicId(2), "topic_receiver_uid"), std::vector<int64_t>{40});

    store->deleteTopicReceiverInfoWithTopicId(1);
    EXPECT_TRUE(column(store->queryReceiverWithTopicId(1), "topic_receiver_uid").empty());
    EXPECT_EQ(column(store->queryReceiverWithTopicId(2), "topic_receiver_uid"), std::vector<int64_t>{40});
}

// ---- Messages ------------------------------------------------------------------------------

TEST_F(ChatTablesTest, AMessageRowHoldsEveryFieldAndItsIdIsAnswered) {
    // The server id needs more than 32 bits and more than the 53 a double keeps exactly, so
    // shortening it anywhere would make the lookup below miss. The quarter second is exact in
    // binary, which allows the time to be compared for equality.
    auto m = message(0x1122334455667788, 5, 3, 1700000123.25, MISMessageContentType::Voice);
    m->length = 12;
    m->reply = MISReplyState::Zero;
    m->replyContent = "收到";
    EXPECT_EQ(store->insertMessageWithMessage(m), 1);

    auto rs = store->queryMessageWithOriginateId(0x1122334455667788);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumn("message_id"), 1);
    EXPECT_EQ(rs->longLongIntForColumn("message_sender_id"), 5);
    EXPECT_EQ(rs->longLongIntForColumn("message_topic_id"), 3);
    EXPECT_EQ(rs->stringForColumn("message_content"), m->mContent);
    // Voice is stored as 4, and the reply state named Zero is stored as 2 and not as 0.
    EXPECT_EQ(rs->longLongIntForColumn("message_content_type"), 4);
    EXPECT_EQ(rs->doubleForColumn("message_receive_time"), 1700000123.25);
    EXPECT_EQ(rs->longLongIntForColumn("message_audio_len"), 12);
    EXPECT_EQ(rs->longLongIntForColumn("message_reply_state"), 2);
    EXPECT_EQ(rs->stringForColumn("message_reply_content"), "收到");
    EXPECT_EQ(rs->stringForColumn("message_uid"), m->messageUID);
    EXPECT_FALSE(rs->next());
}

TEST_F(ChatTablesTest, OwnMessagesNotYetAcknowledgedEachGetARowOfTheirOwn) {
    auto a = message(0, 42, 1, 100);
    auto b = message(0, 42, 1, 101);
    // Both messages have server id 0 and the same sender, yet the second is no duplicate of the
    // first. Treating 0 as a known id would put every unsent message into one row.
    EXPECT_EQ(store->insertMessageWithMessage(a), 1);
    EXPECT_EQ(store->insertMessageWithMessage(b), 2);
    auto rs = store->queryMessageWithOriginateId(0);
    std::vector<std::string> uids;
    while (rs && rs->next()) uids.push_back(rs->stringForColumn("message_uid").value_or(""));
    EXPECT_EQ(uids, (std::vector<std::string>{a->messageUID, b->messageUID}));
    EXPECT_NE(a->messageUID, b->messageUID);
}

TEST_F(ChatTablesTest, AKnownServerIdAnswersTheStoredRowAndOnlyTakesTheNewUniqueId) {
    store->insertMessageWithMessage(message(0, 42, 1, 99)); // row 1
    auto stored = message(9, 5, 1, 100);
    ASSERT_EQ(store->insertMessageWithMessage(stored), 2);
    store->insertMessageWithMessage(message(11, 5, 1, 101)); // row 3, the last insert

    // Only the server id matches the stored message; sender, conversation and time all differ. The
    // row keeps its old values and takes just the new unique id, so the caller's message object
    // and the row can be matched again.
    auto again = message(9, 6, 4, 200);
    EXPECT_EQ(store->insertMessageWithMessage(again), 2) << "not the last inserted row, 3";
    EXPECT_EQ(count("select count(*) from message_table"), 3);
    auto rs = store->queryMessageWithOriginateId(9);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumn("message_uid"), again->messageUID);
    EXPECT_EQ(rs->longLongIntForColumn("message_sender_id"), 5);
    EXPECT_EQ(rs->longLongIntForColumn("message_topic_id"), 1);
}

TEST_F(ChatTablesTest, AMessageThatCannotBeStoredAnswersNoRow) {
    store->insertMessageWithMessage(message(1, 5, 1, 100));
    store->db()->executeUpdate("drop table message_table");
    // Row 1 was stored just before, so a 0 here shows that the answer comes from this insert and
    // not from the connection's last id. The closed database below must give the same answer.
    EXPECT_EQ(store->insertMessageWithMessage(message(2, 5, 1, 100)), 0);
    store->releaseUserDB();
    EXPECT_EQ(store->insertMessageWithMessage(message(3, 5, 1, 100)), 0);
    EXPECT_FALSE(store->isExistMessageWithMessageOriginateID(1));
}

TEST_F(ChatTablesTest, TheDuplicateCheckNeedsTheServerIdAndTheSender) {
    store->insertMessageWithMessage(message(9, 5, 1, 100));
    EXPECT_TRUE(store->isExistMessageWithMessageOriginateID(9));
    EXPECT_FALSE(store->isExistMessageWithMessageOriginateID(10));
    // This overload asks for the sender as well. The same server id under sender 6 is not a match,
    // although the check by id alone would find it.
    auto same = store->queryMessageWithOriginateId(9, 5);
    EXPECT_TRUE(same && same->next());
    auto other = store->queryMessageWithOriginateId(9, 6);
    EXPECT_FALSE(other && other->next());
}

// The stored order comes from (i * 7) % 25, which runs through 0 to 24 once each because 7 and 25
// share no factor: 0, 7, 14, 21, 3 and so on. Server id and time grow together, so the expected
// ids can be read as times.
TEST_F(ChatTablesTest, PagesComeTenAtATimeNewestFirst) {
    // 25 messages of conversation 1 stored in shuffled time order, and some of another.
    for (int i = 0; i < 25; ++i) store->insertMessageWithMessage(message(100 + (i * 7) % 25, 5, 1, 1000 + (i * 7) % 25));
    // The other conversation's messages are newer than all of these, so they would fill the first
    // page if the conversation were not part of the query.
    for (int i = 0; i < 3; ++i) store->insertMessageWithMessage(message(500 + i, 5, 2, 5000 + i));

    struct Page {
        int32_t from;
        std::vector<int64_t> ids;
    };
    // The number is an offset in rows and not a page number. From 20 only five rows are left, 104
    // down to 100, and an offset at or past the end gives an empty page and no error.
    const Page pages[] = {
        {0, {124, 123, 122, 121, 120, 119, 118, 117, 116, 115}},
        {10, {114, 113, 112, 111, 110, 109, 108, 107, 106, 105}},
        {20, {104, 103, 102, 101, 100}},
        {25, {}},
        {40, {}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.from);
        EXPECT_EQ(column(store->queryMessageWithTopicId(1, page.from), "message_originate_id"), page.ids);
    }
    // Without an offset the query has no limit of ten and returns the whole conversation.
    EXPECT_EQ(column(store->queryMessageWithTopicId(1), "message_id").size(), 25u);
}

TEST_F(ChatTablesTest, PicturesOfAConversationComeNewestFirst) {
    store->insertMessageWithMessage(message(1, 5, 1, 100, MISMessageContentType::Picture));
    store->insertMessageWithMessage(message(2, 5, 1, 300, MISMessageContentType::Text));
    store->insertMessageWithMessage(message(3, 5, 1, 200, MISMessageContentType::Picture));
    store->insertMessageWithMessage(message(4, 5, 2, 400, MISMessageContentType::Picture));
    // Message 2 drops out for its type and message 4 for its conversation. Of the two left, 3 at
    // time 200 comes before 1 at time 100.
    EXPECT_EQ(column(store->queryImageMessageWithTopicId(1), "message_originate_id"), (std::vector<int64_t>{3, 1}));
}

TEST_F(ChatTablesTest, MessageRowUpdatesAndDeletionTouchOnlyThatRow) {
    const int64_t own = store->insertMessageWithMessage(message(0, 42, 3, 100));
    const int64_t other = store->insertMessageWithMessage(message(0, 42, 3, 101));
    // What an acknowledgement does to an own message: the row that was stored with server id 0
    // gets its real id and the server's time, found by the local row id.
    store->updateMessageWithMsgId(own, 777, platform::Date{1700000555});
    store->updateMessageWithReplyState(1, "好的", own);
    EXPECT_EQ(store->queryTopicIdWithMessageId(own), 3);
    // An unknown row answers 0, which is no valid conversation id because stored ids start at 1.
    EXPECT_EQ(store->queryTopicIdWithMessageId(99), 0);

    auto rs = store->queryMessageWithOriginateId(777);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumn("message_id"), own);
    EXPECT_EQ(rs->doubleForColumn("message_receive_time"), 1700000555);
    EXPECT_EQ(rs->longLongIntForColumn("message_reply_state"), 1);
    EXPECT_EQ(rs->stringForColumn("message_reply_content"), "好的");
    // The read is finished before the delete, so no open cursor stands on the row when it goes.
    rs->close();

    store->deleteMessageWithMsgId(own);
    EXPECT_EQ(column(store->queryMessageWithTopicId(3), "message_id"), std::vector<int64_t>{other});
}

TEST_F(ChatTablesTest, LastInsertRowIdNamesTheLastInsertOnTheConnection) {
    // Both messages have server id 0 so that each one really inserts a row. A known server id
    // would only update its row and leave the last insert id as it was.
    store->insertMessageWithMessage(message(0, 42, 1, 100));
    store->insertMessageWithMessage(message(0, 42, 1, 101));
    auto rs = store->queryLastInsertRowID();
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumnIndex(0), 2);
}

// ---- Delivery states ----------------------------------------------------------------------------

TEST_F(ChatTablesTest, DeliveryStatesAreWrittenPerReceiverPerMessageAndPerTerminateId) {
    // Receiver 5 gets a row for message 1 and another for message 2. An update that matched the
    // receiver without the message would change both.
    for (int64_t receiver : {5, 6, 7}) store->insertMessageStateWithMsgId(1, 0, receiver, 0);
    store->insertMessageStateWithMsgId(2, 0, 5, 0);

    // The acknowledgement: each receiver gets its copy's id and state 1.
    store->updateMessageWithMsgState(1, 501, 1, 5);
    store->updateMessageWithMsgState(1, 502, 1, 6);
    // The server's report about copy 502, and about a copy another message shares.
    store->updateMessageWithMsgState(4, 502);
    // The check of message 2 ran out.
    store->updateMessageWithMsgState(6, 0, 2);

    struct Row {
        int64_t msg, terminate, receiver, state;
        bool operator==(const Row&) const = default;
    };
    auto rows = [&](int64_t msgId) {
        std::vector<Row> out;
        auto rs = store->queryMessageStateWithMsgId(msgId);
        while (rs && rs->next())
            out.push_back({rs->longLongIntForColumn("message_id"), rs->longLongIntForColumn("message_terminate_id"),
                           rs->longLongIntForColumn("message_receiver_user_id"), rs->longLongIntForColumn("message_state")});
        return out;
    };
    // Receiver 5 has its acknowledgement, and receiver 6 went on from state 1 to 4 through the
    // report on copy 502. Receiver 7 still has terminate id 0, the value the expiry call passed
    // too, but that call was for message 2 and must not reach this row.
    EXPECT_EQ(rows(1), (std::vector<Row>{{1, 501, 5, 1}, {1, 502, 6, 4}, {1, 0, 7, 0}}));
    EXPECT_EQ(rows(2), (std::vector<Row>{{2, 0, 5, 6}}));
    // Despite the name, the lookup goes by terminate id: copy 502 leads back to message 1. An id
    // that no row has answers 0.
    EXPECT_EQ(store->queryMessageIdWithSessionId(502), 1);
    EXPECT_EQ(store->queryMessageIdWithSessionId(999), 0);

    store->deleteMessageStateWithMsgId(1);
    EXPECT_TRUE(rows(1).empty());
    EXPECT_EQ(rows(2).size(), 1u);
}

TEST_F(ChatTablesTest, AReportChangesEveryRowWithItsTerminateIdWhateverTheMessage) {
    store->insertMessageStateWithMsgId(1, 700, 5, 1);
    store->insertMessageStateWithMsgId(2, 700, 6, 1);
    store->insertMessageStateWithMsgId(3, 701, 6, 1);
    // A report carries no message id, only the terminate id 700, so the rows of messages 1 and 2
    // both change to 3. Message 3 has 701 and keeps state 1.
    store->updateMessageWithMsgState(3, 700);
    EXPECT_EQ(count("select count(*) from message_state_table where message_state = 3"), 2);
    EXPECT_EQ(count("select message_state from message_state_table where message_id = 3"), 1);
}

// ---- Newest message time -----------------------------------------------------------------------

TEST_F(ChatTablesTest, TheNewestMessageTimeIsTheEpochUntilTheFirstUpdate) {
    EXPECT_EQ(store->queryLastMessageTime().timeIntervalSince1970(), 0);
    // Each opening adds a row with time 0: one from SetUp and two from here make the three counted
    // below. They do not change the answer, which stays the epoch.
    store->setUserDBWithUserId(7);
    store->setUserDBWithUserId(7);
    EXPECT_EQ(count("select count(*) from last_message_time"), 3);
    EXPECT_EQ(count("select count(*) from last_message_time where last_message_time = 0"), 3);
    EXPECT_EQ(store->queryLastMessageTime().timeIntervalSince1970(), 0);
}

TEST_F(ChatTablesTest, TheNewestMessageTimeOutlivesReopeningsAndRestarts) {
    // A second opening before the update, so the table holds two rows and the update has to write
    // both.
    store->setUserDBWithUserId(7);
    store->updateLastMessageTimeWithTime(platform::Date{1700000100.5});
    store->setUserDBWithUserId(7);
    EXPECT_EQ(store->queryLastMessageTime().timeIntervalSince1970(), 1700000100.5);

    restartApp();
    store = MISSQLiteHandler::handler();
    store->setUserDBWithUserId(7);
    EXPECT_EQ(store->queryLastMessageTime().timeIntervalSince1970(), 1700000100.5);
    std::vector<double> times;
    auto rs = store->db()->executeQuery("select last_message_time from last_message_time");
    while (rs && rs->next()) times.push_back(rs->doubleForColumnIndex(0));
    // The two openings before the update gave the rows that now hold the time; the reopening and
    // the one after the restart each added a 0. The query must therefore answer the largest time
    // and not the row added last.
    EXPECT_EQ(times, (std::vector<double>{1700000100.5, 1700000100.5, 0, 0}));

    store->updateLastMessageTimeWithTime(platform::Date{1700000200});
    EXPECT_EQ(store->queryLastMessageTime().timeIntervalSince1970(), 1700000200);
}

TEST_F(ChatTablesTest, WithoutAUserDatabaseTheQueriesAnswerTheirEmptyValues) {
    // With no database open, each query has to answer as if nothing were stored: the epoch, an
    // empty list, null, false or 0. Callers can then ask before sign-in or after sign-out without
    // checking first.
    store->releaseUserDB();
    EXPECT_EQ(store->queryLastMessageTime().timeIntervalSince1970(), 0);
    EXPECT_TRUE(store->querySessions(42).empty());
    EXPECT_EQ(store->querySessionWithTopicId(1, 42), nullptr);
    EXPECT_FALSE(store->isExistMessageWithMessageOriginateID(1));
    EXPECT_EQ(store->queryMessageIdWithSessionId(1), 0);
    EXPECT_EQ(store->queryTopicIdWithMessageId(1), 0);
    EXPECT_EQ(store->queryAllTopic(), nullptr);
}

// ---- Cloud-history sessions ------------------------------------------------------------------------

std::shared_ptr<SessionInfo> session(int64_t index, int8_t type, int64_t topicId = -1) {
    auto s = SessionInfo::create();
    s->sessionIndex = index;
    s->sessionType = type;
    s->topicId = topicId;
    // Filled in so that the reading test can show the receivers are not stored: a session comes
    // back from the table with this list empty.
    s->receiverIds = {1, 2};
    return s;
}

TEST_F(ChatTablesTest, TheSessionListIsReplacedWholeAndReadBackInOrderForTheGivenUser) {
    store->insertMessageSyncSessionWithSessions({session(0, 0), session(1, 0), session(0, 1, 8)});
    // Shorter than the first list and with type 2 ahead of type 0. Neither a leftover row nor
    // sorting by type would pass the checks below.
    store->insertMessageSyncSessionWithSessions({session(0, 2, 3), session(0, 0)});
    auto sessions = store->querySessions(42);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]->sessionType, 2);
    EXPECT_EQ(sessions[0]->topicId, 3);
    EXPECT_EQ(sessions[1]->sessionType, 0);
    EXPECT_EQ(sessions[1]->topicId, -1);
    for (const auto& s : sessions) {
        // The table does not supply this value: the helper sets no user, and the 42 is the one
        // handed to the query.
        EXPECT_EQ(s->userId, 42);
        EXPECT_EQ(s->sessionIndex, 0);
        EXPECT_TRUE(s->receiverIds.empty());
    }

    // Storing an empty list is a replacement too, so it clears the table and is not skipped as
    // having nothing to do.
    store->insertMessageSyncSessionWithSessions({});
    EXPECT_TRUE(store->querySessions(42).empty());
}

TEST_F(ChatTablesTest, ASessionIsLinkedByIndexAndTypeAndFoundByItsConversation) {
    // Index 1 occurs with types 0 and 1, and type 0 with indexes 0 and 1. Neither value names a
    // session alone, so the link has to match both.
    store->insertMessageSyncSessionWithSessions({session(0, 0), session(1, 0), session(1, 1)});
    EXPECT_EQ(store->querySessionWithTopicId(12, 42), nullptr);
    // -1 is the conversation id of a session not linked yet, and all three have it here. The query
    // answers just one, the first stored.
    auto unlinked = store->querySessionWithTopicId(-1, 42);
    ASSERT_NE(unlinked, nullptr);
    EXPECT_EQ(unlinked->sessionIndex, 0);

    store->updateMessageSyncSessionWithSessionInfo(session(1, 1, 12));
    auto found = store->querySessionWithTopicId(12, 42);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sessionIndex, 1);
    EXPECT_EQ(found->sessionType, 1);
    EXPECT_EQ(found->topicId, 12);
    EXPECT_EQ(found->userId, 42);
    // One linked row shows that the session with the same index and type 0 was left alone.
    EXPECT_EQ(count("select count(*) from message_sync_session_table where message_sync_session_topic_id = 12"), 1);
}

// ---- Indexes -----------------------------------------------------------------------------------------

TEST_F(ChatTablesTest, TheDuplicateCheckThePagesAndTheStatesReadThroughIndexes) {
    // The remainder of i by 3 spreads the thirty messages over conversations 0, 1 and 2, ten in
    // each, while every state row has a terminate id of its own.
    for (int i = 1; i <= 30; ++i) {
        store->insertMessageWithMessage(message(i, 5, i % 3, 100 + i));
        store->insertMessageStateWithMsgId(i, 1000 + i, 5, 1);
    }
    struct Statement {
        const char* sql;
        std::vector<MISSQLValue> args;
    };
    const Statement statements[] = {
        {"select * from message_table where message_originate_id = ? and message_sender_id = ?", {1, 5}},
        {"select * from message_table where message_topic_id = ? order by message_receive_time desc limit ? , 10",
         {1, 0}},
        {"select * from message_state_table where message_id = ?", {1}},
        {"update message_state_table set message_state = ? where message_terminate_id = ?", {3, 1001}},
    };
    // SQLite is asked for its plan and the statement itself is not run, so the update changes no
    // row. The arguments still have to be bound to match the placeholders.
    for (const auto& statement : statements) {
        SCOPED_TRACE(statement.sql);
        std::string plan;
        auto rs = store->db()->executeQuery(std::string("explain query plan ") + statement.sql, statement.args);
        ASSERT_NE(rs, nullptr);
        while (rs && rs->next()) plan += rs->stringForColumn("detail").value_or("") + "; ";
        EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << plan;
        // A temporary B-tree in the plan means SQLite sorts the rows itself. The page query must
        // get its time order from the index, or each page would cost a sort of the whole
        // conversation.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

TEST_F(ChatTablesTest, AFileWithoutTheMessageIndexesGainsThemAtOpening) {
    store->insertMessageWithMessage(message(9, 5, 1, 100));
    for (const char* name : {"message_table_originate_id", "message_table_topic_time", "message_state_table_message_id",
                             "message_state_table_terminate_id"})
        store->db()->executeUpdate(std::string("drop index ") + name);
    // A second row of one server id, as an older file may hold: the indexes are not unique.
    store->db()->executeUpdate("insert into message_table (message_originate_id, message_sender_id) values (9, 7)");
    // Opening the file has to create whatever index is missing. With two rows of server id 9
    // present, a unique index on that column could not be built.
    store->setUserDBWithUserId(7);
    // The pattern takes in the message table and the state table alike, and the four are those
    // dropped above.
    EXPECT_EQ(count("select count(*) from sqlite_master where type = 'index' and tbl_name like 'message%'"), 4);
    EXPECT_EQ(count("select count(*) from message_table where message_originate_id = 9"), 2);
}

} // namespace
