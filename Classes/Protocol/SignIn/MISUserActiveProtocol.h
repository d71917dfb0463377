#pragma once
// Activation 0x1201 and its reply 0x1202: the first sign-in of a phone number
// with its password; the reply carries the account's profile.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISTeachInfo;

class MISUserActiveProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserActiveProtocol> create() { return std::make_shared<MISUserActiveProtocol>(); }

    // ---- request, in wire order ----
    std::string phoneNumber;
    std::string password;
    int32_t version = 0;
    // also read back from the reply: 1 teacher, 2 parent
    int8_t role = 0;

    // ---- reply, in wire order ----
    int64_t userId = 0;
    std::string userName;
    int32_t exp = 0;
    int32_t level = 0;
    int8_t sex = 0;
    std::string signature;
    std::string avatarURL;
    // "yyyy-MM-dd"
    std::string birthday;
    // (role)
    int32_t isCharge = 0;
    int32_t isMaster = 0;
    // Role 2 only; empty when the count is 0 or less.
    std::string childName;
    int8_t childSex = 0;
    std::vector<std::string> childClassInfos;
    // Role 1 only; empty when the count is 0 or less.
    std::vector<std::shared_ptr<MISTeachInfo>> teachInfos;
    // The preset favourites folders, pairwise in the same order.
    std::vector<int64_t> favoriteIDs;
    std::vector<std::string> favoriteNames;

    // phoneNumber, password, version int32, role int8.
    void clientPackImpl(MISMessagePacket& packet) override;
    // The reply body after the result code; a teaching record cut short is dropped.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
