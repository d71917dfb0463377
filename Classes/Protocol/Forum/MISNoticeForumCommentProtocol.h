#pragma once
// Comment notice push 0x4127: somebody commented on or answered in a topic that
// concerns the user.
#include "Protocol/MISProtocol.h"

#include <memory>

class MISNotice;

class MISNoticeForumCommentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeForumCommentProtocol> create() {
        return std::make_shared<MISNoticeForumCommentProtocol>();
    }

    // The notice read; nullptr until a whole record was read.
    std::shared_ptr<MISNotice> notice;

    // noticeWithPack.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // One comment-notice record into `notice`.
    void noticeWithPack(MISMessagePacket& packet);
};
