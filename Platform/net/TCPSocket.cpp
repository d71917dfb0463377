/*
 * Runs one TCP connection at a time on a private I/O thread and hands its events to a delegate on
 * another queue. Public calls check and change the shared state under the mutex, then post the
 * real work to the I/O thread, which alone touches the transport and the read and write queues.
 * Each piece of work carries the connection id it was started for and is dropped when that id is
 * out of date. An error goes through fail(), which reports it, while disconnect() takes a new id
 * first and lets handed-over writes drain.
 */
#include "Platform/net/TCPSocket.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/net/Reachability.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace platform::net {

using asio::ip::tcp;

// Handlers on the I/O thread hold a plain pointer to this struct, which is why the socket's
// destructor stops and joins that thread before the struct goes.
struct TCPSocket::Impl {
    TCPSocket* owner;
    asio::io_context io;
    // Keeps io.run() from returning while there is nothing to do, as before the first connect.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::resolver resolver{io};
    tcp::socket socket{io};
    std::thread thread;

    // Shared with the callers' threads, under `mutex`.
    mutable std::mutex mutex;
    std::weak_ptr<TCPSocketDelegate> delegate;
    State state = State::Disconnected;
    // Goes up at each accepted connect and each effective disconnect: connect gives 1, disconnect
    // 2, the next connect 3. A failure keeps the number.
    uint64_t connection = 0; // id of the current connection attempt
    // The connection whose event is being delivered on the delegate queue (0: none).
    std::atomic<uint64_t> delivering{0};
    bool preferIPv4 = false;
    uint64_t networkLossToken = 0;
    std::string host;
    uint16_t port = 0;
    bool ipv6 = false;

    // I/O thread only.
    // The connection whose transport is open (0: none). It outlives disconnect() until
    // the writes handed over before it have gone out, as the platform's socket writes
    // what it was given before it closes.
    uint64_t openConnection = 0;
    bool closeWhenWritten = false;
    struct Write {
        std::vector<uint8_t> data;
        double timeout;
        long tag;
    };
    // The front entry owns the bytes being sent and must stay in place until its write completes;
    // appending to a deque does not move it.
    std::deque<Write> writes;
    bool writing = false;
    // Numbers the writes so that a completion or timer can tell whether it still belongs to the
    // one in progress. readSeq does the same for reads.
    uint64_t writeSeq = 0;
    std::optional<std::pair<double, long>> pendingRead; // timeout, tag
    bool reading = false;
    uint64_t readSeq = 0;
    std::array<uint8_t, 64 * 1024> readBuffer{};

    explicit Impl(TCPSocket* o) : owner(o) {}

    // Connection `id` is the current one and has not been closed.
    bool isCurrent(uint64_t id) const {
        std::lock_guard<std::mutex> lock(mutex);
        return connection == id && state != State::Disconnected;
    }

    // Connection `id` has its transport open on the I/O thread (I/O thread only).
    bool writable(uint64_t id) const { return id != 0 && openConnection == id; }

    // Hands an event of connection `id` to the delegate on the delegate queue.
    void deliver(uint64_t id, std::function<void(TCPSocket&, TCPSocketDelegate&)> event) {
        std::weak_ptr<TCPSocket> weakOwner = owner->weak_from_this();
        owner->delegateQueue_->async([weakOwner, id, event = std::move(event)] {
            auto sock = weakOwner.lock();
            if (!sock) return;
            std::shared_ptr<TCPSocketDelegate> target;
            {
                std::lock_guard<std::mutex> lock(sock->impl_->mutex);
                // A failed connection still has its id here, so events queued before the failure
                // are delivered ahead of the disconnect event. After disconnect() the id has moved
                // on and they are dropped.
                if (sock->impl_->connection != id) return;
                target = sock->impl_->delegate.lock();
            }
            if (!target) return;
            sock->impl_->delivering = id;
            // Called without the mutex, because the delegate may call back into the socket, for
            // instance disconnect(), which locks it.
            event(*sock, *target);
            sock->impl_->delivering = 0;
        });
    }

