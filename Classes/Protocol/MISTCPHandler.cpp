#include "Protocol/MISTCPHandler.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISMessagePacket.h"

namespace {
constexpr const char* kDelegateQueueLabel = "vorn.socket.delegate.queue";
constexpr const char* kSocketQueueLabel = "vorn.socket.queue";
constexpr long kTag = 0;
constexpr std::string_view kLogTag = "MISTCPHandler";
} // namespace

std::shared_ptr<MISTCPHandler> MISTCPHandler::create() {
    std::shared_ptr<MISTCPHandler> handler(new MISTCPHandler());
    handler->delegateQueue_ = platform::DispatchQueue::createSerial(kDelegateQueueLabel);
    handler->socket_ = platform::net::TCPSocket::create(handler, handler->delegateQueue_, kSocketQueueLabel);
    handler->socket_->setIPv4PreferredOverIPv6(false);
    return handler;
}

MISTCPHandler::~MISTCPHandler() {
    if (heartBeatTimer_) heartBeatTimer_->invalidate();
    if (socket_) {
        socket_->setDelegate({});
        socket_->disconnect();
    }
}

void MISTCPHandler::connectToHost(const std::string& host, uint16_t port) {
    socket_->setDelegate(weak_from_this());
    std::string error;
    if (!socket_->connectToHost(host, port, kConnectTimeout, &error))
        platform::log::debug(kLogTag, "connect not started: " + error);
    startHeartBeatTimer();
}

void MISTCPHandler::disconnect() {
    socket_->setDelegate({});
    socket_->disconnect();
    stopHearBeatTimer();
    resetCache();
}

bool MISTCPHandler::isConnected() const { return !socket_->isDisconnected(); }

void MISTCPHandler::sendPacket(MISMessagePacket& packet) {
    if (!isConnected()) return;
    writeData(packet.encrypt());
}

void MISTCPHandler::writeData(std::vector<uint8_t> frame) { socket_->writeData(std::move(frame), kWriteTimeout, kTag); }

void MISTCPHandler::readData() { socket_->readDataWithTimeout(-1, kTag); }

void MISTCPHandler::resetCache() {
    if (delegateQueue_->isCurrent()) {
        frameCutter_.resetCache();
        return;
    }
    // The buffer belongs to the delegate queue; emptied there, after any chunk in hand.
    std::weak_ptr<MISTCPHandler> weak = weak_from_this();
    delegateQueue_->async([weak] {
        if (auto self = weak.lock()) self->frameCutter_.resetCache();
    });
}

void MISTCPHandler::startHeartBeatTimer() {
    stopHearBeatTimer();
    std::weak_ptr<MISTCPHandler> weak = weak_from_this();
    heartBeatTimer_ = platform::RunLoop::main().scheduleTimer(kHeartBeatInterval, true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->heartBeatNow();
    });
}

void MISTCPHandler::stopHearBeatTimer() {
    if (heartBeatTimer_) heartBeatTimer_->invalidate();
    heartBeatTimer_.reset();
}

bool MISTCPHandler::isHeartBeatRunning() const { return heartBeatTimer_ && heartBeatTimer_->isValid(); }

void MISTCPHandler::heartBeatNow() {
    if (!isConnected()) return;
    auto packet = MISMessagePacket::packetFromCommand(kHeartBeatCommand);
    sendPacket(*packet);
}

void MISTCPHandler::postNotifactionWithName(std::string_view name, std::any object) {
    platform::DispatchQueue::main()->async([name = std::string(name), object = std::move(object)] {
        platform::NotificationCenter::defaultCenter().postNotificationName(name, object);
    });
}

void MISTCPHandler::handleReadData(const std::vector<uint8_t>& data) {
    const auto result = frameCutter_.handleReadData(
        data.data(), data.size(), [this](const uint8_t* frame, size_t length) { processPacketData(frame, length); });
    if (result == MISFrameCutter::Result::Ok) return;
    // No conforming server sends such a frame, and the stream cannot be resynchronised:
    // drop the connection. The delegate stays set, so the close is reported and the
    // session reconnects.
    platform::log::error(kLogTag, std::string("dropping the connection: ") + MISFrameCutter::describe(result));
    socket_->disconnect();
}

void MISTCPHandler::processPacketData(const uint8_t* frame, size_t length) {
    auto packet = MISMessagePacket::decryptFromData(frame, length);
    if (!packet || packet->length() < kMinReceivedPacketLength) return;
    postNotifactionWithName(MISTCPDidReceivePacketNotifaction, packet);
}

void MISTCPHandler::didConnectToHost(platform::net::TCPSocket&, const std::string& host, uint16_t) {
    resetCache();
    postNotifactionWithName(MISTCPDidConnectToHostNotifaction, host);
    readData();
}

void MISTCPHandler::didReadData(platform::net::TCPSocket&, const std::vector<uint8_t>& data, long) {
    handleReadData(data);
    if (frameCutter_.failure() == MISFrameCutter::Result::Ok) readData();
}

void MISTCPHandler::didWriteDataWithTag(platform::net::TCPSocket&, long) {}

void MISTCPHandler::socketDidDisconnect(platform::net::TCPSocket&, const std::optional<std::string>& error) {
    if (error) platform::log::debug(kLogTag, "disconnected: " + *error);
    postNotifactionWithName(MISTCPDidDisconnectNotifaction, {});
}
