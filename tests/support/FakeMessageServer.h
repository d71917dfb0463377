#pragma once
// A fake message server on 127.0.0.1 (port chosen by the system) that speaks
// the real frames: XXTEA with the configured key, 32-bit lengths, padCount.
// It records every request packet, answers by a script per command code, pushes
// packets on demand, and misbehaves on demand. Like the real server it answers
// every heartbeat 0x0105 with 0x0106 (unless a script of its own takes 0x0105). It runs on a thread of its own;
// every method is thread-safe. Scripts run on the server's thread.
//
//   FakeMessageServer server;
//   server.useForMessageServer();
//   server.answer(0x1101, 0x1102, 0, bodyBytes);           // a fixed reply
//   server.onCommand(0x2107, [](const auto& request) { ... return replies; });
//   runUntil([&] { return server.requestCount(0x1101) == 1; });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MISMessagePacket;

namespace testsupport {

class FakeMessageServer {
public:
    struct Request {
        int connection = 0;        // 1 for the first connection accepted, 2 for the next, …
        int16_t commandCode = 0;
        double version = 0;        // 0 when the packet is too short to carry one
        std::vector<uint8_t> bytes; // the whole decrypted packet, without the frame's padding
        // A packet over the bytes with the cursor on the body (after code and version).
        std::shared_ptr<MISMessagePacket> body() const;
    };
    // Reply packets to send back, in order, on the connection the request came from.
    using Script = std::function<std::vector<std::shared_ptr<MISMessagePacket>>(const Request&)>;

    FakeMessageServer();
    ~FakeMessageServer();
    FakeMessageServer(const FakeMessageServer&) = delete;
    FakeMessageServer& operator=(const FakeMessageServer&) = delete;

    std::string host() const { return "127.0.0.1"; }
    uint16_t port() const { return port_; }
    // Points the app's message server configuration here.
    void useForMessageServer() const;

    // ---- scripts ----
    void onCommand(int16_t requestCode, Script script);
    // Runs for every request that no script of its own takes (the heartbeat's own answer
    // aside); none by default.
    void onOtherCommand(Script script);
    // Answers `requestCode` with a reply packet: code, result code, then `body`.
    void answer(int16_t requestCode, int16_t replyCode, int16_t resultCode = 0, std::vector<uint8_t> body = {});
    void clearScripts();
    // A reply or push packet header: code and result code; append the body to it.
    static std::shared_ptr<MISMessagePacket> replyPacket(int16_t code, int16_t resultCode = 0);
    // The frame of a packet, as the server sends it.
    static std::vector<uint8_t> frameOf(const MISMessagePacket& packet);

    // ---- pushes, to the newest open connection ----
    void push(const std::shared_ptr<MISMessagePacket>& packet);
    // To the connection with that number (Request::connection), when it is still open.
    void pushTo(int connection, const std::shared_ptr<MISMessagePacket>& packet);
    // Several frames written in one piece, so they tend to arrive in one chunk.
    void pushTogether(const std::vector<std::shared_ptr<MISMessagePacket>>& packets);
    void sendRaw(std::vector<uint8_t> bytes);

    // ---- misbehaviour ----
    // Stops (or resumes) reading what the connections send: a socket that takes a large
    // request only slowly. The read in hand still ends; nothing more is read until resumed.
    void setReading(bool on);
    // Writes every byte on its own, a moment apart.
    void setSendsByteByByte(bool on);
    // Stops (or resumes) answering; requests are still recorded.
    void setAnswering(bool on);
    // Stops (or resumes) answering heartbeats: a server that is there but silent.
    void setAnswersHeartbeats(bool on);
    // The answers to requests of `requestCode` are written `seconds` (real time) after
    // their request came, to the connection it came on while it stays open: a slow
    // server, whose scripts act on the request at once. 0 writes them at once again.
    void setAnswerDelay(int16_t requestCode, double seconds);
    // Writes the first `count` bytes of the packet's frame, then closes the connection.
    void sendPartThenClose(const std::shared_ptr<MISMessagePacket>& packet, size_t count);
    // Sends a length field announcing `frameLength`, and `trailing` bytes of garbage after it.
    void sendFrameHeader(uint32_t frameLength, size_t trailing = 0);
    // Closes every open connection; returns once they are closed (never call it from a script).
    void closeConnections();
    // Stops listening and returns once it has: further connects are refused. The port
    // stays the server's meanwhile (no other process can take it).
    void stopListening();
    // Listens again on the same port after stopListening(): a server that comes up.
    // False when the port could not be taken again.
    bool startListening();

    // ---- what happened ----
    std::vector<Request> requests() const;
    std::vector<Request> requestsWithCode(int16_t code) const;
    size_t requestCount() const;
    size_t requestCount(int16_t code) const;
    void clearRequests();
    int connectionsAccepted() const;
    int openConnections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    uint16_t port_ = 0;
};

} // namespace testsupport
