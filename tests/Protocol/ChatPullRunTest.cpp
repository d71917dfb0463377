// The run of chat pulls against a server holding a backlog, over the real session,
// the real chat data handler and store, and the fake message server: nothing waiting
// on the server is left behind the cursor, neither by a long backlog, nor by a batch
// or a pushed message the store refused, nor by a run that stalled, whatever is pushed
// meanwhile; each message is stored once. A server whose pages go backwards is not
// asked for ever, and a store that keeps refusing is asked less and less often.
#include "Protocol/ChatWire.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <atomic>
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
// by cursor as the server does (the 10 after it, and how many wait after those); a
// message that comes while a chosen pull is out, after its page was computed, pushed
// before the page goes out and then waiting like the others; and one odd answer at a
// chosen pull.
struct Backlog {
    enum class Odd {
        None,
        // A failed reply.
        Refused,
        // No messages, though some wait.
        Empty,
        // A page from further back than the cursor, with a remainder.
        Backwards,
    };

    std::mutex mutex;
    std::set<int64_t> waiting;
    int pulls = 0;
    int pushAtPull = -1;
    int64_t pushedId = 0;
    int oddAtPull = -1;
    Odd odd = Odd::None;

    std::vector<std::shared_ptr<MISMessagePacket>> answer(const testsupport::FakeMessageServer::Request& request) {
        auto body = request.body();
        const int count = body->readByte();
        const int64_t cursor = body->readLong();
        std::lock_guard<std::mutex> lock(mutex);
        ++pulls;
        if (pulls == oddAtPull && odd == Odd::Refused) return {packetOf(0x2108, 3, errorText("稍后再试"))};
        const int64_t from = pulls == oddAtPull && odd == Odd::Backwards ? cursor - 7 : cursor;
        const int pageSize = pulls == oddAtPull ? (odd == Odd::Empty ? 0 : 4) : count;
        std::vector<chatwire::Record> batch;
        auto it = waiting.upper_bound(from);
        for (; it != waiting.end() && static_cast<int>(batch.size()) < pageSize; ++it) batch.push_back(recordOf(*it));
        const auto remain = static_cast<int32_t>(std::distance(it, waiting.end()));
        std::vector<std::shared_ptr<MISMessagePacket>> out;
        if (pulls == pushAtPull) {
            waiting.insert(pushedId);
            out.push_back(packetOf(0x2103, 0, chatwire::pushBody(kTeacherId, {recordOf(pushedId)})));
        }
        out.push_back(packetOf(0x2108, 0, chatwire::pullBody(remain, batch)));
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

    // The run was refused: its retry is armed for `seconds` from now, and when it fires
    // the run is asked again. It is fired where it stands rather than by moving the
    // clock: minutes of a server silent on the clock would end the connection.
    void retriedAfter(double seconds) {
        EXPECT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Refused);
        const auto timer = session->msgPullRetryTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_DOUBLE_EQ(timer->fireDate() - platform::Clock::now(), seconds);
        const size_t asked = server->requestCount(0x2107);
        timer->fire();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) > asked; }));
        untilPullsStop();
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

// A server whose pages go back and forth between two ranges, each with a remainder,
// would be asked as fast as it answers, for ever: the run ends at the first page that
// does not raise the cursor, and a push resumes it no further than that. The fake
// answers 50 pulls at most, so that a run that never ends still lets the test end.
TEST_F(ChatPullRunTest, PagesThatGoBackwardsEndTheRun) {
    auto pulls = std::make_shared<std::atomic<int>>(0);
    server->onCommand(0x2107, [pulls](const testsupport::FakeMessageServer::Request&) {
        const int n = ++*pulls;
        std::vector<std::shared_ptr<MISMessagePacket>> out;
        if (n > 50) return out;
        std::vector<chatwire::Record> page;
        for (int64_t id = n % 2 ? 11 : 1; static_cast<int>(page.size()) < 10; ++id) page.push_back(recordOf(id));
        out.push_back(packetOf(0x2108, 0, chatwire::pullBody(5, page)));
        return out;
    });
    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_EQ(server->requestCount(0x2107), 2u);
    EXPECT_EQ(stored(), ids(1, 20));
    EXPECT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Stalled);

    reply(0x2103, 0, chatwire::pushBody(kTeacherId, {recordOf(30)}));
    untilPullsStop();
    EXPECT_EQ(server->requestCount(0x2107), 4u);
    EXPECT_EQ(stored(), ids(1, 20, {30}));
}

// A run that stalled (a failed reply, or a batch that did not raise the cursor) goes
// on at the next push: what waits is not left unseen until the next sign-in.
struct Stall {
    const char* name;
    Backlog::Odd odd;
};
void PrintTo(const Stall& c, std::ostream* os) { *os << c.name; }

class ChatPullStalledRunTest : public ChatPullRunTest, public ::testing::WithParamInterface<Stall> {};

