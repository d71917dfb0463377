#pragma once
// The one TCP connection to the message server: connects and disconnects,
// writes encrypted frames, cuts and decrypts the frames it reads, keeps the
// connection alive with the heartbeat 0x0105, and reports connect, disconnect
// and every received packet as notifications on the main loop, in order.
// It has no policy of its own; the session controller decides when to connect.
//
// Each connection has an identity. An event is announced only while its connection
// is still the current one when it reaches the main loop: once disconnect() was
// called (sign-out, a forced sign-out, a failed login) or a new connection was
// started, packets and events of the old connection already on their way are
// dropped, so nothing of a closed session is handled after it.
//
// A connected server that stays silent for three heartbeat intervals (it answers
// every heartbeat) is taken for lost: the connection is dropped and the close is
// announced like any other, so the session's reconnect rule applies. The same holds
// for a frame not whole three heartbeat intervals after its first byte: the bytes
// that follow a length with no body behind it (the heartbeats' answers among them)
// would otherwise all be taken for that body while the connection looks alive. Time
// spent writing a request that the socket takes only slowly (a large one on a slow
// uplink, with the heartbeats queued behind it) does not count as silence: the
// server cannot answer a heartbeat that has not gone out.
//
// The transport tells the session when a packet's last byte was written to the socket
// (sendPacket's `written`), so that an answer's deadline counts from then.
//
// Threads: connect, disconnect, isConnected, sendPacket and the heartbeat on the
// main loop; socket events, frame cutting and decryption on the delegate queue
// "vorn.socket.delegate.queue"; the socket's I/O on "vorn.socket.queue".
#include "Platform/net/TCPSocket.h"
#include "Protocol/MISFrameCutter.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DispatchQueue;
class Timer;
} // namespace platform

class MISMessagePacket;

// Object: the host name (std::string).
inline constexpr std::string_view MISTCPDidConnectToHostNotifaction = "MISTCPDidConnectToHostNotifaction";
// No object. Posted for every close except one asked for with disconnect().
inline constexpr std::string_view MISTCPDidDisconnectNotifaction = "MISTCPDidDisconnectNotifaction";
// Object: the decrypted packet (std::shared_ptr<MISMessagePacket>), cursor 0.
inline constexpr std::string_view MISTCPDidReceivePacketNotifaction = "MISTCPDidReceivePacketNotifaction";

class MISTCPHandler : public platform::net::TCPSocketDelegate, public std::enable_shared_from_this<MISTCPHandler> {
public:
    static constexpr double kConnectTimeout = 300;
    static constexpr double kWriteTimeout = 300;
    static constexpr double kHeartBeatInterval = 10;
    static constexpr int16_t kHeartBeatCommand = 0x0105;
    // A received packet must hold at least its command code and result code.
    static constexpr size_t kMinReceivedPacketLength = 4;
    // Seconds without a byte read, while connected, after which the connection is
    // dropped: three heartbeats went unanswered. Also the most a frame may take from
    // its first byte to its last.
    static constexpr double kSilenceTimeout = 3 * kHeartBeatInterval;

    // Creates the delegate queue, the empty read buffer and the socket.
    static std::shared_ptr<MISTCPHandler> create();
    ~MISTCPHandler() override;

    // Makes this object the socket's delegate again, starts connecting (a refusal,
    // such as a connect while connected or connecting, is ignored) and restarts
    // the heartbeat timer. True when a new connection was started: its end (a refusal
    // too) is announced as a close; false when none was, and no close will come of it.
    bool connectToHost(const std::string& host, uint16_t port);
    // Clears the socket's delegate (so no disconnect notification follows), closes
    // the socket, stops the heartbeat and empties the read buffer.
    void disconnect();
    // True while connected and also while still connecting.
    bool isConnected() const;
    // Main loop: the identity of the connection whose events are announced (0: none,
    // after disconnect()). A connection closed by the server stays current until the
    // next connect, so what it sent before the close is still handled.
    uint64_t currentConnection() const { return connection_; }
    bool isCurrentConnection(uint64_t connection) const { return connection != 0 && connection == connection_; }

