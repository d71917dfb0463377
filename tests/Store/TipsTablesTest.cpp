// The teacher's sent text notices with their receivers, as the notice query server
// lists them and the offline sent-notice page reads them back.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"

#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"
#include "Platform/Log.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tips = std::vector<std::shared_ptr<MISTipsMessage>>;

// Leaves the user id unset: storing a notice works it out from the number and role given here, so
// the tests can tell a linked receiver from an unlinked one.
std::shared_ptr<MISTipsMessageReceiver> receiver(const std::string& mobile, int8_t role) {
    auto r = MISTipsMessageReceiver::create();
    r->receiveMobile = mobile;
    r->receiveRole = role;
    r->receiveErrorCode = 3; // kept in memory only
    return r;
}

// A notice sent `id` seconds after a fixed time, so that newer ids are newer notices.
std::shared_ptr<MISTipsMessage> tip(int64_t id, std::vector<std::shared_ptr<MISTipsMessageReceiver>> receivers = {
                                                    receiver("13800000009", 2)}) {
    auto m = MISTipsMessage::create();
    m->messageId = id;
    m->sessionType = 4;
    m->author = "1001";
    m->authorName = "王老师";
    m->content = "通知" + std::to_string(id);
    m->messageType = 9;
    // The fraction shows whether times survive storage as real numbers. For id 7 this gives
    // 1700000007.123, the value the read-back test expects.
    m->time = platform::Date{1700000000.123 + static_cast<double>(id)};
    m->mtReceivers = std::move(receivers);
    return m;
}

// "25 24 23": the ids of a page, in order.
std::string idsOf(const Tips& tips) {
    std::string out;
    // The space goes in front of every id but the first, so an empty page gives an empty string
    // and no page ends in a space.
    for (const auto& t : tips) out += (out.empty() ? "" : " ") + std::to_string(t->messageId);
    return out;
}

// The base fixture supplies the open `store` and the `count` helper. What is added here reads the
// receivers table directly, so that a test can check the stored rows apart from the store's own
// queries.
class TipsTablesTest : public testsupport::UserDatabaseFixture {
protected:
    // "message_id user_id mobile role" of every receiver row, in storage order.
    std::vector<std::string> receiverRows() {
        std::vector<std::string> rows;
        // Ordering by rowid gives insertion order, and a row updated in place keeps its position.
        // A failed query gives an empty list rather than a crash.
        auto rs = store->db()->executeQuery("select * from tips_receivers_table order by rowid");
        while (rs && rs->next())
            rows.push_back(std::to_string(rs->longLongIntForColumn("message_id")) + " " +
                           std::to_string(rs->longLongIntForColumn("user_id")) + " " +
                           rs->stringForColumn("message_receiveMobile").value_or("NULL") + " " +
                           std::to_string(rs->intForColumn("message_receiveRole")));
        return rows;
    }

    // A parent contact (type 2) of that user id and phone number.
    void storeParent(int64_t userId, const std::string& phone) {
        auto p = MISContactTeacherProtocolParent::create();
        // The contact id is kept different from the user id. For user 5005 it is 5105, so a
        // receiver linked through the wrong one would show up in the rows.
        p->parentContactID = userId + 100;
        p->parentID = userId;
        p->parentName = "李四";
        p->parentPhone = phone;
        p->parentFriendState = 1;
        store->insertContactWithContactTeacherProtocolParents({p}, false);
    }
};

TEST_F(TipsTablesTest, ANoticeReadsBackWithEveryFieldAndItsReceivers) {
    auto m = tip(7, {receiver("13800000001", 2), receiver("13800000002", 3)});
    // A negative type checks that the sign survives the round trip: the same byte read back as
    // unsigned would be 249.
    m->messageType = static_cast<int8_t>(-7);
    store->insertTipsWithNoticeMessages({m});

    // A last id of 0 sets no upper bound, so the page starts at the newest notice.
    const Tips sent = store->querySendedNoticeMessageWithLastMsgId(0, 10);
    ASSERT_EQ(sent.size(), 1u);
    const auto& back = *sent[0];
    EXPECT_EQ(back.messageId, 7);
    EXPECT_EQ(back.sessionType, 4);
    EXPECT_EQ(back.author, "1001");
    EXPECT_EQ(back.authorName, "王老师");
    EXPECT_EQ(back.content, "通知7");
    EXPECT_EQ(back.messageType, -7);
    ASSERT_TRUE(back.time.has_value());
    EXPECT_DOUBLE_EQ(back.time->seconds, 1700000007.123);
    ASSERT_EQ(back.mtReceivers.size(), 2u);
    EXPECT_EQ(back.mtReceivers[0]->receiveMobile, "13800000001");
    EXPECT_EQ(back.mtReceivers[0]->receiveRole, 2);
    // The helper set 3, but the column does not exist in the table, so a receiver read back has 0.
    EXPECT_EQ(back.mtReceivers[0]->receiveErrorCode, 0) << "not stored";
    EXPECT_EQ(back.mtReceivers[1]->receiveMobile, "13800000002");
    EXPECT_EQ(back.mtReceivers[1]->receiveRole, 3);
    // The notice row holds only how many receivers it was stored with, here 2. The receivers
    // themselves are rows of the other table.
    EXPECT_EQ(count("select message_receivers from tips_table"), 2);
    EXPECT_EQ(count("select message_session_type from tips_table"), 4);
}

