// A wait for the server's answer ends on the answer, or through its lost handler when
// the request could not go out or the connection closed before the answer.
#include "Protocol/SessionTestSupport.h"

#include "Platform/RunLoop.h"
#include "Protocol/MISRequestWait.h"

using namespace sessiontest;

class MISRequestWaitTest : public SessionFixture {};

TEST_F(MISRequestWaitTest, ARequestAskedWithoutAConnectionIsLostOnTheNextTurnNotInsideBegin) {
    MISRequestWait wait;
    int lost = 0;
    wait.begin([&] { ++lost; });
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(wait.isWaiting());
    platform::RunLoop::main().drain();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(wait.isWaiting());
    // Once only.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyRequestsLost);
    EXPECT_EQ(lost, 1);
}

TEST_F(MISRequestWaitTest, TheClosedConnectionEndsEveryWaitThatTheAnswerDidNotEnd) {
    connectedTeacher();
    MISRequestWait answered, open;
    int answeredLost = 0, openLost = 0;
    answered.begin([&] { ++answeredLost; });
    open.begin([&] { ++openLost; });
    platform::RunLoop::main().drain();
    EXPECT_EQ(openLost, 0) << "a connected session's request is waiting, not lost";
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
    wait.begin([&] { ++lost; });
    session->disconnect();
    EXPECT_EQ(lost, 0);
    platform::RunLoop::main().drain();
    EXPECT_EQ(lost, 1);
}

TEST_F(MISRequestWaitTest, AnAnswerOrANewWaitBeforeTheTurnKeepsTheEarlierHandlerFromRunning) {
    MISRequestWait answered, replaced;
    int answeredLost = 0, first = 0, second = 0;
    answered.begin([&] { ++answeredLost; });
    answered.end();
    replaced.begin([&] { ++first; });
    replaced.begin([&] { ++second; });
    platform::RunLoop::main().drain();
    EXPECT_EQ(answeredLost, 0);
    EXPECT_EQ(first, 0) << "a new wait replaces the earlier one";
    EXPECT_EQ(second, 1);
}

TEST_F(MISRequestWaitTest, AWaitGoneBeforeItsTurnLeavesNothingToRun) {
    int lost = 0;
    {
        MISRequestWait wait;
        wait.begin([&] { ++lost; });
    }
    platform::RunLoop::main().drain();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyRequestsLost);
    EXPECT_EQ(lost, 0);
}
