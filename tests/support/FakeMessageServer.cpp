#include "support/FakeMessageServer.h"

#include "Core/MISConfig.h"
#include "Protocol/MISFrameCutter.h"
#include "Protocol/MISMessagePacket.h"

#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/socket.h>

namespace testsupport {

using asio::ip::tcp;

namespace {

// The handlers of reads, writes and pauses each hold a shared pointer to the connection, so its
// socket and read buffer outlive any operation still under way.
struct Connection : std::enable_shared_from_this<Connection> {
    int id;
    tcp::socket socket;
    asio::steady_timer pause;
    MISFrameCutter cutter;
    std::array<uint8_t, 16 * 1024> readBuffer{};
    std::deque<std::vector<uint8_t>> writes; // each written whole; byte-by-byte splits them first
    // True while an async_write is outstanding. Two at once on a socket could mix their bytes, so
    // pump() starts none while this is set.
    bool writing = false;
    // Makes pump() close the connection once the queue has run empty.
    bool closeAfterWrites = false;
    bool open = true;
    // No read is outstanding: the server stopped reading (setReading).
    bool parked = false;

    Connection(int i, tcp::socket s) : id(i), socket(std::move(s)), pause(socket.get_executor()) {}

    // Leaves Impl's count of open connections alone; while the server runs, closing goes through
    // closeConnection(), which keeps it.
    void close() {
        if (!open) return;
        open = false;
        std::error_code ec;
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        writes.clear();
    }
};

} // namespace

namespace {
// The heartbeat and the answer the message server gives every one of them.
constexpr int16_t kHeartbeat = 0x0105;
constexpr int16_t kHeartbeatAnswer = 0x0106;
} // namespace

struct FakeMessageServer::Impl {
    const Script heartbeatAnswer = [](const Request&) {
        return std::vector<std::shared_ptr<MISMessagePacket>>{FakeMessageServer::replyPacket(kHeartbeatAnswer)};
    };
    asio::io_context io;
    // Keeps io.run() from returning when nothing is pending, as after stopListening() with no
    // connection open.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    // stopListening() stopped the acceptor listening but kept its port (I/O thread only).
    bool unlistened = false;
    std::thread thread;

    mutable std::mutex mutex; // guards the fields below
    std::vector<Request> requests;
    std::map<int16_t, Script> scripts;
    Script otherScript;
    bool answering = true;
    bool answersHeartbeats = true;
    std::map<int16_t, double> answerDelays;
    bool byteByByte = false;
    bool reading = true; // I/O thread only
    int accepted = 0;
    int openCount = 0;

    std::vector<std::shared_ptr<Connection>> connections; // I/O thread only

    // Each accepted connection starts the next accept. An error ends the chain, so whoever makes
    // the acceptor listen again has to call this again.
    void accept() {
        acceptor.async_accept([this](const std::error_code& ec, tcp::socket socket) {
            if (ec) return; // closed
            std::error_code ignored;
            // Without this the system may hold small writes back and join them, which would undo
            // the byte-by-byte sending.
            socket.set_option(tcp::no_delay(true), ignored);
            int id;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Ids start at 1 and are not reused; pushTo() finds a connection by this number.
                id = ++accepted;
                ++openCount;
            }
            auto connection = std::make_shared<Connection>(id, std::move(socket));
            connections.push_back(connection);
            read(connection);
            accept();
        });
    }

    // A failing read and a failing write can both arrive here for one connection; the check on
    // `open` makes the count drop only once. The closed connection stays in the list, which is why
    // lookups test `open`.
    void closeConnection(const std::shared_ptr<Connection>& c) {
        if (!c->open) return;
        c->close();
        std::lock_guard<std::mutex> lock(mutex);
        --openCount;
    }

    // Keeps one read outstanding per connection. With reading turned off the connection is parked
    // instead, and setReading(true) takes it up again.
    void read(const std::shared_ptr<Connection>& c) {
        if (!reading) {
            c->parked = true;
            return;
        }
        c->socket.async_read_some(asio::buffer(c->readBuffer), [this, c](const std::error_code& ec, size_t n) {
            if (ec) return closeConnection(c);
            const auto result = c->cutter.handleReadData(c->readBuffer.data(), n, [&](const uint8_t* frame, size_t length) {
                handleFrame(c, frame, length);
            });
            if (result != MISFrameCutter::Result::Ok) return closeConnection(c);
            // The connection may have been closed while this completion was already queued, and
            // then no new read may start.
            if (c->open) read(c);
        });
    }

