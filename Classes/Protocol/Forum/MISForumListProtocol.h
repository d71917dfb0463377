#pragma once
// Forum list 0x4101 (no body) and its reply 0x4102: the forums of the signed-in user.
#include "Protocol/MISProtocol.h"

#include <memory>
#include <vector>

class MISForum;

class MISForumListProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumListProtocol> create() { return std::make_shared<MISForumListProtocol>(); }

    // ---- reply: always set, empty for a count of 0 or less ----
    std::vector<std::shared_ptr<MISForum>> forums;

    // int32 count, then that many forum records.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // One forum record at the cursor.
    std::shared_ptr<MISForum> forumUnpackImpl(MISMessagePacket& packet);
};
