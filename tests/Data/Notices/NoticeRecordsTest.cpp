// The list rows and receipts of school notices, read from reply packets.
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeReceipt.h"
#include "Data/Notices/MISNoticeSendedMessage.h"

#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Protocol/MISMessagePacket.h"

#include <gtest/gtest.h>

namespace {

using testsupport::hex;

// Packs notice records field by field with MISMessagePacket, lets the notice and receipt classes
// read them back, and compares what they hold with what was written. The order of the append calls
// is the layout the readers expect, so a field read at the wrong width shifts what follows it.
// Checks on remaining() show that a read ends exactly at the end of its record. The helpers take
// some fields as raw bytes, so that empty, negative-length and badly encoded texts can be put
// between sound ones. The receipt tests also rely on the fixture's clock standing at kStartTime.
class NoticeRecordsTest : public testsupport::AppFixture {};

// A received item as the list reply lays it out, with the content field given raw.
std::vector<uint8_t> receivedItem(const std::vector<uint8_t>& createtimeField, const std::vector<uint8_t>& contentField) {
    // The values differ from field to field, so two fields read in the wrong order cannot pass.
    // The first id has eight different bytes, which shows up a wrong byte order, and 1 << 40 does
    // not fit in 32 bits.
    MISMessagePacket p;
    p.appendLong(0x0102030405060708LL);
    p.appendInt(2);
    p.appendInt(7);
    p.appendUTF8String("王老师");
    p.appendUTF8String("一年级1班");
    // Both raw fields must bring their own length: two bytes for createtime, four for content. "A"
    // is 00 01 41 as a createtime, and "B" is 00 00 00 01 42 as a content.
    p.appendData(createtimeField);
    p.appendInt(3);
    p.appendData(contentField);
    p.appendInt(4);
    p.appendLong(1LL << 40);
    return p.data();
}

// The string field "2024-03-01 08:00:00".
std::vector<uint8_t> timeField() {
    MISMessagePacket p;
    p.appendUTF8String("2024-03-01 08:00:00");
    return p.data();
}

TEST_F(NoticeRecordsTest, AReceivedItemIsReadFieldByField) {
    // The content length counts bytes, not characters: the three bytes E4 BD A0 are the one
    // character 你.
    auto bytes = receivedItem(timeField(), hex("00 00 00 03 E4 BD A0"));
    // This byte belongs to no field. It must still be unread at the end, hence the remaining() of
    // 1 below.
    bytes.push_back(0xAB);
    MISMessagePacket packet(bytes);
    auto m = MISNoticeMessage::create();
    m->readWithPacket(packet);
    EXPECT_EQ(m->receiveMessageID, 0x0102030405060708LL);
    EXPECT_EQ(m->type, 2);
    EXPECT_EQ(m->homeworkType, 7);
    EXPECT_EQ(m->senderName, "王老师");
    EXPECT_EQ(m->receiverName, "一年级1班");
    EXPECT_EQ(m->createtime, "2024-03-01 08:00:00");
    EXPECT_EQ(m->contentType, 3);
    EXPECT_EQ(m->content, "你");
    EXPECT_EQ(m->isReceiptNum, 4);
    EXPECT_EQ(m->receiverid, 1LL << 40);
    EXPECT_EQ(m->unRead, 0) << "not in the packet";
    EXPECT_EQ(packet.remaining(), 1u);
    const std::string text = m->description();
    for (const char* part : {"<MISNoticeMessage: 0x", "receiveMessageID: 72623859790382856", "content: 你",
                             "createtime: 2024-03-01 08:00:00", "receiverid: 1099511627776"})
        EXPECT_NE(text.find(part), std::string::npos) << text << " lacks " << part;
}

struct FieldCase {
    const char* name;
    std::vector<uint8_t> createtime;
    std::vector<uint8_t> content;
    const char* expectedCreatetime;
    const char* expectedContent;
};

// FF FF FF FF is the length -1. In C3 28 the first byte opens a two-byte character that 28 cannot
// continue, so C3 alone becomes U+FFFD and 28 stays as "(".
const FieldCase kFields[] = {
    // A count of 0 or less is the whole field: nothing more is read for it.
    {"ContentOfLength0", hex("00 01 41"), hex("00 00 00 00"), "A", ""},
    {"ContentOfNegativeLength", hex("00 01 41"), hex("FF FF FF FF"), "A", ""},
    {"ContentNotUtf8", hex("00 01 41"), hex("00 00 00 02 C3 28"), "A", "\uFFFD("},
    {"EmptyCreatetime", hex("00 00"), hex("00 00 00 01 42"), "", "B"},
    {"CreatetimeNotUtf8", hex("00 02 C3 28"), hex("00 00 00 01 42"), "\uFFFD(", "B"},
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already is a test. TestWithParam would
// bring in ::testing::Test a second time.
class NoticeRecordFieldTest : public NoticeRecordsTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(NoticeRecordFieldTest, EmptyOrBrokenTextsAndTheNextFieldsStayInPlace) {
    const FieldCase& c = GetParam();
    MISMessagePacket packet(receivedItem(c.createtime, c.content));
    auto m = MISNoticeMessage::create();
    m->readWithPacket(packet);
    EXPECT_EQ(m->createtime, c.expectedCreatetime);
    EXPECT_EQ(m->content, c.expectedContent);
    // These two fields lie behind both texts, so their values come out right only if the texts
    // took exactly their own bytes.
    EXPECT_EQ(m->isReceiptNum, 4);
    EXPECT_EQ(m->receiverid, 1LL << 40);
    EXPECT_EQ(packet.remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fields, NoticeRecordFieldTest, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeRecordsTest, ASentItemIsReadFieldByField) {
    MISMessagePacket p;
    p.appendLong(4294967296LL);
    p.appendInt(4);
    p.appendInt(2);
    p.appendLong(880001);
    p.appendUTF8String("三班");
    p.appendUTF8String("2024-03-01 09:00:00");
    p.appendInt(1);
    p.appendInt(-1); // no content
    p.appendInt(12);
    p.appendByte(1);
    p.appendLong(1709254800123LL);
    p.appendInt(9);
    auto m = MISNoticeSendedMessage::create();
    m->readWithPacket(p);
    EXPECT_EQ(m->sendMessageID, 4294967296LL);
    EXPECT_EQ(m->type, 4);
    EXPECT_EQ(m->homeworkType, 2);
    EXPECT_EQ(m->sender, 880001);
    EXPECT_EQ(m->receiverName, "三班");
    EXPECT_EQ(m->createtime, "2024-03-01 09:00:00");
    EXPECT_EQ(m->contentType, 1);
    EXPECT_EQ(m->content, "");
    EXPECT_EQ(m->isReceiptNum, 12);
    EXPECT_EQ(m->isSchedule, 1);
    EXPECT_EQ(m->scheduleTime, 1709254800123LL);
    EXPECT_EQ(m->systemType, 9);
    // Neither isDraft nor hiddentag is in the packet; both keep the values that create() gave
    // them.
    EXPECT_FALSE(m->isDraft);
    EXPECT_EQ(m->hiddentag, 0);
    EXPECT_EQ(p.remaining(), 0u);
}

std::vector<uint8_t> receipt(int64_t receiptMS, int64_t recvMS, int64_t creatMS, const std::vector<uint8_t>& url) {
    MISMessagePacket p;
    p.appendLong(31);
    p.appendLong(32);
    p.appendUTF8String("张妈妈");
    p.appendData(url);
    p.appendLong(33);
    p.appendLong(receiptMS);
    p.appendLong(recvMS);
    p.appendLong(creatMS);
    return p.data();
}

TEST_F(NoticeRecordsTest, AReceiptKeepsWholeSecondsAndReadsTime0AsNow) {
    MISMessagePacket packet(receipt(1500, 0, -1500, hex("00 02 C3 28")));
    auto r = MISNoticeReceipt::create();
    r->readWithPacket(packet);
    EXPECT_EQ(r->mtRecvId, 31);
    EXPECT_EQ(r->userId, 32);
    EXPECT_EQ(r->userName, "张妈妈");
    EXPECT_EQ(r->authorURL, "\uFFFD(") << "not UTF-8: the broken byte replaced";
    EXPECT_EQ(r->mtSendId, 33);
    EXPECT_EQ(r->receiptTime->timeIntervalSince1970(), 1.0) << "1500 ms is 1 s, the fraction dropped";
    EXPECT_EQ(r->recvTime->timeIntervalSince1970(), testsupport::kStartTime) << "0 is the moment of reading";
    EXPECT_EQ(r->creatTime->timeIntervalSince1970(), -1.0) << "truncated toward zero";
    EXPECT_EQ(packet.remaining(), 0u);

    // The same object is read into again, so the second record must replace the values of the
    // first.
    MISMessagePacket second(receipt(1709254800999LL, 1000, 999, hex("00 01 75")));
    r->readWithPacket(second);
    EXPECT_EQ(r->authorURL, "u");
    EXPECT_EQ(r->receiptTime->timeIntervalSince1970(), 1709254800.0);
    EXPECT_EQ(r->recvTime->timeIntervalSince1970(), 1.0);
    // The test for 0 is made on the milliseconds, before the division: 999 / 1000 gives second 0,
    // yet it is not taken as "now".
    EXPECT_EQ(r->creatTime->timeIntervalSince1970(), 0.0) << "999 ms is not 0: it is 1970 itself";
}

TEST_F(NoticeRecordsTest, AReceiptTimeOf0IsAReceiverWhoHasNotConfirmed) {
    MISMessagePacket packet(receipt(0, 0, 0, hex("00 01 75")));
    auto r = MISNoticeReceipt::create();
    // An earlier time is set first, so the read has to clear the field and cannot pass by leaving
    // it alone.
    r->receiptTime = platform::Date::dateWithTimeIntervalSince1970(5);
    r->readWithPacket(packet);
    EXPECT_FALSE(r->receiptTime) << "not the moment of reading: nobody confirmed";
    EXPECT_EQ(r->recvTime->timeIntervalSince1970(), testsupport::kStartTime);
    EXPECT_EQ(r->creatTime->timeIntervalSince1970(), testsupport::kStartTime);
    EXPECT_EQ(packet.remaining(), 0u);
}

} // namespace
