#include "Data/Notices/MISNoticeReceipt.h"

#include "Protocol/MISMessagePacket.h"

platform::Date MISNoticeReceipt::dateFromWholeSecondsOfMS(int64_t ms) {
    if (ms == 0) return platform::Date::now();
    return platform::Date::dateWithTimeIntervalSince1970(static_cast<double>(ms / 1000));
}

void MISNoticeReceipt::readWithPacket(MISMessagePacket& packet) {
    mtRecvId = packet.readLong();
    userId = packet.readLong();
    userName = packet.readUTF8String().value_or("");
    authorURL = packet.readUTF8String().value_or("");
    mtSendId = packet.readLong();
    // 0 is a receiver who has not confirmed yet: no receipt time (the receipts page sorts
    // by it), not the moment of reading.
    const int64_t receiptMS = packet.readLong();
    receiptTime = receiptMS == 0 ? std::nullopt : std::optional(dateFromWholeSecondsOfMS(receiptMS));
    recvTime = dateFromWholeSecondsOfMS(packet.readLong());
    creatTime = dateFromWholeSecondsOfMS(packet.readLong());
}

void MISNoticeReceipt::skipInPacket(MISMessagePacket& packet) {
    packet.readLong();       // mtRecvId
    packet.readLong();       // userId
    packet.skipUTF8String(); // userName
    packet.skipUTF8String(); // authorURL
    packet.readLong();       // mtSendId
    packet.readLong();       // receipt time
    packet.readLong();       // receive time
    packet.readLong();       // creation time
}
