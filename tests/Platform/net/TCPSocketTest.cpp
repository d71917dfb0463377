/*
 * Runs TCPSocket against real loopback peers and checks the events its delegate hears. Three
 * parties take part: a Listener answers on a thread of its own, a Recorder collects the socket's
 * callbacks on a serial queue, and the test thread starts operations and polls both through
 * runUntil. What crosses threads is therefore either atomic, as in Listener, or behind Recorder's
 * mutex. Bytes move in real time, while the time-out tests move the clock with advance(), so waits
 * of 30 or 300 need not be sat through.
 */
#include "support/AppFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/net/Reachability.h"
#include "Platform/net/TCPSocket.h"

#include <asio.hpp>

#include <mutex>
#include <thread>

using platform::net::TCPSocket;
using asio::ip::tcp;

namespace {

// A loopback listener on its own thread: echoes what it reads, reads without
// answering (a sink), or holds every connection open without reading.
class Listener {
public:
    // Port 0 lets the system choose a free port, which is read back once bound, so listeners do
    // not collide on a fixed number. The first accept is posted and port_ is set before the thread
    // starts; from then on the acceptor and sockets_ are used by that thread alone.
    Listener(const char* address, bool echo, bool sink = false) : echo_(echo), sink_(sink) {
        tcp::endpoint endpoint(asio::ip::make_address(address), 0);
        acceptor_.open(endpoint.protocol());
        acceptor_.bind(endpoint);
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    // Ends the thread before any member goes. An accept is normally pending, so dropping the work
    // guard alone would leave run() waiting; stop() makes it return, and after the join no handler
    // can touch sockets_ or the counters while they are destroyed.
    ~Listener() {
        work_.reset();
        io_.stop();
        thread_.join();
    }
    uint16_t port() const { return port_; }
    int accepted() const { return accepted_; }
    bool peerClosed() const { return peerClosed_; }
    // Bytes an echoing listener has read, over all connections.
    size_t bytesRead() const { return bytesRead_; }

private:
    void accept() {
        acceptor_.async_accept([this](const std::error_code& ec, tcp::socket s) {
            if (ec) return;
            auto socket = std::make_shared<tcp::socket>(std::move(s));
            // For a connection that is only held open this list is the sole owner, since
            // watchClose() keeps no pointer: without the entry the socket would close at once.
            sockets_.push_back(socket);
            ++accepted_;
            if (echo_ || sink_) read(socket);
            else watchClose(socket);
            accept();
        });
    }
    // Each pending read owns its socket and buffer through the lambda's captures, so both outlive
    // the call. The peer closing arrives here as an error (end of file). Handlers run one after
    // another on a single thread, so by the time peerClosed_ is set for a connection its bytes are
    // all in bytesRead_; tests rely on this when they wait for the close and then compare the
    // total.
    void read(std::shared_ptr<tcp::socket> s) {
        auto buffer = std::make_shared<std::array<uint8_t, 4096>>();
        s->async_read_some(asio::buffer(*buffer), [this, s, buffer](const std::error_code& ec, size_t n) {
            if (ec) {
                peerClosed_ = true;
                return;
            }
            bytesRead_ += n;
            std::error_code ignored;
            if (echo_) asio::write(*s, asio::buffer(buffer->data(), n), ignored);
            read(s);
        });
    }
    // Waits without reading, so the peer's data piles up in the kernel buffers. peerClosed_ is not
    // set on this path.
    void watchClose(std::shared_ptr<tcp::socket> s) {
        s->async_wait(tcp::socket::wait_error, [](const std::error_code&) {});
    }

    bool echo_;
    bool sink_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
    tcp::acceptor acceptor_{io_};
    std::vector<std::shared_ptr<tcp::socket>> sockets_;
    std::thread thread_;
    uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<bool> peerClosed_{false};
    std::atomic<size_t> bytesRead_{0};
};

// Records the socket's events; checks each one comes on the delegate queue.
class Recorder : public platform::net::TCPSocketDelegate {
public:
    explicit Recorder(std::shared_ptr<platform::DispatchQueue> q) : queue(std::move(q)) {}
    void didConnectToHost(TCPSocket& sock, const std::string& host, uint16_t port) override {
        add("connect " + host + ":" + std::to_string(port));
        if (withConnections) addOf(sock, "connected");
    }
    // Data goes into received rather than events, so it does not disturb tests that compare or
    // count the event list. Bytes and tag change under one lock, so a test that sees the last byte
    // counted also sees the tag of the read that brought it.
    void didReadData(TCPSocket&, const std::vector<uint8_t>& data, long tag) override {
        std::lock_guard<std::mutex> lock(mutex);
        onQueue = onQueue && queue->isCurrent();
        received.insert(received.end(), data.begin(), data.end());
        lastReadTag = tag;
        ++reads;
    }
    void didWriteDataWithTag(TCPSocket&, long tag) override { add("wrote " + std::to_string(tag)); }
    void socketDidDisconnect(TCPSocket& sock, const std::optional<std::string>& error) override {
        // An error follows "disconnect: ", so the prefix "disconnect" matches any close and
        // "disconnect: " only one with an error.
        add(error ? "disconnect: " + *error : "disconnect");
        if (withConnections) addOf(sock, "closed");
    }

