#pragma once
// A page of the sent notices, homework or evaluations of one kind: request 0x6109
// and its reply 0x6110.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISNoticeSendedMessage;

class MISNoticeSendedMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeSendedMessageProtocol> create() {
        return std::make_shared<MISNoticeSendedMessageProtocol>();
    }

    // ---- request (laid out as the received-list request); the reply gives mode again ----
    int64_t zuqid = 0; // the identity's service user id
    int8_t mode = 0;   // 1 newer than msgId (refresh), 2 older (load more)
    int64_t msgId = 0; // the boundary id
    int8_t count = 0;  // page size
    int32_t type = 0;  // kind (MISNoticeKindCode)

    // ---- reply: in wire order; empty when the count byte is 0 or above 0x7F ----
    std::vector<std::shared_ptr<MISNoticeSendedMessage>> messages;

    // int64 zuqid, int8 mode, int64 msgId, int8 count, int32 type.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int8 mode, int8 item count, that many sent items (an item cut short by the
    // end of the packet is not added); nothing follows.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
