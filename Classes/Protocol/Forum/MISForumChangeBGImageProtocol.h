#pragma once
// Forum cover 0x4117 and its reply 0x4118 (read for the result code only).
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISForumChangeBGImageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumChangeBGImageProtocol> create() {
        return std::make_shared<MISForumChangeBGImageProtocol>();
    }

    int64_t forumId = 0;
    std::string imageSuffix; // "webp"
    std::vector<uint8_t> image;

    // forumId int64, imageSuffix string, the picture as an int32 length and its bytes.
    void clientPackImpl(MISMessagePacket& packet) override;
};
