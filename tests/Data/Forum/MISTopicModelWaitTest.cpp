// When a topic model asks the server and when it answers from the store: by network and
// socket, and how every wait for the server ends, also when no reply will come.
#include "Data/Forum/ForumModelFixture.h"

using namespace forummodeltest;
using namespace sessiontest;
using namespace forumwire;

namespace {

// Set apart from Socket because a row may pair them freely: UnreachableRefreshWhileConnected has a
// live socket and still expects no request.
enum class Network { Unreachable, Reachable };
enum class Socket { Down, Connecting, Connected };
enum class Call { Refresh, LoadMore };
// What happens after the call.
enum class Then { Nothing, LoadMoreAgain, Connect, ErrorReply, SocketCloses, RefreshAgain };

// One row of the table: the state to set up, the call to make, what follows it and what must hold
// then. A row with busyAfter true needs empty answers, because the test goes on to send a reply
// and then expects exactly one recorded call.
struct WaitCase {
    const char* name;
    bool homepage;
    Network network;
    Socket socket;
    Call call;
    Then then;
    // Browse requests for the row's own feed, compared while the session is still connected after
    // the steps.
    size_t browsesSent;
    // What the screen is told before any reply.
    std::vector<std::string> answers;
    bool busyAfter;
};

// The window starts as the newest stored page, 25 down to 16.
const std::string kNewest = "refresh [" + idsDown(25, 16) + "]";
// The ten stored topics below the first page. Topics 5 to 1 stay in the store, so a second load
// more that was served as well would show up as an extra call.
const std::string kOlder = "load more [" + idsDown(15, 6) + "]";

// With the network unreachable or no socket, the store answers and no browse is expected. With a
// connection one browse goes out, and a refusal or a closed socket falls back to the same stored
// page that an offline call gives.
const WaitCase kWaitCases[] = {
    {"UnreachableRefresh", false, Network::Unreachable, Socket::Down, Call::Refresh, Then::Nothing, 0, {kNewest}, false},
    {"UnreachableRefreshWhileConnected", false, Network::Unreachable, Socket::Connected, Call::Refresh, Then::Nothing, 0,
     {kNewest}, false},
    {"UnreachableLoadMoreTwice", false, Network::Unreachable, Socket::Connected, Call::LoadMore, Then::LoadMoreAgain, 0,
     {kOlder}, false},
    {"NoSocketRefresh", false, Network::Reachable, Socket::Down, Call::Refresh, Then::Nothing, 0, {kNewest}, false},
    {"NoSocketLoadMoreTwice", false, Network::Reachable, Socket::Down, Call::LoadMore, Then::LoadMoreAgain, 0, {kOlder},
     false},
    {"ConnectingRefresh", false, Network::Reachable, Socket::Connecting, Call::Refresh, Then::Connect, 1, {}, true},
    {"RefusedRefresh", false, Network::Reachable, Socket::Connected, Call::Refresh, Then::ErrorReply, 1, {kNewest},
     false},
    {"RefusedHomepageRefresh", true, Network::Reachable, Socket::Connected, Call::Refresh, Then::ErrorReply, 1,
     {kNewest}, false},
    {"RefusedLoadMore", false, Network::Reachable, Socket::Connected, Call::LoadMore, Then::ErrorReply, 1, {kOlder},
     false},
    {"SocketClosesDuringLoadMore", false, Network::Reachable, Socket::Connected, Call::LoadMore, Then::SocketCloses, 1,
     {kOlder}, false},
    {"SocketClosesDuringHomepageLoadMore", true, Network::Reachable, Socket::Connected, Call::LoadMore,
     Then::SocketCloses, 1, {kOlder}, false},
    {"RefreshWhileRefreshing", false, Network::Reachable, Socket::Connected, Call::Refresh, Then::RefreshAgain, 1, {},
     true},
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of the
// struct's bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class TopicModelWaitTest : public ForumModelFixture, public ::testing::WithParamInterface<WaitCase> {
protected:
    void call(Call c) {
        if (c == Call::Refresh)
            model->fetchRefreshTopics();
        else
            model->fetchLoadMoreTopics();
    }

    // Declared before the model, so the fixture lets go of the model first and the screen is still
    // there while it is torn down.
    std::shared_ptr<RecordingTopicDelegate> screen = std::make_shared<RecordingTopicDelegate>();
    std::shared_ptr<MISTopicModel> model;
};

TEST_P(TopicModelWaitTest, TheModelAsksTheServerOnlyWhenARequestCanReachItAndEveryWaitEnds) {
    const WaitCase& c = GetParam();
    // The homepage feed and the forum feed have request codes of their own; in both, the reply
    // code is the request code plus one.
    const int16_t browse = c.homepage ? 0x4115 : 0x4103;
    const int16_t browseReply = c.homepage ? 0x4116 : 0x4104;
    storeForums({{kForum, "三年级1班"}});
    storeTopics(1, 25);
    model = c.homepage ? MISTopicModel::initWithDelegateUserId(screen, kAuthor)
                       : MISTopicModel::initWithDelegateAndForumId(screen, kForum);
    // Fills the window from the store before the call under test. It leaves nothing in
    // screen->calls, as the rows that expect no answers show.
    model->fetchLocalLatestTopics();

    if (c.socket == Socket::Connected) online();
    // Comes after online(), so that a row can have a connected socket and an unreachable network
    // together.
    if (c.network == Network::Unreachable) setReachable(false);
    if (c.socket == Socket::Connecting) {
        session->connectToServer();
        // isConnected() already holds right after connectToServer(), so the model has to take this
        // state as one in which a reply can come.
        ASSERT_TRUE(session->isConnected());
    }

    call(c.call);
    switch (c.then) {
    case Then::Nothing:
        // No time is advanced here, so an offline refresh must have answered within the call
        // itself.
        break;
    case Then::LoadMoreAgain:
        model->fetchLoadMoreTopics();
        EXPECT_TRUE(screen->calls.empty());
        // An offline load more is answered half a second later, unlike a refresh: nothing at 0.49,
        // the page at 0.49 + 0.01 = 0.5. The model counts as busy meanwhile, so the second call is
        // dropped and a single page arrives.
        EXPECT_TRUE(model->isOperating());
        advance(0.49);
        EXPECT_TRUE(screen->calls.empty());
        advance(0.01);
        break;
    case Then::Connect:
        EXPECT_TRUE(model->isOperating());
        // The refresh was asked before the connection was ready; the request must still reach the
        // server, once.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(browse) == 1; }));
        break;
    case Then::ErrorReply:
        reply(browseReply, 1, errorText("请稍后再试"));
        break;
    case Then::SocketCloses:
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return !screen->calls.empty(); }));
        break;
    case Then::RefreshAgain:
        // The first refresh is still out, so this one must send nothing: the row expects one
        // browse in total.
        model->fetchRefreshTopics();
        break;
    }

    if (session->isConnected()) {
        EXPECT_EQ(sentCount(browse), c.browsesSent);
        // The codes are swapped on purpose: the other feed's browse must never have been asked.
        EXPECT_EQ(server->requestCount(c.homepage ? 0x4103 : 0x4115), 0u);
    }
    EXPECT_EQ(screen->calls, c.answers);
    EXPECT_EQ(model->isOperating(), c.busyAfter);
    // Past this point go ConnectingRefresh and RefreshWhileRefreshing, whose request is still
    // unanswered.
    if (!c.busyAfter) return;

    // The reply ends the wait: a topic deleted, nothing to fetch, the newest page.
    reply(browseReply, 0, browseBody(1, {change(25, 2)}));
    // With topic 25 deleted, the page starts at 24 and topic 15 moves up from the store to keep it
    // at ten.
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [" + idsDown(24, 15) + "]"});
    EXPECT_FALSE(model->isOperating());
    EXPECT_EQ(server->requestCount(0x4121), 0u);
    // Answered, the model waits for nothing that a closed socket could end.
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    drain();
    EXPECT_EQ(screen->calls.size(), 1u);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TopicModelWaitTest, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Waits for topics in full -----------------------------------------------------------------