    void handleFrame(const std::shared_ptr<Connection>& c, const uint8_t* frame, size_t length) {
        auto packet = MISMessagePacket::decryptFromData(frame, length);
        // A frame that does not decrypt is dropped without a record, and the connection stays
        // open.
        if (!packet) return;
        Request request;
        request.connection = c->id;
        request.bytes = packet->data();
        // The sender's padding is no part of its request: byte 4 counts it. A count
        // longer than the packet leaves nothing.
        const size_t padCount = frame[MISMessagePacket::kFrameHeaderLength - 1];
        // With a padding count of 5, a packet of 32 bytes is recorded as its first 27.
        request.bytes.resize(request.bytes.size() - std::min(padCount, request.bytes.size()));
        MISMessagePacket::readGuarded([&] {
            request.commandCode = packet->readShort();
            request.version = packet->readDouble();
        });
        Script script;
        double delay = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before an answer is looked for, so a test also sees the requests that get
            // none.
            requests.push_back(request);
            if (auto found = answerDelays.find(request.commandCode); found != answerDelays.end()) delay = found->second;
            // A script for the code comes first, even for the heartbeat; then the built-in
            // heartbeat answer, then the script for other commands. With answering off the script
            // stays empty and nothing is sent.
            if (answering) {
                auto found = scripts.find(request.commandCode);
                if (found != scripts.end()) script = found->second;
                else if (request.commandCode == kHeartbeat && answersHeartbeats) script = heartbeatAnswer;
                else script = otherScript;
            }
        }
        if (!script) return;
        std::vector<std::vector<uint8_t>> frames;
        // The script is a copy and runs without the mutex, so it may itself call methods that take
        // the lock. It runs on the I/O thread, and a slow one holds up every connection.
        for (const auto& reply : script(request))
            if (reply) frames.push_back(frameOf(*reply));
        if (delay <= 0) {
            for (auto& frame : frames) send(c, std::move(frame));
            return;
        }
        // A timer rather than a sleep, so other requests are served meanwhile: with a delay of 0.5
        // s on one code, a later request of another code can be answered first. The handler holds
        // the timer, which would otherwise be destroyed, and its wait cancelled, on return.
        auto later = std::make_shared<asio::steady_timer>(io, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  std::chrono::duration<double>(delay)));
        later->async_wait([this, c, later, frames = std::move(frames)](const std::error_code& ec) mutable {
            if (ec) return;
            for (auto& frame : frames) send(c, std::move(frame));
        });
    }

    std::shared_ptr<Connection> withId(int id) {
        for (const auto& c : connections)
            if (c->id == id && c->open) return c;
        return nullptr;
    }

    // Connections are appended as they are accepted, so the search from the back meets the latest
    // open one first.
    std::shared_ptr<Connection> newest() {
        for (auto it = connections.rbegin(); it != connections.rend(); ++it)
            if ((*it)->open) return *it;
        return nullptr;
    }

    // Does nothing for a missing or closed connection, so callers can pass the result of newest()
    // or withId() unchecked. The split is decided when bytes are queued; switching it later leaves
    // queued buffers as they are.
    void send(const std::shared_ptr<Connection>& c, std::vector<uint8_t> bytes) {
        if (!c || !c->open || bytes.empty()) return;
        bool split;
        {
            std::lock_guard<std::mutex> lock(mutex);
            split = byteByByte;
        }
        if (split) {
            for (uint8_t b : bytes) c->writes.push_back({b});
        } else {
            c->writes.push_back(std::move(bytes));
        }
        pump(c);
    }

    // Writes the front of the queue and is called again when that write ends, until the queue is
    // empty. Calling it at any time is harmless: it returns at once while a write is running or
    // after a close.
    void pump(const std::shared_ptr<Connection>& c) {
        if (c->writing || !c->open) return;
        if (c->writes.empty()) {
            if (c->closeAfterWrites) closeConnection(c);
            return;
        }
        c->writing = true;
        asio::async_write(c->socket, asio::buffer(c->writes.front()), [this, c](const std::error_code& ec, size_t) {
            c->writing = false;
            if (ec) return closeConnection(c);
            // close() may have emptied the queue before this handler ran, and pop_front() on an
            // empty deque is undefined.
            if (!c->writes.empty()) c->writes.pop_front();
            bool split;
            {
                std::lock_guard<std::mutex> lock(mutex);
                split = byteByByte;
            }
            if (split && !c->writes.empty()) {
                // A short pause, so that each byte leaves in a segment of its own.
                c->pause.expires_after(std::chrono::milliseconds(1));
                // The error is ignored because pump() makes its own checks. A send() during the
                // pause may start the next write sooner; the order of the bytes stays the same.
                c->pause.async_wait([this, c](const std::error_code&) { pump(c); });
            } else {
                pump(c);
            }
        });
    }

    template <class F>
    void onIO(F&& f) {
        asio::post(io, std::forward<F>(f));
    }
    // Runs `f` on the server's thread and returns once it has run, so that what a
    // test does next (connecting, say) sees its effect.
    template <class F>
    void onIOAndWait(F&& f) {
        // The posted work refers to locals of this call, which is valid only because the call
        // waits. It must not run on the I/O thread, so not from within a script either: it would
        // wait for work that same thread has yet to do.
        std::promise<void> done;
        asio::post(io, [&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }
};

// Reads past the command code and the version, in the order handleFrame() read them, so that the
// caller's first read gets the first field of the body.
std::shared_ptr<MISMessagePacket> FakeMessageServer::Request::body() const {
    auto packet = MISMessagePacket::initWithData(bytes);
    MISMessagePacket::readGuarded([&] {
        packet->readShort();
        packet->readDouble();
    });
    return packet;
}

FakeMessageServer::FakeMessageServer() : impl_(std::make_unique<Impl>()) {
    // Bound to its port by number, so that the port stays its own while it does not
    // listen (stopListening): a port the system chose is given up with the listening.
    const auto loopback = asio::ip::make_address("127.0.0.1");
    // Port 0 lets the system pick a free number, which the probe gives up before the real acceptor
    // binds it. If any step fails, a new number is tried; the 21st failure throws.
    for (int attempt = 0;; ++attempt) {
        tcp::acceptor probe(impl_->io, tcp::endpoint(loopback, 0));
        const uint16_t port = probe.local_endpoint().port();
        probe.close();
        std::error_code ec;
        impl_->acceptor.open(tcp::v4(), ec);
        if (!ec) impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) impl_->acceptor.bind(tcp::endpoint(loopback, port), ec);
        if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) break;
        std::error_code ignored;
        impl_->acceptor.close(ignored);
        // Another process took the number between the probe and the bind.
        if (attempt == 20) throw std::system_error(ec);
    }
    port_ = impl_->acceptor.local_endpoint().port();
    // The first accept is set up before the thread starts, so nothing else touches Impl yet.
    impl_->accept();
    Impl* impl = impl_.get();
    // The thread uses a plain pointer to Impl, valid because the destructor joins the thread
    // before impl_ is released.
    impl_->thread = std::thread([impl] { impl->io.run(); });
}

