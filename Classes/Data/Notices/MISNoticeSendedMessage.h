#pragma once
// One sent school notice, homework or evaluation (a row of the sent-records list,
// read from the sent-list reply) or a draft the composer saved in the store.
#include <cstdint>
#include <memory>
#include <string>

class MISMessagePacket;

class MISNoticeSendedMessage {
public:
    static std::shared_ptr<MISNoticeSendedMessage> create() { return std::make_shared<MISNoticeSendedMessage>(); }

    // Server id of the sent item; for a draft the local id the composer makes (the
    // draft's time as the digits "yyyyMMddHHmmss").
    int64_t sendMessageID = 0;
    int32_t type = 0;         // kind (MISNoticeKindCode)
    int32_t homeworkType = 0; // homework: subject code; evaluation: picture index; notice: -1
    int64_t sender = 0;       // the sending teacher's service id
    std::string receiverName;
    std::string createtime;   // time text
    int32_t contentType = 0;  // MISNoticeContentCode
    std::string content;
    int32_t isReceiptNum = 0; // receipts shown on the row
    int8_t isSchedule = 0;    // non-zero: a scheduled send
    int64_t scheduleTime = 0; // scheduled time, milliseconds since 1970
    int32_t systemType = 0;   // 0 sent from the app, else from the platform
    bool isDraft = false;     // a draft that exists only in the store; not in the packet
    // The composer's hide-prefix switch ("是否隐藏前缀"), 0 or 1; not in the packet.
    int32_t hiddentag = 0;

    // At the packet's cursor (an element of the sent-list reply): int64
    // sendMessageID, int32 type, int32 homeworkType, int64 sender, string
    // receiverName, string createtime (empty or not UTF-8: ""), int32 contentType,
    // byte-field content (count 0 or less, or not UTF-8: ""), int32 isReceiptNum,
    // int8 isSchedule, int64 scheduleTime, int32 systemType.
    void readWithPacket(MISMessagePacket& packet);
};
