#include "support/AppFixture.h"
#include "support/FakeMessageServer.h"
#include "support/Hex.h"

#include "Platform/Log.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISTCPHandler.h"

#include <asio.hpp>

#include <algorithm>
#include <any>

using testsupport::FakeMessageServer;
using testsupport::hex;
using testsupport::toHex;

namespace {

struct Event {
    std::string name;
    std::any object;

    std::shared_ptr<MISMessagePacket> packet() const {
        return std::any_cast<std::shared_ptr<MISMessagePacket>>(object);
    }
};

std::shared_ptr<MISMessagePacket> pushPacket(int16_t code, std::vector<uint8_t> body = {}) {
    auto packet = FakeMessageServer::replyPacket(code, 0);
    packet->appendData(body);
    return packet;
}

// A listening socket whose backlog of one is already taken, so a connect to it
// stays pending (connecting) until the listener accepts.
struct FullBacklog {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0), false};
    asio::ip::tcp::socket filler{io};

    FullBacklog() {
        acceptor.listen(0);
        filler.connect(acceptor.local_endpoint());
        acceptor.non_blocking(true);
    }
    uint16_t port() const { return acceptor.local_endpoint().port(); }
};

} // namespace

class MISTCPHandlerTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        MISMessagePacket::setPacketVersion(1.5);
        server = std::make_unique<FakeMessageServer>();
        handler = MISTCPHandler::create();
        auto& center = platform::NotificationCenter::defaultCenter();
        for (auto name : {MISTCPDidConnectToHostNotifaction, MISTCPDidDisconnectNotifaction, MISTCPDidReceivePacketNotifaction}) {
            center.addObserver(this, name, [this](const platform::Notification& n) {
                // Every transport notification reaches observers on the main loop.
                EXPECT_TRUE(platform::isMainThread());
                events.push_back({n.name, n.object});
            });
        }
    }

    void TearDown() override {
        handler.reset();
        server.reset();
        AppFixture::TearDown();
    }

    size_t count(std::string_view name) const {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.name == name; }));
    }
    std::vector<std::shared_ptr<MISMessagePacket>> packets() const {
        std::vector<std::shared_ptr<MISMessagePacket>> out;
        for (const auto& e : events)
            if (e.name == MISTCPDidReceivePacketNotifaction) out.push_back(e.packet());
        return out;
    }

    void connect() {
        const size_t before = count(MISTCPDidConnectToHostNotifaction);
        const int accepted = server->connectionsAccepted();
        handler->connectToHost(server->host(), server->port());
        ASSERT_TRUE(runUntil([&] {
            return count(MISTCPDidConnectToHostNotifaction) > before && server->connectionsAccepted() > accepted;
        }));
    }

    // Moves the test clock once the socket has written every frame handed to it (the
    // heartbeats). Only a write the socket holds a second or more stops the silence
    // count; the socket's thread runs on real time, and one that merely fell behind a
    // jump of the test clock would look like a socket holding its writes.
    void advanceWritten(double seconds) {
        ASSERT_TRUE(runUntil([&] { return handler->pendingWrites() == 0; })) << "the socket writes nothing";
        advance(seconds);
    }

    // Lets real I/O run for a moment when a test expects nothing to happen.
    void settle(double seconds = 0.2) {
        runUntil([] { return false; }, seconds);
    }

    std::unique_ptr<FakeMessageServer> server;
    std::shared_ptr<MISTCPHandler> handler;
    std::vector<Event> events;
};

TEST_F(MISTCPHandlerTest, RequestSentWhileConnectingArrivesOnceConnected) {
    handler->connectToHost(server->host(), server->port());
    EXPECT_TRUE(handler->isConnected()); // connecting counts as connected
    auto request = MISMessagePacket::packetFromCommand(0x1249);
    request->appendInt(0x01020001);
    handler->sendPacket(*request);

    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1249) == 1; }));
    const auto got = server->requestsWithCode(0x1249)[0];
    EXPECT_EQ(got.version, 1.5);
    EXPECT_EQ(toHex(got.bytes), "12 49 3F F8 00 00 00 00 00 00 01 02 00 01"); // the frame's padding is no part of it
    EXPECT_EQ(got.body()->readInt(), 0x01020001);
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidConnectToHostNotifaction) == 1; }));
    EXPECT_EQ(std::any_cast<std::string>(events.front().object), "127.0.0.1");
}