    // Runs `fn` on the I/O thread after `seconds` of stand-in time, if the socket is still there.
    void afterTimeout(double seconds, std::function<void(Impl&)> fn) {
        // Negative means no limit; 0 is a real time-out that fires as soon as the main loop gets
        // to it. Timers are not cancelled, so `fn` has to check for itself that what it was
        // guarding is still going on.
        if (seconds < 0) return;
        std::weak_ptr<TCPSocket> weakOwner = owner->weak_from_this();
        RunLoop::main().performAfter(seconds, [weakOwner, fn = std::move(fn)] {
            if (auto sock = weakOwner.lock()) {
                Impl* impl = sock->impl_.get();
                // The timer fires on the main loop, so the work moves to the thread that owns the
                // transport fields.
                asio::post(impl->io, [impl, fn] { fn(*impl); });
            }
        });
    }

    // Returns the I/O side to its idle condition without touching the shared state or sending an
    // event; callers do that. It may be called when nothing is open, since the socket's errors are
    // ignored.
    void closeTransport() {
        std::error_code ec;
        resolver.cancel();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        writes.clear();
        writing = false;
        pendingRead.reset();
        reading = false;
        // Completions of cancelled operations still arrive later; the new numbers make them, and
        // any running timers, count as stale.
        ++writeSeq;
        ++readSeq;
        openConnection = 0;
        closeWhenWritten = false;
    }

    // disconnect() on the I/O thread: writes handed over before it still go out, then
    // the transport closes (no event: the connection is no longer current).
    void closeAfterWrites() {
        // An attempt that is still connecting has openConnection 0, so writes queued for it are
        // discarded here and not sent.
        if (openConnection == 0 || (!writing && writes.empty())) return closeTransport();
        closeWhenWritten = true;
        pumpWrites(openConnection);
    }

