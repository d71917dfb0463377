// The school-notice family 0x61: request bodies as the server receives them, and
// reply and push bodies as the body classes read them.
#include "Protocol/SessionTestSupport.h"

#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeReceipt.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"
#include "Protocol/MISRequestWait.h"

#include <nlohmann/json.hpp>

namespace noticecommandstest {
using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;

namespace {

// ---- Request bodies ------------------------------------------------------------------

class NoticeCommandsTest : public SessionFixture {
protected:
    // The request tests use `session` and `server` directly, so the connection has to stand before
    // a test body starts; connectedTeacher() runs after the base set-up for that reason.
    void SetUp() override {
        SessionFixture::SetUp();
        connectedTeacher();
    }
};

// Integers go on the wire with the high byte first: i32(2) gives 00 00 00 02. The bytes come from
// the packet class itself, so the cases below that spell their bytes out in hex are the ones that
// pin the byte order independently.
std::vector<uint8_t> i32(int32_t v) {
    return bytesOf([&](MISMessagePacket& p) { p.appendInt(v); });
}
std::vector<uint8_t> i64(int64_t v) {
    return bytesOf([&](MISMessagePacket& p) { p.appendLong(v); });
}

// A send of the text alone, as a forward goes out: what every send writes first.
std::shared_ptr<MISSendNoticeMessageProtocol> textSend() {
    // The media, the time, the flags and the old message id stay at their initial values here. The
    // forward case below expects zeros for them, so it pins those initial values too.
    auto body = MISSendNoticeMessageProtocol::create();
    body->sender = 880001;
    body->senderName = "王";
    body->messageType = 1;
    body->homeworkType = -1;
    body->contentType = 4;
    body->receiverIDs = R"({"classIds":[3]})";
    body->receiverName = "三班";
    body->memberType = MISSendNoticeMessageProtocol::kMemberTypeParents;
    // The content goes out as raw bytes behind a 32-bit length, here 00 00 00 02 68 69, and not as
    // a text field with a 16-bit count.
    body->content = {'h', 'i'};
    return body;
}

// A send with pictures and voice; the cases take away what they test.
std::shared_ptr<MISSendNoticeMessageProtocol> fullSend() {
    // A new body is built on every call, so a case can clear or shorten its lists without touching
    // what another case sends.
    auto body = textSend();
    body->imageSuffixs = {"webp", "jpg"};
    body->image = {{0xA1, 0xA2}, {0xB1}};
    body->voiceSuffix = "amr";
    body->voice = {0xC1, 0xC2, 0xC3};
    body->voiceLength = 5;
    // Milliseconds. The odd 123 at the end would show a request that cut the time to whole
    // seconds.
    body->datetime = 1709254800123LL;
    body->hiddentag = 1;
    body->isReceipt = 0;
    body->oldSendMsgID = 0;
    return body;
}

// What every send writes before its pictures.
std::vector<uint8_t> sendHead() {
    // The order of the terms is the order on the wire and the values repeat those of textSend(),
    // so a change there has to be made here as well. The i32(2) behind the receiver name is what
    // kMemberTypeParents must be sent as.
    return i64(880001) + field("王") + i32(1) + i32(-1) + i32(4) + field(R"({"classIds":[3]})") + field("三班") + i32(2) +
           hex("00 00 00 02 68 69");
}
// Two separate lists, each with its own 32-bit count: first the suffixes as text fields, then the
// pictures, each behind its 32-bit length. This constant and kVoice must stay above kRequests,
// because globals of one source file are initialised in the order of their definition and the
// table copies their bytes.
const std::vector<uint8_t> kPictures = hex("00 00 00 02") + field("webp") + field("jpg") + hex("00 00 00 02") +
                                       hex("00 00 00 02 A1 A2") + hex("00 00 00 01 B1");
// The suffix as a text field, the sound bytes behind a 32-bit length, then the voice length as a
// number of its own: 5 here, unrelated to the 3 bytes of data.
const std::vector<uint8_t> kVoice = field("amr") + hex("00 00 00 03 C1 C2 C3") + i32(5);

// A page request of either list: both carry the same five fields.
template <class Body>
std::shared_ptr<Body> listPage(int64_t zuqid, int8_t mode, int64_t msgId, int8_t count, int32_t type) {
    // `mode` and `count` are 8-bit and take one byte each on the wire, while the ids take eight
    // and `type` four. The request is therefore 8 + 1 + 8 + 1 + 4 = 22 bytes long.
    auto body = Body::create();
    body->zuqid = zuqid;
    body->mode = mode;
    body->msgId = msgId;
    body->count = count;
    body->type = type;
    return body;
}

// A receiver list of that many single parents (member and child ids of 11 digits), as
// the recipient tree writes it.
std::string receiverIdsOfParents(int count) {
    // An id of 11 digits and its comma take 12 bytes, and a parent stands in both lists, so each
    // one adds about 24 bytes. 3000 parents give some 72000 bytes, over the 65535 a 16-bit count
    // can tell; 2000 give some 48000 and fit.
    nlohmann::json members = nlohmann::json::array(), children = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        members.push_back(20000000000LL + i);
        children.push_back(30000000000LL + i);
    }
    return nlohmann::json{{"classIds", nlohmann::json::array()},
                          {"members", members},
                          {"childrens", children},
                          {"groupIds", nlohmann::json::array()}}
        .dump();
}

// A field that does not fit its 16-bit count would leave cut (here: as broken JSON):
// the request is not sent at all, and the connection goes on.
TEST_F(NoticeCommandsTest, ASendWhoseReceiverListDoesNotFitItsFieldIsNotSent) {
    auto tooMany = textSend();
    tooMany->receiverIDs = receiverIdsOfParents(3000);
    // Guards the premise: were the list to become shorter, the test would pass or fail without
    // having tried an oversized field.
    ASSERT_GT(tooMany->receiverIDs.size(), 65535u);
    session->sendMasterNoticeMessageWithProtocol(tooMany);
    auto fits = textSend();
    fits->receiverIDs = receiverIdsOfParents(2000);
    ASSERT_LE(fits->receiverIDs.size(), 65535u);
    session->sendMasterNoticeMessageWithProtocol(fits);
    // Waiting for one request or more and then letting the traffic settle gives a wrongly sent
    // oversized request time to show up. Only then does the count of exactly one mean something.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6103) >= 1; }));
    settleIO();
    const auto sent = server->requestsWithCode(0x6103);
    ASSERT_EQ(sent.size(), 1u);
    auto body = sent[0].body();
    // The five reads step over the sender, its name and the three type numbers, which stand before
    // the receiver list. They have to follow the order in sendHead().
    body->readLong();
    body->readUTF8String();
    body->readInt();
    body->readInt();
    body->readInt();
    // Comparing with the second list proves both that the request which arrived is the fitting one
    // and that its long field came through uncut.
    EXPECT_EQ(body->readUTF8String(), fits->receiverIDs);
    EXPECT_TRUE(session->isConnected());
}

// One row of the table: `send` makes the call on the session, `code` is the command it must go out
// under, and `body` holds the expected bytes behind the request's head.
struct RequestCase {
    const char* name;
    std::function<void(MISMessageHandler&)> send;
    int code;
    std::vector<uint8_t> body;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RequestCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// The expected bodies are built once, when the program starts, while the lambdas run inside the
// test, when there is a session to send on.
const RequestCase kRequests[] = {
    {"Tree", [](MISMessageHandler& s) { s.getMasterContactsWithZuqId(0x0000000100000001LL, 2); }, 0x6101,
     hex("00 00 00 01 00 00 00 01 00 00 00 02")},
    {"SendWithPicturesAndVoice", [](MISMessageHandler& s) { s.sendMasterNoticeMessageWithProtocol(fullSend()); },
     0x6103, sendHead() + kPictures + kVoice + i64(1709254800123LL) + i32(1) + i32(0) + i64(0)},
    {"SendWithoutPictures",
     [](MISMessageHandler& s) {
         // With both lists empty their two counts are still written, as eight zero bytes; the
         // voice follows at its usual place.
         auto body = fullSend();
         body->imageSuffixs.clear();
         body->image.clear();
         s.sendMasterNoticeMessageWithProtocol(body);
     },
     0x6103, sendHead() + hex("00 00 00 00 00 00 00 00") + kVoice + i64(1709254800123LL) + i32(1) + i32(0) + i64(0)},
    {"SendWithoutVoice",
     [](MISMessageHandler& s) {
         // Absent voice still takes ten bytes: 00 00 for the empty suffix, four for the data
         // length and four for the voice length. A `datetime` of 0 must go out as 0, not replaced
         // by the client's own time.
         auto body = fullSend();
         body->voiceSuffix.clear();
         body->voice.clear();
         body->voiceLength = 0;
         body->datetime = 0; // now
         s.sendMasterNoticeMessageWithProtocol(body);
     },
     0x6103, sendHead() + kPictures + hex("00 00  00 00 00 00  00 00 00 00") + i64(0) + i32(1) + i32(0) + i64(0)},
    {"AForwardGoesOutWithEmptyMedia",
     [](MISMessageHandler& s) {
         // The id of the old message is the last field of the body, behind the time and the two
         // flags.
         auto body = textSend();
         body->oldSendMsgID = 0x7777;
         s.sendMasterNoticeMessageWithProtocol(body);
     },
     0x6103,
     sendHead() + hex("00 00 00 00 00 00 00 00") + hex("00 00  00 00 00 00  00 00 00 00") + i64(0) + i32(0) + i32(0) +
         i64(0x7777)},
    {"SendCountsEachListByItself",
     [](MISMessageHandler& s) {
         // Two suffixes are left with one picture. The expected body carries the counts 2 and 1,
         // so neither list is cut or filled up to match the other.
         auto body = fullSend();
         body->image.pop_back();
         s.sendMasterNoticeMessageWithProtocol(body);
     },
     0x6103,
     sendHead() + hex("00 00 00 02") + field("webp") + field("jpg") + hex("00 00 00 01  00 00 00 02 A1 A2") + kVoice +
         i64(1709254800123LL) + i32(1) + i32(0) + i64(0)},
    {"ReceivedList",
     [](MISMessageHandler& s) {
         MISRequestWait wait; // the answer is no concern here
         // The id has eight different bytes, so a wrong byte order or a shifted field shows at
         // once. Behind it stand the mode as 01, an eight-byte message id of 0 and the count 10 as
         // 0A.
         s.getNoticeMessageListWithProtocol(listPage<MISNoticeMessageListProtocol>(
                                                0x0102030405060708LL, MISNoticeMessageListProtocol::kModeNewer, 0, 10, 4),
                                            wait, {});
     },
     0x6105, hex("01 02 03 04 05 06 07 08  01  00 00 00 00 00 00 00 00  0A  00 00 00 04")},
    {"SentList",
     [](MISMessageHandler& s) {
         MISRequestWait wait;
         // 880001 is 0x0D6D81, which explains the first eight bytes; the mode 2 and the count 10
         // again take a single byte each.
         s.getNoticeSendedMessageWithProtocol(listPage<MISNoticeSendedMessageProtocol>(880001, 2, 0x4D, 10, 2), wait, {});
     },
     0x6109, hex("00 00 00 00 00 0D 6D 81  02  00 00 00 00 00 00 00 4D  0A  00 00 00 02")},
    {"DetailOfAReceivedNotice",
     [](MISMessageHandler& s) {
         // The sent-message id is left unset, and its eight zero bytes stand between `zuqid` and
         // the received id. Dropping them would shift the 9 into the wrong field.
         auto body = MISNoticeDetailProtocol::create();
         body->zuqid = 5;
         body->recvMessageID = 9;
         MISRequestWait wait;
         s.getNoticeDetailWithProtocol(body, wait, {});
     },
     0x6111, hex("00 00 00 00 00 00 00 05  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 09")},
    {"DeleteReceived",
     [](MISMessageHandler& s) {
         // The originate list comes first, so its count of 0 precedes the two terminate ids. The
         // id 1 << 40 needs more than 32 bits and would come out as 0 if it were narrowed on the
         // way.
         auto body = MISDeleteNoticeProtocol::create();
         body->zuqid = 5;
         body->terminateMessageIDs = {1, 1LL << 40};
         s.deleteNoticeWithProtocol(body);
     },
     0x6113,
     hex("00 00 00 00 00 00 00 05  00 00 00 00  00 00 00 02  00 00 00 00 00 00 00 01  00 00 01 00 00 00 00 00")},
    {"DeleteSent",
     [](MISMessageHandler& s) {
         // The reverse of the case above: one originate id, then the count of 0 that the empty
         // terminate list still writes.
         auto body = MISDeleteNoticeProtocol::create();
         body->zuqid = 5;
         body->originateMessageIDs = {7};
         s.deleteNoticeWithProtocol(body);
     },
     0x6113, hex("00 00 00 00 00 00 00 05  00 00 00 01  00 00 00 00 00 00 00 07  00 00 00 00")},
};

class NoticeRequestTest : public NoticeCommandsTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(NoticeRequestTest, TheRequestBodyIsByteExact) {
    const RequestCase& c = GetParam();
    c.send(*session);
    // The table keeps the code as an int, but the server helpers are called with the signed 16-bit
    // command code.
    const auto code = static_cast<int16_t>(c.code);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(code) == 1; }));
    // The whole request is compared, head included, as hex text, so that a failure shows the
    // differing bytes in readable form.
    EXPECT_EQ(toHex(server->requestsWithCode(code)[0].bytes), requestHex(code, c.body));
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within the table. That binds the `name` of each row.
INSTANTIATE_TEST_SUITE_P(Bodies, NoticeRequestTest, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeCommandsTest, ARequestWithoutABodySendsNothing) {
    session->sendMasterNoticeMessageWithProtocol(nullptr);
    session->getNoticeMessageListWithProtocol(nullptr);
    MISRequestWait list, sent, detail;
    session->getNoticeMessageListWithProtocol(nullptr, list, {});
    session->getNoticeSendedMessageWithProtocol(nullptr, sent, {});
    session->getNoticeDetailWithProtocol(nullptr, detail, {});
    session->deleteNoticeWithProtocol(nullptr);
    // Requests on one connection arrive in the order they were sent. Once this one is at the
    // server, a request wrongly sent by the calls above would have been counted too.
    session->getMasterContactsWithZuqId(1, 0); // a marker behind them
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6101) == 1; }));
    EXPECT_EQ(server->requestCount(), 1u);
}

