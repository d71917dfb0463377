// Sending chat messages over the real session and the fake message server, with the
// real chat data handler and store: the bytes of 0x2101 for each content type and
// receiver kind, the acknowledgement 0x2102 and the delivery check, the delivery
// reports 0x2105 and 0x2109, the group-send status 0x2119/0x211A and the second
// send format 0x2128/0x2129.
#include "Protocol/SessionTestSupport.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISMessageStatus.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactParent.h"
#include "Protocol/Chat/MISChatMessageProtocol.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/Chat/MISNoticeMessageReceivedProtocol.h"
#include "Protocol/Chat/MISNoticeMessageSentProtocol.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <fstream>
#include <functional>
#include <ostream>

namespace chatsendtest {
using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;

namespace {

// Each test opens a conversation by setting chat->topic, sends a message through the chat data
// handler and reads the request the fake server received. It then plays server replies back with
// reply() and moves the clock with advance(). Results are checked in up to three places: the
// message object the test holds, its rows in message_state_table, and the notifications collected
// in posted. The conversation has to be open before a send, and a message's id can be used only
// after it, since replies and rows are matched by that id.
constexpr int64_t kParentId = 5;
constexpr int64_t kOtherParentId = 6;
constexpr int64_t kClassId = 30;

// The members are public because the prepare functions in kSendCases are plain lambdas outside the
// class; for the same reason the inherited contacts member is made public again.
class ChatSendTest : public SessionFixture {
public:
    using SessionFixture::contacts;

    // Fills the contact cache with both parents before signing in, so every test starts connected
    // with two known receivers. The chat handler and the store are fetched only after the sign-in.
    void SetUp() override {
        SessionFixture::SetUp();
        for (int64_t id : {kParentId, kOtherParentId}) {
            auto parent = MISContactParent::create();
            parent->contactID = id;
            parent->contactType = 2;
            parent->alias = id == kParentId ? "王妈妈" : "李爸爸";
            contacts->contactCache[id] = parent;
        }
        // Parent 5 was put there by the school; parent 6 added by the teacher.
        contacts->contactCache[kParentId]->isPreset = true;
        connectedTeacher();
        chat = MISMessageDataHandler::handler();
        store = MISSQLiteHandler::handler();
    }