TEST_F(MISTCPHandlerTest, TheServerSeesEachRequestByteForByteWhateverItsPadding) {
    // Bodies of 0 to 5 bytes: the frame pads each by a different count (3, 2, 1, 0, 3, 2),
    // and a missing or extra trailing byte must still show.
    handler->connectToHost(server->host(), server->port());
    for (size_t length = 0; length <= 5; ++length) {
        SCOPED_TRACE(length);
        auto request = MISMessagePacket::packetFromCommand(0x1249);
        for (size_t i = 0; i < length; ++i) request->appendByte(static_cast<int8_t>(0x10 + i));
        const std::vector<uint8_t> sent = request->data();
        handler->sendPacket(*request);
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1249) == length + 1; }));
        EXPECT_EQ(toHex(server->requestsWithCode(0x1249)[length].bytes), toHex(sent));
    }
}

TEST_F(MISTCPHandlerTest, RequestWhileDisconnectedIsDropped) {
    EXPECT_FALSE(handler->isConnected());
    handler->sendPacket(*MISMessagePacket::packetFromCommand(0x1103));
    connect();
    handler->sendPacket(*MISMessagePacket::packetFromCommand(0x1271));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 1; }));
    EXPECT_EQ(server->requestCount(0x1103), 0u);
}

TEST_F(MISTCPHandlerTest, ScriptedReplyComesBackAsAPacket) {
    server->answer(0x2107, 0x2108, 0, hex("00 00 00 00"));
    connect();
    handler->sendPacket(*MISMessagePacket::packetFromCommand(0x2107));
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 1; }));
    auto packet = packets()[0];
    EXPECT_EQ(packet->currentPostion(), 0);
    EXPECT_EQ(packet->readShort(), 0x2108);
    EXPECT_EQ(packet->readShort(), 0);
    EXPECT_EQ(packet->readInt(), 0);
}

TEST_F(MISTCPHandlerTest, ThreeFramesInOneChunkGiveThreePacketsInOrder) {
    connect();
    server->pushTogether({pushPacket(0x2103, hex("01")), pushPacket(0x2105, hex("02 02")), pushPacket(0x2109, hex("03 03 03"))});
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 3; }));
    std::vector<int16_t> codes;
    for (auto& p : packets()) codes.push_back(p->readShort());
    EXPECT_EQ(codes, (std::vector<int16_t>{0x2103, 0x2105, 0x2109}));
}

TEST_F(MISTCPHandlerTest, FrameSentOneByteAtATimeArrivesWhole) {
    connect();
    server->setSendsByteByByte(true);
    auto push = pushPacket(0x4127, hex("00 05 68 65 6C 6C 6F 00 00 00 00 00 00 00 2A"));
    server->push(push);
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 1; }));
    auto packet = packets()[0];
    EXPECT_TRUE(std::equal(push->data().begin(), push->data().end(), packet->data().begin()));
    packet->readShort();
    packet->readShort();
    EXPECT_EQ(packet->readUTF8String(), std::optional<std::string>("hello"));
    EXPECT_EQ(packet->readLong(), 42);
}

TEST_F(MISTCPHandlerTest, ServerClosingMidFrameLeavesTheNextConnectionsBufferEmpty) {
    connect();
    server->sendPartThenClose(pushPacket(0x2103, hex("11 22 33 44 55 66 77 88")), 9);
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; }));
    EXPECT_FALSE(handler->isConnected());
    EXPECT_EQ(count(MISTCPDidReceivePacketNotifaction), 0u);

    connect();
    server->push(pushPacket(0x2105, hex("AB")));
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 1; }));
    auto packet = packets()[0];
    EXPECT_EQ(packet->readShort(), 0x2105);
    EXPECT_EQ(packet->readShort(), 0);
    EXPECT_EQ(packet->readByte(), static_cast<int8_t>(0xAB));
}

TEST_F(MISTCPHandlerTest, MalformedOrOversizedFrameDropsTheConnection) {
    struct Case {
        const char* name;
        uint32_t frameLength;
    } cases[] = {
        {"below nine", 5},
        {"ciphertext not whole words", 10},
        {"above 16 MiB", 0x7FFFFFF1},
        {"wraps in 32 bits", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        events.clear();
        platform::log::Capture log;
        connect();
        server->push(pushPacket(0x2103, hex("01")));
        server->sendFrameHeader(c.frameLength, 40);
        server->push(pushPacket(0x2105, hex("02"))); // after the bad frame: never delivered
        ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; })) << c.name;
        settle(0.05);
        EXPECT_FALSE(handler->isConnected()) << c.name;
        ASSERT_EQ(count(MISTCPDidReceivePacketNotifaction), 1u) << c.name;
        EXPECT_EQ(packets()[0]->readShort(), 0x2103) << c.name;
        EXPECT_TRUE(log.contains("dropping the connection")) << c.name;
    }
}

