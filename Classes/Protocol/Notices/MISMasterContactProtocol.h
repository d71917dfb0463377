#pragma once
// The notice recipient tree of one identity: request 0x6101 and its reply 0x6102,
// and the same tree as the notice-contacts HTTP service answers it in JSON.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

class MISMasterSchoolGroup;

class MISMasterContactProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISMasterContactProtocol> create() { return std::make_shared<MISMasterContactProtocol>(); }

    // ---- request ----
    int64_t zuqid = 0; // the identity's service user id
    int32_t messageType = 0;

    // ---- reply: the schools in order; empty when the reply lists none ----
    std::vector<std::shared_ptr<MISMasterSchoolGroup>> groups;

    // int64 zuqid, int32 messageType.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int32 school count, then that many schools (none for a count of 0 or less);
    // a school cut short by the end of the packet is not added.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // The service's JSON object: one school per element of its array "groups", in
    // order; a missing, empty or non-array "groups" (or no object) gives none.
    void clientUnpackJSONObject(const nlohmann::json& object);
};
