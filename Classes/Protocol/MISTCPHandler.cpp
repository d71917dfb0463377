#include "Protocol/MISTCPHandler.h"

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>

namespace {
constexpr const char* kDelegateQueueLabel = "vorn.socket.delegate.queue";
constexpr const char* kSocketQueueLabel = "vorn.socket.queue";
// The tag of reads; writes are tagged one by one (MISTCPHandler::writeData).
constexpr long kSocketTag = 0;
constexpr std::string_view kTCPLogTag = "MISTCPHandler";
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
    if (silenceTimer_) silenceTimer_->invalidate();
    if (socket_) {
        socket_->setDelegate({});
        socket_->disconnect();
    }
}

bool MISTCPHandler::connectToHost(const std::string& host, uint16_t port) {
    socket_->setDelegate(weak_from_this());
    std::string error;
    const bool started = socket_->connectToHost(host, port, kConnectTimeout, &error);
    if (started) {
        // Only this thread starts connections, so the socket's identity is this one's.
        // Its events reach the main loop after this returns, so they find it current.
        connection_ = socket_->connectionID();
        forgetWrites();
        lastReadTime_ = platform::Clock::now();
        watchSilence(kSilenceTimeout);
    } else {
        platform::log::debug(kTCPLogTag, "connect not started: " + error);
    }
    startHeartBeatTimer();
    return started;
}

void MISTCPHandler::disconnect() {
    connection_ = 0; // whatever of the old connection is still on its way is dropped
    forgetWrites();
    socket_->setDelegate({});
    socket_->disconnect();
    stopHearBeatTimer();
    stopSilenceWatch();
    resetCache();
}

void MISTCPHandler::dropConnection(uint64_t connection, const std::string& reason) {
    if (!isCurrentConnection(connection) || socket_->isDisconnected()) return;
    platform::log::error(kTCPLogTag, "dropping the connection: " + reason);
    stopSilenceWatch();
    // The delegate stays set, so the close is reported (under the identity the socket
    // gives it) and the session reconnects.
    socket_->disconnect();
    connection_ = socket_->connectionID();
    forgetWrites();
}

void MISTCPHandler::watchSilence(double delay) {
    stopSilenceWatch();
    std::weak_ptr<MISTCPHandler> weak = weak_from_this();
    silenceTimer_ = platform::RunLoop::main().scheduleTimer(delay, false, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->checkSilence();
    });
}

void MISTCPHandler::stopSilenceWatch() {
    if (silenceTimer_) silenceTimer_->invalidate();
    silenceTimer_.reset();
}

bool MISTCPHandler::isSilenceWatchRunning() const { return silenceTimer_ && silenceTimer_->isValid(); }

void MISTCPHandler::checkSilence() {
    silenceTimer_.reset();
    switch (socket_->state()) {
    case platform::net::TCPSocket::State::Disconnected:
        return; // the next connect watches again
    case platform::net::TCPSocket::State::Connecting:
        // The connect time-out covers this; the silence counts from the connection.
        return watchSilence(kSilenceTimeout);
    case platform::net::TCPSocket::State::Connected:
        break;
    }
    const double now = platform::Clock::now();
    // A heartbeat queued behind a frame the socket holds has not reached the server: the
    // silence counts again once the writes are done.
    if (framesInSocket_ > 0 && now - writingSince_ >= kHeldWrite) {
        silenceHeldBack_ = true;
        return watchSilence(kSilenceTimeout);
    }
    const double silent = now - std::max<double>(lastReadTime_, silenceFloor_);
    const double frameBegun = frameBeginTime_;
    const double unfinished = frameBegun == kNoFrameBegun ? 0 : now - frameBegun;
    if (silent >= kSilenceTimeout)
        dropConnection(connection_, "nothing read for " + std::to_string(static_cast<int>(silent)) + " s");
    else if (unfinished >= kSilenceTimeout)
        dropConnection(connection_, "a frame unfinished for " + std::to_string(static_cast<int>(unfinished)) + " s");
    else
        watchSilence(kSilenceTimeout - std::max(silent, unfinished));
}

bool MISTCPHandler::isConnected() const { return !socket_->isDisconnected(); }

bool MISTCPHandler::sendPacket(MISMessagePacket& packet, std::function<void()> written) {
    if (!isConnected()) return false;
    // A request without one of its fields would be read wrongly from there on.
    if (packet.hasRefusedField()) {
        platform::log::error(kTCPLogTag, "a request with a text too long for its field is not sent");
        return false;
    }
    writeData(packet.encrypt(), std::move(written));
    return true;
}

void MISTCPHandler::writeData(std::vector<uint8_t> frame, std::function<void()> written) {
    const long tag = nextWriteTag_++;
    if (framesInSocket_++ == 0) writingSince_ = platform::Clock::now();
    writes_.emplace(tag, std::move(written));
    socket_->writeData(std::move(frame), kWriteTimeout, tag);
}

