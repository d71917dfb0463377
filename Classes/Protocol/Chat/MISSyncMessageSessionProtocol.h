#pragma once
// The cloud-history session list 0x2110 (no body) and its reply 0x2111: the person,
// class and group sessions the server keeps for the user, each as the ids it names.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISSyncMessageSessionProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSyncMessageSessionProtocol> create() {
        return std::make_shared<MISSyncMessageSessionProtocol>();
    }

    // ---- reply: one id array per session. A list whose count is 0 stays unset, a
    // negative count gives an empty list, and a list is set only once it is whole ----
    std::optional<std::vector<std::vector<int64_t>>> personSessions;
    std::optional<std::vector<std::vector<int64_t>>> classSessions;
    std::optional<std::vector<std::vector<int64_t>>> groupSessions;

    // Person, class and group lists, each a session count int32 and, per session, an
    // id count int32 (0 or less: no ids) and that many int64 ids.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
