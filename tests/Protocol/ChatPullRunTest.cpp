// The run of chat pulls against a server holding a backlog, over the real session,
// the real chat data handler and store, and the fake message server: nothing waiting
// on the server is left behind the cursor, neither by a long backlog nor by a batch
// the store refused, whatever is pushed meanwhile; each message is stored once.
#include "Protocol/ChatWire.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <mutex>
#include <ostream>
#include <set>

namespace chatpullruntest {
using namespace sessiontest;

namespace {

constexpr int64_t kParentId = 5;

chatwire::Record recordOf(int64_t id) {
    return {.id = id, .sender = kParentId, .timeMS = 1700000000000 + id * 1000};
}

// The server's side of the chat pull: the messages waiting for the teacher, answered
// by cursor as the server does (the 10 after it, and how many wait after those), and
// a message pushed at a chosen pull, which then waits like the others.
struct Backlog {
    std::mutex mutex;
    std::set<int64_t> waiting;
    int pulls = 0;
    int pushAtPull = -1;
    int64_t pushedId = 0;

    std::vector<std::shared_ptr<MISMessagePacket>> answer(const testsupport::FakeMessageServer::Request& request) {
        auto body = request.body();
        const int count = body->readByte();
        const int64_t cursor = body->readLong();
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<chatwire::Record> batch;
        auto it = waiting.upper_bound(cursor);
        for (; it != waiting.end() && static_cast<int>(batch.size()) < count; ++it) batch.push_back(recordOf(*it));
        const auto remain = static_cast<int32_t>(std::distance(it, waiting.end()));
        std::vector<std::shared_ptr<MISMessagePacket>> out{packetOf(0x2108, 0, chatwire::pullBody(remain, batch))};
        if (++pulls == pushAtPull) {
            waiting.insert(pushedId);
            out.push_back(packetOf(0x2103, 0, chatwire::pushBody(kTeacherId, {recordOf(pushedId)})));
        }
        return out;
    }
};

class ChatPullRunTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        auto parent = MISContactParent::create();
        parent->contactID = kParentId;
        parent->contactType = 2;
        parent->alias = "王妈妈";
        contacts->contactCache[kParentId] = parent;
        backlog = std::make_shared<Backlog>();
        auto held = backlog;
        server->onCommand(0x2107, [held](const testsupport::FakeMessageServer::Request& r) { return held->answer(r); });
    }

    void waiting(int64_t first, int64_t last) {
        std::lock_guard<std::mutex> lock(backlog->mutex);
        for (int64_t id = first; id <= last; ++id) backlog->waiting.insert(id);
    }

    // The teacher signs in with contacts and cloud sessions stored; the main page's pull
    // begins the run. `beforeConnecting` runs on the open store first.
    void signIn(const std::vector<const char*>& beforeConnecting = {}) {
        signedInTeacher();
        run(beforeConnecting);
        contacts->available = true;
        sessions->stored = true;
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        connect();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 1; }));
        untilPullsStop();
    }

    void run(const std::vector<const char*>& statements) {
        for (const char* sql : statements) ASSERT_TRUE(MISSQLiteHandler::handler()->db()->executeUpdate(sql)) << sql;
    }

    // Real I/O runs until the session has asked for nothing more for a while.
    void untilPullsStop() {
        for (int rounds = 0; rounds < 400; ++rounds) {
            const size_t before = server->requestCount(0x2107);
            settleIO(0.3);
            if (server->requestCount(0x2107) == before) return;
        }
        ADD_FAILURE() << "the pulls never stopped";
    }

    // The server pushes one message, as it does when it arrives.
    void pushNow(int64_t id) {
        {
            std::lock_guard<std::mutex> lock(backlog->mutex);
            backlog->waiting.insert(id);
        }
        reply(0x2103, 0, chatwire::pushBody(kTeacherId, {recordOf(id)}));
        untilPullsStop();
    }

    // The next sign-in's pull, as the main page asks for it.
    void nextPull() {
        session->pullMsg();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 1; }));
        untilPullsStop();
    }

    // The server ids of the stored messages, in ascending order, repeats kept.
    std::vector<int64_t> stored() const {
        std::vector<int64_t> ids;
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery(
            "select message_originate_id from message_table order by message_originate_id");
        while (rs && rs->next()) ids.push_back(rs->longLongIntForColumnIndex(0));
        return ids;
    }

    static std::vector<int64_t> ids(int64_t first, int64_t last, std::vector<int64_t> more = {}) {
        std::vector<int64_t> all;
        for (int64_t id = first; id <= last; ++id) all.push_back(id);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    std::shared_ptr<Backlog> backlog;
};

