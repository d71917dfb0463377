#pragma once
// A student record of the teacher-side and family-side contact lists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactParentProtocolStudent {
public:
    static std::shared_ptr<MISContactParentProtocolStudent> create() {
        return std::make_shared<MISContactParentProtocolStudent>();
    }

    int8_t studentType = 0;       // read, not used
    int64_t studentContactID = 0; // the relation id
    int64_t studentID = 0;        // the user id
    std::string studentAvatarURL;
    std::string studentName;
    int8_t studentSex = 0;
    std::string studentBirthday;
    int32_t studentLevel = 0;
    std::string studentSignature;
    std::string studentAliase;     // the teacher's remark name for the contact
    std::string studentAliasesPY;  // its pinyin form, for sorting and searching
    int8_t studentFriendState = 0; // 0 request waiting, 1 contact, 2 request answered
    int8_t studentPreset = 0;      // non-zero: a preset contact
    std::string studentVerifyText;
    std::string studentPhone;
    bool studentVisible = false;
    // Present on the wire only while studentVisible is set; unset otherwise.
    std::optional<std::string> studentHonorInfo;
    std::optional<std::vector<std::string>> studentClassInfos; // also unset for a count of 0 or less
};