// ---- Reply and push bodies ------------------------------------------------------------

// Reads `body` with a new decoder as the session reads a reply body.
template <class Body>
std::shared_ptr<Body> decoded(const std::vector<uint8_t>& body, bool* whole = nullptr) {
    // The decoder is returned even if the body ended too early, so a test can look at what was
    // read up to there. A caller that passes no `whole` does not check for completeness.
    auto decoder = Body::create();
    MISMessagePacket packet(body);
    const bool complete = decoder->unpackFrom(packet);
    if (whole) *whole = complete;
    return decoder;
}

class NoticeReplyTest : public testsupport::AppFixture {};

// The list reply and the push share this item layout, and both tests use it. A changed field here
// moves both.
std::vector<uint8_t> receivedItem(int64_t id) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendLong(id);
        p.appendInt(1);
        p.appendInt(-1);
        p.appendUTF8String("王老师");
        p.appendUTF8String("我");
        p.appendUTF8String("2024-03-01 08:00:00");
        p.appendInt(1);
        // The length of the content. The data behind it is appended raw, so this number has to
        // match the two bytes 'o' and 'k'.
        p.appendInt(2);
        p.appendData(std::vector<uint8_t>{'o', 'k'});
        p.appendInt(0);
        p.appendLong(880001);
    });
}

