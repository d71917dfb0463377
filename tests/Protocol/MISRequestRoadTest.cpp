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

#include <memory>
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
    bool writeRequest(std::string_view method, const std::shared_ptr<MISProtocol>&,
                      std::function<void()> done) override {
        if (!connected) return false;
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
