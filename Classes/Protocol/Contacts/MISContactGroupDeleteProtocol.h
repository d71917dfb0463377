#pragma once
// Custom-group deletion 0x1241 with reply 0x1242: the group by its id, which the
// reply repeats.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISContactGroupDeleteProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISContactGroupDeleteProtocol> create() {
        return std::make_shared<MISContactGroupDeleteProtocol>();
    }

    int64_t groupId = 0;

    // groupId int64, in both directions.
    void clientPackImpl(MISMessagePacket& packet) override;
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // What a reply says of the request it answers: the group deleted.
    std::string answerName() const { return std::to_string(groupId); }
};
