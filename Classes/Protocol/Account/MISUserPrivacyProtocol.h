#pragma once
// Privacy 0x1235: the three privacy switches of the signed-in user. The reply
// 0x1236 carries only its result code.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>

class MISUserPrivacyProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserPrivacyProtocol> create() { return std::make_shared<MISUserPrivacyProtocol>(); }

    // Adding this user as a friend needs verification by phone.
    int8_t bAddFriendCheck = 0;
    // The user can be found by phone number.
    int8_t bSearchPhoneCheck = 0;
    // The parents of the user's students may see the phone number.
    int8_t bTeacherPhoneShow = 0;

    // The three switches, one byte each, in this order.
    void clientPackImpl(MISMessagePacket& packet) override;
};