// The thread is stopped and joined first; only then can the connections and the acceptor be closed
// from here without a handler running beside it. Delayed answers still waiting are not sent.
FakeMessageServer::~FakeMessageServer() {
    impl_->work.reset();
    impl_->io.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    for (auto& c : impl_->connections) c->close();
    std::error_code ec;
    impl_->acceptor.close(ec);
}

void FakeMessageServer::useForMessageServer() const { MISConfig::setMessageServer(host(), port_); }

// Replaces an earlier script for the same code and applies from the next request handled.
void FakeMessageServer::onCommand(int16_t requestCode, Script script) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->scripts[requestCode] = std::move(script);
}

void FakeMessageServer::onOtherCommand(Script script) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->otherScript = std::move(script);
}

// The script stays in place and gives every request of this code a newly built reply with the same
// body.
void FakeMessageServer::answer(int16_t requestCode, int16_t replyCode, int16_t resultCode, std::vector<uint8_t> body) {
    onCommand(requestCode, [replyCode, resultCode, body = std::move(body)](const Request&) {
        auto reply = replyPacket(replyCode, resultCode);
        reply->appendData(body);
        return std::vector<std::shared_ptr<MISMessagePacket>>{reply};
    });
}

// Answer delays and the switches stay as set, and heartbeats fall back to the built-in answer if
// that is on.
void FakeMessageServer::clearScripts() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->scripts.clear();
    impl_->otherScript = nullptr;
}