    // Builds a message from the teacher that has not been sent yet. Its msgId is not set here, so
    // tests read it only after sending. Fields that matter for one content type only, such as
    // length, msgtype or webPData, are filled in by the caller.
    std::shared_ptr<MISMessage> message(MISMessageContentType type, const std::string& content) {
        auto m = MISMessage::create();
        m->mSenderId = kTeacherId;
        m->mType = type;
        m->mContent = content;
        m->mRecvTime = platform::Date::now();
        return m;
    }
    // Makes a one-parent conversation the current one. sendMessage() takes no conversation, so
    // whatever chat->topic holds at that moment decides the receivers.
    void openContact(int64_t id) {
        chat->topic = MISTopic::initWithReceiverId(id, MISTopicReceiverType::Contact);
        chat->topic->mTopicTilte = "家长";
    }
    // Makes a group send to both parents the current conversation. The order of the ids matters to
    // the tests: mReceivers[0] belongs to parent 5 and mReceivers[1] to parent 6, and the ids go
    // out in that order too.
    void openTwoParents() {
        chat->topic = MISTopicMulti::initWithReceiverId(-1, {kParentId, kOtherParentId});
        chat->topic->mTopicTilte = "王妈妈等";
    }
    // Sends through the chat data handler and answers the body of the 0x2101 that went out.
    std::vector<uint8_t> sendAndCapture(const std::shared_ptr<MISMessage>& m) {
        // Counting first lets a test send several messages in a row: the wait ends when one more
        // request has arrived, and the last one recorded is the one just sent.
        const size_t before = server->requestCount(0x2101);
        chat->sendMessage(m);
        // This is an EXPECT because the ASSERT macros return without a value and cannot be used in
        // a function that returns bytes.
        EXPECT_TRUE(runUntil([&] { return server->requestCount(0x2101) == before + 1; }));
        return server->requestsWithCode(0x2101).back().bytes;
    }
    // Answers the first column of the first row, so it also reads single values such as a state or
    // a copy id. A failed query or an empty result gives -1, which keeps "no such row" apart from
    // a real 0.
    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = store->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<MISSQLiteHandler> store;
};

// ---- The bytes of 0x2101 -------------------------------------------------------------------------

struct SendCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    // Opens the conversation and makes the message.
    std::function<std::shared_ptr<MISMessage>(ChatSendTest&)> prepare;
    // The body after the client message id.
    std::string body;
};

// GoogleTest calls this to print the parameter of a failing case; without it the struct would be
// shown as raw bytes.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class SendBytesTest : public ChatSendTest, public ::testing::WithParamInterface<SendCase> {};

// The expected bodies leave out the client message id, because it is assigned while sending. After
// it come a type byte, a two-byte receiver count with eight-byte ids, and a four-byte content
// type. Voice and picture add a suffix with a two-byte length, and voice also a four-byte
// duration. Then follow the content with a four-byte size, the msgtype and the umid.
const SendCase kSendCases[] = {
    {"TextToTwoParents",
     [](ChatSendTest& t) {
         t.openTwoParents();
         auto m = t.message(MISMessageContentType::Text, "你好");
         m->msgtype = 1;
         return m;
     },
     // type 0, two ids, content type 1, no suffix or length, 6 bytes, msgtype 1, empty umid
     "00 00 02 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 06 00 00 00 01 "
     "00 00 00 06 E4 BD A0 E5 A5 BD 00 00 00 01 00 00"},
    {"VoiceNamesItsTypeAndLength",
     [](ChatSendTest& t) {
         // The stream is a temporary, so the file is closed and complete at the end of this
         // statement, before anything is sent.
         std::ofstream(Utils::cachePathForMedia("note.amr"), std::ios::binary) << "#!AMR\n";
         t.openContact(kParentId);
         // The directory in the content is not the cache directory used above, yet the file's six
         // bytes are expected in the request: only the file name counts when the recording is
         // looked up.
         auto m = t.message(MISMessageContentType::Voice, "/var/mobile/Cache/note.amr");
         m->length = 7;
         return m;
     },
     "00 00 01 00 00 00 00 00 00 00 05 00 00 00 04 00 03 61 6D 72 00 00 00 07 "
     "00 00 00 06 23 21 41 4D 52 0A 00 00 00 00 00 00"},
    {"VoiceMissingFromTheCacheGoesOutEmpty",
     [](ChatSendTest& t) {
         t.openContact(kParentId);
         // No file of this name is written. The suffix amr and the length 3 still go out, followed
         // by a size of zero and no content bytes.
         auto m = t.message(MISMessageContentType::Voice, "gone.amr");
         m->length = 3;
         return m;
     },
     "00 00 01 00 00 00 00 00 00 00 05 00 00 00 04 00 03 61 6D 72 00 00 00 03 00 00 00 00 00 00 00 00 00 00"},
    {"PictureNamesItsTypeWithoutALength",
     [](ChatSendTest& t) {
         t.openContact(kParentId);
         auto m = t.message(MISMessageContentType::Picture, "1.webp");
         // The picture's bytes come from webPData and not from a file: the four bytes set here
         // follow the size 00 00 00 04. No duration stands between the suffix and the size, unlike
         // for voice.
         m->webPData = {0x52, 0x49, 0x46, 0x46};
         return m;
     },
     "00 00 01 00 00 00 00 00 00 00 05 00 00 00 02 00 04 77 65 62 70 00 00 00 04 52 49 46 46 00 00 00 00 00 00"},
    {"FlowerToAParentNotPresetGoesToNobody",
     [](ChatSendTest& t) {
         // Parent 6 is not preset, so the receiver count is 00 00 and no id follows. The request
         // is still sent, with its text.
         t.openContact(kOtherParentId);
         return t.message(MISMessageContentType::Flower, "发小红花");
     },
     "00 00 00 00 00 00 08 00 00 00 0C E5 8F 91 E5 B0 8F E7 BA A2 E8 8A B1 00 00 00 00 00 00"},
    {"FlowerToAPresetParent",
     [](ChatSendTest& t) {
         // The same flower to preset parent 5 has the count 00 01 and the id 5; everything after
         // the receivers is identical to the case above.
         t.openContact(kParentId);
         return t.message(MISMessageContentType::Flower, "发小红花");
     },
     "00 00 01 00 00 00 00 00 00 00 05 00 00 00 08 00 00 00 0C E5 8F 91 E5 B0 8F E7 BA A2 E8 8A B1 "
     "00 00 00 00 00 00"},
    {"ClassTextGoesToTheClassId",
     [](ChatSendTest& t) {
         auto& test = t;
         auto cls = MISContactGroupClass::create();
         cls->groupId = kClassId;
         cls->users = {test.contacts->contactCache[kParentId], test.contacts->contactCache[kOtherParentId]};
         cls->allUsers = cls->users;
         // The class has to be in the cache under the id the conversation uses, so that its
         // members can be found when the message is sent.
         test.contacts->classCache[kClassId] = cls;
         // A class conversation changes the type byte to 01 and names one receiver, the class id
         // 30 (1E), instead of the ids of its two members.
         test.chat->topic = MISTopic::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
         test.chat->topic->mTopicTilte = "一班";
         auto m = test.message(MISMessageContentType::Text, "hi");
         m->msgtype = 1;
         return m;
     },
     "01 00 01 00 00 00 00 00 00 00 1E 00 00 00 01 00 00 00 02 68 69 00 00 00 01 00 00"},
};

// Runs one row of kSendCases: prepares the conversation and the message, sends it, and compares
// the whole request.
TEST_P(SendBytesTest, TheRequestCarriesTheStoredMessageInOrder) {
    auto m = GetParam().prepare(*this);
    const auto bytes = sendAndCapture(m);
    ASSERT_GT(m->msgId, 0);
    // The expected prefix can be built only now, since msgId was assigned during the send. Writing
    // it with the packet's own appendLong gives the eight bytes that precede the body from the
    // table.
    const auto clientId = bytesOf([&](MISMessagePacket& p) { p.appendLong(m->msgId); });
    EXPECT_EQ(toHex(bytes), requestHex(0x2101, clientId + hex(GetParam().body)));
}

// The generator names each test after its row instead of its index, so reordering the table does
// not rename tests.
INSTANTIATE_TEST_SUITE_P(Chat, SendBytesTest, ::testing::ValuesIn(kSendCases),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// On the wire a class message names only the class, but in memory and in the store it is tracked
// per member. Contact 9 is in allUsers and not in users, so two receivers and two rows are
// expected instead of three.
TEST_F(ChatSendTest, AClassMessageHoldsOneReceiverPerActiveMember) {
    auto cls = MISContactGroupClass::create();
    cls->groupId = kClassId;
    auto left = MISContactParent::create();
    left->contactID = 9;
    cls->users = {contacts->contactCache[kParentId], contacts->contactCache[kOtherParentId]};
    cls->allUsers = {contacts->contactCache[kParentId], contacts->contactCache[kOtherParentId], left};
    contacts->classCache[kClassId] = cls;
    chat->topic = MISTopic::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
    chat->topic->mTopicTilte = "一班";
    auto m = message(MISMessageContentType::Text, "hi");
    sendAndCapture(m);
    EXPECT_EQ(m->mReceivers.size(), 2u);
    EXPECT_EQ(count("select count(*) from message_state_table where message_id = ?", {m->msgId}), 2);
}

// ---- The acknowledgement and the delivery check ----------------------------------------------------

std::vector<uint8_t> ackBody(int64_t msgId, int64_t serverId, const std::vector<std::pair<int64_t, int64_t>>& pairs,
                             int64_t ms = 1700000100999) {
    // Builds the body of a 0x2102 reply: client id, server id, a byte, a long, a two-byte pair
    // count, then each receiver id with the id of its copy, and last the server's time in
    // milliseconds. The client id comes first because it tells which waiting message is meant.
    return bytesOf([&](MISMessagePacket& p) {
        p.appendLong(msgId);
        p.appendLong(serverId);
        p.appendByte(0);
        p.appendLong(3);
        p.appendShort(static_cast<int16_t>(pairs.size()));
        for (const auto& [receiver, copy] : pairs) {
            p.appendLong(receiver);
            p.appendLong(copy);
        }
        p.appendLong(ms);
    });
}

// Two messages wait at once and are answered in reverse order, so matching by arrival order would
// give each the other's ids.
TEST_F(ChatSendTest, EachAcknowledgementFindsItsOwnMessageAndLeavesTheCursor) {
    openTwoParents();
    auto first = message(MISMessageContentType::Text, "一");
    auto second = message(MISMessageContentType::Text, "二");
    sendAndCapture(first);
    sendAndCapture(second);
    // A recognizable value for the cursor of received messages. Acknowledging a sent message must
    // not move it, so it is still 300 after every reply below.
    setting->lastReceivedMsgID = 300;
    posted.clear();

    // The later one first; a repeated receiver keeps the later copy id.
    reply(0x2102, 0, ackBody(second->msgId, 9002, {{kParentId, 1}, {kOtherParentId, 601}, {kParentId, 501}}));
    reply(0x2102, 0, ackBody(first->msgId, 9001, {{kParentId, 500}}));
    EXPECT_EQ(second->mOriginateMessageID(), 9002);
    EXPECT_EQ(second->mReceivers[0]->sessionID, 501);
    EXPECT_EQ(first->mOriginateMessageID(), 9001);
    // The first acknowledgement left parent 6 out. That receiver gets no copy id, but it counts as
    // accepted, because the server took the message as a whole.
    EXPECT_EQ(first->mReceivers[1]->sessionID, 0);
    EXPECT_EQ(first->mReceivers[1]->msgState, MISReceiverState::Accepted);
    // The reply carries 1700000100999 milliseconds; the fraction is dropped and whole seconds are
    // kept.
    EXPECT_EQ(first->mRecvTime, platform::Date{1700000100});
    // Two messages with two receivers each give four rows, so the row of the receiver without a
    // copy id is stored as accepted too.
    EXPECT_EQ(count("select count(*) from message_state_table where message_state = 1"), 4);
    EXPECT_EQ(count("select message_terminate_id from message_state_table where message_id = ? and "
                    "message_receiver_user_id = ?",
                    {second->msgId, kOtherParentId}),
              601);
    // One notification per acknowledgement, however many receivers it names.
    EXPECT_EQ(postedCount(MISNotifySendMessageStatusChanged), 2u);
    EXPECT_EQ(setting->lastReceivedMsgID, 300);

    // No pairs: no copy ids, still accepted, and still no move of the cursor.
    auto third = message(MISMessageContentType::Text, "三");
    sendAndCapture(third);
    reply(0x2102, 0, ackBody(third->msgId, 9003, {}));
    EXPECT_EQ(third->mReceivers[0]->sessionID, 0);
    EXPECT_EQ(third->mReceivers[0]->msgState, MISReceiverState::Accepted);
    EXPECT_EQ(setting->lastReceivedMsgID, 300);

    // Accepted messages are not marked unacknowledged when their minute is up.
    advance(61);
    EXPECT_EQ(count("select count(*) from message_state_table where message_state = 6"), 0);
}

// A rebuild of the conversations while a send waits replaces the message object in the
// cache; the acknowledgement then reaches the new copy, and the old copy's delivery check
// must not mark the accepted message unacknowledged when its minute is up.
TEST_F(ChatSendTest, AMessageAcceptedAfterARebuildStaysAcceptedWhenTheOldCopysMinuteIsUp) {
    openContact(kParentId);
    auto answered = message(MISMessageContentType::Text, "在吗");
    auto unanswered = message(MISMessageContentType::Text, "还在吗");
    sendAndCapture(answered);
    sendAndCapture(unanswered);
    // Replaces the cached message objects while answered and unanswered still point to the old
    // ones. That is why the checks below read the store and not the objects held here.
    chat->loadTopics();
    reply(0x2102, 0, ackBody(answered->msgId, 9001, {{kParentId, 501}}));
    // With a single receiver there is one row per message, so the first row's state is the
    // message's state.
    const auto state = [&](int64_t msgId) {
        return count("select message_state from message_state_table where message_id = ?", {msgId});
    };
    EXPECT_EQ(state(answered->msgId), 1);
    advance(61);
    // The old object never saw the acknowledgement and still looks unanswered when its check runs.
    // Writing its state without regard to the stored one would turn this 1 into a 6.
    EXPECT_EQ(state(answered->msgId), 1);
    // The one nobody answered still runs out.
    EXPECT_EQ(state(unanswered->msgId), 6);
}

// A message sent again keeps its stored rows from the first try until the server answers;
// unanswered again, it runs out again, in memory and in the store.
TEST_F(ChatSendTest, AMessageSentAgainRunsOutAgainWhenNobodyAnswers) {
    openContact(kParentId);
    auto m = message(MISMessageContentType::Text, "在吗");
    sendAndCapture(m);
    advance(61);
    ASSERT_EQ(m->mReceivers.at(0)->msgState, MISReceiverState::NoAck);
    // Sending again puts the receiver back to Sending and starts a new minute. The stored row may
    // still say 6 from the first try, so the second check must not depend on finding a fresh row.
    chat->reSendMessage(m);
    ASSERT_EQ(m->mReceivers.at(0)->msgState, MISReceiverState::Sending);
    advance(61);
    EXPECT_EQ(m->mReceivers.at(0)->msgState, MISReceiverState::NoAck);
    EXPECT_EQ(count("select message_state from message_state_table where message_id = ?", {m->msgId}), 6);
}

// A refusal carries only a text and no client id, so it cannot be tied to a message. Nothing
// changes and nothing is posted when it arrives; the receiver becomes NoAck when the minute is up.
TEST_F(ChatSendTest, ARefusedSendLeavesTheMessageToItsDeliveryCheck) {
    openContact(kParentId);
    auto m = message(MISMessageContentType::Text, "在吗");
    sendAndCapture(m);
    posted.clear();
    reply(0x2102, 5, errorText("发送失败"));
    EXPECT_EQ(m->mOriginateMessageID(), 0);
    EXPECT_EQ(postedCount(MISNotifySendMessageStatusChanged), 0u);
    advance(60);
    EXPECT_EQ(m->mReceivers[0]->msgState, MISReceiverState::NoAck);
    EXPECT_EQ(count("select message_state from message_state_table where message_id = ?", {m->msgId}), 6);
}

// A reply cut right after the client id names no server copy: nothing was acknowledged.
TEST_F(ChatSendTest, AnAcknowledgementCutAfterTheClientIdLeavesTheMessageToItsDeliveryCheck) {
    openTwoParents();
    auto m = message(MISMessageContentType::Text, "在吗");
    sendAndCapture(m);
    posted.clear();
    // The body holds the eight bytes of the client id and ends there. The message could be found
    // by it, but without a server id it must not count as accepted.
    reply(0x2102, 0, bytesOf([&](MISMessagePacket& p) { p.appendLong(m->msgId); }));
    EXPECT_EQ(m->mOriginateMessageID(), 0);
    // Both receivers are checked before and after the minute, since a partial update could change
    // one and leave the other.
    for (const auto& receiver : m->mReceivers) EXPECT_EQ(receiver->msgState, MISReceiverState::Sending);
    EXPECT_EQ(count("select count(*) from message_state_table where message_id = ? and message_state = 1", {m->msgId}),
              0);
    EXPECT_EQ(postedCount(MISNotifySendMessageStatusChanged), 0u);
    advance(60);
    for (const auto& receiver : m->mReceivers) EXPECT_EQ(receiver->msgState, MISReceiverState::NoAck);
    EXPECT_EQ(count("select count(*) from message_state_table where message_id = ? and message_state = 6", {m->msgId}),
              2);
}

// ---- Delivery reports ---------------------------------------------------------------------------------

TEST_F(ChatSendTest, DeliveryReportsMoveTheStoredStateOfTheirCopy) {
    // Two receivers with separate copy ids, 501 and 601, show that a report moves one row and
    // leaves the other row of the same message alone.
    openTwoParents();
    auto m = message(MISMessageContentType::Text, "一");
    sendAndCapture(m);
    reply(0x2102, 0, ackBody(m->msgId, 9001, {{kParentId, 501}, {kOtherParentId, 601}}));
    // Looks a row up by its copy id, which is all a delivery report names; the row has that id
    // only once the acknowledgement has been stored.
    auto state = [&](int64_t copy) {
        return count("select message_state from message_state_table where message_terminate_id = ?", {copy});
    };
    const auto report = [](int64_t copy) {
        return bytesOf([&](MISMessagePacket& p) {
            p.appendLong(copy);
            p.appendLong(1700000200123);
        });
    };
    // 0x2105 moves the row of copy 501 from 1 to 3, and 0x2109 then moves it to 4. Copy 601 stays
    // at 1 throughout.
    reply(0x2105, 0, report(501));
    EXPECT_EQ(state(501), 3);
    EXPECT_EQ(state(601), 1);
    reply(0x2109, 0, report(501));
    EXPECT_EQ(state(501), 4);
    // The message in memory is not changed; a refused report changes nothing.
    EXPECT_EQ(m->mReceivers[0]->msgState, MISReceiverState::Accepted);
    reply(0x2105, 1, errorText("x"));
    reply(0x2109, 1, errorText("x"));
    EXPECT_EQ(state(501), 4);
    EXPECT_EQ(state(601), 1);
}

TEST_F(ChatSendTest, AReportWithoutACopyIdMovesNoRow) {
    openTwoParents();
    auto acked = message(MISMessageContentType::Text, "一");
    sendAndCapture(acked);
    // Parent 6 is missing from the acknowledgement: its row keeps copy id 0.
    reply(0x2102, 0, ackBody(acked->msgId, 9001, {{kParentId, 501}}));
    // The second message is never acknowledged, so its two rows have no copy id either. Together
    // with parent 6's row of the first message, three rows could be hit by an update for copy 0.
    auto waiting = message(MISMessageContentType::Text, "二");
    sendAndCapture(waiting);
    auto rowsIn = [&](int state) {
        return count("select count(*) from message_state_table where message_state = ?", {state});
    };
    // A report cut before its copy id, and one naming copy 0.
    reply(0x2105, 0, {});
    reply(0x2109, 0, bytesOf([](MISMessagePacket& p) {
              p.appendLong(0);
              p.appendLong(1700000200123);
          }));
    EXPECT_EQ(rowsIn(3), 0);
    EXPECT_EQ(rowsIn(4), 0);
    // The four rows stand as before the reports: two accepted from the first message and two still
    // sending from the second.
    EXPECT_EQ(rowsIn(1), 2);
    EXPECT_EQ(rowsIn(0), 2);
}

TEST_F(ChatSendTest, TheSentReportKeepsWholeSecondsAndTheReceivedReportItsFraction) {
    const auto body = bytesOf([](MISMessagePacket& p) {
        p.appendLong(501);
        p.appendLong(1700000200999);
    });
    auto sent = packetOf(0, 0, body);
    // A packet begins with two shorts ahead of the body; they are read off first because
    // unpackFrom() expects to start at the body.
    sent->readShort();
    sent->readShort();
    auto sentBody = MISNoticeMessageSentProtocol::create();
    EXPECT_TRUE(sentBody->unpackFrom(*sent));
    EXPECT_EQ(sentBody->terminateID, 501);
    // The same 1700000200999 milliseconds become 1700000200 here and 1700000200.999 in the
    // received report below, so the two times cannot be compared for equality.
    EXPECT_EQ(sentBody->sendTime, platform::Date{1700000200});
    auto received = packetOf(0, 0, body);
    received->readShort();
    received->readShort();
    auto receivedBody = MISNoticeMessageReceivedProtocol::create();
    EXPECT_TRUE(receivedBody->unpackFrom(*received));
    EXPECT_EQ(receivedBody->terminateID, 501);
    ASSERT_TRUE(receivedBody->receiveTime);
    EXPECT_DOUBLE_EQ(receivedBody->receiveTime->timeIntervalSince1970(), 1700000200.999);
}

// ---- Group-send status --------------------------------------------------------------------------------

TEST_F(ChatSendTest, TheStatusRequestNamesTheMessageByServerIdAndUniqueId) {
    auto m = message(MISMessageContentType::Text, "一");
    m->setMOriginateMessageID(9001);
    m->messageUID = "abc";
    MISRequestWait wait; // the answer is no concern here
    // Both calls ask about the same message but write different bodies: this one adds the unique
    // id abc with its length 00 03, while requestMessageState() sends an empty one, 00 00. The
    // server id 9001 appears in both as 23 29.
    session->checkMsgMassStatus(m, wait, {});
    session->requestMessageState(m);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) == 1; }));
    // Both ask about one message, which is all a reply names: the second waits its turn.
    reply(0x211A, 1, errorText("稍后再试"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) == 2; }));
    const auto requests = server->requestsWithCode(0x2119);
    EXPECT_EQ(toHex(requests[0].bytes), requestHex(0x2119, hex("00 00 00 00 00 00 23 29 00 03 61 62 63")));
    EXPECT_EQ(toHex(requests[1].bytes), requestHex(0x2119, hex("00 00 00 00 00 00 23 29 00 00")));
}