class TopicModelFetchWaitTest : public ForumModelFixture {
protected:
    // A feed whose refresh reply named topic 26 as new: the model waits for it in full.
    void waitingForTopic26() {
        storeTopics(1, 25);
        model = MISTopicModel::initWithDelegateAndForumId(screen, kForum);
        model->fetchLocalLatestTopics();
        online();
        model->fetchRefreshTopics();
        reply(0x4104, 0, browseBody(1, {change(26, 1)}));
        // Topic 26 is not in the store, so the model asks for it with 0x4121 and tells the screen
        // nothing until that ends. The tests that call this helper start from here, with one fetch
        // out.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4121) == 1; }));
        ASSERT_TRUE(model->isOperating());
        ASSERT_TRUE(screen->calls.empty());
    }

    std::shared_ptr<RecordingTopicDelegate> screen = std::make_shared<RecordingTopicDelegate>();
    std::shared_ptr<MISTopicModel> model;
};

TEST_F(TopicModelFetchWaitTest, ARefusedFetchAnswersWithTheStoresNewestPage) {
    waitingForTopic26();
    // Topic 26 never reached the store, so the page is 25 to 16, as if nothing new had been named.
    reply(0x4122, 2, errorText("话题不存在"));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [" + idsDown(25, 16) + "]"});
    EXPECT_FALSE(model->isOperating());
}

