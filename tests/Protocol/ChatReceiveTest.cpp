// Receiving chat messages over the real session and the fake message server: pushed
// and pulled messages with the pull loop and its cursor, the new-message sound,
// messages sent again and messages from unknown senders, the message-tab and system
// pushes, quick replies and the replied-to push.
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISChatMessageContext.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/media/SystemSound.h"
#include "Protocol/Chat/MISNoticeMessageRepliedProtocol.h"
#include "Protocol/Chat/MISPushChatMessageProtocol.h"
#include "Protocol/Chat/MISPushSystemMessageProtocol.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <atomic>
#include <mutex>
#include <ostream>

namespace chatreceivetest {
using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;

namespace {

// SetUp puts the first two ids in the contact cache. This third group, kStrangerId, is left out on
// purpose, so a message from it takes the path for unknown senders.
constexpr int64_t kParentId = 5;
constexpr int64_t kOtherParentId = 6;
constexpr int64_t kStrangerId = 77;

// The chat data handler as the session sees it: every message handed on is recorded
// and stored as the real handler stores it.
struct RecordingChat : MISMessageDataHandler {
    // Grows for the whole test and is not emptied between batches, so expectations name everything
    // handed on so far.
    std::vector<std::shared_ptr<MISMessage>> received;
    bool processReceiverMessage(const std::shared_ptr<MISMessage>& message) override {
        received.push_back(message);
        // The row id doubles as the answer to the session: 0 means the row was not written, and
        // the message then counts as not kept.
        message->msgId = MISSQLiteHandler::handler()->insertMessageWithMessage(message);
        return message->msgId != 0;
    }
};

// The defaults describe an audible message from a known parent, so a test names just the fields it
// is about. Designated initializers must follow the order of declaration here.
struct Record {
    int64_t id;
    int64_t sender = kParentId;
    bool silent = false;
    int32_t type = 1;
    std::string content = "hi";
    uint8_t replyByte = 0;
};

// Writes one record in the order the session reads it. With the default "hi" that is
// 8+8+1+8+4+8+4+2+1+1 = 45 bytes; the tests that cut a batch short depend on this layout.
std::vector<uint8_t> recordBytes(const Record& r) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendLong(r.id);
        p.appendLong(r.sender);
        p.appendByte(0);
        p.appendLong(0);
        p.appendInt(r.type);
        // An optional field, present when bit 4 of the type is set. It makes such a record 4 bytes
        // longer and shifts what follows, so writer and reader must agree on the condition.
        if (r.type & 4) p.appendInt(9);
        // Half a second past a whole second, so a test can see that the receive time comes out in
        // whole seconds.
        p.appendLong(1700000000500);
        // Counts bytes, not characters: "你好" followed by two broken bytes gives 3+3+2 = 8.
        p.appendInt(static_cast<int32_t>(r.content.size()));
        p.appendData(reinterpret_cast<const uint8_t*>(r.content.data()), r.content.size());
        // The cast keeps the bits: 0xFF goes out as -1, which the session reports as a negative
        // reply.
        p.appendByte(static_cast<int8_t>(r.replyByte));
        p.appendByte(r.silent ? 1 : 0);
    });
}

// The count goes in front as a single byte, so a list must stay below 256 records; an empty list
// is the one byte 00. Tests that need a count at odds with the records build the bytes by hand.
std::vector<uint8_t> records(const std::vector<Record>& list) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(list.size())};
    for (const auto& r : list) bytes = bytes + recordBytes(r);
    return bytes;
}

// A push names its receiver in 8 bytes before the records.
std::vector<uint8_t> pushBody(const std::vector<Record>& list) {
    return bytesOf([](MISMessagePacket& p) { p.appendLong(kTeacherId); }) + records(list);
}

// A pull reply starts with how many messages still wait, in 4 bytes. Above 0 it makes the session
// pull again, provided the batch brought something new.
std::vector<uint8_t> pullBody(int32_t remain, const std::vector<Record>& list) {
    return bytesOf([&](MISMessagePacket& p) { p.appendInt(remain); }) + records(list);
}