TEST_F(ChatSendTest, TheStatusReplyIsPostedWithOneLinePerReceiver) {
    // A line without text is 19 bytes; the next one begins right after it.
    reply(0x211A, 0,
          hex("00 00 00 00 00 00 23 29 00 00 00 02 "
              "00 00 00 00 00 00 23 29 00 00 00 00 00 00 00 05 01 FF 00 "
              "00 00 00 00 00 00 23 29 00 00 00 00 00 00 00 06 00 01 01 00 06 E6 94 B6 E5 88 B0"));
    const auto* n = lastPosted(MISNotifyMessageMassStatusSucess);
    ASSERT_NE(n, nullptr);
    auto body = std::any_cast<std::shared_ptr<MISMassMessageStatusProtocol>>(n->object);
    EXPECT_EQ(body->messageID, 9001);
    ASSERT_EQ(body->status.size(), 2u);
    EXPECT_EQ(body->status[0]->receiver, kParentId);
    EXPECT_TRUE(body->status[0]->isReceived);
    EXPECT_EQ(body->status[0]->isReply, 0);
    EXPECT_EQ(body->status[0]->content, "");
    EXPECT_FALSE(body->status[1]->isReceived);
    EXPECT_EQ(body->status[1]->isReply, 1);
    EXPECT_EQ(body->status[1]->content, "收到");

    // The count FF FF FF FF is taken as negative and gives no lines. The reply still counts as a
    // success and is posted.
    reply(0x211A, 0, hex("00 00 00 00 00 00 23 29 FF FF FF FF"));
    body = std::any_cast<std::shared_ptr<MISMassMessageStatusProtocol>>(
        lastPosted(MISNotifyMessageMassStatusSucess)->object);
    EXPECT_TRUE(body->status.empty());

    reply(0x211A, 2, errorText("无权查看"));
    ASSERT_NE(lastPosted(MISNotifyMessageMassStatusFaild), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISNotifyMessageMassStatusFaild)->object), "无权查看");
    // Two successful replies were posted; the refusal went out only under its own name, with the
    // server's text.
    EXPECT_EQ(postedCount(MISNotifyMessageMassStatusSucess), 2u);
}