// Another model asked the server last: the answer to the model's own fetch is its all
// the same.
TEST_F(TopicModelFetchWaitTest, ItsOwnFetchsAnswerIsItsWhoeverAskedLast) {
    waitingForTopic26();
    auto otherScreen = std::make_shared<RecordingTopicDelegate>();
    auto other = MISTopicModel::initWithDelegateAndForumId(otherScreen, kOtherForum);
    // Makes the other model the latest to ask, so a reply handed to whoever asked last would miss
    // the waiting one.
    other->getUserInfo(9);
    reply(0x4122, 0, getTopicBody({fullTopic(26, "新话题")}));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [" + idsDown(26, 17) + "]"});
    EXPECT_FALSE(model->isOperating());
    EXPECT_TRUE(store->queryTopicWithId(26));
    EXPECT_TRUE(otherScreen->calls.empty());
}

// Another model's homepage answer, and its refusal, are that model's: the fetch still waits.
TEST_F(TopicModelFetchWaitTest, AnotherModelsAnswerOrRefusalLeavesTheWait) {
    waitingForTopic26();
    auto otherScreen = std::make_shared<RecordingTopicDelegate>();
    auto other = MISTopicModel::initWithDelegateUserId(otherScreen, kAuthor);
    other->fetchLoadMoreTopics();
    other->fetchLoadMoreTopics();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4115) == 1; }));
    reply(0x4116, 0, browseBody(1, {}));
    EXPECT_EQ(otherScreen->calls, std::vector<std::string>{"refresh nil"});
    // The count is awaited at one before the first reply and at two before the refusal, so each
    // has a request of the other model to end.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4115) == 2; }));
    reply(0x4116, 2, errorText("失败"));
    EXPECT_EQ(otherScreen->calls.size(), 2u);
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_TRUE(model->isOperating());
}

TEST_F(TopicModelFetchWaitTest, ARefusedListOrCoverIsNoAnswerToTheFetch) {
    waitingForTopic26();
    // Refusals of other request codes: the waiting model must go by the code, not take any failure
    // as the end of its fetch.
    for (int16_t code : {int16_t{0x4102}, int16_t{0x4118}}) reply(code, 2, errorText("失败"));
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_TRUE(model->isOperating());
}

TEST_F(TopicModelFetchWaitTest, AReconnectIsNoAnswerButTheClosedSocketWas) {
    waitingForTopic26();
    // The network coming and going announces a socket change without closing it.
    setReachable(false);
    setReachable(true);
    EXPECT_TRUE(screen->calls.empty());
    server->closeConnections();
    // Only the real close ends the wait, and it ends as a refused fetch does, with the stored
    // page.
    ASSERT_TRUE(runUntil([&] { return !screen->calls.empty(); }));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [" + idsDown(25, 16) + "]"});
    EXPECT_FALSE(model->isOperating());
}

TEST_F(TopicModelFetchWaitTest, AnOfflineLoadMoreEndsWithItsModel) {
    storeTopics(1, 25);
    model = MISTopicModel::initWithDelegateAndForumId(screen, kForum);
    model->fetchLocalLatestTopics();
    setReachable(false);
    model->fetchLoadMoreTopics();
    // The model goes while its half-second answer is pending; advancing a full second passes that
    // moment, and the answer must neither reach the screen nor touch the freed model.
    model.reset();
    advance(1);
    EXPECT_TRUE(screen->calls.empty());
}

// ---- The single topic ---------------------------------------------------------------------------

TEST_F(TopicModelFetchWaitTest, ASingleTopicAsksForNoFeedAndStaysFree) {
    storeTopics(1, 3);
    storeForums({{kForum, "三年级1班"}});
    model = MISTopicModel::initWithDelegateTopicId(screen, 2);
    ASSERT_TRUE(model->topic);
    EXPECT_EQ(model->topic->aId, 2);
    online();
    model->fetchRefreshTopics();
    EXPECT_FALSE(model->isOperating());
    model->fetchLoadMoreTopics();
    EXPECT_FALSE(model->isOperating());
    // Both counts are unsigned, so a sum of zero means that neither feed was browsed, although the
    // session is online.
    EXPECT_EQ(sentCount(0x4103) + server->requestCount(0x4115), 0u);
    EXPECT_TRUE(screen->calls.empty());
}

} // namespace
