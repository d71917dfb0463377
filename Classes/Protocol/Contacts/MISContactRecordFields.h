#pragma once
// The fields of the four kinds of contact record (teacher, parent, student, public
// account), defined once for the three contact list forms. A form's record class
// derives from its kind's fields, naming itself, so that `create()` makes one of its
// own class, and the types in which that form keeps the values whose width differs
// between the forms: a visibility byte kept as a flag or as the byte as read, a
// friend state 8 or 64 bits wide. The readers are in MISContactRecords.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

template <class Record>
struct MISContactRecordCreate {
    static std::shared_ptr<Record> create() { return std::make_shared<Record>(); }
};

template <class Record, class Visible>
struct MISContactTeacherFields : MISContactRecordCreate<Record> {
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
    Visible teacherVisible{}; // a flag, or the byte as read (non-zero counts as set)
    // Present on the wire only while teacherVisible is set; unset otherwise.
    std::optional<std::string> teacherHonorInfo;
    std::optional<std::vector<std::string>> teacherClassInfos; // also unset for a count of 0 or less
};

template <class Record, class Visible, class FriendState = int8_t>
struct MISContactParentFields : MISContactRecordCreate<Record> {
    int8_t parentType = 0;       // read, not used
    int64_t parentContactID = 0; // the relation id
    int64_t parentID = 0;        // the user id
    std::string parentAvatarURL; // read, not used: the contact shows the child's picture
    std::string parentName;
    int8_t parentSex = 0;
    std::string parentBirthday;
    int32_t parentLevel = 0;
    std::string parentSignature;
    std::string parentAliase;         // the teacher's remark name for the contact
    std::string parentAliasesPY;      // its pinyin form, for sorting and searching
    FriendState parentFriendState{}; // 0 request waiting, 1 contact, 2 request answered
    int8_t parentPreset = 0;          // non-zero: a preset contact
    std::string parentVerifyText;
    std::string parentPhone;
    std::string childAvatarURL;
    Visible childVisible{}; // a flag, or the byte as read (non-zero counts as set)
    // Present on the wire only while childVisible is set; unset otherwise.
    int64_t childID = 0;
    std::optional<std::string> childName;
    int8_t childSex = 0;
    std::optional<std::string> childBirthday;
    std::optional<std::vector<std::string>> childClassInfos; // also unset for a count of 0 or less
    std::optional<std::string> childSignatures;              // never filled
};

template <class Record>
struct MISContactStudentFields : MISContactRecordCreate<Record> {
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

template <class Record>
struct MISContactPubAccountFields : MISContactRecordCreate<Record> {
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