TEST_F(MISTCPHandlerTest, DisconnectPostsNoDisconnectNotification) {
    connect();
    handler->disconnect();
    EXPECT_FALSE(handler->isConnected());
    EXPECT_FALSE(handler->isHeartBeatRunning());
    ASSERT_TRUE(runUntil([&] { return server->openConnections() == 0; }));
    settle();
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
}

TEST_F(MISTCPHandlerTest, ConnectAgainAfterDisconnectWorks) {
    connect();
    handler->disconnect();
    connect();
    EXPECT_TRUE(handler->isHeartBeatRunning());
    handler->sendPacket(*MISMessagePacket::packetFromCommand(0x1271));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 1; }));
    EXPECT_EQ(server->requestsWithCode(0x1271)[0].connection, 2);
    EXPECT_EQ(count(MISTCPDidConnectToHostNotifaction), 2u);
}

TEST_F(MISTCPHandlerTest, ConnectWhileConnectedStartsNoSecondConnection) {
    connect();
    handler->connectToHost(server->host(), server->port());
    settle();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_EQ(count(MISTCPDidConnectToHostNotifaction), 1u);
    EXPECT_TRUE(handler->isConnected());
}

TEST_F(MISTCPHandlerTest, RefusedConnectionIsReportedAsADisconnect) {
    server->stopListening();
    settle(0.05);
    handler->connectToHost(server->host(), server->port());
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; }));
    EXPECT_FALSE(handler->isConnected());
    EXPECT_EQ(count(MISTCPDidConnectToHostNotifaction), 0u);
}

// The fake server that stops listening keeps its port: a server of another test process
// (tests run side by side) cannot take it meanwhile, to be reached by this test's
// connects or to keep the fake server from listening again on it.
TEST_F(MISTCPHandlerTest, AFakeServerThatStopsListeningKeepsItsPortUntilItListensAgain) {
    server->stopListening();
    asio::io_context io;
    asio::ip::tcp::acceptor other(io);
    other.open(asio::ip::tcp::v4());
    other.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    std::error_code ec;
    other.bind(asio::ip::tcp::endpoint(asio::ip::make_address(server->host()), server->port()), ec);
    EXPECT_EQ(ec, asio::error::address_in_use) << "the port is still the server's";
    other.close();
    handler->connectToHost(server->host(), server->port());
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; })) << "refused";
    ASSERT_TRUE(server->startListening());
    handler->connectToHost(server->host(), server->port());
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidConnectToHostNotifaction) == 1; }));
    // The client hears its connect once the kernel has taken it, maybe before the
    // server's thread has accepted it.
    EXPECT_TRUE(runUntil([&] { return server->connectionsAccepted() >= 1; }));
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

TEST_F(MISTCPHandlerTest, ConnectWithoutAnswerEndsInADisconnectAfterFiveMinutes) {
    FullBacklog listener; // never accepts
    handler->connectToHost("127.0.0.1", listener.port());
    settle(0.3);
    if (count(MISTCPDidConnectToHostNotifaction)) GTEST_SKIP() << "this kernel answers connects beyond the backlog";
    EXPECT_TRUE(handler->isConnected()); // still connecting
    advance(299);
    settle(0.1);
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
    advance(1);
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; }));
    EXPECT_FALSE(handler->isConnected());
}

TEST_F(MISTCPHandlerTest, HeartbeatEveryTenSecondsWhileConnectedAndNeverWhileDown) {
    connect();
    advance(9.9);
    settle(0.1);
    EXPECT_EQ(server->requestCount(0x0105), 0u);
    advance(0.1);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x0105) == 1; }));
    EXPECT_EQ(toHex(server->requestsWithCode(0x0105)[0].bytes), "01 05 3F F8 00 00 00 00 00 00");
    // The server's answers keep the connection; each is a packet of its own.
    for (size_t beats = 2; beats <= 3; ++beats) {
        ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == beats - 1; }));
        advance(10);
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x0105) == beats; }));
    }
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 3; }));
    EXPECT_EQ(packets()[0]->readShort(), 0x0106);
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; }));
    EXPECT_TRUE(handler->isHeartBeatRunning()); // keeps ticking, sends nothing
    advance(30);
    settle();
    EXPECT_EQ(server->requestCount(0x0105), 3u);

    connect(); // the next connect restarts the timer: 10 s from now
    advance(10);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x0105) == 4; }));
    handler->disconnect();
    advance(30);
    settle();
    EXPECT_EQ(server->requestCount(0x0105), 4u);
}

