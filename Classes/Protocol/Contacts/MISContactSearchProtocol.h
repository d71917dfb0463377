#pragma once
// Contact search 0x1207 with reply 0x1208: a user found by the number typed. The
// session posts the reply packet itself; the observing screen reads the result code
// and then lets a new body read the rest.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISContactSearchProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactSearchProtocol> create() {
        return std::make_shared<MISContactSearchProtocol>();
    }

    // ---- request ----
    std::string search;

    // ---- reply ----
    // The found user's user id.
    int64_t guest = 0;
    std::string avatarURL;
    std::string userName;
    // 1 male.
    int8_t sex = 0;
    // 1 teacher, 2 parent, 3 student: the contact type the screen gives the user.
    int8_t role = 0;
    std::string signature;
    // The user already is one of the teacher's contacts.
    bool bExist = false;
    // The user wants contact requests confirmed: the screen asks for a greeting.
    bool bAddFriendCheck = false;

    // search string.
    void clientPackImpl(MISMessagePacket& packet) override;
    // guest int64, avatarURL, userName strings, sex, role int8, signature string,
    // bExist, bAddFriendCheck int8 (non-zero YES).
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