void MISTCPHandler::frameWritten(long tag, uint64_t connection) {
    if (!isCurrentConnection(connection)) return;
    auto found = writes_.find(tag);
    if (found == writes_.end()) return;
    auto written = std::move(found->second);
    writes_.erase(found);
    if (writes_.empty() && silenceHeldBack_) {
        silenceHeldBack_ = false;
        silenceFloor_ = platform::Clock::now();
    }
    if (written) written();
}

void MISTCPHandler::forgetWrites() {
    writes_.clear();
    framesInSocket_ = 0;
    silenceHeldBack_ = false;
    silenceFloor_ = kNoFrameBegun;
}

void MISTCPHandler::readData() { socket_->readDataWithTimeout(-1, kSocketTag); }

void MISTCPHandler::resetCache() {
    if (delegateQueue_->isCurrent()) {
        frameCutter_.resetCache();
        frameBeginTime_ = kNoFrameBegun;
        return;
    }
    // The buffer belongs to the delegate queue; emptied there, after any chunk in hand.
    std::weak_ptr<MISTCPHandler> weak = weak_from_this();
    delegateQueue_->async([weak] {
        if (auto self = weak.lock()) self->resetCache();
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

void MISTCPHandler::postNotifactionWithName(std::string_view name, std::any object, uint64_t connection) {
    std::weak_ptr<MISTCPHandler> weak = weak_from_this();
    platform::DispatchQueue::main()->async([weak, name = std::string(name), object = std::move(object), connection] {
        auto self = weak.lock();
        if (!self || !self->isCurrentConnection(connection)) return;
        platform::NotificationCenter::defaultCenter().postNotificationName(name, object);
    });
}

void MISTCPHandler::handleReadData(const std::vector<uint8_t>& data, uint64_t connection) {
    const bool frameWasBegun = frameCutter_.bufferedLength() > 0;
    size_t framesCut = 0;
    const auto result = frameCutter_.handleReadData(data.data(), data.size(), [&](const uint8_t* frame, size_t length) {
        ++framesCut;
        processPacketData(frame, length, connection);
    });
    // A frame begun in this chunk is timed from now; one still waiting for its rest
    // keeps the time of its first byte.
    if (frameCutter_.bufferedLength() == 0)
        frameBeginTime_ = kNoFrameBegun;
    else if (!frameWasBegun || framesCut > 0)
        frameBeginTime_ = platform::Clock::now();
    if (result == MISFrameCutter::Result::Ok) return;
    // No conforming server sends such a frame, and the stream cannot be resynchronised:
    // drop the connection, after the packets cut before the bad frame. Nothing more is
    // read from it meanwhile.
    const std::string reason = MISFrameCutter::describe(result);
    std::weak_ptr<MISTCPHandler> weak = weak_from_this();
    platform::DispatchQueue::main()->async([weak, connection, reason] {
        if (auto self = weak.lock()) self->dropConnection(connection, reason);
    });
}

void MISTCPHandler::processPacketData(const uint8_t* frame, size_t length, uint64_t connection) {
    auto packet = MISMessagePacket::decryptFromData(frame, length);
    if (!packet || packet->length() < kMinReceivedPacketLength) return;
    postNotifactionWithName(MISTCPDidReceivePacketNotifaction, packet, connection);
}

void MISTCPHandler::didConnectToHost(platform::net::TCPSocket& sock, const std::string& host, uint16_t) {
    resetCache();
    lastReadTime_ = platform::Clock::now();
    postNotifactionWithName(MISTCPDidConnectToHostNotifaction, host, sock.eventConnectionID());
    readData();
}

void MISTCPHandler::didReadData(platform::net::TCPSocket& sock, const std::vector<uint8_t>& data, long) {
    lastReadTime_ = platform::Clock::now();
    handleReadData(data, sock.eventConnectionID());
    if (frameCutter_.failure() == MISFrameCutter::Result::Ok) readData();
}

void MISTCPHandler::didWriteDataWithTag(platform::net::TCPSocket& sock, long tag) {
    // Counted here, as the socket reports it, not when the main loop hears of it.
    for (int held = framesInSocket_; held > 0 && !framesInSocket_.compare_exchange_weak(held, held - 1);) {
    }
    std::weak_ptr<MISTCPHandler> weak = weak_from_this();
    platform::DispatchQueue::main()->async([weak, tag, connection = sock.eventConnectionID()] {
        if (auto self = weak.lock()) self->frameWritten(tag, connection);
    });
}

void MISTCPHandler::socketDidDisconnect(platform::net::TCPSocket& sock, const std::optional<std::string>& error) {
    if (error) platform::log::debug(kTCPLogTag, "disconnected: " + *error);
    postNotifactionWithName(MISTCPDidDisconnectNotifaction, {}, sock.eventConnectionID());
}
