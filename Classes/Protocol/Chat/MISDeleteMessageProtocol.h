#pragma once
// Deleting messages or whole sessions from the cloud history, 0x211B with reply
// 0x211C: the user's own messages by server id, received copies by server id, and
// sessions by kind and position.
#include "Data/Chat/MISSessionPair.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class MISDeleteMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISDeleteMessageProtocol> create() { return std::make_shared<MISDeleteMessageProtocol>(); }

    // ---- request ----
    // Server ids of messages the user sent.
    std::vector<int64_t> originateMessageIDs;
    // Server ids of messages the user received.
    std::vector<int64_t> terminateMessageIDs;
    std::vector<MISSessionPair> sessions;

    // ---- reply: one result byte per id or session; a map is set only when its
    // count is above 0, and a repeated key keeps the later result ----
    std::map<int64_t, int8_t> originateResults;
    std::map<int64_t, int8_t> terminateResults;
    std::map<MISSessionPair, int8_t> sessionResults;

    // Three lists, each a count int32 and its items: originate ids int64, terminate
    // ids int64, session pairs (type int8, id int64).
    void clientPackImpl(MISMessagePacket& packet) override;
    // Three maps, each a count int32 and that many (key, result int8).
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