    void add(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex);
        onQueue = onQueue && queue->isCurrent();
        events.push_back(e);
    }
    // Each event with the identity of the connection it belongs to.
    void addOf(TCPSocket& sock, const std::string& e) { add(e + " #" + std::to_string(sock.eventConnectionID())); }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    bool has(const std::string& prefix) {
        for (const auto& e : snapshot())
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
    size_t receivedCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return received.size();
    }

    std::shared_ptr<platform::DispatchQueue> queue;
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<uint8_t> received;
    long lastReadTag = -1;
    int reads = 0;
    // One event off the queue turns this false for good, so a single check at the end covers all
    // that came before.
    bool onQueue = true;
    // Records, after each connect and close, the connection identity of its event.
    bool withConnections = false;
};

// A listening socket that never accepts, with a backlog of one: once one
// connection waits in it, further connects get no answer.
class FullBacklog {
public:
    // The blocking connect succeeds without an accept because the kernel completes the handshake
    // itself. filler_ stays open as a member, so its place in the queue is taken for as long as
    // the object lives.
    FullBacklog() {
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(endpoint.protocol());
        acceptor_.bind(endpoint);
        acceptor_.listen(0);
        filler_.connect(acceptor_.local_endpoint());
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context io_;
    tcp::acceptor acceptor_{io_};
    tcp::socket filler_{io_};
};

// Opening an IPv6 socket can succeed on a machine that has no ::1 address, so the bind decides.
// Both steps report through ec instead of throwing.
bool ipv6LoopbackAvailable() {
    asio::io_context io;
    tcp::acceptor probe(io);
    std::error_code ec;
    probe.open(tcp::v6(), ec);
    if (!ec) probe.bind(tcp::endpoint(asio::ip::make_address("::1"), 0), ec);
    return !ec;
}

} // namespace

// Gives each test a fresh queue, recorder and socket. A test's own Listener is a local, so it goes
// before TearDown drops the socket; the recorder is a member and is still there for events that
// this causes.
class TCPSocketTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        queue = platform::DispatchQueue::createSerial("test.socket.delegate");
        recorder = std::make_shared<Recorder>(queue);
        sock = TCPSocket::create(recorder, queue, "test.socket");
    }
    void TearDown() override {
        sock.reset();
        AppFixture::TearDown();
    }

    // Connects, writes, and reads the echo back.
    void echoRoundTrip(const std::string& host, uint16_t port) {
        ASSERT_TRUE(sock->connectToHost(host, port, 30));
        // Connecting, unless the loopback connect was quicker than this line.
        EXPECT_NE(sock->state(), TCPSocket::State::Disconnected);
        sock->writeData({1, 2, 3}, 30, 7); // queued while connecting
        sock->readDataWithTimeout(-1, 9);
        ASSERT_TRUE(runUntil([&] { return recorder->receivedCount() == 3; }));
        EXPECT_TRUE(sock->isConnected());
        EXPECT_EQ(recorder->received, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(recorder->lastReadTag, 9);
        // The echo may be recorded before the write's own event, so that one is waited for
        // separately.
        ASSERT_TRUE(runUntil([&] { return recorder->has("wrote 7"); }));
        EXPECT_EQ(recorder->snapshot().front(), "connect " + host + ":" + std::to_string(port));
        EXPECT_TRUE(recorder->onQueue);
    }

    std::shared_ptr<platform::DispatchQueue> queue;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<TCPSocket> sock;
};

