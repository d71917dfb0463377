// The road of awaited requests, spoken to directly through a stand-in transport that
// records what it was handed and reports every write at once: asks of a kind in turn,
// every asker (a background one too) hearing its loss once, the drain that ends a
// connection to ask a lost kind again, the asks carried to the next connection or lost
// with this one, the late answer, and the reconnect backoff with its jitter.
#include "support/AppFixture.h"

#include "Platform/RunLoop.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISProtocol.h"
#include "Protocol/MISRequestRoad.h"
#include "Protocol/MISRequestWait.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace requestroadtest {

using Road = MISRequestRoad;

constexpr int16_t kCount = 0x210B;
constexpr int16_t kTopics = 0x1259;

struct StandInTransport : Road::Transport {
    bool connected = true;
    std::vector<std::string> written;
    std::vector<std::string> endings;
    // Requests whose write the transport refuses while connected (a text too long for
    // its field).
    std::set<std::string> refused;
    bool writeRequest(std::string_view method, const std::shared_ptr<MISProtocol>&,
                      std::function<void()> done) override {
        if (!connected || refused.count(std::string(method)) != 0) return false;
        written.emplace_back(method);
        done();
        return true;
    }
    bool isConnected() const override { return connected; }
    void endConnection(const std::string& reason) override {
        endings.push_back(reason);
        connected = false;
    }
};

// A background asker's record of its losses.
struct Asker {
    int lost = 0;
    Road::Loser loser(Road::Carry carry = Road::Carry::ToNextConnection) {
        return Road::Loser{std::nullopt, [this] { ++lost; }, carry};
    }
};

class MISRequestRoadTest : public testsupport::AppFixture {
protected:
    StandInTransport transport;
    std::shared_ptr<Road> road = std::make_shared<Road>(transport);

    bool ask(int16_t code, const std::string& method, Road::Loser loser) {
        return road->ask(Road::Request{code, method, nullptr, nullptr, false}, std::move(loser));
    }
    // A reply of `code` (a result code 0, nothing more): the method it answered, or "-"
    // when it was dropped unhandled.
    std::string answer(int16_t code) {
        MISMessagePacket reply;
        reply.appendShort(0);
        std::string taken = "-";
        road->takeReply(code, nullptr, reply, [&] { taken = road->answeredRequest().method; });
        return taken;
    }
    // The next connection, signed in.
    void nextConnection() {
        road->connectionEnded();
        transport.connected = true;
        road->signedIn();
    }
    // A count lost at its deadline and asked again by `carried`: nothing else in flight,
    // the connection ends at once and the ask waits for the next one.
    void carryACount(Asker& carried) {
        Asker lostCount;
        ASSERT_TRUE(ask(kCount, "count", lostCount.loser()));
        advance(MISRequestWait::kAnswerTimeout);
        drain();
        ASSERT_EQ(lostCount.lost, 1);
        ASSERT_TRUE(ask(kCount, "carried", carried.loser()));
        ASSERT_EQ(transport.endings.size(), 1u);
        ASSERT_EQ(transport.written, std::vector<std::string>{"count"});
    }
};

