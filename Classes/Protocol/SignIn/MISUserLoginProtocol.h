#pragma once
// Login 0x1101 and its reply 0x1102: signs the account in on this connection; the
// reply says what the session has to load (contact changes, a full contact sync)
// and when and where the account signed in before.
#include "Platform/Clock.h"
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISUserLoginProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserLoginProtocol> create() { return std::make_shared<MISUserLoginProtocol>(); }

    // ---- request, in wire order ----
    // also read back first in the reply
    int64_t userId = 0;
    std::string password;
    int32_t version = 0;
    std::string currentDeviceId;
    // the app's short version string
    std::string clientVersion;
    std::string phoneModel;
    // "<system name> <system version>"
    std::string systemVersion;
    // also read back last in the reply
    int8_t role = 0;

    // ---- reply, in wire order ----
    // (userId)
    int32_t exp = 0;
    int32_t level = 0;
    // The server has contact changes to hand over.
    int8_t bSynSign = 0;
    int8_t hiden = 0;
    // Device identifier of the account's previous sign-in.
    std::string lastDeviceId;
    // The previous sign-in, in whole seconds (the milliseconds on the wire truncated).
    std::optional<platform::Date> lastLoginTime;
    int8_t bSameDevice = 0;
    int32_t relation = 0;
    // A full contact synchronisation is asked for.
    int8_t bSynContactSign = 0;
    int32_t userstatus = 0;
    // (role)

    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
