// A wait for the server's answer is begun only with its request, and ends on the answer,
// or through its lost handler when the request could not go out, the connection closed
// before the answer, or a live connection left it unanswered past its deadline.
#include "Protocol/SessionTestSupport.h"

#include "support/WaitProbe.h"

#include "Platform/RunLoop.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/MISTCPHandler.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"

#include <string>

namespace requestwaittest {

using namespace sessiontest;

constexpr int16_t kDetailRequest = 0x6111;

class MISRequestWaitTest : public SessionFixture {
protected:
    // An awaited request: the detail of a notice.
    void ask(MISRequestWait& wait, std::function<void()> lost, int64_t notice = 5) {
        auto body = MISNoticeDetailProtocol::create();
        body->sendMessageID = notice;
        session->getNoticeDetailWithProtocol(body, wait, std::move(lost));
    }
};

TEST_F(MISRequestWaitTest, ARequestAskedWithoutAConnectionIsLostOnTheNextTurnNotInsideTheCall) {
    MISRequestWait wait;
    int lost = 0;
    ask(wait, [&] { ++lost; });
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(wait.isWaiting());
    platform::RunLoop::main().drain();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(wait.isWaiting());
    // Once only.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyRequestsLost);
    advance(MISRequestWait::kAnswerTimeout);
    EXPECT_EQ(lost, 1);
}

TEST_F(MISRequestWaitTest, AnAwaitedRequestWithoutItsBodyIsLostAndNothingIsSent) {
    connectedTeacher();
    MISRequestWait wait;
    int lost = 0;
    session->getNoticeDetailWithProtocol(nullptr, wait, [&] { ++lost; });
    EXPECT_EQ(lost, 0);
    platform::RunLoop::main().drain();
    EXPECT_EQ(lost, 1);
    settleIO();
    EXPECT_EQ(server->requestCount(kDetailRequest), 0u);
}

TEST_F(MISRequestWaitTest, ARequestTheTransportRefusesIsLostOnTheNextTurn) {
    connectedTeacher();
    MISRequestWait wait;
    int lost = 0;
    // A text longer than its field can say: the transport does not send the request.
    auto body = MISForumPublishTopicProtocol::create();
    body->text = std::string(70000, 'a');
    session->publicTopic(body, wait, [&] { ++lost; });
    EXPECT_EQ(lost, 0);
    platform::RunLoop::main().drain();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(wait.isWaiting());
    settleIO();
    EXPECT_EQ(server->requestCount(0x4105), 0u);
    EXPECT_TRUE(session->isConnected());
}

TEST_F(MISRequestWaitTest, TheClosedConnectionEndsEveryWaitThatTheAnswerDidNotEnd) {
    connectedTeacher();
    MISRequestWait answered, open;
    int answeredLost = 0, openLost = 0;
    ask(answered, [&] { ++answeredLost; });
    ask(open, [&] { ++openLost; }, 6);
    platform::RunLoop::main().drain();
    EXPECT_EQ(openLost, 0) << "a connected session's request is waiting, not lost";
    // A detail's reply names its notice: the two go out at once.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kDetailRequest) == 2; }));
    answered.end();

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return openLost == 1; }));
    EXPECT_EQ(answeredLost, 0);
    EXPECT_FALSE(open.isWaiting());
}

TEST_F(MISRequestWaitTest, ClosingTheSessionEndsTheWaitOnTheNextTurn) {
    connectedTeacher();
    MISRequestWait wait;
    int lost = 0;
    ask(wait, [&] { ++lost; });
    session->disconnect();
    EXPECT_EQ(lost, 0);
    platform::RunLoop::main().drain();
    EXPECT_EQ(lost, 1);
}

// A server that does not answer may only be slow: the wait is lost at the deadline, and
// the connection, which answers everything else, stays.
TEST_F(MISRequestWaitTest, ALiveConnectionThatNeverAnswersLosesTheWaitAtTheAnswerTimeoutAndStaysUp) {
    // Signed in: a sign-in left unanswered would end the connection at its own deadline;
    // and everything else answered (refused), as a pull left unanswered is asked again.
    answerAllBut({kDetailRequest});
    ASSERT_NO_FATAL_FAILURE(signedInOnTheMainPage());
    MISRequestWait wait;
    int lost = 0;
    ask(wait, [&] { ++lost; });
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kDetailRequest) == 1; }));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(wait.isWaiting());
    EXPECT_TRUE(testsupport::passTimeConnected(*server, 1)) << "the connection stays";
    ASSERT_TRUE(runUntil([&] { return lost == 1; }));
    EXPECT_FALSE(wait.isWaiting());
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

TEST_F(MISRequestWaitTest, AnEndedWaitsHandlerDoesNotRunWhenItsRequestGoesUnanswered) {
    connectedTeacher();
    MISRequestWait wait;
    int lost = 0;
    ask(wait, [&] { ++lost; });
    wait.end();
    testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout);
    settleIO();
    EXPECT_EQ(lost, 0);
}

TEST_F(MISRequestWaitTest, AnAnswerOrANewRequestBeforeTheTurnKeepsTheEarlierHandlerFromRunning) {
    MISRequestWait answered, replaced;
    int answeredLost = 0, first = 0, second = 0;
    ask(answered, [&] { ++answeredLost; });
    answered.end();
    ask(replaced, [&] { ++first; });
    ask(replaced, [&] { ++second; });
    platform::RunLoop::main().drain();
    EXPECT_EQ(answeredLost, 0);
    EXPECT_EQ(first, 0) << "a new wait replaces the earlier one";
    EXPECT_EQ(second, 1);
}

// A page asked while offline, and asks again once the connection is back, in the same
// turn: the first request's "could not go out" is no word on the second, which is out.
TEST_F(MISRequestWaitTest, ALateDroppedUnsentTurnDoesNotEndTheNextRequestsWait) {
    signedInTeacher();
    MISRequestWait wait;
    int first = 0, second = 0;
    ask(wait, [&] { ++first; });
    session->connectToServer();
    ASSERT_TRUE(session->isConnected());
    ask(wait, [&] { ++second; });
    platform::RunLoop::main().drain();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0) << "the second request went out and its answer is coming";
    EXPECT_TRUE(wait.isWaiting());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kDetailRequest) == 1; }));
}

TEST_F(MISRequestWaitTest, AWaitGoneBeforeItsTurnLeavesNothingToRun) {
    int lost = 0;
    {
        MISRequestWait wait;
        ask(wait, [&] { ++lost; });
    }
    platform::RunLoop::main().drain();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyRequestsLost);
    EXPECT_EQ(lost, 0);
}

TEST_F(MISRequestWaitTest, AWaitGoneBeforeItsDeadlineLeavesNothingToRun) {
    connectedTeacher();
    int lost = 0;
    {
        MISRequestWait wait;
        ask(wait, [&] { ++lost; });
    }
    testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout);
    settleIO();
    EXPECT_EQ(lost, 0);
}

} // namespace requestwaittest