TEST_F(TCPSocketTest, ConnectsWritesAndReadsOverIPv4) {
    Listener listener("127.0.0.1", true);
    echoRoundTrip("127.0.0.1", listener.port());
    EXPECT_FALSE(sock->isIPv6());
    EXPECT_EQ(sock->connectedPort(), listener.port());
}

TEST_F(TCPSocketTest, ConnectsWritesAndReadsOverIPv6) {
    if (!ipv6LoopbackAvailable()) GTEST_SKIP() << "no IPv6 loopback here";
    Listener listener("::1", true);
    echoRoundTrip("::1", listener.port());
    EXPECT_TRUE(sock->isIPv6());
}

TEST_F(TCPSocketTest, HostNameTriesEachAddressUntilOneAnswers) {
    // "localhost" may resolve to ::1 first; only 127.0.0.1 listens.
    Listener listener("127.0.0.1", true);
    echoRoundTrip("localhost", listener.port());
    EXPECT_FALSE(sock->isIPv6());
}

TEST_F(TCPSocketTest, ConnectWhileConnectingOrConnectedIsRefused) {
    Listener listener("127.0.0.1", true);
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", listener.port(), 30));
    std::string error;
    // A refused call explains itself through the error text and leaves the attempt under way
    // alone, as the single accepted connection shows at the end.
    EXPECT_FALSE(sock->connectToHost("127.0.0.1", listener.port(), 30, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(runUntil([&] { return recorder->has("connect"); }));
    EXPECT_FALSE(sock->connectToHost("127.0.0.1", listener.port(), 30));
    EXPECT_FALSE(sock->connectToHost("", 1, 30));
    // The client can see its connection before the listener's thread has counted it.
    ASSERT_TRUE(runUntil([&] { return listener.accepted() >= 1; }));
    EXPECT_EQ(listener.accepted(), 1);
}

TEST_F(TCPSocketTest, DisconnectReportsWithoutAnErrorToASetDelegate) {
    Listener listener("127.0.0.1", true);
    sock->connectToHost("127.0.0.1", listener.port(), 30);
    ASSERT_TRUE(runUntil([&] { return recorder->has("connect"); }));
    sock->disconnect();
    EXPECT_TRUE(sock->isDisconnected());
    ASSERT_TRUE(runUntil([&] { return recorder->has("disconnect"); }));
    EXPECT_EQ(recorder->snapshot().back(), "disconnect");
}

TEST_F(TCPSocketTest, WritesHandedOverBeforeADisconnectStillReachThePeer) {
    Listener listener("127.0.0.1", false, true);
    sock->connectToHost("127.0.0.1", listener.port(), 30);
    ASSERT_TRUE(runUntil([&] { return recorder->has("connect"); }));
    sock->writeData(std::vector<uint8_t>(100, 1), 30, 1);
    // 200 * 1024 is 204800 bytes, 204900 with the first write. The listener takes at most 4096 at
    // a time, so it needs at least 51 reads, and disconnect() is likely to be called with much of
    // the data still to send.
    sock->writeData(std::vector<uint8_t>(200 * 1024, 2), 30, 2);
    sock->disconnect();
    sock->writeData({3}, 30, 3); // after the disconnect: dropped
    EXPECT_TRUE(sock->isDisconnected());
    ASSERT_TRUE(runUntil([&] { return listener.peerClosed(); }));
    EXPECT_EQ(listener.bytesRead(), 100u + 200u * 1024u);
    // The connection is over for the delegate: nothing of it follows the disconnect.
    ASSERT_TRUE(runUntil([&] { return recorder->has("disconnect"); }));
    // The predicate never holds, so this only lets 0.1 pass, in which a late event would be
    // recorded. Other tests wait the same way before checking that something did not happen.
    runUntil([] { return false; }, 0.1);
    EXPECT_EQ(recorder->snapshot().back(), "disconnect");
    EXPECT_FALSE(recorder->has("wrote 3"));
}

TEST_F(TCPSocketTest, ADisconnectWhileConnectingWritesNothing) {
    Listener listener("127.0.0.1", false, true);
    sock->connectToHost("127.0.0.1", listener.port(), 30);
    sock->writeData({1, 2, 3}, 30, 1);
    // On a loaded machine the loopback connect can complete on the socket's queue before
    // the disconnect: then the write was a connected one and may go out.
    const bool stillConnecting = !sock->isConnected();
    sock->disconnect();
    runUntil([] { return false; }, 0.2);
    if (stillConnecting) {
        EXPECT_EQ(listener.bytesRead(), 0u);
    }
    const size_t before = listener.bytesRead();
    // The socket connects and writes again afterwards as usual.
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", listener.port(), 30));
    sock->writeData({4, 5}, 30, 2);
    ASSERT_TRUE(runUntil([&] { return listener.bytesRead() == before + 2; }));
}

TEST_F(TCPSocketTest, ClearedDelegateHearsNothingOfTheClose) {
    Listener listener("127.0.0.1", true);
    sock->connectToHost("127.0.0.1", listener.port(), 30);
    ASSERT_TRUE(runUntil([&] { return recorder->has("connect"); }));
    sock->setDelegate({});
    sock->disconnect();
    // With the delegate cleared no event can tell that the connection is closed, so the peer is
    // asked instead.
    ASSERT_TRUE(runUntil([&] { return listener.peerClosed(); }));
    runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(recorder->has("disconnect"));
}

TEST_F(TCPSocketTest, RefusedConnectIsReportedWithAnError) {
    sock->connectToHost("127.0.0.1", 1, 30); // nothing listens on port 1
    ASSERT_TRUE(runUntil([&] { return recorder->has("disconnect: "); }));
    EXPECT_TRUE(sock->isDisconnected());
}

TEST_F(TCPSocketTest, WriteThatCannotCompleteTimesOutOnTheClock) {
    Listener listener("127.0.0.1", false); // accepts, never reads
    sock->connectToHost("127.0.0.1", listener.port(), 30);
    ASSERT_TRUE(runUntil([&] { return recorder->has("connect"); }));
    // More than the kernel buffers of both ends can hold.
    sock->writeData(std::vector<uint8_t>(32u * 1024 * 1024, 0x42), 300, 1);
    runUntil([] { return false; }, 0.3);
    EXPECT_FALSE(recorder->has("wrote"));
    // At 299 of 300 the connection must still stand; the 1 added next reaches the limit exactly
    // and closes it with the time-out as the error.
    advance(299);
    runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(recorder->has("disconnect"));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return recorder->has("disconnect: write time-out"); }));
    EXPECT_TRUE(sock->isDisconnected());
}

