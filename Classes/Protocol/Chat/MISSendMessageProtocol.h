#pragma once
// Send 0x2101 of one chat message and its acknowledgement 0x2102: the server's id
// of the message and one server id per receiver's copy.
#include "Platform/Clock.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISSendMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSendMessageProtocol> create() { return std::make_shared<MISSendMessageProtocol>(); }

    // ---- request (clientMessageID also comes back in the reply) ----
    // The local id (msgId) of the stored message; the acknowledgement echoes it.
    int64_t clientMessageID = 0;
    // 0 individual receivers (user ids), 1 a class, 2 a custom group (the one group id).
    int8_t receiverType = 0;
    std::vector<int64_t> receiverIDs;
    int32_t contentType = 0;
    // "webp" or "amr"; written only for a picture or voice content type.
    std::string suffix;
    // Voice length in seconds; written only for a voice content type.
    int32_t length = 0;
    // Text as UTF-8, a picture's WebP bytes, a voice's AMR file bytes.
    std::vector<uint8_t> content;
    // 1 for texts typed in the chat or text composers, else 0.
    int32_t msgtype = 0;
    // Never set by the sender: always the empty string on the wire.
    std::string umid;

    // ---- reply ----
    int64_t originateMessageID = 0;
    // Decoded, not used.
    int8_t sessionType = 0;
    int64_t sessionID = 0;
    // Receiver id → the server id of that receiver's copy. Empty when the count is 0
    // or less; a repeated receiver keeps the later id.
    std::map<int64_t, int64_t> terminateMessageIDs;
    // The server's time of the message, in whole seconds.
    std::optional<platform::Date> recvTime;

    // clientMessageID int64, receiverType int8, receiver count int16 and the ids int64,
    // contentType int32, suffix string (only when contentType AND 6), length int32
    // (only when contentType AND 4), content as an int32 byte count and the bytes,
    // msgtype int32, umid string.
    void clientPackImpl(MISMessagePacket& packet) override;
    // clientMessageID int64, originateMessageID int64, sessionType int8, sessionID int64,
    // pair count int16 and that many (receiver id int64, copy id int64), recvTime int64 ms.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // What an acknowledgement says of the request it answers: the client id of the message.
    std::string answerName() const { return std::to_string(clientMessageID); }
};