// The command code comes first, then the result code; a caller appends the body after these.
std::shared_ptr<MISMessagePacket> FakeMessageServer::replyPacket(int16_t code, int16_t resultCode) {
    auto packet = MISMessagePacket::create();
    packet->appendShort(code);
    packet->appendShort(resultCode);
    return packet;
}

std::vector<uint8_t> FakeMessageServer::frameOf(const MISMessagePacket& packet) {
    MISMessagePacket copy = packet; // encrypting pads the packet; the caller's stays as it is
    return copy.encrypt();
}

// Encrypted on the caller's thread, sent on the server's. The newest connection is looked up when
// the posted work runs, not at the call, and with none open the packet is dropped.
void FakeMessageServer::push(const std::shared_ptr<MISMessagePacket>& packet) {
    if (!packet) return;
    auto frame = frameOf(*packet);
    impl_->onIO([impl = impl_.get(), frame = std::move(frame)]() mutable { impl->send(impl->newest(), std::move(frame)); });
}

void FakeMessageServer::pushTo(int connection, const std::shared_ptr<MISMessagePacket>& packet) {
    if (!packet) return;
    auto frame = frameOf(*packet);
    impl_->onIO([impl = impl_.get(), connection, frame = std::move(frame)]() mutable {
        impl->send(impl->withId(connection), std::move(frame));
    });
}

// The frames are joined into one buffer and handed over in one write, so the receiver can find
// several frames in a single read, unless byte-by-byte sending splits them.
void FakeMessageServer::pushTogether(const std::vector<std::shared_ptr<MISMessagePacket>>& packets) {
    std::vector<uint8_t> bytes;
    for (const auto& p : packets) {
        auto frame = frameOf(*p);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    sendRaw(std::move(bytes));
}

// The bytes go out exactly as given, neither framed nor encrypted, so a test can send malformed
// input.
void FakeMessageServer::sendRaw(std::vector<uint8_t> bytes) {
    impl_->onIO([impl = impl_.get(), bytes = std::move(bytes)]() mutable { impl->send(impl->newest(), std::move(bytes)); });
}

// Turning it off does not cancel a read already waiting: each connection may still take in one
// more piece of data before it parks.
void FakeMessageServer::setReading(bool on) {
    impl_->onIOAndWait([impl = impl_.get(), on] {
        impl->reading = on;
        if (!on) return;
        for (const auto& c : impl->connections) {
            if (!c->open || !c->parked) continue;
            // Cleared before reading again; otherwise a second setReading(true) would start
            // another read into the same buffer.
            c->parked = false;
            impl->read(c);
        }
    });
}

void FakeMessageServer::setSendsByteByByte(bool on) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->byteByByte = on;
}

void FakeMessageServer::setAnswersHeartbeats(bool on) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->answersHeartbeats = on;
}

// Zero or less removes the delay. The value is looked up when a request arrives, so answers
// already waiting keep their old one.
void FakeMessageServer::setAnswerDelay(int16_t requestCode, double seconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (seconds > 0)
        impl_->answerDelays[requestCode] = seconds;
    else
        impl_->answerDelays.erase(requestCode);
}

// Turned off, requests are still recorded. An answer already waiting out its delay is sent all the
// same.
void FakeMessageServer::setAnswering(bool on) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->answering = on;
}

void FakeMessageServer::sendPartThenClose(const std::shared_ptr<MISMessagePacket>& packet, size_t count) {
    auto frame = frameOf(*packet);
    frame.resize(std::min(count, frame.size()));
    impl_->onIO([impl = impl_.get(), frame = std::move(frame)]() mutable {
        auto c = impl->newest();
        if (!c) return;
        c->closeAfterWrites = true;
        impl->send(c, std::move(frame));
        // Needed for a count of 0: send() ignores an empty buffer, and this call then closes the
        // connection once nothing is queued. Otherwise a write is usually running already and this
        // does nothing.
        impl->pump(c);
    });
}