// A teacher back from a holiday: more than a hundred batches wait, and a message is
// pushed while the run is still pulling them.
TEST_F(ChatPullRunTest, ALongBacklogIsPulledWholeThoughAMessageIsPushedDuringTheRun) {
    waiting(1, 1015);
    backlog->pushAtPull = 100;
    backlog->pushedId = 2000;
    ASSERT_NO_FATAL_FAILURE(signIn());
    server->clearRequests();
    ASSERT_NO_FATAL_FAILURE(nextPull());
    EXPECT_EQ(stored(), ids(1, 1015, {2000}));
    EXPECT_EQ(setting->lastReceivedMsgID, 2000);
}

// The disk fills while a batch arrives: the run ends at the refused batch, with the
// cursor before it. Whatever comes next, the messages behind the cursor are pulled
// once the store takes writes again, and the pushed one is stored once.
struct Recovery {
    const char* name;
    // Pushed while the store still refuses.
    bool pushWhileRefused;
    // Pushed once it takes writes again.
    bool pushOnceFreed;
};
void PrintTo(const Recovery& c, std::ostream* os) { *os << c.name; }

class ChatPullRefusedRunTest : public ChatPullRunTest, public ::testing::WithParamInterface<Recovery> {};

// Every message from the second batch on is refused, as on a full disk.
const char kDiskFull[] = "create trigger refuse before insert on message_table when new.message_originate_id > 10 "
                         "begin select raise(abort, 'database or disk is full'); end";

TEST_P(ChatPullRefusedRunTest, TheMessagesOfARefusedBatchAreStoredOnceTheStoreTakesWritesAgain) {
    waiting(1, 25);
    ASSERT_NO_FATAL_FAILURE(signIn({kDiskFull}));
    ASSERT_EQ(stored(), ids(1, 10));
    ASSERT_EQ(setting->lastReceivedMsgID, 10);

    if (GetParam().pushWhileRefused) {
        pushNow(30);
        EXPECT_EQ(stored(), ids(1, 10));
        EXPECT_EQ(setting->lastReceivedMsgID, 10);
    }
    run({"drop trigger refuse"});
    if (GetParam().pushOnceFreed) {
        pushNow(31);
    } else {
        // Nothing is pushed: the run is tried again a short while later.
        settleIO(0.2);
        advance(MISMessageHandler::kMsgPullRetryDelay * 2);
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 3; }));
        untilPullsStop();
    }
    std::vector<int64_t> pushed;
    if (GetParam().pushWhileRefused) pushed.push_back(30);
    if (GetParam().pushOnceFreed) pushed.push_back(31);
    EXPECT_EQ(stored(), ids(1, 25, pushed));
    EXPECT_EQ(setting->lastReceivedMsgID, pushed.empty() ? 25 : pushed.back());
    EXPECT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Done);
}

INSTANTIATE_TEST_SUITE_P(Recoveries, ChatPullRefusedRunTest,
                         ::testing::Values(Recovery{"APushOnceTheDiskIsFreed", false, true},
                                           Recovery{"TheRetryTimerOnceTheDiskIsFreed", false, false},
                                           Recovery{"APushRefusedThenTheRetryTimer", true, false},
                                           Recovery{"APushRefusedThenAPushOnceFreed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the server reports nothing more waiting, a push moves the cursor itself; until
// then it leaves it where the run stands.
TEST_F(ChatPullRunTest, APushMovesTheCursorOnlyOnceNothingOlderWaits) {
    waiting(1, 3);
    // Before the sign-in's run: older messages may wait.
    signedInTeacher();
    connect();
    pushNow(40);
    EXPECT_EQ(setting->lastReceivedMsgID, 0);
    EXPECT_EQ(stored(), (std::vector<int64_t>{40}));
    EXPECT_EQ(server->requestCount(0x2107), 0u);

    ASSERT_NO_FATAL_FAILURE(nextPull());
    EXPECT_EQ(stored(), (std::vector<int64_t>{1, 2, 3, 40}));
    EXPECT_EQ(setting->lastReceivedMsgID, 40);
    pushNow(41);
    EXPECT_EQ(setting->lastReceivedMsgID, 41);
}

} // namespace
} // namespace chatpullruntest