    // The network went: the connection open or being made closes with an error, as the
    // device's socket does when its radio goes.
    void networkLost() {
        uint64_t id;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state == State::Disconnected) return;
            // Taken now, so that a connection started before the posted task runs is not failed in
            // its place.
            id = connection;
        }
        asio::post(io, [this, id] { fail(id, "the network connection was lost"); });
    }

    // Closes connection `id` because of `error` (I/O thread).
    void fail(uint64_t id, const std::string& error) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The first cause wins: a read error and a time-out for the same connection give one
            // disconnect event, because the second finds the state Disconnected.
            if (connection != id || state == State::Disconnected) return;
            state = State::Disconnected;
        }
        closeTransport();
        // The id was left unchanged above, which lets this event pass the check in deliver().
        deliver(id, [error](TCPSocket& s, TCPSocketDelegate& d) { d.socketDidDisconnect(s, error); });
    }

    void startConnect(uint64_t id, const std::string& hostName, uint16_t portNumber) {
        closeTransport();
        resolver.async_resolve(hostName, std::to_string(portNumber),
                               [this, id, hostName](const std::error_code& ec, tcp::resolver::results_type results) {
                                   // Tested before `ec`, since a cancelled lookup also ends up
                                   // here and must not be reported as a failure of a newer
                                   // connection.
                                   if (!isCurrent(id)) return;
                                   if (ec) return fail(id, "cannot resolve " + hostName + ": " + ec.message());
                                   std::vector<tcp::endpoint> endpoints;
                                   for (const auto& entry : results) endpoints.push_back(entry.endpoint());
                                   bool v4First;
                                   {
                                       std::lock_guard<std::mutex> lock(mutex);
                                       v4First = preferIPv4;
                                   }
                                   // Stable, so the resolver's order holds within each family:
                                   // v6a, v4a, v6b, v4b becomes v4a, v4b, v6a, v6b.
                                   if (v4First)
                                       std::stable_partition(endpoints.begin(), endpoints.end(),
                                                             [](const tcp::endpoint& e) { return e.address().is_v4(); });
                                   connectNext(id, hostName, std::move(endpoints), 0, {});
                               });
    }

    // Tries the resolved addresses in turn.
    void connectNext(uint64_t id, const std::string& hostName, std::vector<tcp::endpoint> endpoints, size_t index,
                     std::error_code last) {
        if (!isCurrent(id)) return;
        // Out of addresses: the message gives the error of the last one tried, or no reason when
        // the lookup returned an empty list.
        if (index >= endpoints.size())
            return fail(id, "cannot connect to " + hostName + (last ? ": " + last.message() : std::string()));
        std::error_code ignored;
        // Only the socket is closed, as closeTransport() would also discard writes and a read
        // queued while connecting. async_connect opens it again for the target's protocol, so an
        // IPv4 address can follow an IPv6 one.
        socket.close(ignored);
        const tcp::endpoint target = endpoints[index];
        socket.async_connect(target, [this, id, hostName, endpoints = std::move(endpoints), index,
                                      target](const std::error_code& ec) mutable {
            if (!isCurrent(id)) return;
            if (ec) return connectNext(id, hostName, std::move(endpoints), index + 1, ec);
            // Small request packets go out at once: the protocol writes a short reply
            // (an acknowledgement) and the next request back to back, and Nagle's delay
            // would hold the second one until the first is answered.
            std::error_code noDelay;
            socket.set_option(tcp::no_delay(true), noDelay);
            didConnect(id, hostName, target);
        });
    }

    void didConnect(uint64_t id, const std::string& hostName, const tcp::endpoint& target) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A disconnect() from another thread may have come first; its posted
            // closeAfterWrites() then closes this transport.
            if (connection != id || state != State::Connecting) return;
            state = State::Connected;
            host = hostName;
            port = target.port();
            ipv6 = target.address().is_v6();
        }
        // Set before the pumps below, since pumpWrites() sends nothing until the id matches.
        openConnection = id;
        const uint16_t p = target.port();
        deliver(id, [hostName, p](TCPSocket& s, TCPSocketDelegate& d) { d.didConnectToHost(s, hostName, p); });
        pumpWrites(id);
        pumpRead(id);
    }

    bool connected(uint64_t id) const {
        std::lock_guard<std::mutex> lock(mutex);
        return connection == id && state == State::Connected;
    }

    // Starts the front write if none is in progress, so at most one is on the socket and the bytes
    // keep their order. It tests writable() and not the shared state, which lets the remaining
    // writes go out after disconnect().
    void pumpWrites(uint64_t id) {
        if (writing || writes.empty() || !writable(id)) return;
        writing = true;
        const uint64_t seq = ++writeSeq;
        const Write& front = writes.front();
        afterTimeout(front.timeout, [id, seq](Impl& impl) {
            // Both tests are needed. After write 1 completes with nothing behind it, writeSeq is
            // still 1 but writing is false; with a second write under way, writing is true but
            // writeSeq is 2.
            if (!impl.writing || impl.writeSeq != seq) return;
            if (impl.isCurrent(id)) impl.fail(id, "write time-out");
            else impl.closeTransport(); // the last writes of a disconnected connection
        });
        asio::async_write(socket, asio::buffer(front.data), [this, id, seq](const std::error_code& ec, size_t) {
            if (!writable(id) || writeSeq != seq) return;
            if (ec) {
                if (isCurrent(id)) return fail(id, "write failed: " + ec.message());
                return closeTransport();
            }
            const long tag = writes.front().tag;
            writes.pop_front();
            writing = false;
            // After a disconnect() this is still sent with the old id, so deliver() drops it and
            // the delegate hears nothing of the drained writes.
            deliver(id, [tag](TCPSocket& s, TCPSocketDelegate& d) { d.didWriteDataWithTag(s, tag); });
            if (closeWhenWritten && writes.empty()) return closeTransport();
            pumpWrites(id);
        });
    }

    // Starts one read for the pending request. Nothing is read ahead: after each delivery the next
    // bytes wait until readDataWithTimeout() is called again.
    void pumpRead(uint64_t id) {
        if (reading || !pendingRead || !connected(id)) return;
        reading = true;
        const uint64_t seq = ++readSeq;
        // The timer keeps the time-out of the request that started the read; a request made
        // meanwhile changes only the tag. With tag 1 and then tag 2 before data arrives, the data
        // comes with tag 2.
        const auto [timeout, tag] = *pendingRead;
        afterTimeout(timeout, [id, seq](Impl& impl) {
            if (impl.reading && impl.readSeq == seq) impl.fail(id, "read time-out");
        });
        socket.async_read_some(asio::buffer(readBuffer), [this, id, seq](const std::error_code& ec, size_t n) {
            if (!isCurrent(id) || readSeq != seq) return;
            if (ec) {
                return fail(id, ec == asio::error::eof ? std::string("closed by the remote peer")
                                                       : "read failed: " + ec.message());
            }
            const long readTag = pendingRead ? pendingRead->second : 0;
            pendingRead.reset();
            reading = false;
            // Copied out because the next read overwrites the buffer, possibly before the delegate
            // queue gets to this event. One event carries at most 65536 bytes.
            std::vector<uint8_t> data(readBuffer.begin(), readBuffer.begin() + static_cast<std::ptrdiff_t>(n));
            deliver(id, [data = std::move(data), readTag](TCPSocket& s, TCPSocketDelegate& d) {
                d.didReadData(s, data, readTag);
            });
        });
    }
};

