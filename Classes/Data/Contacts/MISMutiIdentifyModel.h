#pragma once
// One identity of the signed-in person: a school and the role account in it. A
// person with several accounts picks one at sign-in; the chosen one is
// MISSetting's `mutiIdentifyModel`, and its `zuq_userId` is the service user id
// sent wherever the service platform needs the teacher.
//
// The text fields keep the login reply's values exactly as they came: nullptr when
// the key was missing, otherwise the JSON value itself, so a number or a null in
// the reply stays a number or a null here; callers convert where they need text.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class MISMutiIdentifyModel {
public:
    using Value = std::shared_ptr<const nlohmann::json>;

    static std::shared_ptr<MISMutiIdentifyModel> create();
    // From one identity dictionary of the login reply.
    static std::shared_ptr<MISMutiIdentifyModel> initWithDictionary(const nlohmann::json& dictionary);

    // A field value holding `text` (as the store reads it back).
    static Value textValue(const std::string& text);

    int8_t isAdmin = 0; // 1: a school administrator ("isadmin")
    Value mobile;       // "mobile"
    Value name;         // "name": the person's name in that school
    Value schoolName;   // "schoolname"
    Value schoolId;     // "schoolId"
    Value zuq_userId;   // "zuq_userid": a decimal number as text
    Value eccode;       // "eccode": the EC code of the school

    // Debugging text: the class, the object's address and every field.
    std::string description() const;
};