    // Encrypts the packet into a frame and writes it when isConnected(); otherwise drops
    // it. False when dropped: no connection, or a field of the packet refused its text
    // (a request missing a field would be read wrongly from there on). `written` runs on
    // the main loop once the frame's last byte was written to the socket, while its
    // connection is still the current one; never for a frame its connection did not
    // write whole.
    bool sendPacket(MISMessagePacket& packet, std::function<void()> written = nullptr);
    void writeData(std::vector<uint8_t> frame, std::function<void()> written = nullptr);
    // Main loop: frames handed to the socket that it has not yet written whole.
    size_t pendingWrites() const { return writes_.size(); }
    // Asks the socket for the next chunk, whatever its size, with no time-out.
    void readData();
    // Empties the read buffer: at once on the delegate queue, from elsewhere by a task
    // queued there (after the chunk in hand).
    void resetCache();

    void startHeartBeatTimer();
    void stopHearBeatTimer();
    // Sends the heartbeat request (header only) when isConnected().
    void heartBeatNow();
    // Posts on the main loop, after every notification posted before it.
    void postNotifactionWithName(std::string_view name, std::any object);
    // The same for an event of `connection`: dropped if, once on the main loop, that
    // connection is no longer the current one.
    void postNotifactionWithName(std::string_view name, std::any object, uint64_t connection);

    // Delegate queue: cuts a chunk of `connection` into frames and hands each to
    // processPacketData(); a malformed frame drops that connection (only that one).
    void handleReadData(const std::vector<uint8_t>& data, uint64_t connection);
    // Delegate queue: decrypts one frame of `connection` and posts its packet.
    void processPacketData(const uint8_t* frame, size_t length, uint64_t connection);
    // Main loop: closes `connection` because of `reason` when it is still the current
    // one, and announces the close (so the session reconnects); otherwise nothing.
    void dropConnection(uint64_t connection, const std::string& reason);

    // Main loop: drops the current connection when it is connected and nothing has been
    // read for kSilenceTimeout seconds, or the frame begun is still not whole that long
    // after its first byte; otherwise looks again when either could be so.
    void checkSilence();
    bool isSilenceWatchRunning() const;

    const std::shared_ptr<platform::net::TCPSocket>& socket() const { return socket_; }
    bool isHeartBeatRunning() const;

    // Socket delegate events (delegate queue).
    void didConnectToHost(platform::net::TCPSocket& sock, const std::string& host, uint16_t port) override;
    void didReadData(platform::net::TCPSocket& sock, const std::vector<uint8_t>& data, long tag) override;
    void didWriteDataWithTag(platform::net::TCPSocket& sock, long tag) override;
    void socketDidDisconnect(platform::net::TCPSocket& sock, const std::optional<std::string>& error) override;

private:
    MISTCPHandler() = default;

    std::shared_ptr<platform::DispatchQueue> delegateQueue_;
    std::shared_ptr<platform::net::TCPSocket> socket_;
    MISFrameCutter frameCutter_; // bufferData and curPacketLength; delegate queue only
    std::shared_ptr<platform::Timer> heartBeatTimer_;
    std::shared_ptr<platform::Timer> silenceTimer_;
    // Main loop only: the current connection (see currentConnection()).
    uint64_t connection_ = 0;
    // When a byte was last read, or the current connection was made or started (stand-in
    // clock); written on the delegate queue, read on the main loop.
    std::atomic<double> lastReadTime_{0};
    // When the first byte of the frame the read buffer holds in part was read (stand-in
    // clock), or kNoFrameBegun while the buffer ends on a frame's end; written on the
    // delegate queue, read on the main loop.
    static constexpr double kNoFrameBegun = -1;
    std::atomic<double> frameBeginTime_{kNoFrameBegun};

    // Main loop: the socket wrote the frame of `tag` whole.
    void frameWritten(long tag, uint64_t connection);
    // Main loop: forgets the frames being written (a connection ends or begins).
    void forgetWrites();

    void watchSilence(double delay);
    void stopSilenceWatch();

    // Main loop only. The frames handed to the socket and not yet written whole, by tag,
    // with what runs once they are; the tag of the next one.
    std::map<long, std::function<void()>> writes_;
    long nextWriteTag_ = 1;
    // Frames handed to the socket that it has not written whole yet: counted down on the
    // delegate queue as the socket reports each, so that a frame written at once never
    // looks held, however late the main loop hears of it.
    std::atomic<int> framesInSocket_{0};
    // When the frames being written began to wait on the socket (stand-in clock).
    double writingSince_ = 0;
    // A silence check found writes held back by the socket; once they are done, the
    // silence counts from then (silenceFloor_, else kNoFrameBegun).
    bool silenceHeldBack_ = false;
    double silenceFloor_ = kNoFrameBegun;
    // How long the socket must hold a write before it holds back the heartbeats.
    static constexpr double kHeldWrite = 1;
};
