#pragma once
// An invitation to a listed person to open the phone-book service, 0x5109 with reply
// 0x5110 (nothing after the result code).
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISPhoneBookInviteFriendProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISPhoneBookInviteFriendProtocol> create() {
        return std::make_shared<MISPhoneBookInviteFriendProtocol>();
    }

    // The entry's user id and mobile number.
    int64_t friendId = 0;
    std::string mobile;
    // Always 1 when sent.
    int8_t type = 0;

    // friendId int64, mobile string, type int8.
    void clientPackImpl(MISMessagePacket& packet) override;
};
