#pragma once
// The reply 0x211E to the notification-window query 0x211D (which has no body): the
// daily window in which new messages are announced.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISGetMessageNoticeTimeProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISGetMessageNoticeTimeProtocol> create() {
        return std::make_shared<MISGetMessageNoticeTimeProtocol>();
    }

    int8_t startHour = 0;
    int8_t startMinute = 0;
    int8_t endHour = 0;
    int8_t endMinute = 0;

    // The four bytes in that order.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
