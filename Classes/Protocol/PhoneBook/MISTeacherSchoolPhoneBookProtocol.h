#pragma once
// The school phone book of the teacher's colleagues, 0x5105 (no body) with reply 0x5106.
#include "Protocol/MISProtocol.h"

#include <memory>
#include <vector>

class MISPhoneBookContact;

class MISTeacherSchoolPhoneBookProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISTeacherSchoolPhoneBookProtocol> create() {
        return std::make_shared<MISTeacherSchoolPhoneBookProtocol>();
    }

    // ---- reply: the entries, in wire order ----
    std::vector<std::shared_ptr<MISPhoneBookContact>> contacts;

    // int32 count, then the entries (no role).
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
