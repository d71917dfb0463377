// The school-notice replies and the pushed notice as the session hands them on: each
// reply from the server posts its success with the decoded body, or its failure with
// the server's text; a refused push posts nothing.
#include "Protocol/SessionTestSupport.h"

#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"

#include <functional>
#include <ostream>

using namespace sessiontest;
using testsupport::hex;

namespace {

// This and i64 leave the layout to the packet class, so a body built here has the width and byte
// order of a real packet.
std::vector<uint8_t> i32(int32_t v) {
    return bytesOf([&](MISMessagePacket& p) { p.appendInt(v); });
}
std::vector<uint8_t> i64(int64_t v) {
    return bytesOf([&](MISMessagePacket& p) { p.appendLong(v); });
}

// The object a notification carries, as the body class of the reply.
template <class Body>
std::shared_ptr<Body> bodyOf(const platform::Notification* n) {
    // lastPosted gives null when nothing of the name was posted; handing the null on lets the
    // caller's ASSERT_TRUE report it.
    if (!n) return nullptr;
    // The pointer form of any_cast yields null on a type mismatch, where the value form would
    // throw. The held type must be exactly shared_ptr<Body>; a pointer to a base class does not
    // match.
    const auto* body = std::any_cast<std::shared_ptr<Body>>(&n->object);
    return body ? *body : nullptr;
}

struct ReplyCase {
    const char* name;
    int16_t code;
    std::string_view success;
    std::string_view failure;
    // The bytes after the code and result code. The failure test sends an error text in their
    // place.
    std::vector<uint8_t> body;
    // Checks the success's object: the reply's own class, with the body read.
    std::function<void(const platform::Notification*)> check;
};

// Test listings name a case by its name and reply code.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name << " 0x" << std::hex << std::uppercase << c.code << std::dec << std::nouppercase;
}

// Each body is written in wire order, its parts joined by the vector operator+ of the session
// support, so moving one part shifts the fields read after it.
const ReplyCase kReplies[] = {
    {"Tree", 0x6102, MISNoticeContactSuccessNotify, MISNoticeContactErrorNotify,
     i32(1) + i64(5) + field("一中") + i32(1) + field("王") + i32(0),
     [](const platform::Notification* n) {
         // The leading i32(1) announces one group and 一中 is its name. An ASSERT here leaves just
         // the lambda, which is enough to keep groups[0] from being read on an empty list.
         auto body = bodyOf<MISMasterContactProtocol>(n);
         ASSERT_TRUE(body);
         ASSERT_EQ(body->groups.size(), 1u);
         EXPECT_EQ(body->groups[0]->schoolName, "一中");
     }},
    {"Send", 0x6104, MISSendNoHoEvSuccessNotification, MISSendNoHoEvFailedNotification, i64(31),
     [](const platform::Notification* n) {
         auto body = bodyOf<MISSendNoticeMessageProtocol>(n);
         ASSERT_TRUE(body);
         EXPECT_EQ(body->sendMsgId, 31);
     }},
    {"ReceivedList", 0x6106, MISReceivedNoHoEvSuccessNotification, MISReceivedNoHoEvFailedNotification,
     hex("01 00") + i32(3) + i32(2),
     [](const platform::Notification* n) {
         // The first byte, 01, is the mode; the unread count 3 and the type 2 follow the second
         // byte.
         auto body = bodyOf<MISNoticeMessageListProtocol>(n);
         ASSERT_TRUE(body);
         EXPECT_EQ(body->mode, 1);
         EXPECT_EQ(body->noReadNum, 3);
         EXPECT_EQ(body->type, 2);
     }},
    {"SentList", 0x6110, MISSendedNoHoEvSuccessNotification, MISSendedNoHoEvFailedNotification, hex("02 00"),
     [](const platform::Notification* n) {
         auto body = bodyOf<MISNoticeSendedMessageProtocol>(n);
         ASSERT_TRUE(body);
         EXPECT_EQ(body->mode, 2);
     }},
    // A body that ends early is handled as a whole one.
    {"DetailCutShort", 0x6112, MISNoHoEvDetailSuccessNotification, MISNoHoEvDetailFailedNotification,
     i64(8) + i64(9),
     [](const platform::Notification* n) {
         auto body = bodyOf<MISNoticeDetailProtocol>(n);
         ASSERT_TRUE(body);
         EXPECT_EQ(body->sendMessageID, 8);
         EXPECT_EQ(body->recvMessageID, 9);
     }},
    {"Delete", 0x6114, MISDeleteNoHoEvSuccessNotification, MISDeleteNoHoEvFailedNotification,
     i32(1) + i64(123) + hex("00") + i32(0),
     [](const platform::Notification* n) {
         // One result is announced: the id 123 becomes the map's key as decimal text, and the byte
         // 00 its value, also as text.
         auto body = bodyOf<MISDeleteNoticeProtocol>(n);
         ASSERT_TRUE(body);
         ASSERT_EQ(body->originateResults.size(), 1u);
         EXPECT_EQ(body->originateResults[0].at("123"), "0");
     }},
};

