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
    receiptTime = dateFromWholeSecondsOfMS(packet.readLong());
    recvTime = dateFromWholeSecondsOfMS(packet.readLong());
    creatTime = dateFromWholeSecondsOfMS(packet.readLong());
}
