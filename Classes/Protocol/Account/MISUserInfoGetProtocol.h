#pragma once
// User profile 0x1237 and its reply 0x1238: a user's name and avatar, the privacy
// switches and, by role, the child's classes or the teaching records.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISTeachInfo;
class MISUserInfo;

class MISUserInfoGetProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserInfoGetProtocol> create() { return std::make_shared<MISUserInfoGetProtocol>(); }

    // ---- request ----
    // The user asked about.
    int64_t userID = 0;

    // ---- reply, in wire order (the body's reader comes with the account commands) ----
    std::shared_ptr<MISUserInfo> user;
    int8_t bAddFriendCheck = 0;
    int8_t bSearchPhoneCheck = 0;
    int8_t bTeacherPhoneShow = 0;
    // 1 teacher, 2 parent
    int8_t role = 0;
    // Role 2 only.
    std::vector<std::string> childClassInfos;
    // Role 1 only.
    std::vector<std::shared_ptr<MISTeachInfo>> teachInfos;
};
