#pragma once
// A second send format, 0x2128 with reply 0x2129: text to individual receivers,
// classes and groups at once, optionally at a later time. The session still answers
// it, though nothing in the app sends it.
#include "Platform/Clock.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class MISChatMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISChatMessageProtocol> create() { return std::make_shared<MISChatMessageProtocol>(); }

    // ---- request ----
    int32_t chatType = 0;
    int8_t receiverType = 0;
    std::vector<int64_t> receiverIDs;
    std::vector<int64_t> classIDs;
    std::vector<int64_t> groupIDs;
    int32_t contentType = 0;
    std::string content;
    bool timedtask = false;
    double datetime = 0;
    int32_t hiddentag = 0;

    // ---- reply ----
    int64_t originateMessageID = 0;
    // One (key, value) entry per pair, in reply order; emptied when the count is 0 or less.
    std::vector<std::pair<int64_t, int64_t>> terminateMessageIDs;
    // With its fraction of a second; none when the server sends 0.
    std::optional<platform::Date> recvTime;
    std::string status;

    // chatType int32, receiverType int8, then receiverIDs, classIDs and groupIDs, each
    // as a count int16 and the ids int64, contentType int32, content string, timedtask
    // int8 (1 or 0), datetime int64 (truncated toward zero), hiddentag int32.
    void clientPackImpl(MISMessagePacket& packet) override;
    // originateMessageID int64, pair count int16 and that many (int64, int64),
    // recvTime int64 ms, status string.
    void clientUnpackImpl(MISMessagePacket& packet) override;

    // Debugging texts, one field a line: the request fields, and the reply fields.
    std::string description() const;
    std::string clientUnpackDescription() const;
};
