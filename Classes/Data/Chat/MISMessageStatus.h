#pragma once
// One receiver's line in the reply to a group-send status request (0x211A): whether
// the receiver has the message, its reply state and reply text.
#include <cstdint>
#include <memory>
#include <string>

class MISMessagePacket;

class MISMessageStatus {
public:
    static std::shared_ptr<MISMessageStatus> create() { return std::make_shared<MISMessageStatus>(); }

    // The server id of the message sent to a group.
    int64_t messageID = 0;
    // The user id of the receiver.
    int64_t receiver = 0;
    bool isReceived = false;
    // 0, 1 or 2, mapped from the signed reply byte as a chat message's reply is.
    int64_t isReply = 0;
    // The receiver's reply text; empty when there is none.
    std::string content;

    // messageID int64, receiver int64, received int8 (non-zero: received), reply int8,
    // has-text int8 and, only when that is non-zero, the reply text as a string.
    // Throws MISData::RangeError where the packet ends first; the fields read before
    // keep their values.
    void read(MISMessagePacket& packet);
    // Writes nothing: the client never sends a status.
    void write(MISMessagePacket& packet) const;
};
