// The group-send status line and the session pair as packets carry them.
#include "Data/Chat/MISMessageStatus.h"
#include "Data/Chat/MISSessionPair.h"

#include "support/Hex.h"

#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"

#include <gtest/gtest.h>

namespace {

using testsupport::hex;
using testsupport::toHex;

TEST(ChatStatusRecordTest, ALineWithoutReplyTextTakesNineteenBytes) {
    MISMessagePacket packet(hex("00 00 00 00 00 00 23 29 00 00 00 00 00 00 00 05 02 80 00 AA"));
    MISMessageStatus status;
    status.read(packet);
    EXPECT_EQ(packet.currentPostion(), 19);
    EXPECT_EQ(status.messageID, 9001);
    EXPECT_EQ(status.receiver, 5);
    EXPECT_TRUE(status.isReceived);
    EXPECT_EQ(status.isReply, 0);
    EXPECT_EQ(status.content, "");
}

TEST(ChatStatusRecordTest, TheReplyByteMapsBySign) {
    for (const auto& [byte, state] : {std::pair{"01", 1}, {"00", 2}, {"FF", 0}}) {
        MISMessagePacket packet(hex(std::string("00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 05 00 ") + byte +
                                    " 01 00 02 6F 6B"));
        MISMessageStatus status;
        status.read(packet);
        EXPECT_EQ(status.isReply, state) << byte;
        EXPECT_FALSE(status.isReceived);
        EXPECT_EQ(status.content, "ok");
    }
}

TEST(ChatStatusRecordTest, ACutLineKeepsWhatWasReadAndWritingOneWritesNothing) {
    MISMessagePacket packet(hex("00 00 00 00 00 00 23 29 00 00 00 00 00 00 00 05 01"));
    MISMessageStatus status;
    EXPECT_FALSE(MISMessagePacket::readGuarded([&] { status.read(packet); }));
    EXPECT_EQ(status.receiver, 5);
    EXPECT_TRUE(status.isReceived);
    MISMessagePacket out;
    status.write(out);
    EXPECT_EQ(out.length(), 0u);
}

TEST(ChatSessionPairTest, APairIsItsTypeByteThenItsId) {
    MISSessionPair pair{2, 5};
    MISMessagePacket packet;
    pair.write(packet);
    EXPECT_EQ(toHex(packet.data()), toHex(hex("02 00 00 00 00 00 00 00 05")));
    MISSessionPair back;
    back.read(packet);
    EXPECT_EQ(back, pair);
    // A copy is a pair of its own.
    MISSessionPair copy = pair;
    copy.sessionID = 6;
    EXPECT_EQ(pair.sessionID, 5);
    EXPECT_LT(pair, copy);
}

} // namespace
