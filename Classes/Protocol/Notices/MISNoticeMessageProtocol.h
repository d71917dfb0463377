#pragma once
// Push 0x6107: a school notice, homework or evaluation newly received, laid out as
// an item of the received list.
#include "Protocol/MISProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

class MISNoticeMessageProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeMessageProtocol> create() { return std::make_shared<MISNoticeMessageProtocol>(); }

    int64_t receiveMessageid = 0; // the receiver-side id of the notice
    int32_t type = 0;             // kind (MISNoticeKindCode)
    int32_t homeworkType = 0;
    std::string senderName;
    std::string receiverName;
    std::string createtime; // the sending time as text, unchanged
    int32_t contentType = 0;
    std::string content;
    int32_t isReceiptNum = 0;
    int64_t receiverid = 0; // the receiver's service user id
    // Not on the wire; the store marks a newly stored push unread whatever this holds.
    int8_t unRead = 0;

    // int64 receiveMessageid, int32 type, int32 homeworkType, string senderName,
    // string receiverName, string createtime (not UTF-8: ""), int32 contentType,
    // byte-field content (count 0 or less, or not UTF-8: ""), int32 isReceiptNum,
    // int64 receiverid.
    void clientUnpackImpl(MISMessagePacket& packet) override;
};