TEST_F(TCPSocketTest, ConnectThatGetsNoAnswerTimesOutOnTheClock) {
    FullBacklog server;
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", server.port(), 30));
    runUntil([] { return false; }, 0.3);
    // Where the kernel completes the connect in spite of the full queue, there is no wait left to
    // time out.
    if (recorder->has("connect")) GTEST_SKIP() << "this kernel answers connects beyond the backlog";
    EXPECT_EQ(sock->state(), TCPSocket::State::Connecting);
    // 29.9 stays short of the limit of 30 and the next 0.1 reaches it, so a time-out that comes
    // early or late fails the test.
    advance(29.9);
    runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(recorder->has("disconnect"));
    advance(0.1);
    ASSERT_TRUE(runUntil([&] { return recorder->has("disconnect: connect time-out"); }));
    EXPECT_TRUE(sock->isDisconnected());
}

TEST_F(TCPSocketTest, EveryEventNamesItsConnectionAndEveryConnectOrDisconnectStartsANewOne) {
    Listener listener("127.0.0.1", true);
    recorder->withConnections = true;
    EXPECT_EQ(sock->connectionID(), 0u);
    EXPECT_EQ(sock->eventConnectionID(), 0u); // outside a callback

    ASSERT_TRUE(sock->connectToHost("127.0.0.1", listener.port(), 30));
    const uint64_t first = sock->connectionID();
    EXPECT_NE(first, 0u);
    ASSERT_TRUE(runUntil([&] { return recorder->has("connected"); }));
    // A refused connect starts nothing: the identity stays.
    EXPECT_FALSE(sock->connectToHost("127.0.0.1", listener.port(), 30));
    EXPECT_EQ(sock->connectionID(), first);

    sock->disconnect();
    // disconnect() moves the identity on before it returns, and the close event carries the new
    // one: were the identities 1 and then 2, the list would hold "connected #1" and "closed #2".
    const uint64_t closing = sock->connectionID();
    EXPECT_NE(closing, first);
    ASSERT_TRUE(runUntil([&] { return recorder->has("closed"); }));

    ASSERT_TRUE(sock->connectToHost("127.0.0.1", listener.port(), 30));
    const uint64_t second = sock->connectionID();
    EXPECT_NE(second, closing);
    EXPECT_NE(second, first);
    ASSERT_TRUE(runUntil([&] { return recorder->snapshot().size() >= 6; }));
    const auto events = recorder->snapshot();
    const std::string port = std::to_string(listener.port());
    EXPECT_EQ(events, (std::vector<std::string>{"connect 127.0.0.1:" + port, "connected #" + std::to_string(first),
                                                "disconnect", "closed #" + std::to_string(closing),
                                                "connect 127.0.0.1:" + port, "connected #" + std::to_string(second)}));
    EXPECT_EQ(sock->eventConnectionID(), 0u);
}