// Receivers that match no contact all have user id 0: each is still a receiver of its own.
TEST_F(TipsTablesTest, TwoReceiversMatchingNoContactKeepARowEach) {
    store->insertTipsWithNoticeMessages({tip(7, {receiver("13800000001", 2), receiver("13800000002", 2)})});
    // Both rows share message 7 and user 0, so only the number tells them apart. Matching rows on
    // message and user id alone would let the second receiver overwrite the first.
    EXPECT_EQ(receiverRows(), (std::vector<std::string>{"7 0 13800000001 2", "7 0 13800000002 2"}));
    const auto back = store->queryReceiversWithMessageId(7);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->userId, 0);
    EXPECT_EQ(back[1]->receiveMobile, "13800000002");
}

TEST_F(TipsTablesTest, AReceiverIsLinkedToTheContactOfItsNumberAndRole) {
    // The parent has to be stored first, because the link is looked up while the notice is being
    // written.
    storeParent(5005, "13800000005");
    store->insertTipsWithNoticeMessages({tip(7, {receiver("13800000005", 2), receiver("13800000005", 1)})});
    // The same number as a teacher is another receiver, and no contact of this teacher.
    EXPECT_EQ(receiverRows(), (std::vector<std::string>{"7 5005 13800000005 2", "7 0 13800000005 1"}));
}

TEST_F(TipsTablesTest, StoringAListAgainKeepsOneRowPerNoticeAndReceiverAndRelinksTheContact) {
    const Tips list = {tip(7, {receiver("13800000001", 2), receiver("13800000002", 2)}), tip(8)};
    store->insertTipsWithNoticeMessages(list);
    // This contact arrives after the first store, when its receiver was written with user id 0.
    // Storing the list again must find that row by number and role, since the user id itself
    // changes from 0 to 5001.
    storeParent(5001, "13800000001");
    list[0]->content = "改过";
    store->insertTipsWithNoticeMessages(list);

    EXPECT_EQ(count("select count(*) from tips_table"), 2);
    EXPECT_EQ(receiverRows(), (std::vector<std::string>{"7 5001 13800000001 2", "7 0 13800000002 2",
                                                        "8 0 13800000009 2"}));
    // Newest comes first, so notice 8 is at index 0 and the changed notice 7 at index 1.
    EXPECT_EQ(store->querySendedNoticeMessageWithLastMsgId(0, 10)[1]->content, "改过");
}

TEST_F(TipsTablesTest, AReceiverTheNewListNoLongerNamesStays) {
    store->insertTipsWithNoticeMessages({tip(7, {receiver("13800000001", 2), receiver("13800000002", 2)})});
    store->insertTipsWithNoticeMessages({tip(7, {receiver("13800000002", 2)})});
    // The count follows the latest list, which named one receiver, while the query below collects
    // both rows kept in the receivers table. The two numbers can therefore differ.
    EXPECT_EQ(count("select message_receivers from tips_table"), 1);
    EXPECT_EQ(store->querySendedNoticeMessageWithLastMsgId(0, 10)[0]->mtReceivers.size(), 2u);
}

TEST_F(TipsTablesTest, PagesGoBelowTheLastIdShown) {
    Tips list;
    for (int64_t id = 1; id <= 25; ++id) list.push_back(tip(id));
    store->insertTipsWithNoticeMessages(list);

    const Tips first = store->querySendedNoticeMessageWithLastMsgId(0, 10);
    EXPECT_EQ(idsOf(first), "25 24 23 22 21 20 19 18 17 16");
    // The bound is exclusive: the first page ends at 16, so the second starts at 15 and no notice
    // is shown twice.
    const Tips second = store->querySendedNoticeMessageWithLastMsgId(first.back()->messageId, 10);
    EXPECT_EQ(idsOf(second), "15 14 13 12 11 10 9 8 7 6");
    const Tips third = store->querySendedNoticeMessageWithLastMsgId(second.back()->messageId, 10);
    EXPECT_EQ(idsOf(third), "5 4 3 2 1");
    EXPECT_TRUE(store->querySendedNoticeMessageWithLastMsgId(1, 10).empty());
    // Every notice of a page comes with its receivers.
    for (const auto& t : third) EXPECT_EQ(t->mtReceivers.size(), 1u) << t->messageId;
}

