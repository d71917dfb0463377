#pragma once
// Own profile update 0x1261 and its reply 0x1262: one item of the signed-in
// user's profile, chosen by `type`.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISUserInfoUpdateNewProtocol : public MISProtocol {
public:
    // The items: 1 avatar picture, 2 name, 3 birthday, 4 sex, 5 signature.
    enum Type : int8_t { Avatar = 1, Name = 2, Birthday = 3, Sex = 4, Signature = 5 };

    static std::shared_ptr<MISUserInfoUpdateNewProtocol> create() {
        return std::make_shared<MISUserInfoUpdateNewProtocol>();
    }

    // ---- request ----
    int8_t type = 0;
    // Type 1: the picture's file name and bytes (none: sent as length 0).
    std::string filename;
    std::vector<uint8_t> content;
    // Type 2.
    std::string userName;
    // Type 3.
    std::string birthday;
    // Type 4.
    int8_t sex = 0;
    // Type 5.
    std::string signature;

    // ---- what the device knows of the request, not on the wire ----
    // Type 1: the name of the picture's local copy in the media cache (empty when none
    // could be written): the account's avatar when the confirmation names no address.
    std::string localImageName;
    // Type 4: the sex of a parent account's child (the child page's change), which the
    // account keeps apart from its own.
    bool forChild = false;

    // ---- reply: type, and for type 1 the new avatar's address ----
    std::string avatarURL;

    // type int8, then the fields of that type; nothing more for other types.
    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // What a reply says of the request it answers: the item changed.
    std::string answerName() const { return std::to_string(type); }
};