// The first byte of `countAndItems` is the count, and the sent-list test takes that byte alone and
// builds its own items. `ids` holds what must come out, in wire order.
struct ListCase {
    const char* name;
    std::vector<uint8_t> countAndItems;
    std::vector<int64_t> ids;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// The count is a signed byte: 0x80 is -128 and 0xFF is -1, and both mean no items. Read as
// unsigned they would announce 128 and 255 items and run past the end of the body.
const ListCase kLists[] = {
    {"Count0", hex("00"), {}},
    {"Count0x80", hex("80"), {}},
    {"Count0xFF", hex("FF"), {}},
    {"TwoItems", hex("02") + receivedItem(11) + receivedItem(1LL << 40), {11, 1LL << 40}},
};

class NoticeListReplyTest : public NoticeReplyTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(NoticeListReplyTest, AReceivedListReadsItsItemsThenTheUnreadNumberAndTheKind) {
    const ListCase& c = GetParam();
    bool whole = false;
    // The numbers 6 and 4 stand directly behind the items. They come out right only if a count of
    // zero or less consumes nothing and each item is read to its exact end.
    auto reply = decoded<MISNoticeMessageListProtocol>(hex("01") + c.countAndItems + i32(6) + i32(4), &whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(reply->mode, 1);
    std::vector<int64_t> ids;
    for (const auto& m : reply->messages) ids.push_back(m->receiveMessageID);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(reply->noReadNum, 6);
    EXPECT_EQ(reply->type, 4);
    if (!reply->messages.empty()) {
        EXPECT_EQ(reply->messages[0]->content, "ok");
        EXPECT_EQ(reply->messages[0]->receiverid, 880001);
    }
}

TEST_P(NoticeListReplyTest, ASentListReadsItsItemsAndNothingAfter) {
    const ListCase& c = GetParam();
    // The same count with sent items in place of the received ones.
    std::vector<uint8_t> items{c.countAndItems[0]};
    // Only the ids are checked, but the second one, 1 << 40, is read correctly only if the first
    // item was consumed with the right width for every field, including the single byte among the
    // integers.
    for (int64_t id : c.ids)
        items = items + bytesOf([&](MISMessagePacket& p) {
                    p.appendLong(id);
                    p.appendInt(2);
                    p.appendInt(3);
                    p.appendLong(880001);
                    p.appendUTF8String("三班");
                    p.appendUTF8String("");
                    p.appendInt(1);
                    p.appendInt(0);
                    p.appendInt(1);
                    p.appendByte(0);
                    p.appendLong(0);
                    p.appendInt(0);
                });
    auto reply = decoded<MISNoticeSendedMessageProtocol>(hex("02") + items);
    EXPECT_EQ(reply->mode, 2);
    std::vector<int64_t> ids;
    for (const auto& m : reply->messages) ids.push_back(m->sendMessageID);
    EXPECT_EQ(ids, c.ids);
}

INSTANTIATE_TEST_SUITE_P(Counts, NoticeListReplyTest, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// The last three numbers are times in milliseconds with the whole seconds 1, 2 and 3, so mixed-up
// fields would show. The detail test expects 2.0 for `recvTime`: 2500 with its half second
// dropped.
std::vector<uint8_t> receiptOf(int64_t recvId) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendLong(recvId);
        p.appendLong(recvId + 100);
        p.appendUTF8String("家长" + std::to_string(recvId));
        p.appendUTF8String("");
        p.appendLong(77);
        p.appendLong(1500);
        p.appendLong(2500);
        p.appendLong(3500);
    });
}

