#pragma once
// The classes and parents of one class. No command code is tied to this body and
// the app never sends it; it is kept with its layout.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactClassInfo;
class MISContactParentInfo;

class MISContactClassParentProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactClassParentProtocol> create() {
        return std::make_shared<MISContactClassParentProtocol>();
    }

    // ---- request ----
    int64_t classId = 0;

    // ---- reply: in the reply's order; empty for a count of 0 or less ----
    std::vector<std::shared_ptr<MISContactClassInfo>> classes;
    std::vector<std::shared_ptr<MISContactParentInfo>> parents;

    // classId int64.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int32 count and that many class records, then int32 count and that many parent
    // records. Each record is kept once read whole; the reading ends quietly where the
    // packet does.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