// Runs a connected session with RecordingChat in place of the real handler. Each test starts with
// the cursor at 0, both parents known, and no requests or notices left from the set-up.
class ChatReceiveTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        chat = std::make_shared<RecordingChat>();
        // Set before connecting, so that whatever arrives over the connection is already handed to
        // the recorder.
        platform::Singletons::set<MISMessageDataHandler>(chat);
        for (int64_t id : {kParentId, kOtherParentId}) {
            auto parent = MISContactParent::create();
            parent->contactID = id;
            contacts->contactCache[id] = parent;
        }
        connectedTeacher();
        // The connection's run of pulls found nothing waiting: a push moves the cursor.
        answerPulls({pullBody(0, {})});
        pullToTheEnd();
        // Drops the requests and the end mark of the set-up pull, so tests can count from zero.
        server->clearRequests();
        posted.clear();
    }

    // The tests check results straight after this call, so they rely on reply coming back once the
    // session has dealt with the frame.
    void push(const std::vector<Record>& list) { reply(0x2103, 0, pushBody(list)); }

    // The pull replies the server gives, one per pull request, in order; the last
    // is followed by a mark, so the test knows when the loop is done.
    void answerPulls(std::vector<std::vector<uint8_t>> bodies, int16_t resultCode = 0) {
        // Held by shared pointer because the handler may be copied and a mutex cannot be; all
        // copies then share one counter, which starts at 0. The lock covers calls from the
        // server's side.
        auto state = std::make_shared<std::pair<std::mutex, size_t>>();
        server->onCommand(0x2107, [bodies, state, resultCode](const testsupport::FakeMessageServer::Request&) {
            std::lock_guard<std::mutex> lock(state->first);
            std::vector<std::shared_ptr<MISMessagePacket>> out;
            const size_t i = state->second++;
            // With two bodies, request 0 gets the first, request 1 the second with the mark behind
            // it, and request 2 gets no answer, though it is still recorded and can be counted.
            if (i < bodies.size()) out.push_back(packetOf(0x2108, resultCode, bodies[i]));
            // The mark follows the batch in the same answer, so the session has met the batch
            // before the mark is posted. An empty list of bodies would send no mark, and
            // pullToTheEnd would then fail.
            if (i + 1 == bodies.size()) out.push_back(packetOf(0x1104, 0));
            return out;
        });
    }
    void pullToTheEnd() {
        // Earlier marks stay in the posted list, so the wait is for one more than before, not for
        // the first.
        const size_t marks = postedCount(MISNotifyLogout);
        session->pullMsg();
        // A failed ASSERT leaves just this helper; the calling test carries on and reports its own
        // failures too.
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLogout) > marks; }));
        // Leaves time for work that follows the mark, such as a further pull request, to show up
        // in the counts.
        settleIO(0.1);
    }
    // The cursor of every pull request sent, in order; each asks for 10.
    std::vector<int64_t> pullCursors() const {
        std::vector<int64_t> cursors;
        for (const auto& r : server->requestsWithCode(0x2107)) {
            auto body = r.body();
            // The count byte comes before the cursor, so it has to be read even where a test cares
            // about the cursor alone. EXPECT is used because ASSERT cannot stand in a function
            // that returns a value.
            EXPECT_EQ(body->readByte(), 10);
            cursors.push_back(body->readLong());
        }
        return cursors;
    }

    // Server ids of the messages handed on, in order. Parked, repeated and own messages do not
    // show here; rows() tells whether they were stored.
    std::vector<int64_t> received() const {
        std::vector<int64_t> ids;
        for (const auto& m : chat->received) ids.push_back(m->mOriginateMessageID());
        return ids;
    }
    static size_t sounds() { return platform::media::SystemSound::playedAlertSounds().size(); }

    // The default condition "1" holds for every row and so counts the whole table. A query that
    // fails gives -1, so it cannot pass for an empty table.
    int64_t rows(const std::string& where = "1") {
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery("select count(*) from message_table where " + where);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    std::shared_ptr<RecordingChat> chat;
};

// ---- Pushed messages -----------------------------------------------------------------------

TEST_F(ChatReceiveTest, APushedBatchIsHandedOnInOrderAndMovesTheCursor) {
    // The reply bytes 0xFF, 0x01 and 0x00 stand for -1, 1 and 0. The three types differ so that
    // one batch mixes records with and without the optional length.
    push({{.id = 7, .replyByte = 0xFF}, {.id = 8, .type = 4, .replyByte = 0x01}, {.id = 9, .type = 2, .replyByte = 0x00}});
    ASSERT_EQ(received(), (std::vector<int64_t>{7, 8, 9}));
    const auto& m = chat->received;
    EXPECT_EQ(m[0]->reply, MISReplyState::Negative);
    EXPECT_EQ(m[1]->reply, MISReplyState::Positive);
    EXPECT_EQ(m[2]->reply, MISReplyState::Zero);
    // Type 4 carries the extra number 9. Type 2 has no such field, so its length stays 0 and its
    // text is still read from the right place.
    EXPECT_EQ(m[1]->length, 9);
    EXPECT_EQ(m[2]->length, 0);
    EXPECT_EQ(m[2]->mContent, "hi");
    EXPECT_EQ(m[0]->mRecvTime, platform::Date{1700000000});
    EXPECT_EQ(setting->lastReceivedMsgID, 9);
}

