#pragma once
// One entry of the server's chat-context push (0x2107 from the server). The message
// tab only takes the push as a cue to refresh; no field is used beyond logs.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISMessagePacket;

class MISChatMessageContext {
public:
    static std::shared_ptr<MISChatMessageContext> create() { return std::make_shared<MISChatMessageContext>(); }

    int64_t messageID = 0;
    // A user id.
    int64_t sender = 0;
    // Neither read from nor written to packets; only shown in the description.
    int8_t receiverType = 0;
    // A MISMessageContentType code.
    int32_t contentType = 0;
    // The time of decoding when the record's time field was non-zero; none for 0.
    std::optional<platform::Date> date;
    std::string content;

    // messageID int64, sender int64, contentType int32, a time int64 (only whether it
    // is 0 counts), content string. Throws MISData::RangeError where the packet ends
    // first; the fields read before keep their values.
    void read(MISMessagePacket& packet);
    // The same five fields, the time field always 0.
    void write(MISMessagePacket& packet) const;
    // The class name, the object's address and the six fields, on one line.
    std::string description() const;
};