TEST_P(ChatPullStalledRunTest, TheNextPushResumesTheRun) {
    waiting(1, 25);
    backlog->oddAtPull = 2;
    backlog->odd = GetParam().odd;
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_EQ(server->requestCount(0x2107), 2u);
    ASSERT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Stalled);
    ASSERT_EQ(stored(), ids(1, 10));

    pushNow(30);
    EXPECT_EQ(stored(), ids(1, 25, {30}));
    EXPECT_EQ(setting->lastReceivedMsgID, 30);
    EXPECT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Done);
}

INSTANTIATE_TEST_SUITE_P(Stalls, ChatPullStalledRunTest,
                         ::testing::Values(Stall{"ARefusedReply", Backlog::Odd::Refused},
                                           Stall{"ABatchThatBringsNothingNew", Backlog::Odd::Empty},
                                           Stall{"APageFromFurtherBack", Backlog::Odd::Backwards}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pushed message the store refuses waits on the server behind the cursor, whatever
// the run stands at: once the store takes writes again, a pull fetches it, and no later
// push moves the cursor past it first.
struct RefusedPush {
    const char* name;
    // Refused while the run's last pull is out, its page computed before the message
    // came; else once the run is done.
    bool whileAPullIsOut;
    // Pushed once the store takes writes again; else nothing is, and the retry timer fires.
    bool pushOnceFreed;
};
void PrintTo(const RefusedPush& c, std::ostream* os) { *os << c.name; }

class ChatPullRefusedPushTest : public ChatPullRunTest, public ::testing::WithParamInterface<RefusedPush> {};

const char kRefuse30[] = "create trigger refuse before insert on message_table when new.message_originate_id = 30 "
                         "begin select raise(abort, 'database or disk is full'); end";

TEST_P(ChatPullRefusedPushTest, TheMessageIsStoredAfterTheNextPull) {
    waiting(1, 5);
    if (GetParam().whileAPullIsOut) {
        backlog->pushAtPull = 1;
        backlog->pushedId = 30;
    }
    ASSERT_NO_FATAL_FAILURE(signIn({kRefuse30}));
    if (!GetParam().whileAPullIsOut) {
        ASSERT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Done);
        pushNow(30);
    }
    EXPECT_EQ(stored(), ids(1, 5));
    EXPECT_EQ(setting->lastReceivedMsgID, 5);

    run({"drop trigger refuse"});
    if (GetParam().pushOnceFreed) {
        pushNow(31);
    } else {
        settleIO(0.2);
        ASSERT_NO_FATAL_FAILURE(retriedAfter(MISMessageHandler::kMsgPullRetryDelay));
    }
    std::vector<int64_t> pushed{30};
    if (GetParam().pushOnceFreed) pushed.push_back(31);
    EXPECT_EQ(stored(), ids(1, 5, pushed));
    EXPECT_EQ(setting->lastReceivedMsgID, pushed.back());
    EXPECT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Done);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ChatPullRefusedPushTest,
    ::testing::Values(RefusedPush{"WhileNothingIsOwedThenAPushOnceFreed", false, true},
                      RefusedPush{"WhileNothingIsOwedThenTheRetryTimer", false, false},
                      RefusedPush{"WhileAPullIsOutThenAPushOnceFreed", true, true},
                      RefusedPush{"WhileAPullIsOutThenTheRetryTimer", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A store that keeps refusing (a full disk) is asked again after 5 s, then after twice
// as long each time, never more than 5 minutes apart; a batch it keeps brings the wait
// back to 5 s.
TEST_F(ChatPullRunTest, ARefusedRunIsRetriedTwiceAsLateEachTimeUpToFiveMinutes) {
    waiting(1, 30);
    ASSERT_NO_FATAL_FAILURE(
        signIn({"create trigger refuse before insert on message_table "
                "begin select raise(abort, 'database or disk is full'); end"}));
    ASSERT_EQ(server->requestCount(0x2107), 1u);
    ASSERT_TRUE(stored().empty());
    for (double seconds : {5.0, 10.0, 20.0, 40.0, 80.0, 160.0, 300.0, 300.0}) {
        SCOPED_TRACE(seconds);
        ASSERT_NO_FATAL_FAILURE(retriedAfter(seconds));
        EXPECT_EQ(setting->lastReceivedMsgID, 0);
    }

    // The store keeps the first batch, and refuses the second.
    run({"drop trigger refuse", kDiskFull});
    ASSERT_NO_FATAL_FAILURE(retriedAfter(300));
    EXPECT_EQ(stored(), ids(1, 10));
    ASSERT_NO_FATAL_FAILURE(retriedAfter(5));
    ASSERT_NO_FATAL_FAILURE(retriedAfter(10));

    run({"drop trigger refuse"});
    ASSERT_NO_FATAL_FAILURE(retriedAfter(20));
    EXPECT_EQ(stored(), ids(1, 30));
    EXPECT_EQ(session->msgPullState(), MISMessageHandler::MsgPullState::Done);
    EXPECT_EQ(session->msgPullRetryTimer(), nullptr);
}

} // namespace
} // namespace chatpullruntest