TEST_F(ChatReceiveTest, APushedTextWithBrokenBytesKeepsItsValidTextAndStoresTheReplacement) {
    // FF and FE can start no UTF-8 sequence, so each becomes one replacement character. E4 BD is
    // the start of a three-byte sequence and becomes one replacement as a whole.
    push({{.id = 7, .content = "你好\xFF\xFE"}, {.id = 8, .content = "\xE4\xBD"}});
    ASSERT_EQ(received(), (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(chat->received[0]->mContent, "你好\uFFFD\uFFFD");
    EXPECT_EQ(chat->received[1]->mContent, "\uFFFD");
    auto rs = MISSQLiteHandler::handler()->db()->executeQuery(
        "select message_content from message_table where message_originate_id = 7");
    ASSERT_TRUE(rs && rs->next());
    // The fallback text makes a null column show up as "(none)" in the failure message.
    EXPECT_EQ(rs->stringForColumn("message_content").value_or("(none)"), "你好\uFFFD\uFFFD");
    rs->close();
}

TEST_F(ChatReceiveTest, ABatchThatCannotBeReadWholeHandsNothingOn) {
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
    };
    // Cut in the second record's time: the frame's zero padding (up to 3 bytes) cannot
    // make up what is missing.
    auto cut = pushBody({{.id = 7}, {.id = 8}});
    // The last 8 bytes of a record are the text length, "hi" and two flag bytes; taking 10 also
    // removes 2 of the 8 time bytes. The body shrinks from 99 bytes to 89, while record 7 stays
    // whole and must still not be handed on.
    cut.resize(cut.size() - 10);
    const Case cases[] = {
        {"CountByte80", bytesOf([](MISMessagePacket& p) { p.appendLong(kTeacherId); }) + hex("80") +
                            recordBytes({.id = 7})},
        {"CountByteFF", bytesOf([](MISMessagePacket& p) { p.appendLong(kTeacherId); }) + hex("FF")},
        {"CountZero", pushBody({})},
        {"CutInTheSecondRecord", cut},
        {"FailureCode", {}},
    };
    // The cases share one session without a reset: as none may hand on a message or move the
    // cursor, anything one leaves behind fails the checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name selects the result code, so a new name for it must be changed here as
        // well; otherwise its empty body goes out with code 0.
        reply(0x2103, std::string(c.name) == "FailureCode" ? 1 : 0, c.body);
        EXPECT_TRUE(chat->received.empty());
        EXPECT_EQ(setting->lastReceivedMsgID, 0);
    }
    EXPECT_EQ(sounds(), 0u);
}

// ---- The pull loop ---------------------------------------------------------------------------

