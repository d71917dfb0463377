// A sent text notice as a packet carries it, and the notices' texts for logs.
#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"

#include "support/Hex.h"

#include "Protocol/MISMessagePacket.h"

#include <gtest/gtest.h>

namespace {

using testsupport::hex;

// Reads text notices from bytes written out by hand and checks the texts that notices and their
// receivers give for logs. A read fills the message in place, field after field, so a packet that
// ends early leaves a mixture of new and old values, and readGuarded() reports it by returning
// false.
TEST(TipsRecordTest, ANoticeIsReadFieldByFieldAndBrokenBytesAreReplaced) {
    // id 2^33 + 1, session type 4, author "7", author name (not UTF-8), content "hi", one byte more.
    MISMessagePacket packet(hex("00 00 00 02 00 00 00 01 04 00 01 37 00 02 FF FE 00 02 68 69 AA"));
    MISTipsMessage message;
    message.read(packet);
    EXPECT_EQ(message.messageId, (1LL << 33) + 1);
    EXPECT_EQ(message.sessionType, 4);
    EXPECT_EQ(message.author, "7");
    EXPECT_EQ(message.authorName, "\uFFFD\uFFFD");
    EXPECT_EQ(message.content, "hi");
    EXPECT_EQ(packet.remaining(), 1u) << "the byte after the record is not read";
}

TEST(TipsRecordTest, ANoticeCutShortKeepsWhatWasRead) {
    // FC is -4 as a signed byte. The author name claims 5 bytes but one follows, so the read fails
    // there.
    MISMessagePacket packet(hex("00 00 00 00 00 00 00 09 FC 00 01 37 00 05 61"));
    MISTipsMessage message;
    // Content comes after the name, so this earlier value must survive the failed read.
    message.content = "before";
    EXPECT_FALSE(MISMessagePacket::readGuarded([&] { message.read(packet); }));
    EXPECT_EQ(message.messageId, 9);
    EXPECT_EQ(message.sessionType, -4);
    EXPECT_EQ(message.author, "7");
    EXPECT_EQ(message.content, "before");
}

TEST(TipsRecordTest, TheDescriptionsNameTheClassAndEveryField) {
    auto receiver = MISTipsMessageReceiver::create();
    receiver->receiveMobile = "13800000001";
    receiver->receiveRole = 2;
    receiver->receiveErrorCode = -1;
    receiver->userId = 5005;
    auto message = MISTipsMessage::create();
    message->messageId = 77;
    message->sessionType = 4;
    message->author = "1001";
    message->authorName = "王老师";
    message->content = "明天放假";
    message->messageType = 9;
    // The half second checks that the text gives milliseconds: .5 becomes .500.
    message->time = platform::Date{1700000000.5};
    message->mtReceivers = {receiver};

    const std::string text = message->description();
    for (const char* part : {"<MISTipsMessage: 0x", "messageId: 77", "sessionType: 4", "author: 1001",
                             "authorName: 王老师", "content: 明天放假", "messageType: 9", "time: 1700000000.500",
                             "<MISTipsMessageReceiver: 0x", "receiveMobile: 13800000001", "receiveRole: 2",
                             "receiveErrorCode: -1", "userId: 5005"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    // A message that was never given a time must still be describable.
    EXPECT_NE(MISTipsMessage().description().find("time: (null)"), std::string::npos);
}

} // namespace