TEST_F(MISTCPHandlerTest, HeartbeatTickWhileConnectingGoesOutOnceConnected) {
    FullBacklog listener;
    handler->connectToHost("127.0.0.1", listener.port());
    settle(0.3);
    if (count(MISTCPDidConnectToHostNotifaction)) GTEST_SKIP() << "this kernel answers connects beyond the backlog";
    ASSERT_TRUE(handler->isConnected()); // still connecting
    advance(10);                          // the heartbeat tick: queued by the socket

    // Room in the backlog: the kernel takes the pending connect on its next try.
    std::error_code ec;
    asio::ip::tcp::socket waiting(listener.io), accepted(listener.io);
    listener.acceptor.accept(waiting, ec);
    ASSERT_FALSE(ec) << ec.message(); // the filler
    ASSERT_TRUE(runUntil([&] { return !listener.acceptor.accept(accepted, ec); }, 15));
    accepted.non_blocking(true);
    std::vector<uint8_t> received;
    ASSERT_TRUE(runUntil([&] {
        uint8_t buffer[64];
        const size_t n = accepted.read_some(asio::buffer(buffer), ec);
        if (!ec) received.insert(received.end(), buffer, buffer + n);
        return received.size() >= 17;
    }, 5));
    auto packet = MISMessagePacket::decryptFromData(received);
    ASSERT_TRUE(packet);
    EXPECT_EQ(received[4], 2); // two bytes of padding, which the decrypted packet keeps
    EXPECT_EQ(toHex(packet->data()), "01 05 3F F8 00 00 00 00 00 00 00 00");
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidConnectToHostNotifaction) == 1; }));
}

// ---- Connection identity ----------------------------------------------------------------

TEST_F(MISTCPHandlerTest, EachConnectionHasItsOwnIdentityAndDisconnectLeavesNoneCurrent) {
    EXPECT_EQ(handler->currentConnection(), 0u);
    connect();
    const uint64_t first = handler->currentConnection();
    EXPECT_TRUE(handler->isCurrentConnection(first));
    handler->connectToHost(server->host(), server->port()); // refused: still the same connection
    EXPECT_EQ(handler->currentConnection(), first);
    handler->disconnect();
    EXPECT_EQ(handler->currentConnection(), 0u);
    EXPECT_FALSE(handler->isCurrentConnection(first));
    EXPECT_FALSE(handler->isCurrentConnection(0));
    connect();
    EXPECT_NE(handler->currentConnection(), first);
    EXPECT_NE(handler->currentConnection(), 0u);
}

TEST_F(MISTCPHandlerTest, PacketsOfAConnectionClosedByTheClientAreNeverAnnounced) {
    connect();
    // Two packets in one chunk; the client closes the connection between the main
    // loop's handling of the first and of the second.
    platform::NotificationCenter::defaultCenter().addObserver(&events, MISTCPDidReceivePacketNotifaction,
                                                              [this](const platform::Notification&) { handler->disconnect(); });
    server->pushTogether({pushPacket(0x0107), pushPacket(0x1272, hex("00 00 00 00"))});
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 1; }));
    settle();
    platform::NotificationCenter::defaultCenter().removeObserver(&events);
    ASSERT_EQ(count(MISTCPDidReceivePacketNotifaction), 1u);
    EXPECT_EQ(packets()[0]->readShort(), 0x0107);
}

TEST_F(MISTCPHandlerTest, WhatAnOldConnectionSentIsDroppedAndItsBadFrameLeavesTheNewOneOpen) {
    connect();
    const uint64_t old = handler->currentConnection();
    handler->disconnect();
    connect();
    const uint64_t current = handler->currentConnection();
    ASSERT_TRUE(runUntil([&] { return server->openConnections() == 1; }));

    // Chunks of the old connection still being cut on the delegate queue: a good frame,
    // then one that is no frame at all.
    const auto good = FakeMessageServer::frameOf(*pushPacket(0x2103, hex("01")));
    const std::vector<uint8_t> bad = {0, 0, 0, 5, 1, 2, 3, 4, 5};
    handler->socket()->delegateQueue()->async([&, weak = std::weak_ptr<MISTCPHandler>(handler)] {
        if (auto h = weak.lock()) {
            h->handleReadData(good, old);
            h->resetCache();
            h->handleReadData(bad, old);
            h->resetCache();
        }
    });
    settle();
    EXPECT_EQ(count(MISTCPDidReceivePacketNotifaction), 0u);
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
    EXPECT_TRUE(handler->isConnected());
    EXPECT_EQ(handler->currentConnection(), current);
    EXPECT_EQ(server->openConnections(), 1);

    // The new connection goes on as usual.
    server->push(pushPacket(0x2105, hex("02")));
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 1; }));
    EXPECT_EQ(packets()[0]->readShort(), 0x2105);
}

