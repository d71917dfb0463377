#pragma once
// Sending a school notice, homework or evaluation: request 0x6103 and its reply
// 0x6104 with the server's id of the sent item.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISSendNoticeMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISSendNoticeMessageProtocol> create() {
        return std::make_shared<MISSendNoticeMessageProtocol>();
    }

    // Kinds of chosen recipients (`memberType`).
    static constexpr int32_t kMemberTypeTeachers = 1;
    static constexpr int32_t kMemberTypeParents = 2;

    // ---- request ----
    int64_t sender = 0; // the sender's service user id
    std::string senderName;
    int32_t messageType = 0;  // kind (MISNoticeKindCode)
    int32_t homeworkType = 0; // the homework's subject code
    int32_t contentType = 0;  // MISNoticeContentCode
    // JSON text naming the recipients: "classIds", "members" with "childrens" (their
    // children's ids, same order), "groupIds", each an array of 64-bit ids.
    std::string receiverIDs;
    std::string receiverName; // display text of the same choice
    int32_t memberType = 0;
    std::vector<uint8_t> content; // the text's UTF-8 bytes
    std::vector<std::string> imageSuffixs; // one file suffix per picture
    std::vector<std::vector<uint8_t>> image; // one picture per entry, in the same order
    std::string voiceSuffix;
    std::vector<uint8_t> voice;
    int32_t voiceLength = 0; // the clip's duration
    int64_t datetime = 0;    // scheduled sending time, milliseconds since 1970; 0 sends now
    int32_t hiddentag = 0;   // the hide-prefix switch, 1 on
    int32_t isReceipt = 0;   // 1 asks the receivers for a receipt
    int64_t oldSendMsgID = 0; // the sent item being forwarded; 0 for a new one

    // ---- reply ----
    int64_t sendMsgId = 0; // the server's id of the sent item

    // int64 sender, string senderName, int32 messageType, homeworkType,
    // contentType, string receiverIDs, string receiverName, int32 memberType,
    // byte-field content, int32 suffix count and the suffixes, int32 picture
    // count and the pictures as byte fields (the two counts each from its own
    // list), string voiceSuffix, byte-field voice, int32 voiceLength, int64
    // datetime, int32 hiddentag, int32 isReceipt, int64 oldSendMsgID.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int64 sendMsgId.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
