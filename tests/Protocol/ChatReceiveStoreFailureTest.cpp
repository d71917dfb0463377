// Chat messages the store cannot keep, over the real session, the real chat data
// handler and store, and the fake message server: the pull cursor stops before the
// first such message, the run of pulls ends there, and the next pull brings it again
// with what followed it, each message stored once and in order.
#include "Protocol/ChatWire.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactParent.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <mutex>
#include <ostream>

namespace chatreceivestorefailuretest {
using namespace sessiontest;

namespace {

constexpr int64_t kParentId = 5;
constexpr int64_t kStrangerId = 77;
// The server id of the message the store refuses.
constexpr int64_t kRefusedId = 8;

// One way the user's database fails to keep message 8: the statements that make it
// fail, those that mend it, and who sends message 8.
struct Failure {
    const char* name;
    std::vector<const char*> arm;
    std::vector<const char*> mend;
    int64_t sender;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

const char kRefuseRow[] = "create trigger refuse before insert on message_table when new.message_originate_id = 8 "
                          "begin select raise(abort, 'database or disk is full'); end";
// A deferred foreign key is checked at the commit: the row is written, the commit
// fails and takes it back.
const char kFailCommit[] = "create trigger refuse after insert on message_table when new.message_originate_id = 8 "
                           "begin insert into guard values (1); end";

const Failure kFailures[] = {
    {"TheRowIsRefused", {kRefuseRow}, {"drop trigger refuse"}, kParentId},
    {"TheCommitFails",
     {"pragma foreign_keys = on", "create table guard_parent (id integer primary key)",
      "create table guard (ref integer references guard_parent(id) deferrable initially deferred)", kFailCommit},
     {"drop trigger refuse"},
     kParentId},
    // From a sender the contact list does not hold: kept without a conversation.
    {"AParkedRowIsRefused", {kRefuseRow}, {"drop trigger refuse"}, kStrangerId},
};

class ChatReceiveStoreFailureTest : public SessionFixture, public ::testing::WithParamInterface<Failure> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        auto parent = MISContactParent::create();
        parent->contactID = kParentId;
        parent->contactType = 2;
        parent->alias = "王妈妈";
        contacts->contactCache[kParentId] = parent;
        connectedTeacher();
        chat = MISMessageDataHandler::handler();
        posted.clear();
    }

    void run(const std::vector<const char*>& statements) {
        for (const char* sql : statements) ASSERT_TRUE(MISSQLiteHandler::handler()->db()->executeUpdate(sql)) << sql;
    }

    // The batch 7, 8, 9 with message 8 from the case's sender.
    std::vector<chatwire::Record> batchFrom(int64_t first) const {
        std::vector<chatwire::Record> batch;
        for (int64_t id = first; id <= 9; ++id)
            batch.push_back({.id = id, .sender = id == kRefusedId ? GetParam().sender : kParentId,
                             .timeMS = 1700000000000 + id * 1000});
        return batch;
    }

    // The server answers the next pull with `body`, then marks the end with a logout
    // reply; a pull after that gets no answer.
    void pullAnswered(const std::vector<uint8_t>& body) {
        auto answered = std::make_shared<std::pair<std::mutex, bool>>();
        server->onCommand(0x2107, [body, answered](const testsupport::FakeMessageServer::Request&) {
            std::lock_guard<std::mutex> lock(answered->first);
            std::vector<std::shared_ptr<MISMessagePacket>> out;
            if (!answered->second) {
                out.push_back(packetOf(0x2108, 0, body));
                out.push_back(packetOf(0x1104, 0));
            }
            answered->second = true;
            return out;
        });
        const size_t marks = postedCount(MISNotifyLogout);
        session->pullMsg();
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLogout) > marks; }));
        settleIO(0.3);
    }

    std::vector<int64_t> pullCursors() const {
        std::vector<int64_t> cursors;
        for (const auto& r : server->requestsWithCode(0x2107)) {
            auto body = r.body();
            body->readByte();
            cursors.push_back(body->readLong());
        }
        return cursors;
    }

    // The server ids of the stored messages, in the order they were stored.
    std::vector<int64_t> stored() const {
        std::vector<int64_t> ids;
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery(
            "select message_originate_id from message_table order by message_id");
        while (rs && rs->next()) ids.push_back(rs->longLongIntForColumnIndex(0));
        return ids;
    }

    // The server ids the parent's conversation shows, oldest first.
    std::vector<int64_t> shown() const {
        std::vector<int64_t> ids;
        if (auto t = chat->getTopicWithContactId(kParentId, static_cast<int16_t>(MISTopicReceiverType::Contact)))
            for (const auto& m : t->mMsgs) ids.push_back(m->mOriginateMessageID());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // What the parent's conversation should show of the server ids.
    std::vector<int64_t> fromTheParent(const std::vector<int64_t>& ids) const {
        std::vector<int64_t> kept;
        for (int64_t id : ids)
            if (id != kRefusedId || GetParam().sender == kParentId) kept.push_back(id);
        return kept;
    }

    std::shared_ptr<MISMessageDataHandler> chat;
};

TEST_P(ChatReceiveStoreFailureTest, APulledMessageTheStoreCannotKeepIsPulledAgainWithWhatFollowedIt) {
    run(GetParam().arm);
    // More wait: only the failure ends the run.
    pullAnswered(chatwire::pullBody(5, batchFrom(7)));
    EXPECT_EQ(pullCursors(), std::vector<int64_t>{0});
    EXPECT_EQ(setting->lastReceivedMsgID, 7);
    EXPECT_EQ(stored(), std::vector<int64_t>{7});
    EXPECT_EQ(shown(), std::vector<int64_t>{7});

    run(GetParam().mend);
    server->clearRequests();
    pullAnswered(chatwire::pullBody(0, batchFrom(8)));
    EXPECT_EQ(pullCursors(), std::vector<int64_t>{7});
    EXPECT_EQ(setting->lastReceivedMsgID, 9);
    EXPECT_EQ(stored(), (std::vector<int64_t>{7, 8, 9}));
    EXPECT_EQ(shown(), fromTheParent({7, 8, 9}));
}

TEST_P(ChatReceiveStoreFailureTest, APushTheStoreCannotKeepLeavesTheCursorWhereItWas) {
    setting->lastReceivedMsgID = 3;
    run(GetParam().arm);
    reply(0x2103, 0, chatwire::pushBody(kTeacherId, batchFrom(8)));
    EXPECT_EQ(setting->lastReceivedMsgID, 3);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(shown().empty());

    run(GetParam().mend);
    pullAnswered(chatwire::pullBody(0, batchFrom(8)));
    EXPECT_EQ(pullCursors(), std::vector<int64_t>{3});
    EXPECT_EQ(setting->lastReceivedMsgID, 9);
    EXPECT_EQ(stored(), (std::vector<int64_t>{8, 9}));
    EXPECT_EQ(shown(), fromTheParent({8, 9}));
}

INSTANTIATE_TEST_SUITE_P(Failures, ChatReceiveStoreFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace chatreceivestorefailuretest
