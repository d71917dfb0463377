#pragma once
// A page of the received notices, homework or evaluations of one kind: request
// 0x6105 and its reply 0x6106.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISNoticeMessage;

class MISNoticeMessageListProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeMessageListProtocol> create() {
        return std::make_shared<MISNoticeMessageListProtocol>();
    }

    // Paging directions (`mode`).
    static constexpr int8_t kModeNewer = 1; // newer than msgId (refresh)
    static constexpr int8_t kModeOlder = 2; // older than msgId (load more)

    // ---- request; the reply gives mode and type again ----
    int64_t zuqid = 0; // the identity's service user id
    int8_t mode = 0;
    int64_t msgId = 0; // the boundary id
    int8_t count = 0;  // page size
    int32_t type = 0;  // kind (MISNoticeKindCode)

    // ---- reply ----
    // In wire order; empty when the count byte is 0 or above 0x7F.
    std::vector<std::shared_ptr<MISNoticeMessage>> messages;
    int32_t noReadNum = 0;

    // int64 zuqid, int8 mode, int64 msgId, int8 count, int32 type.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int8 mode, int8 item count, that many received items (an item cut short by
    // the end of the packet is not added), int32 noReadNum, int32 type.
    void clientUnpackImpl(MISMessagePacket& packet) override;

    // What a reply says of the request it answers: the kind and the paging direction.
    std::string answerName() const { return std::to_string(type) + "/" + std::to_string(mode); }
    // The answerName of a reply body at the cursor (after the result code), read as
    // clientUnpackImpl reads it but passing over its items: the kind comes after them, and
    // an item's text may be megabytes, which only the reply's reading decodes, once.
    // Nothing for a body cut short.
    static std::vector<std::string> readReplyAnswerNames(MISMessagePacket& packet);
    // Debugging text: the class, the object's address, "upload params" and one line
    // per request field.
    std::string description() const;
};
