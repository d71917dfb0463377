#pragma once
// Notice acknowledgement 0x4129 and its reply 0x412A (result code only): the server
// delivers an acknowledged notice no more.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISForumNoticeReceivedProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumNoticeReceivedProtocol> create() {
        return std::make_shared<MISForumNoticeReceivedProtocol>();
    }

    std::vector<int64_t> topicIDs;   // `topicID` of each topic notice
    std::vector<int64_t> commentIDs; // `replyID` of each comment notice

    // topic id count int32 and the ids int64, then comment id count int32 and the ids.
    void clientPackImpl(MISMessagePacket& packet) override;
};