TCPSocket::TCPSocket(std::shared_ptr<DispatchQueue> delegateQueue)
    : delegateQueue_(std::move(delegateQueue)), impl_(std::make_unique<Impl>(this)) {}

// `delegateQueue` must not be null: every event is handed to it without a test.
std::shared_ptr<TCPSocket> TCPSocket::create(std::weak_ptr<TCPSocketDelegate> delegate,
                                             std::shared_ptr<DispatchQueue> delegateQueue,
                                             const std::string& socketQueueLabel) {
    std::shared_ptr<TCPSocket> sock(new TCPSocket(std::move(delegateQueue)));
    sock->impl_->delegate = std::move(delegate);
    Impl* impl = sock->impl_.get();
    impl->thread = std::thread([impl] { impl->io.run(); });
    // Linux allows 15 characters plus the terminator and refuses a longer name outright, hence the
    // cut.
    pthread_setname_np(impl->thread.native_handle(), socketQueueLabel.substr(0, 15).c_str());
    // Registered once a shared_ptr owns the socket, and held weakly so that the process-wide
    // handler list does not keep it alive.
    impl->networkLossToken = Reachability::addNetworkLossHandler([weak = std::weak_ptr<TCPSocket>(sock)] {
        if (auto owner = weak.lock()) owner->impl_->networkLost();
    });
    return sock;
}

TCPSocket::~TCPSocket() {
    Reachability::removeNetworkLossHandler(impl_->networkLossToken);
    // Pending handlers are dropped unrun with the I/O context; none outlives it.
    impl_->work.reset();
    // Makes run() return without working through the queue, so bytes not yet written at this point
    // are not sent.
    impl_->io.stop();
    if (impl_->thread.joinable()) {
        if (impl_->thread.get_id() == std::this_thread::get_id()) impl_->thread.detach();
        else impl_->thread.join();
    }
    impl_->closeTransport();
}

void TCPSocket::setDelegate(std::weak_ptr<TCPSocketDelegate> delegate) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->delegate = std::move(delegate);
}

std::weak_ptr<TCPSocketDelegate> TCPSocket::delegate() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->delegate;
}

