#pragma once
// One receipt of a sent notice: who confirmed it and when, as the detail reply
// lists them.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MISMessagePacket;

class MISNoticeReceipt {
public:
    static std::shared_ptr<MISNoticeReceipt> create() { return std::make_shared<MISNoticeReceipt>(); }

    int64_t mtRecvId = 0; // id of the receiver's copy of the item
    int64_t userId = 0;   // the receiving user
    std::string userName;
    std::string authorURL; // the receiving user's avatar URL
    int64_t mtSendId = 0;  // id of the sent item
    std::optional<platform::Date> receiptTime; // when the receipt was given; none before
    std::optional<platform::Date> recvTime;    // when the item was received
    std::optional<platform::Date> creatTime;   // when the item was created

    // At the packet's cursor: int64 mtRecvId, int64 userId, string userName, string
    // authorURL (not UTF-8: ""), int64 mtSendId, then the receipt, receive and
    // creation times, each int64 milliseconds since 1970 kept as whole seconds
    // (fraction dropped). A receipt time of 0 is none (not confirmed); 0 for the
    // other two reads as the moment of reading.
    void readWithPacket(MISMessagePacket& packet);
    // Moves the cursor past one receipt as readWithPacket reads it, decoding none of its
    // texts (RangeError where readWithPacket would meet it).
    static void skipInPacket(MISMessagePacket& packet);

    // A time of the wire (milliseconds) as these records keep it.
    static platform::Date dateFromWholeSecondsOfMS(int64_t ms);
};