// ---- The second send format ---------------------------------------------------------------------------

TEST_F(ChatSendTest, TheSecondFormatWritesItsThreeIdListsAndTruncatesTheTime) {
    auto body = MISChatMessageProtocol::create();
    body->chatType = 3;
    body->receiverType = 1;
    body->receiverIDs = {5};
    body->groupIDs = {7, 8};
    body->contentType = 1;
    body->content = "hi";
    body->timedtask = true;
    // A time in milliseconds with a fraction: .9 is cut off, not rounded up, so 1700000000999 goes
    // out as 01 8B CF E5 6B E7.
    body->datetime = 1700000000999.9;
    body->hiddentag = 2;
    session->sendChatMessageWithProtocol(body);
    session->sendChatMessageWithProtocol(nullptr);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2128) == 1; }));
    // Each id list has a two-byte count: 00 01 with id 5, 00 00 for the list left unfilled, then
    // 00 02 with ids 7 and 8. The text has a two-byte length here, not the four-byte one of
    // 0x2101.
    EXPECT_EQ(toHex(server->requestsWithCode(0x2128)[0].bytes),
              requestHex(0x2128, hex("00 00 00 03 01 00 01 00 00 00 00 00 00 00 05 00 00 00 02 "
                                     "00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 08 00 00 00 01 00 02 68 69 01 "
                                     "00 00 01 8B CF E5 6B E7 00 00 00 02")));
    EXPECT_NE(body->description().find("recevieIds: (5)"), std::string::npos);
    EXPECT_NE(body->description().find("hiddentag: 2"), std::string::npos);
}

