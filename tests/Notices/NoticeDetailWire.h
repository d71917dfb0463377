/*
 * Builds the bytes of a notice detail reply for the tests. A test fills in the plain fields it
 * cares about and calls body(), which appends them to a packet in a fixed order. The wire carries
 * no field names, so that order is the format, and a field moved or left out shifts what a reader
 * takes from the rest.
 */
#pragma once
// The detail reply 0x6112 of a sent or received notice, field by field as the server
// writes it.
#include "Protocol/MISByteField.h"
#include "Protocol/SessionTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace noticedetailwire {

// One entry of the receipt list; body() also writes the reply's sendId and createMs into each
// entry, so these need no fields here.
struct Receipt {
    std::string name;
    std::string avatar;
    int64_t receiptMs = 0; // 0: not confirmed
};

// Every field of the reply, with the values a test leaves alone.
struct DetailReply {
    int64_t sendId = 0;
    int64_t recvId = 0;
    std::vector<Receipt> receipts;
    int64_t createMs = 1457136540000; // 2016-03-05 08:09 in the tests' zone
    std::string content = "明天放假一天";
    std::string receiverName = "三年级二班";
    int32_t isReceipt = 0;
    int32_t isReceiptNum = 0;
    std::string senderName = "教务处";
    std::vector<std::string> thumbs;
    std::vector<std::string> fulls;
    std::string voiceUrl;
    int32_t voiceLength = 0;
    int32_t isSchedule = 0;
    int64_t scheduleMs = 0;
    int32_t systemType = 0;

    std::vector<uint8_t> body() const {
        return sessiontest::bytesOf([&](MISMessagePacket& p) {
            p.appendLong(sendId);
            p.appendLong(recvId);
            // The count goes out as one signed byte, so up to 127 receipts keep their number; 128
            // would be written as -128.
            p.appendByte(static_cast<int8_t>(receipts.size()));
            for (const auto& r : receipts) {
                p.appendLong(1);
                p.appendLong(2);
                p.appendUTF8String(r.name);
                p.appendUTF8String(r.avatar);
                p.appendLong(sendId);
                p.appendLong(r.receiptMs);
                p.appendLong(createMs);
                p.appendLong(createMs);
            }
            p.appendLong(createMs);
            MISByteField::appendText(p, content);
            p.appendUTF8String(receiverName);
            p.appendInt(isReceipt);
            p.appendInt(isReceiptNum);
            p.appendUTF8String(senderName);
            p.appendByte(static_cast<int8_t>(thumbs.size()));
            for (size_t i = 0; i < thumbs.size(); ++i) {
                p.appendUTF8String(thumbs[i]);
                // Thumbs decide how many pairs are written. With two thumbs and one full, the
                // second pair carries an empty full; fulls beyond the last thumb are not written.
                p.appendUTF8String(i < fulls.size() ? fulls[i] : "");
            }
            p.appendUTF8String(voiceUrl);
            p.appendInt(voiceLength);
            p.appendInt(isSchedule);
            p.appendLong(scheduleMs);
            p.appendInt(systemType);
        });
    }
};

} // namespace noticedetailwire