void FakeMessageServer::sendFrameHeader(uint32_t frameLength, size_t trailing) {
    // Writes the length with its highest byte first: 0x00000120 becomes 00 00 01 20. It need not
    // agree with `trailing`, whose filler bytes run A5, A4, A7 and so on.
    std::vector<uint8_t> bytes = {uint8_t(frameLength >> 24), uint8_t(frameLength >> 16), uint8_t(frameLength >> 8),
                                  uint8_t(frameLength)};
    for (size_t i = 0; i < trailing; ++i) bytes.push_back(static_cast<uint8_t>(0xA5 ^ i));
    sendRaw(std::move(bytes));
}

// Waits for the I/O thread, so openConnections() already counts them out on return. The acceptor
// is untouched and clients may connect again.
void FakeMessageServer::closeConnections() {
    impl_->onIOAndWait([impl = impl_.get()] {
        for (auto& c : impl->connections) impl->closeConnection(c);
    });
}

void FakeMessageServer::stopListening() {
    impl_->onIOAndWait([impl = impl_.get()] {
        std::error_code ec;
        if (!impl->acceptor.is_open() || impl->unlistened) return;
        // The acceptor stops listening (connects are refused) and keeps its port, made
        // not reusable meanwhile: another process's server on this machine (tests run
        // side by side) cannot take it, to be reached by this test's app or to keep it
        // from startListening().
        if (::shutdown(impl->acceptor.native_handle(), SHUT_RD) == 0) {
            // Ends the pending accept with an error, so its handler does not start another one.
            impl->acceptor.cancel(ec);
            impl->acceptor.set_option(tcp::acceptor::reuse_address(false), ec);
            impl->unlistened = true;
            return;
        }
        // Reached where the system refuses to shut down a listening socket. The port is then given
        // up, and startListening() has to bind it again.
        impl->acceptor.close(ec);
    });
}

// Returns true also when the server was listening all along. After a failure the acceptor is
// closed, so the call can be repeated.
bool FakeMessageServer::startListening() {
    bool listening = false;
    impl_->onIOAndWait([impl = impl_.get(), port = port_, &listening] {
        if (impl->unlistened) {
            impl->unlistened = false;
            std::error_code ec;
            impl->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
            if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
            // The port is compared because listening on a socket that has lost its binding can
            // give it another number, where the app would not find it.
            if (!ec && impl->acceptor.local_endpoint(ec).port() == port && !ec) {
                impl->accept();
                listening = true;
                return;
            }
            // Listening again did not keep the port: bound anew below.
            std::error_code ignored;
            impl->acceptor.close(ignored);
        }
        if (impl->acceptor.is_open()) {
            listening = true;
            return;
        }
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
        std::error_code ec;
        impl->acceptor.open(endpoint.protocol(), ec);
        if (!ec) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) impl->acceptor.bind(endpoint, ec);
        if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            std::error_code ignored;
            impl->acceptor.close(ignored);
            return;
        }
        impl->accept();
        listening = true;
    });
    return listening;
}

// Returns a copy, so a test can go through it while the I/O thread records more.
std::vector<FakeMessageServer::Request> FakeMessageServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

std::vector<FakeMessageServer::Request> FakeMessageServer::requestsWithCode(int16_t code) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<Request> out;
    for (const auto& r : impl_->requests)
        if (r.commandCode == code) out.push_back(r);
    return out;
}

size_t FakeMessageServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

// Takes no lock itself: requestsWithCode() does, and the mutex cannot be locked twice by one
// thread.
size_t FakeMessageServer::requestCount(int16_t code) const { return requestsWithCode(code).size(); }

void FakeMessageServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.clear();
}

// Counts every connection since the start and does not fall when one closes, so it is also the id
// of the latest one.
int FakeMessageServer::connectionsAccepted() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->accepted;
}

// Falls when the server closes a connection or sees it fail. With reading off no new read is
// started, so a client that leaves may go unnoticed until reading resumes or a write fails.
int FakeMessageServer::openConnections() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->openCount;
}

} // namespace testsupport
