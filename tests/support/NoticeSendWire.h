#pragma once
// The body of request 0x6103 (a school notice, homework or evaluation sent) as a server
// reads it, field by field in wire order: the demo school keeps what it reads, the
// composer's tests compare it with what was entered.
#include "Protocol/MISByteField.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct NoticeSendBody {
    int64_t sender = 0;
    std::string senderName;
    int32_t messageType = 0, homeworkType = 0, contentType = 0;
    std::string receiverIDs, receiverName;
    int32_t memberType = 0;
    std::string content;
    std::vector<std::string> imageSuffixs;
    std::vector<std::string> images;
    std::string voiceSuffix, voice;
    int32_t voiceLength = 0;
    int64_t datetime = 0;
    int32_t hiddentag = 0, isReceipt = 0;
    int64_t oldSendMsgID = 0;
    // Every field was there; a body cut short keeps what was read before the cut.
    bool whole = false;
};

inline NoticeSendBody readNoticeSendBody(MISMessagePacket& body) {
    NoticeSendBody n;
    auto bytes = [&] {
        const auto field = MISByteField::read(body);
        return std::string(field.begin(), field.end());
    };
    n.whole = MISMessagePacket::readGuarded([&] {
        n.sender = body.readLong();
        n.senderName = body.readUTF8String().value_or("");
        n.messageType = body.readInt();
        n.homeworkType = body.readInt();
        n.contentType = body.readInt();
        n.receiverIDs = body.readUTF8String().value_or("");
        n.receiverName = body.readUTF8String().value_or("");
        n.memberType = body.readInt();
        n.content = bytes();
        // Each entry takes at least its 4-byte count, so a count beyond the body ends at its end.
        for (int32_t i = body.readInt(); i > 0; --i) n.imageSuffixs.push_back(body.readUTF8String().value_or(""));
        for (int32_t i = body.readInt(); i > 0; --i) n.images.push_back(bytes());
        n.voiceSuffix = body.readUTF8String().value_or("");
        n.voice = bytes();
        n.voiceLength = body.readInt();
        n.datetime = body.readLong();
        n.hiddentag = body.readInt();
        n.isReceipt = body.readInt();
        n.oldSendMsgID = body.readLong();
    });
    return n;
}

} // namespace testsupport
