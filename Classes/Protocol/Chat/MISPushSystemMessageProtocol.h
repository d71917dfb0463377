#pragma once
// Push 0x2126: a system (safety) message for the care page.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISPushSystemMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPushSystemMessageProtocol> create() {
        return std::make_shared<MISPushSystemMessageProtocol>();
    }

    // Decoded and kept; nothing reads them further. A text whose bytes are not UTF-8
    // reads as the empty text.
    int64_t receiver = 0;
    std::string title;
    std::string message;
    std::string notify_content;
    std::string platform;

    // receiver int64, then title, message, notify_content and platform as strings.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // The class name, the object's address and the five fields, on one line.
    std::string description() const;
};
