#pragma once
// The one TCP connection to the message server: connects and disconnects,
// writes encrypted frames, cuts and decrypts the frames it reads, keeps the
// connection alive with the heartbeat 0x0105, and reports connect, disconnect
// and every received packet as notifications on the main loop, in order.
// It has no policy of its own; the session controller decides when to connect.
//
// Threads: connect, disconnect, isConnected, sendPacket and the heartbeat on the
// main loop; socket events, frame cutting and decryption on the delegate queue
// "vorn.socket.delegate.queue"; the socket's I/O on "vorn.socket.queue".
#include "Platform/net/TCPSocket.h"
#include "Protocol/MISFrameCutter.h"

#include <any>
#include <cstdint>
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

    // Creates the delegate queue, the empty read buffer and the socket.
    static std::shared_ptr<MISTCPHandler> create();
    ~MISTCPHandler() override;

    // Makes this object the socket's delegate again, starts connecting (a refusal,
    // such as a connect while connected or connecting, is ignored) and restarts
    // the heartbeat timer.
    void connectToHost(const std::string& host, uint16_t port);
    // Clears the socket's delegate (so no disconnect notification follows), closes
    // the socket, stops the heartbeat and empties the read buffer.
    void disconnect();
    // True while connected and also while still connecting.
    bool isConnected() const;

    // Encrypts the packet into a frame and writes it when isConnected(); otherwise drops it.
    void sendPacket(MISMessagePacket& packet);
    void writeData(std::vector<uint8_t> frame);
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

    // Delegate queue: cuts the chunk into frames and hands each to processPacketData().
    void handleReadData(const std::vector<uint8_t>& data);
    // Delegate queue: decrypts one frame and posts its packet.
    void processPacketData(const uint8_t* frame, size_t length);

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
};
