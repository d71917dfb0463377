#pragma once
// A public-account record of the teacher-side contact list.
#include <cstdint>
#include <memory>
#include <string>

class MISContactTeacherProtocolPubAccount {
public:
    static std::shared_ptr<MISContactTeacherProtocolPubAccount> create() {
        return std::make_shared<MISContactTeacherProtocolPubAccount>();
    }

    int8_t pubAccountType = 0;       // read, not used
    int64_t pubAccountContactID = 0; // the relation id
    int64_t pubAccountID = 0;        // the account's user id
    std::string pubAccountAvatarURL;
    std::string pubAccountName;
    std::string pubAccountNamePY; // the pinyin form of the name
    std::string pubAccountSignature;
    bool pubAccountVisible = false;
    int8_t pubAccountPreset = 0; // non-zero: a preset account
};
