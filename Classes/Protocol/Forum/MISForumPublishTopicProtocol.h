#pragma once
// New topic 0x4105 and its reply 0x4106 (nothing after the result code): a text with
// pictures posted to one forum.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISForumPublishTopicProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISForumPublishTopicProtocol> create() {
        return std::make_shared<MISForumPublishTopicProtocol>();
    }

    // ---- request ----
    int8_t type = 0; // the composer sends 1
    int64_t forumId = 0;
    std::string text;
    // One suffix ("webp") and one picture's bytes per picture, in the same order.
    std::vector<std::string> imageSuffixs;
    std::vector<std::vector<uint8_t>> image;

    // type int8, forumId int64, text string, suffix count int32 and the suffixes,
    // picture count int32 and each picture as an int32 length and its bytes.
    void clientPackImpl(MISMessagePacket& packet) override;
};
