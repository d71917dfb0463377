#pragma once
// A teacher's teaching information as one text. No command code is tied to this
// body and the app never sends it; it is kept with its layout.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISTeachingInfoProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISTeachingInfoProtocol> create() { return std::make_shared<MISTeachingInfoProtocol>(); }

    // Empty when unset: written as a string of length 0.
    std::string contactInfo;
    int8_t type = 0;

    // contactInfo string, type int8.
    void clientPackImpl(MISMessagePacket& packet) override;
};
