#pragma once
// Group-send status 0x2119 of a sent message and its reply 0x211A: one line per
// receiver saying whether it has the message and what it replied.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISMessageStatus;

class MISMassMessageStatusProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISMassMessageStatusProtocol> create() {
        return std::make_shared<MISMassMessageStatusProtocol>();
    }

    // The server id of the message (request and reply).
    int64_t messageID = 0;
    // The message's unique text id; empty when asked without one.
    std::string umid;
    // Empty when the count is 0 or less, or when the list is cut short.
    std::vector<std::shared_ptr<MISMessageStatus>> status;

    // messageID int64, umid string.
    void clientPackImpl(MISMessagePacket& packet) override;
    // messageID int64, count int32, that many status records.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // What a reply says of the request it answers: the message's server id.
    std::string answerName() const { return std::to_string(messageID); }
};