class NoticeRepliesTest : public SessionFixture, public ::testing::WithParamInterface<ReplyCase> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Sign-in comes first so that connect finds the number, password and auto-login already
        // set.
        signedInTeacher();
        connect();
        // The tests expect counts of exactly 1 and 0, so what signing in and connecting posted has
        // to go.
        posted.clear();
    }
};

TEST_P(NoticeRepliesTest, ASuccessPostsTheDecodedReply) {
    const ReplyCase& c = GetParam();
    // reply returns after the logout mark pushed behind the packet has been handled, so the counts
    // can be read at once.
    reply(c.code, 0, c.body);
    EXPECT_EQ(postedCount(c.success), 1u);
    EXPECT_EQ(postedCount(c.failure), 0u);
    c.check(lastPosted(c.success));
}

TEST_P(NoticeRepliesTest, AFailurePostsTheServersText) {
    const ReplyCase& c = GetParam();
    // A nonzero result code sends the same reply code down the failure path, with a single string
    // field as the body.
    reply(c.code, 3, errorText("没有权限"));
    EXPECT_EQ(postedCount(c.success), 0u);
    ASSERT_EQ(postedCount(c.failure), 1u);
    const auto* text = std::any_cast<std::string>(&lastPosted(c.failure)->object);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "没有权限");
}

INSTANTIATE_TEST_SUITE_P(Replies, NoticeRepliesTest, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

class NoticePushTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        signedInTeacher();
        connect();
        posted.clear();
    }
};

TEST_F(NoticePushTest, APushedNoticeIsPostedAndARefusedOneIsNot) {
    // The id 2^41 does not fit in 32 bits, so a narrowed read would show. The content is a
    // four-byte length, i32(2), and then the raw bytes of "ok", unlike the strings written by
    // field.
    const auto item = i64(1LL << 41) + i32(2) + i32(3) + field("王老师") + field("我") + field("2024-03-01 08:00:00") +
                      i32(1) + i32(2) + std::vector<uint8_t>{'o', 'k'} + i32(0) + i64(880001);
    reply(0x6107, 0, item);
    auto push = bodyOf<MISNoticeMessageProtocol>(lastPosted(MISPushedNoHoEvSuccessNotification));
    ASSERT_TRUE(push);
    EXPECT_EQ(push->receiveMessageid, 1LL << 41);
    EXPECT_EQ(push->type, 2);
    EXPECT_EQ(push->content, "ok");
    EXPECT_EQ(push->receiverid, 880001);

    posted.clear();
    // A refused push has no failure notification to check, so the size of the whole record is
    // tested as well.
    reply(0x6107, 1, errorText("失败"));
    EXPECT_EQ(postedCount(MISPushedNoHoEvSuccessNotification), 0u);
    // Nothing but the marker of the reply helper.
    EXPECT_EQ(posted.size(), 1u) << posted[0].name;
}

} // namespace
