#pragma once
// A parent record of the student-side layout, its friend state 64 bits wide; nothing creates one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactStudentProtocolParent {
public:
    static std::shared_ptr<MISContactStudentProtocolParent> create() {
        return std::make_shared<MISContactStudentProtocolParent>();
    }

    int8_t parentType = 0;       // read, not used
    int64_t parentContactID = 0; // the relation id
    int64_t parentID = 0;        // the user id
    std::string parentAvatarURL; // read, not used: the contact shows the child's picture
    std::string parentName;
    int8_t parentSex = 0;
    std::string parentBirthday;
    int32_t parentLevel = 0;
    std::string parentSignature;
    std::string parentAliase;      // the teacher's remark name for the contact
    std::string parentAliasesPY;   // its pinyin form, for sorting and searching
    int64_t parentFriendState = 0; // 0 request waiting, 1 contact, 2 request answered
    int8_t parentPreset = 0;       // non-zero: a preset contact
    std::string parentVerifyText;
    std::string parentPhone;
    std::string childAvatarURL;
    bool childVisible = false;
    // Present on the wire only while childVisible is set; unset otherwise.
    int64_t childID = 0;
    std::optional<std::string> childName;
    int8_t childSex = 0;
    std::optional<std::string> childBirthday;
    std::optional<std::vector<std::string>> childClassInfos; // also unset for a count of 0 or less
    std::optional<std::string> childSignatures;              // never filled
};
