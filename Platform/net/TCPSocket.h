#pragma once
// The platform's asynchronous TCP socket (stand-in on standalone asio): connect
// with a time-out, queued writes with a time-out and a tag, reads of whatever
// arrives, and disconnect. The socket does its I/O on a thread of its own (its
// socket queue) and reports every event to its delegate on the delegate queue
// it was given, in order.
//
// Events belong to one connection: once disconnect() or a new connectToHost()
// has been called, events still queued for an earlier connection are dropped.
// Each connection has an identity (connectionID()); a delegate callback can ask
// which connection its event belongs to (eventConnectionID()), so that work it
// hands on to other threads can be dropped there once that connection is gone.
// The delegate is read when an event is delivered, so clearing it before
// disconnect() suppresses the disconnect event.
//
// Time-outs run on the stand-in clock (main run loop timers).
//
// When the device's network goes (Reachability::setNetworkOn(false)), the connection
// open or being made closes with an error, and a connection asked for while it stays
// gone fails with an error instead of being made.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
}

namespace platform::net {

class TCPSocket;

class TCPSocketDelegate {
public:
    virtual ~TCPSocketDelegate() = default;
    virtual void didConnectToHost(TCPSocket& /*sock*/, const std::string& /*host*/, uint16_t /*port*/) {}
    virtual void didReadData(TCPSocket& /*sock*/, const std::vector<uint8_t>& /*data*/, long /*tag*/) {}
    virtual void didWriteDataWithTag(TCPSocket& /*sock*/, long /*tag*/) {}
    // `error` is empty after disconnect() and set for every other close.
    virtual void socketDidDisconnect(TCPSocket& /*sock*/, const std::optional<std::string>& /*error*/) {}
};

class TCPSocket : public std::enable_shared_from_this<TCPSocket> {
public:
    enum class State { Disconnected, Connecting, Connected };

    // `socketQueueLabel` names the socket's own I/O thread.
    static std::shared_ptr<TCPSocket> create(std::weak_ptr<TCPSocketDelegate> delegate,
                                             std::shared_ptr<DispatchQueue> delegateQueue,
                                             const std::string& socketQueueLabel);
    ~TCPSocket();
    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    void setDelegate(std::weak_ptr<TCPSocketDelegate> delegate);
    std::weak_ptr<TCPSocketDelegate> delegate() const;
    const std::shared_ptr<DispatchQueue>& delegateQueue() const { return delegateQueue_; }

    // When a host name resolves to both, try IPv4 addresses first (default: off,
    // the resolver's order, which usually puts IPv6 first).
    void setIPv4PreferredOverIPv6(bool preferred);
    bool isIPv4PreferredOverIPv6() const;

    // Starts connecting; false (with `error`) when the socket is not disconnected or
    // the host is empty. A negative time-out means none.
    bool connectToHost(const std::string& host, uint16_t port, double timeout, std::string* error = nullptr);
    // Disconnected at once: no event of the connection follows, reads are dropped,
    // and writes given from now on are dropped. Bytes already handed to writeData() on
    // a connected socket still go out in order (within their time-out) before the
    // transport closes, as the platform's socket writes them before it closes. The
    // delegate, if still set when the event is delivered, hears socketDidDisconnect
    // without an error.
    void disconnect();

    // Queues bytes; written in order once connected. A write that does not complete
    // within `timeout` seconds closes the socket with an error. Dropped while disconnected.
    void writeData(std::vector<uint8_t> data, double timeout, long tag);
    // Asks for the next bytes that arrive, whatever their number (one read at a
    // time; a second request while one is outstanding replaces its tag).
    void readDataWithTimeout(double timeout, long tag);

    // The identity of the current connection: a new one at every connectToHost() that
    // starts and at every disconnect() (whose own event carries it); 0 before the first.
    uint64_t connectionID() const;
    // Inside a delegate callback (delegate queue): the identity of the connection the
    // event belongs to, as connectionID() was when the event was sent; 0 elsewhere.
    uint64_t eventConnectionID() const;

    State state() const;
    bool isConnected() const { return state() == State::Connected; }
    bool isDisconnected() const { return state() == State::Disconnected; }
    // Of the current connection (empty / 0 before it is made).
    std::string connectedHost() const;
    uint16_t connectedPort() const;
    bool isIPv6() const;

    struct Impl;

private:
    TCPSocket(std::shared_ptr<DispatchQueue> delegateQueue);

    std::shared_ptr<DispatchQueue> delegateQueue_;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::net