TEST_F(NoticeReplyTest, ADetailReplyKeepsItsReceiptsInWireOrderAndReadsTime0AsNowAndSchedule0As1970) {
    // The receipts come as 3, 1, 2 so that sorting by id would be noticed. The content is three
    // UTF-8 bytes behind a 32-bit length, and the two pictures alternate thumbnail and full
    // address, which the reader has to split into two lists.
    const auto body = i64(77) + i64(0) + hex("03") + receiptOf(3) + receiptOf(1) + receiptOf(2) + i64(0) +
                      hex("00 00 00 03 E4 BD A0") + field("三班") + i32(1) + i32(3) + field("王老师") + hex("02") +
                      field("t1") + field("i1") + field("t2") + field("i2") + field("http://v/1.amr") + i32(9) + i32(0) +
                      i64(0) + i32(1);
    bool whole = false;
    auto reply = decoded<MISNoticeDetailProtocol>(body, &whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(reply->sendMessageID, 77);
    EXPECT_EQ(reply->recvMessageID, 0);
    ASSERT_EQ(reply->noticeReceipts.size(), 3u);
    EXPECT_EQ(reply->noticeReceipts[0]->mtRecvId, 3);
    EXPECT_EQ(reply->noticeReceipts[1]->mtRecvId, 1);
    EXPECT_EQ(reply->noticeReceipts[2]->mtRecvId, 2);
    EXPECT_EQ(reply->noticeReceipts[2]->userName, "家长2");
    EXPECT_EQ(reply->noticeReceipts[0]->recvTime->timeIntervalSince1970(), 2.0);
    // The same 0 on the wire means two things: the creation time becomes the current time, which
    // is kStartTime in these tests, while the schedule time below stays at 0 seconds since 1970.
    EXPECT_EQ(reply->createtime->timeIntervalSince1970(), testsupport::kStartTime);
    EXPECT_EQ(reply->content, "你");
    EXPECT_EQ(reply->receiverName, "三班");
    EXPECT_EQ(reply->isReceipt, 1);
    EXPECT_EQ(reply->isReceiptNum, 3);
    EXPECT_EQ(reply->senderName, "王老师");
    EXPECT_EQ(reply->imgCount, 2);
    EXPECT_EQ(reply->thumbUrl, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(reply->imgUrl, (std::vector<std::string>{"i1", "i2"}));
    EXPECT_EQ(reply->voiceUrl, "http://v/1.amr");
    EXPECT_EQ(reply->voiceLength, 9);
    EXPECT_EQ(reply->isSchedule, 0);
    EXPECT_EQ(reply->scheduleTime->timeIntervalSince1970(), 0.0);
    EXPECT_EQ(reply->systemType, 1);
}

TEST_F(NoticeReplyTest, ADetailReplyKeepsWholeSecondsOfItsCreationButTheFractionOfItsSchedule) {
    // Three counts or lengths are negative here: 0x80 for the receipts, FF FF FF FF for the
    // content and 0xFF for the pictures. None of them may consume bytes, or the schedule fields at
    // the end would be misread.
    const auto body = i64(0) + i64(8) + hex("80") + i64(1709254800999LL) + hex("FF FF FF FF") + field("") + i32(0) +
                      i32(0) + field("") + hex("FF") + field("") + i32(0) + i32(1) + i64(1709254800999LL) + i32(0);
    bool whole = false;
    auto reply = decoded<MISNoticeDetailProtocol>(body, &whole);
    EXPECT_TRUE(whole);
    EXPECT_TRUE(reply->noticeReceipts.empty()) << "a count byte of 0x80 announces none";
    EXPECT_EQ(reply->createtime->timeIntervalSince1970(), 1709254800.0);
    EXPECT_EQ(reply->content, std::nullopt) << "a length below 1 leaves the content unset";
    // The count is kept as it came, -1, although both picture lists are empty. Code that loops
    // over pictures should go by the lists.
    EXPECT_EQ(reply->imgCount, -1);
    EXPECT_TRUE(reply->thumbUrl.empty());
    EXPECT_TRUE(reply->imgUrl.empty());
    EXPECT_EQ(reply->isSchedule, 1);
    // Both times come from 1709254800999 ms. This one keeps the .999, which a double cannot hold
    // exactly, hence the comparison with a tolerance.
    EXPECT_DOUBLE_EQ(reply->scheduleTime->timeIntervalSince1970(), 1709254800.999);
}

TEST_F(NoticeReplyTest, ADetailReplyCutShortKeepsWhatWasReadAndTheRestAtTheirInitialValues) {
    // Starts as true, so that the false below must come from the decoder.
    bool whole = true;
    // The content announces 5 bytes but one follows. It must stay unset instead of becoming "A",
    // while the receipt and the creation time read before it are kept.
    auto reply = decoded<MISNoticeDetailProtocol>(i64(77) + i64(0) + hex("01") + receiptOf(5) + i64(3000) +
                                                      hex("00 00 00 05 41"),
                                                  &whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(reply->noticeReceipts.size(), 1u);
    EXPECT_EQ(reply->createtime->timeIntervalSince1970(), 3.0);
    EXPECT_EQ(reply->content, std::nullopt);
    EXPECT_EQ(reply->receiverName, "");
    EXPECT_EQ(reply->scheduleTime, std::nullopt);
}

TEST_F(NoticeReplyTest, ADeletionReplyGivesOneEntryPerPairAsDecimalTexts) {
    // A pair is an eight-byte id and one signed result byte, so 0xFB reads as -5. The second list
    // announces -1 entries, which gives an empty list.
    const auto body = i32(2) + i64(123) + hex("00") + i64(1LL << 40) + hex("FB") + i32(-1);
    auto reply = decoded<MISDeleteNoticeProtocol>(body);
    ASSERT_EQ(reply->originateResults.size(), 2u);
    EXPECT_EQ(reply->originateResults[0], (MISDeleteNoticeProtocol::Result{{"123", "0"}}));
    EXPECT_EQ(reply->originateResults[1], (MISDeleteNoticeProtocol::Result{{"1099511627776", "-5"}}));
    EXPECT_TRUE(reply->terminateResults.empty());

    auto received = decoded<MISDeleteNoticeProtocol>(i32(0) + i32(1) + i64(9) + hex("05"));
    EXPECT_TRUE(received->originateResults.empty());
    EXPECT_EQ(received->terminateResults, (std::vector<MISDeleteNoticeProtocol::Result>{{{"9", "5"}}}));
}

TEST_F(NoticeReplyTest, ASendReplyGivesTheServersId) {
    // The id lies above 32 bits, so a reader that took four bytes or narrowed the value would
    // fail.
    EXPECT_EQ(decoded<MISSendNoticeMessageProtocol>(i64(1LL << 33))->sendMsgId, 1LL << 33);
}

TEST_F(NoticeReplyTest, APushIsReadAsAReceivedItemAndCarriesNoReadMark) {
    auto push = decoded<MISNoticeMessageProtocol>(receivedItem(1LL << 41));
    EXPECT_EQ(push->receiveMessageid, 1LL << 41);
    EXPECT_EQ(push->type, 1);
    EXPECT_EQ(push->homeworkType, -1);
    EXPECT_EQ(push->senderName, "王老师");
    EXPECT_EQ(push->receiverName, "我");
    EXPECT_EQ(push->createtime, "2024-03-01 08:00:00");
    EXPECT_EQ(push->contentType, 1);
    EXPECT_EQ(push->content, "ok");
    EXPECT_EQ(push->isReceiptNum, 0);
    EXPECT_EQ(push->receiverid, 880001);
    EXPECT_EQ(push->unRead, 0);

    // A content length of -2 gives an empty text here, whereas the detail reply leaves its content
    // unset. The 2 and the 3 behind it show that no bytes were skipped.
    auto empty = decoded<MISNoticeMessageProtocol>(i64(1) + i32(1) + i32(0) + field("") + field("") + field("") +
                                                   i32(1) + hex("FF FF FF FE") + i32(2) + i64(3));
    EXPECT_EQ(empty->content, "");
    EXPECT_EQ(empty->isReceiptNum, 2);
    EXPECT_EQ(empty->receiverid, 3);
}

TEST_F(NoticeReplyTest, ATreeReplyReadsItsSchoolsAndACountOfZeroOrLessGivesNone) {
    const auto school = i64(1LL << 32) + field("一中") + i32(1) + field("王") + i32(1) + i64(31) + field("三班") +
                        i32(1) + i32(1) + i64(501) + i64(901) + field("张妈妈") + i32(2) + field("") + field("zmm");
    auto reply = decoded<MISMasterContactProtocol>(i32(1) + school);
    ASSERT_EQ(reply->groups.size(), 1u);
    EXPECT_EQ(reply->groups[0]->schoolId, 1LL << 32);
    EXPECT_EQ(reply->groups[0]->flatGroups()->at(0)->members.at(0)->childrenId, 901);
    // The bytes of the school still follow the count, so an empty result shows that the count
    // decides and not the end of the data.
    for (int32_t count : {0, -1}) EXPECT_TRUE(decoded<MISMasterContactProtocol>(i32(count) + school)->groups.empty());
}

TEST_F(NoticeReplyTest, TheHttpTreeIsReadSchoolBySchoolFromItsGroupsArray) {
    auto reply = MISMasterContactProtocol::create();
    // The id may be a number or a decimal text. 2147483648 is one above the largest signed 32-bit
    // value, so it also checks that ids are read as 64-bit.
    reply->clientUnpackJSONObject(nlohmann::json::parse(
        R"({"groups": [{"groupId": 2147483648, "groupName": "A"}, {"groupId": "9", "groupName": "B"}]})"));
    ASSERT_EQ(reply->groups.size(), 2u);
    EXPECT_EQ(reply->groups[0]->schoolId, 2147483648LL);
    EXPECT_EQ(reply->groups[1]->schoolName, "B");
    // The same object is used again and still holds two schools at the first of these documents,
    // so unpacking has to replace the old list. The others cover an empty array, an object in its
    // place, and a document that is no object at all.
    for (const char* none : {R"({})", R"({"groups": []})", R"({"groups": {"a": 1}})", R"([1, 2])", R"("groups")"}) {
        SCOPED_TRACE(none);
        reply->clientUnpackJSONObject(nlohmann::json::parse(none));
        EXPECT_TRUE(reply->groups.empty());
    }
}

TEST_F(NoticeReplyTest, TheListAndDeletionBodiesDescribeTheirUploadParamsLineByLine) {
    auto list = MISNoticeMessageListProtocol::create();
    list->zuqid = 880001;
    list->mode = 2;
    list->msgId = 55;
    list->count = 10;
    list->type = 4;
    const std::string listText = list->description();
    // rfind with position 0 matches only at the start of the text. The address behind 0x differs
    // from run to run, so the check stops before it and the next one resumes at the closing
    // bracket.
    EXPECT_EQ(listText.rfind("<MISNoticeMessageListProtocol: 0x", 0), 0u) << listText;
    EXPECT_NE(listText.find(">\nupload params\nzuqid: 880001\nmode: 2\nmsgId: 55\ncount: 10\ntype: 4"),
              std::string::npos)
        << listText;

    // One object carries both the ids to upload and the results of the reply, so it is decoded
    // first and then given its request fields. Id 4 has no result, and the text lists the two
    // sides independently.
    auto deletion = decoded<MISDeleteNoticeProtocol>(i32(1) + i64(123) + hex("00") + i32(0));
    deletion->zuqid = 5;
    deletion->originateMessageIDs = {123, 4};
    const std::string deletionText = deletion->description();
    EXPECT_EQ(deletionText.rfind("<MISDeleteNoticeProtocol: 0x", 0), 0u) << deletionText;
    EXPECT_NE(deletionText.find(">\nupload params\nzuqid: 5\noriginateMessageIDs: [123, 4]\n"
                                "originateResults: [{123: 0}]\nterminateMessageIDs: []\nterminateResults: []"),
              std::string::npos)
        << deletionText;
}

} // namespace
} // namespace noticecommandstest
