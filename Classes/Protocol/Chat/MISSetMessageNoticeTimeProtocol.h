#pragma once
// 0x2120: the notification window the user chose. Whatever the server answers is
// not handled.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISSetMessageNoticeTimeProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSetMessageNoticeTimeProtocol> create() {
        return std::make_shared<MISSetMessageNoticeTimeProtocol>();
    }

    int8_t startHour = 0;
    int8_t startMinute = 0;
    int8_t endHour = 0;
    int8_t endMinute = 0;

    // The four bytes in that order.
    void clientPackImpl(MISMessagePacket& packet) override;
};
