#pragma once
// The reply 0x1272 to the EC-code query 0x1271 (a request without a body): the
// enterprise codes of the user's schools.
#include "Protocol/MISProtocol.h"

#include <memory>
#include <vector>

class SchoolEcCodeInfo;

class MISUserGetBySchoolEcCodeProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserGetBySchoolEcCodeProtocol> create() {
        return std::make_shared<MISUserGetBySchoolEcCodeProtocol>();
    }

    // In the reply's order; empty when the count is 0 or less.
    std::vector<std::shared_ptr<SchoolEcCodeInfo>> infoArray;

    // int32 count, then that many records (schoolname, ecCode); a record cut short is dropped.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