TEST_F(TCPSocketTest, TheNetworkGoingClosesTheConnectionAndNoneIsMadeUntilItComesBack) {
    using platform::net::Reachability;
    Listener listener("127.0.0.1", true);
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", listener.port(), 5));
    ASSERT_TRUE(runUntil([&] { return recorder->has("connect"); }));
    sock->readDataWithTimeout(-1, 1);

    Reachability::setNetworkOn(false);
    ASSERT_TRUE(runUntil([&] { return recorder->has("disconnect"); }));
    EXPECT_EQ(recorder->snapshot().back(), "disconnect: the network connection was lost");
    EXPECT_TRUE(sock->isDisconnected());
    ASSERT_TRUE(runUntil([&] { return listener.peerClosed(); })); // the transport itself closed

    // While it stays gone, a connection fails instead of being made, even on loopback.
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", listener.port(), 5));
    // The three events are the first connect, its loss and this failure. connectToHost() itself
    // returned true, so the missing network is reported as an event, and accepted() staying at 1
    // shows that the attempt did not reach the listener.
    ASSERT_TRUE(runUntil([&] { return recorder->snapshot().size() == 3; }));
    EXPECT_EQ(recorder->snapshot().back(), "disconnect: cannot connect to 127.0.0.1: the network is unreachable");
    EXPECT_EQ(listener.accepted(), 1);

    Reachability::setNetworkOn(true);
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", listener.port(), 5));
    ASSERT_TRUE(runUntil([&] { return listener.accepted() == 2 && recorder->snapshot().size() == 4; }));
    EXPECT_EQ(recorder->snapshot().back().rfind("connect 127.0.0.1:", 0), 0u);
}
