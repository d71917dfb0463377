#pragma once
// A teacher record of the teacher-side and student-side contact lists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactTeacherProtocolTeacher {
public:
    static std::shared_ptr<MISContactTeacherProtocolTeacher> create() {
        return std::make_shared<MISContactTeacherProtocolTeacher>();
    }

    int8_t teacherType = 0;       // read, not used
    int64_t teacherContactID = 0; // the relation id
    int64_t teacherID = 0;        // the user id
    std::string teacherAvatarURL;
    std::string teacherName;
    int8_t teacherSex = 0;
    std::string teacherBirthday;
    int32_t teacherLevel = 0;
    std::string teacherSignature;
    std::string teacherAliase;     // the teacher's remark name for the contact
    std::string teacherAliasesPY;  // its pinyin form, for sorting and searching
    int8_t teacherFriendState = 0; // 0 request waiting, 1 contact, 2 request answered
    int8_t teacherPreset = 0;      // non-zero: a preset contact
    std::string teacherVerifyText;
    std::string teacherPhone;
    bool teacherVisible = false;
    // Present on the wire only while teacherVisible is set; unset otherwise.
    std::optional<std::string> teacherHonorInfo;
    std::optional<std::vector<std::string>> teacherClassInfos; // also unset for a count of 0 or less
};
