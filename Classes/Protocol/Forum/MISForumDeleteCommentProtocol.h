#pragma once
// Comment deletion 0x4113 and its reply 0x4114 (nothing after the result code).
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISForumDeleteCommentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumDeleteCommentProtocol> create() {
        return std::make_shared<MISForumDeleteCommentProtocol>();
    }

    int64_t commentId = 0; // the comment's full id

    // commentId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
};