// A server that reports messages waiting but sends an empty, a cut or the same batch
// again would be pulled at once, for ever: such a batch ends the run, and the next
// pull asks from the cursor as it stands.
TEST_F(ChatReceiveTest, ABatchThatBringsNothingNewEndsThePullThoughMoreWait) {
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        // The ids handed on since the test began, not by this case alone. The case that does hand
        // one on therefore stands last.
        std::vector<int64_t> received;
    };
    // Cut in the second record's time: the frame's zero padding cannot make it up.
    auto cut = pullBody(4, {{.id = 7}, {.id = 9}});
    cut.resize(cut.size() - 10);
    const Case cases[] = {
        {"Empty", pullBody(5, {}), {}},
        {"Cut", cut, {}},
        {"CountByte80", bytesOf([](MISMessagePacket& p) { p.appendInt(5); }) + hex("80") + recordBytes({.id = 7}), {}},
        // The message the cursor stands on, again and again.
        {"TheSameAgain", pullBody(5, {{.id = 3}}), {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setting->lastReceivedMsgID = 3;
        server->clearRequests();
        const auto body = c.body;
        // Unlike answerPulls, this gives the same answer to every request, so a run that failed to
        // stop would keep adding cursors to the list checked below.
        server->onCommand(0x2107, [body](const testsupport::FakeMessageServer::Request&) {
            return std::vector<std::shared_ptr<MISMessagePacket>>{packetOf(0x2108, 0, body), packetOf(0x1104, 0)};
        });
        pullToTheEnd();
        settleIO(0.3);
        // One cursor means one pull. In the last case message 3 is not stored yet and is handed
        // on, but the cursor stays at 3, and that ends the run although 5 more are reported.
        EXPECT_EQ(pullCursors(), std::vector<int64_t>{3});
        EXPECT_EQ(setting->lastReceivedMsgID, 3);
        EXPECT_EQ(received(), c.received);
    }
}

// A run goes on for as long as each batch brings new messages and more wait: no number
// of batches leaves messages on the server.
TEST_F(ChatReceiveTest, ARunOfPullsGoesOnUntilNothingWaits) {
    constexpr int64_t kBatches = 150;
    auto next = std::make_shared<std::atomic<int64_t>>(100);
    server->onCommand(0x2107, [next](const testsupport::FakeMessageServer::Request&) {
        // The increment comes first, so the ids run from 101 to 250. Batches 101 to 249 report one
        // more waiting; 250 reports none and carries the mark. A surplus pull would get id 251 and
        // break all three checks.
        const int64_t id = ++*next;
        std::vector<std::shared_ptr<MISMessagePacket>> out{
            packetOf(0x2108, 0, pullBody(id < 100 + kBatches ? 1 : 0, {{.id = id}}))};
        if (id == 100 + kBatches) out.push_back(packetOf(0x1104, 0));
        return out;
    });
    pullToTheEnd();
    settleIO(0.3);
    EXPECT_EQ(server->requestCount(0x2107), static_cast<size_t>(kBatches));
    EXPECT_EQ(chat->received.size(), static_cast<size_t>(kBatches));
    EXPECT_EQ(setting->lastReceivedMsgID, 100 + kBatches);
}

TEST_F(ChatReceiveTest, EachPullCarriesTheServerIdOfTheLastMessageOfTheBatchBefore) {
    // The first pull asks from 0. Its batch ends with 9 and reports 2 more, so the second asks
    // from 9; nothing waits after 11.
    answerPulls({pullBody(2, {{.id = 7}, {.id = 9}}), pullBody(0, {{.id = 11}})});
    pullToTheEnd();
    EXPECT_EQ(pullCursors(), (std::vector<int64_t>{0, 9}));
    EXPECT_EQ(received(), (std::vector<int64_t>{7, 9, 11}));
    EXPECT_EQ(setting->lastReceivedMsgID, 11);
}

TEST_F(ChatReceiveTest, AFailedPullEndsTheLoop) {
    // The body holds an error text instead of a batch. The single request counted below shows that
    // the session does not try again by itself.
    answerPulls({errorText("稍后再试")}, 3);
    pullToTheEnd();
    EXPECT_EQ(server->requestCount(0x2107), 1u);
    EXPECT_TRUE(chat->received.empty());
}

// ---- The new-message sound ---------------------------------------------------------------------

TEST_F(ChatReceiveTest, ABatchOfSilentMessagesPlaysNoSound) {
    push({{.id = 1, .silent = true}, {.id = 2, .silent = true}, {.id = 3, .silent = true}});
    EXPECT_EQ(chat->received.size(), 3u);
    EXPECT_EQ(sounds(), 0u);
}

TEST_F(ChatReceiveTest, APushWithOneMessageThatIsNotSilentPlaysOnce) {
    // Two of the three messages are audible, yet the list holds one sound: it is played per batch,
    // not per message.
    push({{.id = 1, .silent = true}, {.id = 2}, {.id = 3}});
    EXPECT_EQ(platform::media::SystemSound::playedAlertSounds(), std::vector<uint32_t>{1307});
}

TEST_F(ChatReceiveTest, APullPlaysOnlyAtItsLastBatch) {
    // The server answers the first pull only; the second batch comes when the test says.
    answerPulls({pullBody(1, {{.id = 1}})});
    pullToTheEnd();
    ASSERT_EQ(received(), std::vector<int64_t>{1});
    // Waiting for the second request makes sure the first batch is fully dealt with before the
    // silence is checked.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) == 2; }));
    EXPECT_EQ(sounds(), 0u);
    reply(0x2108, 0, pullBody(0, {{.id = 2, .silent = true}, {.id = 3}}));
    EXPECT_EQ(received(), (std::vector<int64_t>{1, 2, 3}));
    // Messages 1 and 3 are both audible and came in different batches, but the whole run plays one
    // sound.
    EXPECT_EQ(sounds(), 1u);
}

TEST_F(ChatReceiveTest, MessagesSentAgainAndParkedOnesPlayNoSound) {
    push({{.id = 9}});
    ASSERT_EQ(sounds(), 1u);
    // A repeat, a stranger's message and one of the user's own, none of them marked silent. The
    // total stays at 1, the sound of the first push.
    push({{.id = 9}, {.id = 12, .sender = kStrangerId}, {.id = 13, .sender = kTeacherId}});
    EXPECT_EQ(sounds(), 1u);
}

// ---- Messages sent again, unknown senders, own messages ---------------------------------------------

TEST_F(ChatReceiveTest, AMessageAlreadyStoredFromTheSameSenderIsNotHandedOnAgain) {
    // The repeat is recognised by the row that RecordingChat stored on the first push; a recorder
    // that did not store would change what this test shows.
    push({{.id = 9}});
    ASSERT_EQ(rows(), 1);
    push({{.id = 9}});
    EXPECT_EQ(received(), std::vector<int64_t>{9});
    EXPECT_EQ(rows(), 1);

    // The same server id from another sender is another message.
    push({{.id = 9, .sender = kOtherParentId}});
    ASSERT_EQ(chat->received.size(), 2u);
    EXPECT_EQ(chat->received[1]->mSenderId, kOtherParentId);
}

TEST_F(ChatReceiveTest, AMessageFromAnUnknownSenderIsParkedOnceWithoutAConversation) {
    push({{.id = 12, .sender = kStrangerId, .content = "在吗"}});
    EXPECT_TRUE(chat->received.empty());
    // Topic id 0 marks a row that belongs to no conversation. The handler was not called, so the
    // row was written without it.
    EXPECT_EQ(rows("message_originate_id = 12 and message_sender_id = 77 and message_topic_id = 0 and "
                   "message_content = '在吗'"),
              1);
    push({{.id = 12, .sender = kStrangerId}});
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(setting->lastReceivedMsgID, 12);
}

TEST_F(ChatReceiveTest, OnlyTheNewestFiveHundredMessagesOfUnknownSendersAreKept) {
    auto db = MISSQLiteHandler::handler()->db();
    // One transaction spares 500 separate commits, and it must be closed before the push so that
    // the session's own write starts outside it.
    db->beginTransaction();
    for (int i = 0; i < 500; ++i)
        db->executeUpdate("insert into message_table (message_originate_id, message_sender_id, message_topic_id, "
                          "message_content, message_content_type, message_receive_time) values (?,?,0,?,1,?)",
                          {int64_t{1000} + i, kStrangerId, "m" + std::to_string(i), 1600000000.0 + i});
    db->commit();
    push({{.id = 12, .sender = kStrangerId, .content = "在吗"}});
    // The push makes 501 parked rows and the oldest, m0, goes. Its receive time is the lowest,
    // while its server id 1000 is above 12: picking by server id would have removed the new
    // message instead.
    EXPECT_EQ(rows("message_topic_id = 0"), 500);
    EXPECT_EQ(rows("message_content = 'm0'"), 0);
    EXPECT_EQ(rows("message_content = 'm1'"), 1);
    EXPECT_EQ(rows("message_originate_id = 12 and message_topic_id = 0"), 1);
}

TEST_F(ChatReceiveTest, TheUsersOwnMessagesAreDroppedButMoveTheCursor) {
    push({{.id = 13, .sender = kTeacherId}});
    EXPECT_TRUE(chat->received.empty());
    // No row at all, which sets an own message apart from a parked one. The cursor still moves, so
    // the server need not send it again.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(setting->lastReceivedMsgID, 13);
}

TEST_F(ChatReceiveTest, TheCursorMovesPastMessagesSentAgainParkedOrHandedOn) {
    // The push leaves the cursor at 9. The pull then brings a new message, a repeat and a
    // stranger's; the repeated 9 after 14 does not draw the cursor back, and it ends at 15.
    push({{.id = 9}});
    answerPulls({pullBody(0, {{.id = 14}, {.id = 9}, {.id = 15, .sender = kStrangerId}})});
    pullToTheEnd();
    EXPECT_EQ(received(), (std::vector<int64_t>{9, 14}));
    EXPECT_EQ(setting->lastReceivedMsgID, 15);
}

// ---- The smaller pushes and replies ---------------------------------------------------------------

TEST_F(ChatReceiveTest, TheMessageTabPushIsPostedWithItsContexts) {
    // One context is 8+8+4+8 bytes followed by a text with a two-byte length, here 2 for "hi". Two
    // copies in a row show that the second is read from where the first ends.
    const auto context = hex("00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 05 00 00 00 01 "
                             "00 00 00 00 00 00 00 01 00 02 68 69");
    // The code is that of the pull request, but coming from the server it is the message-tab push;
    // pull replies come as 0x2108.
    reply(0x2107, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(kTeacherId); }) + hex("02") + context + context);
    const auto* n = lastPosted(MISPushChatMessageSuccessNotify);
    ASSERT_NE(n, nullptr);
    auto body = std::any_cast<std::shared_ptr<MISPushChatMessageProtocol>>(n->object);
    EXPECT_EQ(body->receiver, kTeacherId);
    ASSERT_EQ(body->messages.size(), 2u);
    EXPECT_EQ(body->messages[1]->messageID, 9);
    EXPECT_EQ(body->messages[1]->content, "hi");
    EXPECT_TRUE(body->messages[1]->date.has_value());

    // A count byte of 80 with one context behind it still posts a success, with an empty list.
    reply(0x2107, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(kTeacherId); }) + hex("80") + context);
    body = std::any_cast<std::shared_ptr<MISPushChatMessageProtocol>>(lastPosted(MISPushChatMessageSuccessNotify)->object);
    EXPECT_TRUE(body->messages.empty());

    reply(0x2107, 2, errorText("失败"));
    const auto* error = lastPosted(MISPushChatMessageErrorNotify);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::any_cast<std::string>(error->object), "失败");
    // The two pushes with code 0 were posted as successes and the failed one was not. None of them
    // wrote to the message table.
    EXPECT_EQ(postedCount(MISPushChatMessageSuccessNotify), 2u);
    EXPECT_EQ(rows(), 0);
}

