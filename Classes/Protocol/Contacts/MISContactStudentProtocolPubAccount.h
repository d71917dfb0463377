#pragma once
// A public-account record of the student-side layout; nothing creates one.
#include <cstdint>
#include <memory>
#include <string>

class MISContactStudentProtocolPubAccount {
public:
    static std::shared_ptr<MISContactStudentProtocolPubAccount> create() {
        return std::make_shared<MISContactStudentProtocolPubAccount>();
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