void TCPSocket::setIPv4PreferredOverIPv6(bool preferred) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->preferIPv4 = preferred;
}

bool TCPSocket::isIPv4PreferredOverIPv6() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->preferIPv4;
}

// A true result means only that the attempt began. Lookup, connection and network-off failures
// come later through socketDidDisconnect, and `error` is left untouched.
bool TCPSocket::connectToHost(const std::string& host, uint16_t port, double timeout, std::string* error) {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->state != State::Disconnected) {
            if (error) *error = "already connected or connecting";
            return false;
        }
        if (host.empty()) {
            if (error) *error = "no host";
            return false;
        }
        impl_->state = State::Connecting;
        // The details of the previous connection stay readable after it closes and are cleared
        // only here.
        impl_->host.clear();
        impl_->port = 0;
        impl_->ipv6 = false;
        id = ++impl_->connection;
    }
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl, id, host, port] {
        if (!impl->isCurrent(id)) return;
        // Without a network no connection is made, not even on loopback.
        if (Reachability::isNetworkOff())
            return impl->fail(id, "cannot connect to " + host + ": the network is unreachable");
        impl->startConnect(id, host, port);
    });
    // One timer covers the lookup and all the addresses together, not each address.
    impl->afterTimeout(timeout, [id](Impl& i) {
        bool stillConnecting;
        {
            std::lock_guard<std::mutex> lock(i.mutex);
            // Only the I/O thread sets Connected, and this runs there, so the answer cannot turn
            // into Connected before fail(), which itself checks for a disconnect().
            stillConnecting = i.connection == id && i.state == State::Connecting;
        }
        if (stillConnecting) i.fail(id, "connect time-out");
    });
    return true;
}

void TCPSocket::disconnect() {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->state == State::Disconnected) return;
        impl_->state = State::Disconnected;
        // The new id belongs to the disconnect event alone. If connectToHost() is called before
        // that event is delivered, the id moves on again and the event is dropped.
        id = ++impl_->connection; // events of the closed connection are dropped from here on
    }
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl] { impl->closeAfterWrites(); });
    impl->deliver(id, [](TCPSocket& s, TCPSocketDelegate& d) { d.socketDidDisconnect(s, std::nullopt); });
}

void TCPSocket::writeData(std::vector<uint8_t> data, double timeout, long tag) {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->state == State::Disconnected) return;
        id = impl_->connection;
    }
    Impl* impl = impl_.get();
    // Posted tasks run in order, so writes given before disconnect() on the same thread are queued
    // before closeAfterWrites() looks at them.
    asio::post(impl->io, [impl, id, data = std::move(data), timeout, tag]() mutable {
        // Handed over before a disconnect(): still written while the transport is open.
        if (!impl->isCurrent(id) && !impl->writable(id)) return;
        impl->writes.push_back(Impl::Write{std::move(data), timeout, tag});
        impl->pumpWrites(id);
    });
}

void TCPSocket::readDataWithTimeout(double timeout, long tag) {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->state == State::Disconnected) return;
        id = impl_->connection;
    }
    Impl* impl = impl_.get();
    asio::post(impl->io, [impl, id, timeout, tag] {
        if (!impl->isCurrent(id)) return;
        // Kept even while connecting; didConnect() calls pumpRead() to start it, and the time-out
        // counts from then.
        impl->pendingRead = std::make_pair(timeout, tag);
        impl->pumpRead(id);
    });
}

uint64_t TCPSocket::connectionID() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->connection;
}

// Read without the mutex, which is why the field is atomic.
uint64_t TCPSocket::eventConnectionID() const { return impl_->delivering; }

TCPSocket::State TCPSocket::state() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->state;
}

std::string TCPSocket::connectedHost() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->host;
}

uint16_t TCPSocket::connectedPort() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->port;
}

bool TCPSocket::isIPv6() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->ipv6;
}

} // namespace platform::net