TEST_F(TipsTablesTest, ANoticeWithoutReceiversIsStoredButIsNoSentNotice) {
    store->insertTipsWithNoticeMessages({tip(7, {}), tip(8)});
    EXPECT_EQ(count("select message_receivers from tips_table where message_id = 7"), 0);
    EXPECT_EQ(idsOf(store->querySendedNoticeMessageWithLastMsgId(0, 10)), "8");
    // The stored receiver count decides the kind: 0 makes a received notice, more than 0 a sent
    // one. The next query ignores the kind and returns both.
    EXPECT_EQ(idsOf(store->queryReceivedNoticeMessageWithLastMsgId(0, 10)), "7");
    EXPECT_EQ(idsOf(store->queryNoticeTipsWithLastMsgId(0, 10)), "8 7");
    // The arguments are the last id, the session type and the page size. Below 8 with type 4
    // leaves notice 7, while type 3 matches nothing because the helper gives every notice type 4.
    EXPECT_EQ(idsOf(store->queryTipsWithLastMsgId(8, 4, 10)), "7");
    EXPECT_TRUE(store->queryTipsWithLastMsgId(0, 3, 10).empty());
}

TEST_F(TipsTablesTest, AnEmptyListStartsNoTransaction) {
    // Another connection holds the write lock: a transaction begun now would fail, logged.
    auto other = MISDatabase::databaseWithPath(store->db()->databasePath());
    ASSERT_TRUE(other->open());
    // An immediate transaction takes the write lock at once, whereas a plain begin would wait for
    // the first write and leave the file unlocked.
    ASSERT_TRUE(other->executeUpdate("begin immediate transaction"));
    {
        platform::log::Capture capture;
        store->insertTipsWithNoticeMessages({});
        EXPECT_EQ(capture.count(platform::log::Level::Error), 0u);
    }
    {
        platform::log::Capture capture;
        // The counterpart of the empty list: without an error here, the zero count above would
        // prove nothing about the lock.
        store->insertTipsWithNoticeMessages({tip(1)});
        EXPECT_GT(capture.count(platform::log::Level::Error), 0u) << "the lock is seen by a real batch";
    }
    other->executeUpdate("rollback transaction");
    // The batch whose begin failed must not leave the store's connection inside a transaction.
    EXPECT_FALSE(store->db()->inTransaction());
}

TEST_F(TipsTablesTest, MissingNoticesAreSkippedAndStoringOneAnswersTheLastRowId) {
    store->insertTipsWithNoticeMessages({nullptr, tip(7), nullptr});
    EXPECT_EQ(count("select count(*) from tips_table"), 1);
    // The last row written is the receiver's.
    const int64_t rowId = store->insertTipsWithTipMessage(tip(8));
    // A notice's rowid is its message id, so answering with the notice row would give 8. Its
    // receiver is the second row of the other table, so the answer is 2.
    EXPECT_EQ(rowId, count("select max(rowid) from tips_receivers_table"));
    EXPECT_EQ(store->insertTipsWithTipMessage(nullptr), 0);
}

TEST_F(TipsTablesTest, DeletingANoticeLeavesItsReceivers) {
    store->insertTipsWithNoticeMessages({tip(7), tip(8)});
    store->deleteTipMessageWithMsgId(7);
    EXPECT_EQ(idsOf(store->querySendedNoticeMessageWithLastMsgId(0, 10)), "8");
    // Only the notice row goes. Its receiver can still be read by message id, though no page leads
    // to it any more.
    EXPECT_EQ(store->queryReceiversWithMessageId(7).size(), 1u);
}

TEST_F(TipsTablesTest, TheReceiversAreFoundByTheirNoticeThroughAnIndex) {
    auto plan = store->db()->executeQuery("explain query plan select * from tips_receivers_table where message_id = ?",
                                          {1});
    std::string detail;
    while (plan && plan->next()) detail += plan->stringForColumn("detail").value_or("");
    // SQLite's plan names the index when it searches through one; a full scan of the table would
    // leave the word out.
    EXPECT_NE(detail.find("INDEX"), std::string::npos) << detail;
}

TEST_F(TipsTablesTest, WithoutAUserDatabaseNothingIsStoredAndNothingRead) {
    store->releaseUserDB();
    store->insertTipsWithNoticeMessages({tip(7)});
    EXPECT_TRUE(store->querySendedNoticeMessageWithLastMsgId(0, 10).empty());
    EXPECT_TRUE(store->queryReceiversWithMessageId(7).empty());
    store->setUserDBWithUserId(42);
    // Opening a database afterwards and finding no notice shows that the insert made without one
    // was dropped, not held back until a database was there.
    EXPECT_EQ(count("select count(*) from tips_table"), 0);
}

} // namespace
