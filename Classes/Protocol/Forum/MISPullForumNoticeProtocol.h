#pragma once
// Notice pull 0x412B and its reply 0x412C: a page of the topic and comment notices
// waiting on the server, with how many more of each wait.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISNotice;

class MISPullForumNoticeProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPullForumNoticeProtocol> create() { return std::make_shared<MISPullForumNoticeProtocol>(); }

    // ---- request ----
    int8_t topicCount = 0;
    int32_t commentCount = 0; // sent as one byte

    // ---- reply; the lists are set only for counts of 1 or more ----
    int32_t topicRemain = 0;
    std::optional<std::vector<std::shared_ptr<MISNotice>>> topicNotices;
    int32_t commentRemain = 0;
    std::optional<std::vector<std::shared_ptr<MISNotice>>> commentNotices;

    // topicCount int8, commentCount int8.
    void clientPackImpl(MISMessagePacket& packet) override;
    // topicRemain int32, count int8 and that many topic notices, commentRemain int32,
    // count int8 and that many comment notices.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    std::shared_ptr<MISNotice> topicNoticeUnpack(MISMessagePacket& packet);
    std::shared_ptr<MISNotice> commentNoticeUnpack(MISMessagePacket& packet);
};
