#pragma once
// Quick group creation 0x1225 with reply 0x1226: a conversation with several
// contacts saved as a new custom group of those members (by relation id); the
// reply carries the new group's id.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISContactGroup;
class MISTopic;

class MISContactQuickGroupCreateProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactQuickGroupCreateProtocol> create() {
        return std::make_shared<MISContactQuickGroupCreateProtocol>();
    }

    // ---- request ----
    std::string groupName;
    // The members' relation ids.
    std::vector<int64_t> contactIds;

    // Kept with the request, not sent: the conversation to retarget and the group to add
    // once the reply comes.
    std::shared_ptr<MISTopic> topic;
    std::shared_ptr<MISContactGroup> group;

    // ---- reply ----
    int64_t groupId = 0;

    // groupName string, int32 count, then each id as int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // groupId int64.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