// ---- A silent server -----------------------------------------------------------------------

TEST_F(MISTCPHandlerTest, ASilentServerIsDroppedAfterThirtySecondsAndTheCloseIsAnnounced) {
    server->setAnswersHeartbeats(false);
    platform::log::Capture log;
    connect();
    EXPECT_TRUE(handler->isSilenceWatchRunning());
    advanceWritten(29.9);
    settle(0.1);
    EXPECT_EQ(server->requestCount(0x0105), 2u); // two heartbeats, unanswered
    EXPECT_TRUE(handler->isConnected());
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
    advanceWritten(0.1);
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; }));
    EXPECT_FALSE(handler->isConnected());
    EXPECT_TRUE(log.contains("dropping the connection: nothing read for 30 s"));
    ASSERT_TRUE(runUntil([&] { return server->openConnections() == 0; }));
    EXPECT_FALSE(handler->isSilenceWatchRunning());
}

TEST_F(MISTCPHandlerTest, AnythingReadStartsTheThirtySecondsAgain) {
    server->setAnswersHeartbeats(false);
    connect();
    advanceWritten(25);
    server->push(pushPacket(0x2105, hex("02"))); // read at 25 s
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 1; }));
    advanceWritten(29.9); // 54.9 s
    settle(0.1);
    EXPECT_TRUE(handler->isConnected());
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
    advanceWritten(0.1);
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; }));
}

TEST_F(MISTCPHandlerTest, AServerThatAnswersTheHeartbeatsIsKept) {
    connect();
    for (size_t beats = 1; beats <= 6; ++beats) {
        advanceWritten(10);
        ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == beats; }));
    }
    EXPECT_TRUE(handler->isConnected());
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

// A frame has the silence limit from its first byte to its last, however its bytes
// trickle in: bytes that never make a whole frame do not keep the connection.
TEST_F(MISTCPHandlerTest, AFrameMustBeWholeWithinThirtySecondsOfItsFirstByte) {
    server->setAnswersHeartbeats(false);
    const auto frame = FakeMessageServer::frameOf(*pushPacket(0x2105, hex("02 03 04 05 06 07 08 09 0A 0B")));
    ASSERT_GT(frame.size(), 12u);
    // Bytes from..to of the frame, read by the client before the clock moves on.
    auto part = [&](size_t from, size_t to) {
        server->sendRaw(
            std::vector<uint8_t>(frame.begin() + static_cast<long>(from), frame.begin() + static_cast<long>(to)));
        settle(0.2);
    };
    connect();

    // Whole at 29.9 s: delivered, and the connection kept.
    part(0, 6);
    advanceWritten(10);
    part(6, 12);
    advanceWritten(19.9);
    part(12, frame.size());
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidReceivePacketNotifaction) == 1; }));
    advanceWritten(0.1);
    settle(0.1);
    EXPECT_TRUE(handler->isConnected());

    // The next frame begins at 30 s and is still not whole at 60 s, though bytes of it
    // came at 40 s and 50 s: the connection is dropped then, not at 80 s.
    part(0, 4);
    advanceWritten(10);
    part(4, 8);
    advanceWritten(10);
    part(8, 12);
    advanceWritten(9.9);
    settle(0.1);
    EXPECT_TRUE(handler->isConnected());
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
    platform::log::Capture log;
    advanceWritten(0.1);
    ASSERT_TRUE(runUntil([&] { return count(MISTCPDidDisconnectNotifaction) == 1; }));
    EXPECT_FALSE(handler->isConnected());
    EXPECT_TRUE(log.contains("dropping the connection: a frame unfinished for 30 s"));
    EXPECT_EQ(count(MISTCPDidReceivePacketNotifaction), 1u);
}

TEST_F(MISTCPHandlerTest, SilenceIsNotCountedWhileConnectingNorAfterDisconnect) {
    FullBacklog listener; // never accepts
    handler->connectToHost("127.0.0.1", listener.port());
    settle(0.3);
    if (count(MISTCPDidConnectToHostNotifaction)) GTEST_SKIP() << "this kernel answers connects beyond the backlog";
    advance(60);
    settle(0.1);
    EXPECT_TRUE(handler->isConnected()); // still connecting: only the connect time-out ends it
    EXPECT_EQ(count(MISTCPDidDisconnectNotifaction), 0u);
    handler->disconnect();
    EXPECT_FALSE(handler->isSilenceWatchRunning());
}
