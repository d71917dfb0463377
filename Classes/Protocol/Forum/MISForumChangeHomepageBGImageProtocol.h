#pragma once
// Homepage cover 0x4125 and its reply 0x4126 (read for the result code only).
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISForumChangeHomepageBGImageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumChangeHomepageBGImageProtocol> create() {
        return std::make_shared<MISForumChangeHomepageBGImageProtocol>();
    }

    std::string imageSuffix; // "webp"
    std::vector<uint8_t> image; // none: length 0 and no bytes

    // imageSuffix string, the picture as an int32 length and its bytes.
    void clientPackImpl(MISMessagePacket& packet) override;
};