TEST_F(ChatReceiveTest, ASystemMessageIsPostedBeforeTheSafeNoticeMarkIsSet) {
    // Stays empty until the observer runs. Compared with false later on, an empty value fails as
    // well, so the check also proves that the observer was called.
    std::optional<bool> markWhenPosted;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, MISPushSystemMessageNotify, [&](const platform::Notification&) { markWhenPosted = setting->hasSafeNotice.get(); });
    reply(0x2126, 0,
          bytesOf([](MISMessagePacket& p) {
              p.appendLong(kTeacherId);
              p.appendUTF8String("安全提醒");
              p.appendUTF8String("注意防溺水");
              p.appendUTF8String("通知");
              p.appendUTF8String("ios");
          }));
    const auto* n = lastPosted(MISPushSystemMessageNotify);
    ASSERT_NE(n, nullptr);
    auto body = std::any_cast<std::shared_ptr<MISPushSystemMessageProtocol>>(n->object);
    EXPECT_EQ(body->receiver, kTeacherId);
    EXPECT_EQ(body->title, "安全提醒");
    EXPECT_EQ(body->message, "注意防溺水");
    EXPECT_EQ(body->notify_content, "通知");
    EXPECT_EQ(body->platform, "ios");
    const std::string text = body->description();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The 42 is the value of kTeacherId written out, so the two must change together.
    for (const char* part : {"MISPushSystemMessageProtocol", "receiver=42", "title=安全提醒", "message=注意防溺水",
                             "notify_content=通知", "platform=ios"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(markWhenPosted, false);
    EXPECT_TRUE(setting->hasSafeNotice.get());
}

TEST_F(ChatReceiveTest, AFailedSystemMessagePostsNothingAndSetsNoMark) {
    reply(0x2126, 1, errorText("错误"));
    EXPECT_EQ(postedCount(MISPushSystemMessageNotify), 0u);
    EXPECT_FALSE(setting->hasSafeNotice.get());
}

TEST_F(ChatReceiveTest, TheRepliedPushIsAnnouncedWithoutReadingItsBodyAndNotOnFailure) {
    reply(0x2118, 0, {});
    ASSERT_EQ(postedCount(MISNotifyMessageReplied), 1u);
    EXPECT_FALSE(lastPosted(MISNotifyMessageReplied)->object.has_value());
    // A filled body is accepted like the empty one before it, and after the failure the count must
    // still be 2.
    reply(0x2118, 0, hex("00 00 00 00 00 00 00 09 01 00 02 68 69"));
    EXPECT_EQ(postedCount(MISNotifyMessageReplied), 2u);
    reply(0x2118, 1, errorText("错误"));
    EXPECT_EQ(postedCount(MISNotifyMessageReplied), 2u);
}

// The form of the replied-to body, though the push itself is announced unread: the
// text follows only a flag above 0, so a negative flag reads no text.
TEST(ChatRepliedBodyTest, TheTextFollowsOnlyAFlagAboveZero) {
    struct Case {
        const char* name;
        const char* flag;
        std::string content;
        size_t unread;
    };
    // The text field is 00 02 68 69. When the flag lets it be read, nothing remains; otherwise its
    // 4 bytes stay in the packet. The byte 80 is -128 as a signed value, so it counts as below 0.
    const Case cases[] = {
        {"FlagOne", "01", "hi", 0},
        {"FlagZero", "00", "", 4},
        {"NegativeFlag", "80", "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MISMessagePacket packet(hex("00 00 00 00 00 00 00 09") + hex(c.flag) + hex("00 02 68 69"));
        auto body = MISNoticeMessageRepliedProtocol::create();
        // Unpacking succeeds even when bytes are left over, so the result alone does not tell
        // whether the text was read.
        EXPECT_TRUE(body->unpackFrom(packet));
        EXPECT_EQ(body->messageID, 9);
        EXPECT_EQ(body->content, c.content);
        EXPECT_EQ(packet.remaining(), c.unread);
    }
}

TEST_F(ChatReceiveTest, TheQuickReplyAnswerChangesNothing) {
    reply(0x2117, 0, hex("00 00 00 00 00 00 00 09"));
    reply(0x2117, 4, errorText("错误"));
    // Logout notices serve as end marks in these tests and may be present; a notice of another
    // name would mean that the answer had an effect.
    for (const auto& n : posted) EXPECT_EQ(n.name, MISNotifyLogout);
}

// The body is the expected request in hex without its header: 8 bytes of server id, one byte for
// the length in units, then the text behind its two-byte length in bytes.
struct QuickReplyCase {
    const char* name;
    std::string content;
    std::string body;
};

// 300 does not fit the one-byte length: 300 - 256 = 44, which is 2C. The two-byte length in front
// of the text still holds the full 300, 01 2C.
std::string longText() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "a";
    return text;
}

std::string hexOf(const std::string& text) { return toHex(std::vector<uint8_t>(text.begin(), text.end())); }

const QuickReplyCase kQuickReplies[] = {
    {"AsciiText", "ok", "00 00 00 00 00 00 00 09 02 00 02 6F 6B"},
    // Two units for the character outside the basic plane, one for the other.
    {"UnitsNotBytes", "好😀", "00 00 00 00 00 00 00 09 03 00 07 E5 A5 BD F0 9F 98 80"},
    {"EmptyTextHasNoString", "", "00 00 00 00 00 00 00 09 00"},
    {"LengthModulo256", longText(), "00 00 00 00 00 00 00 09 2C 01 2C " + hexOf(longText())},
};

// Lets the test framework print a case by its name instead of as raw bytes.
void PrintTo(const QuickReplyCase& c, std::ostream* os) { *os << c.name; }

class QuickReplyTest : public ChatReceiveTest, public ::testing::WithParamInterface<QuickReplyCase> {};

TEST_P(QuickReplyTest, TheRequestCarriesTheServerIdTheLengthInUnitsAndTheText) {
    auto message = MISMessage::create();
    // The id must be 9, as the expected bodies all begin with it.
    message->setMOriginateMessageID(9);
    message->replyContent = GetParam().content;
    session->quickReplyMessage(message);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2116) == 1; }));
    // Compares the whole request, header included, so a stray or missing byte anywhere fails.
    EXPECT_EQ(toHex(server->requestsWithCode(0x2116)[0].bytes), requestHex(0x2116, hex(GetParam().body)));
}

INSTANTIATE_TEST_SUITE_P(Texts, QuickReplyTest, ::testing::ValuesIn(kQuickReplies),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace chatreceivetest
