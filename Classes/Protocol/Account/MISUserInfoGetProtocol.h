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
    // The user asked about; in a reply, the user the request it answers asked about (0
    // when it answers none).
    int64_t userID = 0;

    // ---- reply, in wire order ----
    // Id, name, avatar address and homepage background address.
    std::shared_ptr<MISUserInfo> user;
    // Adding this user as a friend needs verification by phone.
    int8_t bAddFriendCheck = 0;
    // The user can be found by phone number.
    int8_t bSearchPhoneCheck = 0;
    // The parents of the user's students may see the phone number.
    int8_t bTeacherPhoneShow = 0;
    // 1 teacher, 2 parent
    int8_t role = 0;
    // Role 2 only; empty when the count is 0 or less.
    std::vector<std::string> childClassInfos;
    // Role 1 only; empty when the count is 0 or less.
    std::vector<std::shared_ptr<MISTeachInfo>> teachInfos;

    // userID int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // The reply body; other roles end after the role byte; a teaching record cut short is dropped.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