TEST_F(ChatSendTest, TheSecondFormatsReplyIsPostedAndATimeOfZeroIsNoDate) {
    // Two pairs follow the server id 9001: receiver 5 with copy 501 (01 F5) and receiver 6 with
    // copy 601 (02 59). Then come eight zero bytes for the time and the status text.
    reply(0x2129, 0, hex("00 00 00 00 00 00 23 29 00 02 00 00 00 00 00 00 00 05 00 00 00 00 00 00 01 F5 "
                         "00 00 00 00 00 00 00 06 00 00 00 00 00 00 02 59 00 00 00 00 00 00 00 00 00 02 6F 6B"));
    auto body = std::any_cast<std::shared_ptr<MISChatMessageProtocol>>(lastPosted(MISSendChatMessageSuccessNotify)->object);
    EXPECT_EQ(body->originateMessageID, 9001);
    EXPECT_EQ(body->terminateMessageIDs, (std::vector<std::pair<int64_t, int64_t>>{{5, 501}, {6, 601}}));
    EXPECT_FALSE(body->recvTime.has_value());
    EXPECT_EQ(body->status, "ok");
    EXPECT_NE(body->clientUnpackDescription().find("recvTime: (null)"), std::string::npos);

    // Without pairs the time follows the count directly. A time other than zero keeps its
    // milliseconds, giving 1700000000.999, and the empty status text is accepted.
    reply(0x2129, 0, hex("00 00 00 00 00 00 23 29 00 00 00 00 01 8B CF E5 6B E7 00 00"));
    body = std::any_cast<std::shared_ptr<MISChatMessageProtocol>>(lastPosted(MISSendChatMessageSuccessNotify)->object);
    ASSERT_TRUE(body->recvTime.has_value());
    EXPECT_DOUBLE_EQ(body->recvTime->timeIntervalSince1970(), 1700000000.999);

    reply(0x2129, 9, errorText("不支持"));
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISSendChatMessageErrorNotify)->object), "不支持");
}

} // namespace
} // namespace chatsendtest
