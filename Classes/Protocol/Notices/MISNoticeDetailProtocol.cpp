/*
 * Asks for one notice by its sent or received id and reads the detail that comes back. Replies are
 * matched to requests by names built from those ids, with a prefix that keeps equal numbers of the
 * two kinds apart. The names can also be had from a raw reply body by walking over it without
 * storing its texts. That walk and the full reading go through the same fields in the same order,
 * so a change to the layout has to be made in both.
 */
#include "Protocol/Notices/MISNoticeDetailProtocol.h"

#include "Data/Notices/MISNoticeReceipt.h"
#include "Protocol/MISByteField.h"
#include "Protocol/MISMessagePacket.h"

namespace {
std::string sentName(int64_t id) { return "sent " + std::to_string(id); }
std::string receivedName(int64_t id) { return "received " + std::to_string(id); }
} // namespace

std::string MISNoticeDetailProtocol::answerName() const {
    // A request with both ids at 0 is named "received 0", a name that answerNames never gives.
    return sendMessageID != 0 ? sentName(sendMessageID) : receivedName(recvMessageID);
}

std::vector<std::string> MISNoticeDetailProtocol::answerNames() const {
    // A received copy's id is what only an ask by it names: a sent notice has a copy for
    // each of its receivers, so an ask by the sent id is not answered with one of them.
    // A reply that gives both answers the ask by the received id first.
    std::vector<std::string> names;
    if (recvMessageID != 0) names.push_back(receivedName(recvMessageID));
    if (sendMessageID != 0) names.push_back(sentName(sendMessageID));
    return names;
}

std::vector<std::string> MISNoticeDetailProtocol::readReplyAnswerNames(MISMessagePacket& packet) {
    MISNoticeDetailProtocol named;
    // The ids come first, yet the walk goes on to the last field so that a body cut short is
    // noticed and names nothing.
    const bool whole = MISMessagePacket::readGuarded([&] {
        named.sendMessageID = packet.readLong();
        named.recvMessageID = packet.readLong();
        const int8_t receipts = packet.readByte();
        // The count is a signed byte: 0x80 and above read as negative and the loop does not run.
        for (int8_t i = 0; i < receipts; ++i) MISNoticeReceipt::skipInPacket(packet);
        packet.readLong();          // createtime
        MISByteField::skip(packet); // content
        packet.skipUTF8String();    // receiverName
        packet.readInt();           // isReceipt
        packet.readInt();           // isReceiptNum
        packet.skipUTF8String();    // senderName
        const int8_t pictures = packet.readByte();
        for (int8_t i = 0; i < pictures; ++i) {
            packet.skipUTF8String(); // thumbnail
            packet.skipUTF8String(); // full size
        }
        packet.skipUTF8String(); // voiceUrl
        packet.readInt();        // voiceLength
        packet.readInt();        // isSchedule
        packet.readLong();       // scheduleTime
        packet.readInt();        // systemType
    });
    if (!whole) return {};
    return named.answerNames();
}

void MISNoticeDetailProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(zuqid);
    packet.appendLong(sendMessageID);
    packet.appendLong(recvMessageID);
}

void MISNoticeDetailProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    sendMessageID = packet.readLong();
    recvMessageID = packet.readLong();
    const int8_t receipts = packet.readByte();
    for (int8_t i = 0; i < receipts; ++i) {
        auto receipt = MISNoticeReceipt::create();
        // The receipt is stored only after it has been read, so a read that breaks off leaves no
        // half-filled entry.
        receipt->readWithPacket(packet);
        noticeReceipts.push_back(std::move(receipt));
    }
    createtime = MISNoticeReceipt::dateFromWholeSecondsOfMS(packet.readLong());
    content = MISByteField::readText(packet);
    receiverName = packet.readUTF8String().value_or("");
    isReceipt = packet.readInt();
    isReceiptNum = packet.readInt();
    senderName = packet.readUTF8String().value_or("");
    // Keeps the signed wire value, so it can be negative while both picture lists are empty: 0xFF
    // gives -1.
    imgCount = packet.readByte();
    for (int8_t i = 0; i < imgCount; ++i) {
        // Both texts are read before either is stored, so the two lists stay equally long and one
        // index serves both, even if the second read breaks off.
        auto thumb = packet.readUTF8String().value_or("");
        auto full = packet.readUTF8String().value_or("");
        thumbUrl.push_back(std::move(thumb));
        imgUrl.push_back(std::move(full));
    }
    voiceUrl = packet.readUTF8String().value_or("");
    voiceLength = packet.readInt();
    isSchedule = packet.readInt();
    // Dividing by a double keeps the fraction: 1500 ms becomes 1.5 seconds.
    scheduleTime = platform::Date::dateWithTimeIntervalSince1970(static_cast<double>(packet.readLong()) / 1000.0);
    systemType = packet.readInt();
}
