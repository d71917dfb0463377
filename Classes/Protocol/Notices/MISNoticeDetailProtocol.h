#pragma once
// The detail of one sent or received notice with its receipts: request 0x6111
// and its reply 0x6112.
#include "Protocol/MISProtocol.h"

#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISNoticeReceipt;

class MISNoticeDetailProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISNoticeDetailProtocol> create() { return std::make_shared<MISNoticeDetailProtocol>(); }

    // ---- request: one of the two ids is the notice's, the other stays 0; the reply gives both again ----
    int64_t zuqid = 0; // the identity's service user id
    int64_t sendMessageID = 0; // a sent notice
    int64_t recvMessageID = 0; // a received notice

    // ---- reply ----
    // In wire order; empty when the count byte is 0 or above 0x7F.
    std::vector<std::shared_ptr<MISNoticeReceipt>> noticeReceipts;
    // Whole seconds of the wire's milliseconds; 0 on the wire reads as the moment of reading.
    std::optional<platform::Date> createtime;
    // None for a byte field of count 0 or less, or bytes that are not UTF-8.
    std::optional<std::string> content;
    std::string receiverName;
    int32_t isReceipt = 0;
    int32_t isReceiptNum = 0; // number of receipts
    std::string senderName;
    int8_t imgCount = 0;
    std::vector<std::string> thumbUrl; // one per picture, in order
    std::vector<std::string> imgUrl;   // full-size, one per picture, in order
    std::string voiceUrl;
    int32_t voiceLength = 0;
    int32_t isSchedule = 0; // 1: the notice was scheduled
    // The wire's milliseconds / 1000 with the fraction kept; 0 is 1 January 1970.
    std::optional<platform::Date> scheduleTime;
    int32_t systemType = 0; // 0 sent from the app, else from the platform

    // int64 zuqid, int64 sendMessageID, int64 recvMessageID.
    void clientPackImpl(MISMessagePacket& packet) override;
    // int64 sendMessageID, int64 recvMessageID, int8 receipt count and the
    // receipts (one cut short is not added), int64 createtime (ms), byte-field
    // content, string receiverName, int32 isReceipt, int32 isReceiptNum, string
    // senderName, int8 imgCount and per picture two strings (thumbnail, full size),
    // string voiceUrl, int32 voiceLength, int32 isSchedule, int64 scheduleTime (ms),
    // int32 systemType.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // What a request asks: the item by the one id it gives (its sent id when it gives one).
    std::string answerName() const;
    // The asks a reply may answer: one by its received id, then one by its sent id. A
    // reply gives both ids back, the one not asked filled in as the server knows it, so
    // it answers an ask by either (and an id of 0 answers none); with both in flight, the
    // ask by the received id, which a reply to the ask by the sent id does not name.
    std::vector<std::string> answerNames() const;
    // The answerNames of a reply body at the cursor (after the result code), read as
    // clientUnpackImpl reads it but passing over its texts: the body may hold megabytes,
    // which only the reply's reading decodes, once. Nothing for a body cut short.
    static std::vector<std::string> readReplyAnswerNames(MISMessagePacket& packet);
};
