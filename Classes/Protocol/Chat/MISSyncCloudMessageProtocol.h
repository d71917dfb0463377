#pragma once
// Ten messages of one cloud-history session, 0x2112, with its reply 0x2113; the same
// body comes as the session preview push 0x2115.
#include "Platform/Clock.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISMessage;

class MISSyncCloudMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSyncCloudMessageProtocol> create() {
        return std::make_shared<MISSyncCloudMessageProtocol>();
    }

    // ---- request, and the reply's first two fields ----
    // MISSyncSessionType of the session.
    int8_t sessionType = 0;
    // The session's position in its kind's list; 32 bits on the wire both ways.
    int64_t sessionIndex = 0;
    // The messages wanted are older than this; none asks for the newest.
    std::optional<platform::Date> date;
    // Used as a flag; 0 asks for the newest first.
    int8_t isAscending = 0;
    // How many messages are wanted.
    int8_t length = 10;

    // ---- reply ----
    // Empty when the count is 0 or less, or when the reply is cut inside its records.
    std::vector<std::shared_ptr<MISMessage>> messages;

    // sessionType int8, sessionIndex int32 (its low 32 bits), date int64 milliseconds
    // since 1970 truncated toward zero (0 for none), isAscending int8, length int8.
    void clientPackImpl(MISMessagePacket& packet) override;
    // sessionType int8, sessionIndex int32 (sign-extended), count int8, that many chat
    // message records.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