TEST_F(MISRequestRoadTest, ASecondAskOfAKindWaitsUnsentAndEachTakesItsOwnAnswer) {
    Asker first, second;
    ASSERT_TRUE(ask(kCount, "first", first.loser()));
    ASSERT_TRUE(ask(kCount, "second", second.loser()));
    EXPECT_EQ(transport.written, std::vector<std::string>{"first"});
    EXPECT_EQ(answer(kCount), "first");
    EXPECT_EQ(transport.written, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(answer(kCount), "second");
    EXPECT_EQ(answer(kCount), "") << "no request in flight: it answers none";
    drain();
    EXPECT_EQ(first.lost + second.lost, 0);
}

TEST_F(MISRequestRoadTest, ABackgroundAskHearsAtItsDeadlineOnceAndItsLateAnswerIsDropped) {
    Asker count;
    ASSERT_TRUE(ask(kCount, "count", count.loser()));
    advance(MISRequestWait::kAnswerTimeout - 1);
    drain();
    EXPECT_EQ(count.lost, 0) << "not before its deadline";
    advance(1);
    drain();
    EXPECT_EQ(count.lost, 1);
    EXPECT_TRUE(transport.endings.empty()) << "a kind not asked again ends nothing";
    EXPECT_EQ(answer(kCount), "-") << "its late answer names nothing: dropped";
    road->connectionEnded();
    drain();
    EXPECT_EQ(count.lost, 1) << "once";
    EXPECT_EQ(road->answerTimeout(kCount), 2 * MISRequestWait::kAnswerTimeout);
}

TEST_F(MISRequestRoadTest, ALostKindAskedAgainDrainsTheConnectionAndGoesOnTheNext) {
    Asker lostCount, again, topics, later, pull;
    ASSERT_TRUE(ask(kCount, "count", lostCount.loser()));
    advance(20);
    ASSERT_TRUE(ask(kTopics, "topics", topics.loser()));
    advance(MISRequestWait::kAnswerTimeout - 20);
    drain();
    ASSERT_EQ(lostCount.lost, 1);
    ASSERT_TRUE(ask(kCount, "again", again.loser()));
    ASSERT_TRUE(ask(kCount, "pull", pull.loser(Road::Carry::No)));
    EXPECT_TRUE(transport.endings.empty()) << "not while another answer is owed";
    ASSERT_TRUE(ask(0x1237, "profile", later.loser())) << "another kind waits unsent while the connection drains";
    EXPECT_EQ(transport.written, (std::vector<std::string>{"count", "topics"}));
    EXPECT_EQ(answer(kTopics), "topics");
    ASSERT_EQ(transport.endings.size(), 1u) << "the owed answer landed: the connection ends";
    nextConnection();
    drain();
    EXPECT_EQ(transport.written, (std::vector<std::string>{"count", "topics", "profile", "again"}))
        << "what waited goes once signed in again, but the ask the next sign-in makes anew";
    EXPECT_EQ(pull.lost, 1) << "lost with its connection";
    EXPECT_EQ(again.lost + later.lost + topics.lost, 0);
}

TEST_F(MISRequestRoadTest, ALateAnswerFreesTheKindBeforeTheDrainEndsTheConnection) {
    Asker lostCount, again, topics;
    ASSERT_TRUE(ask(kCount, "count", lostCount.loser()));
    advance(20);
    ASSERT_TRUE(ask(kTopics, "topics", topics.loser()));
    advance(MISRequestWait::kAnswerTimeout - 20);
    ASSERT_TRUE(ask(kCount, "again", again.loser(Road::Carry::No)));
    EXPECT_EQ(answer(kCount), "-") << "the late answer is dropped";
    EXPECT_EQ(transport.written, (std::vector<std::string>{"count", "topics", "again"}))
        << "and the kind asks again on this connection";
    EXPECT_EQ(answer(kTopics), "topics");
    EXPECT_TRUE(transport.endings.empty());
}

TEST_F(MISRequestRoadTest, AnAskAcrossAClosedConnectionIsLostOnceButACarriedOneIsNot) {
    Asker inFlight, queued;
    ASSERT_TRUE(ask(kCount, "count", inFlight.loser()));
    ASSERT_TRUE(ask(kCount, "queued", queued.loser()));
    transport.connected = false;
    road->connectionEnded();
    drain();
    EXPECT_EQ(inFlight.lost, 1);
    EXPECT_EQ(queued.lost, 1);
    Asker dropped;
    EXPECT_FALSE(ask(kCount, "dropped", dropped.loser())) << "no connection: not asked";
    drain();
    EXPECT_EQ(dropped.lost, 0) << "the caller knows by the answer";
}

// The next connection's sign-in is lost too (unanswered at its deadline, or the connection
// closes before it is answered): what it was to carry was never asked, and is lost to its
// askers there, not dropped: a lost change stays owed, and its asker sends it again.
TEST_F(MISRequestRoadTest, AsksCarriedToAConnectionWhoseSignInIsLostTooAreLostToTheirAskers) {
    for (const bool signInUnanswered : {true, false}) {
        SCOPED_TRACE(signInUnanswered ? "the sign-in unanswered" : "closed before the sign-in's answer");
        transport = StandInTransport{};
        road = std::make_shared<Road>(transport);
        Asker carried, login;
        ASSERT_NO_FATAL_FAILURE(carryACount(carried));
        road->connectionEnded();
        transport.connected = true;
        ASSERT_TRUE(road->ask(Road::Request{0x1101, "login", nullptr, nullptr, true}, login.loser()));
        drain();
        EXPECT_EQ(carried.lost, 0) << "carried while the sign-in is out";
        if (signInUnanswered) {
            advance(road->answerTimeout(0x1101));
            drain();
            EXPECT_EQ(transport.endings.size(), 2u) << "the lost sign-in ends the connection";
        } else {
            transport.connected = false;
            road->connectionEnded();
            drain();
        }
        EXPECT_EQ(carried.lost, 1) << "its asker hears it is lost";
        nextConnection();
        drain();
        EXPECT_EQ(transport.written, (std::vector<std::string>{"count", "login"})) << "nothing carried any more";
        EXPECT_EQ(carried.lost, 1) << "once";
    }
}

// A queued ask whose write the transport refuses when its turn comes (after the answer
// of the one before it, once a late answer freed the kind, or carried at the next
// sign-in) is lost to its asker, as one refused at once is not.
TEST_F(MISRequestRoadTest, AQueuedAskWhoseWriteIsRefusedWhenItsTurnComesIsLostToItsAsker) {
    enum class Turn { AfterTheAnswer, AfterALateAnswer, AtTheNextSignIn };
    for (const Turn turn : {Turn::AfterTheAnswer, Turn::AfterALateAnswer, Turn::AtTheNextSignIn}) {
        SCOPED_TRACE(static_cast<int>(turn));
        transport = StandInTransport{};
        road = std::make_shared<Road>(transport);
        Asker first, refused;
        switch (turn) {
        case Turn::AfterTheAnswer:
            ASSERT_TRUE(ask(kCount, "first", first.loser()));
            ASSERT_TRUE(ask(kCount, "refused", refused.loser()));
            transport.refused = {"refused"};
            EXPECT_EQ(answer(kCount), "first");
            break;
        case Turn::AfterALateAnswer:
            // The count lost while the topics are owed: asked again, it waits for the drain.
            ASSERT_TRUE(ask(kCount, "first", first.loser()));
            advance(20);
            ASSERT_TRUE(ask(kTopics, "topics", first.loser()));
            advance(MISRequestWait::kAnswerTimeout - 20);
            drain();
            ASSERT_EQ(first.lost, 1);
            ASSERT_TRUE(ask(kCount, "refused", refused.loser()));
            transport.refused = {"refused"};
            EXPECT_EQ(answer(kCount), "-") << "the late answer is dropped, and frees the kind";
            EXPECT_TRUE(transport.endings.empty());
            EXPECT_EQ(answer(kTopics), "topics");
            break;
        case Turn::AtTheNextSignIn:
            ASSERT_NO_FATAL_FAILURE(carryACount(refused));
            transport.refused = {"carried"};
            nextConnection();
            break;
        }
        drain();
        EXPECT_EQ(refused.lost, 1);
        EXPECT_EQ(std::count(transport.written.begin(), transport.written.end(), "refused"), 0);
    }
}

// With no source set, the road draws its own: the delays of many attempts after the same
// failures differ, each within a fifth either way of the backed-off delay, some below it
// and some above.
TEST_F(MISRequestRoadTest, TheRoadsOwnJitterDrawsEachDelayAnewWithinAFifthEitherWay) {
    for (int i = 0; i < 5; ++i) road->connectionEnded();
    constexpr double base = 16;
    std::set<double> delays;
    int below = 0, above = 0;
    for (int i = 0; i < 60; ++i) {
        const double delay = road->reconnectDelay();
        EXPECT_GE(delay, base * (1 - Road::kReconnectJitter));
        EXPECT_LE(delay, base * (1 + Road::kReconnectJitter));
        delays.insert(delay);
        below += delay < base;
        above += delay > base;
    }
    EXPECT_GT(delays.size(), 30u) << "drawn anew for each attempt";
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

TEST_F(MISRequestRoadTest, ReconnectsBackOffWithinTheJitterTheSourceDraws) {
    struct Case {
        int failures;
        double draw;
        double delay;
    };
    const Case cases[] = {{0, 0.0, 1}, {1, 1.0, 1},   {2, 0.0, 1.6}, {2, 0.5, 2}, {2, 1.0, 2.4},
                          {3, 0.0, 3.2}, {7, 1.0, 76.8}, {8, 0.0, 96}, {12, 1.0, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + " failures, draw " + std::to_string(c.draw));
        road->startBackoffAnew();
        for (int i = 0; i < c.failures; ++i) road->connectionEnded();
        road->setJitterSource([draw = c.draw] { return draw; });
        EXPECT_EQ(road->unfinishedConnections(), c.failures);
        EXPECT_DOUBLE_EQ(road->reconnectDelay(), c.delay);
    }
    road->chainCompleted();
    road->connectionEnded();
    EXPECT_EQ(road->reconnectDelay(), Road::kReconnectDelay) << "a completed sign-in starts again";
}

} // namespace requestroadtest
