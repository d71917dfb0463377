#pragma once
// A page of a parent's red-flower awards, 0x210D with reply 0x210E: each award's
// text and time.
#include "Platform/Clock.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISSafflowerRecordsProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSafflowerRecordsProtocol> create() {
        return std::make_shared<MISSafflowerRecordsProtocol>();
    }

    // ---- request ----
    // The index of the first award wanted.
    int32_t position = 0;
    // Awards wanted; the reply's count is stored back here.
    int8_t length = 0;
    // The parent's user id.
    int64_t parentID = 0;

    // ---- reply: parallel lists, empty when the count is 0 or less ----
    std::vector<std::string> contents;
    // In whole seconds.
    std::vector<platform::Date> dates;

    // position int32, length int8, parentID int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // count int8, then that many records of a text string and a time int64 ms.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
