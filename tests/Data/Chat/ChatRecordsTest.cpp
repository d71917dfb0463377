// The chat records: filing messages into a conversation, the unread count's row,
// message identity, the receivers of each kind of conversation, the chat message
// record, the 60-second delivery check and the pushed chat contexts.
#include "Data/Chat/MISChatMessageContext.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/MISTopicMultiGroup.h"

#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/net/Reachability.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <gtest/gtest.h>

#include <any>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::hex;

std::shared_ptr<MISMessage> messageWithServerId(int64_t serverId, double time = 0) {
    auto m = MISMessage::create();
    m->setMOriginateMessageID(serverId);
    m->mRecvTime = platform::Date{time};
    return m;
}

// A fresh app for the tests that need nothing more: messages take their unique id
// from the device identifier, and times come from the manual clock.
class ChatRecordTest : public testsupport::AppFixture {};

// ---- Conversations ------------------------------------------------------------------------

class ChatTopicTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(7);
        topic = MISTopic::initWithReceiverId(5, MISTopicReceiverType::Contact);
        topic->mTopicId = store->insertTopicWithTopic(topic);
    }

    int64_t storedUnread() {
        auto rs = store->db()->executeQuery("select topic_unread_count from topic_table where topic_id = ?",
                                            {topic->mTopicId});
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    std::vector<const MISMessage*> listed() const {
        std::vector<const MISMessage*> out;
        for (const auto& m : topic->mMsgs) out.push_back(m.get());
        return out;
    }

    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<MISTopic> topic;
};

TEST_F(ChatTopicTest, ANewConversationIsUnsavedEmptyAndCreatedNow) {
    auto fresh = MISTopic::initWithReceiverId(9, MISTopicReceiverType::Class);
    EXPECT_EQ(fresh->mTopicId, -1);
    EXPECT_TRUE(fresh->mMsgs.empty());
    EXPECT_EQ(fresh->mReceiverId, 9);
    EXPECT_EQ(fresh->mReceiverType, MISTopicReceiverType::Class);
    EXPECT_EQ(fresh->mCreateTime.timeIntervalSince1970(), testsupport::kStartTime);
    EXPECT_EQ(fresh->unReadMsg(), 0);
    auto multi = MISTopicMulti::initWithReceiverId(-1, {3, 4});
    EXPECT_EQ(multi->mReceiverType, MISTopicReceiverType::Contacts);
    EXPECT_EQ(multi->mTopicId, -1);
    auto groups = MISTopicMultiGroup::initWithReceiverId(12, {30});
    EXPECT_EQ(groups->mReceiverType, MISTopicReceiverType::Groups);
    EXPECT_EQ(groups->mReceiverId, 12);
}

TEST_F(ChatTopicTest, UnacknowledgedMessagesNeverReplaceEachOther) {
    auto first = messageWithServerId(0);
    auto second = messageWithServerId(0);
    topic->addMsg(first, false, true);
    topic->addMsg(second, false, true);
    EXPECT_EQ(listed(), (std::vector<const MISMessage*>{second.get(), first.get()}));
}

TEST_F(ChatTopicTest, ANewMessageFiledTwiceIsListedOnceAtTheNewestEnd) {
    auto old = messageWithServerId(9);
    auto other = messageWithServerId(10);
    topic->addMsg(old, false, true);
    topic->addMsg(other, false, true);
    auto again = messageWithServerId(9);
    topic->addMsg(again, false, true);
    EXPECT_EQ(listed(), (std::vector<const MISMessage*>{again.get(), other.get()}));
}

TEST_F(ChatTopicTest, AnOlderMessageGoesToTheOldestEndUnlessItIsListed) {
    auto newest = messageWithServerId(9);
    topic->addMsg(newest, false, true);
    auto older = messageWithServerId(3);
    topic->addMsg(older, false, false);
    topic->addMsg(messageWithServerId(9), false, false);
    EXPECT_EQ(listed(), (std::vector<const MISMessage*>{newest.get(), older.get()}));
}

TEST_F(ChatTopicTest, AFiledMessageTakesTheConversationAndMovesTheLatestTimeOnlyForward) {
    const platform::Date created = topic->mLatestRecTime;
    auto earlier = messageWithServerId(1, created.seconds - 100);
    topic->addMsg(earlier, false, true);
    EXPECT_EQ(earlier->mTopicId, topic->mTopicId);
    EXPECT_EQ(topic->mLatestRecTime, created);
    auto later = messageWithServerId(2, created.seconds + 50);
    topic->addMsg(later, false, false);
    EXPECT_EQ(topic->mLatestRecTime.seconds, created.seconds + 50);
    auto timeless = MISMessage::create();
    topic->addMsg(timeless, false, true);
    EXPECT_EQ(topic->mLatestRecTime.seconds, created.seconds + 50);
}

TEST_F(ChatTopicTest, UnreadMessagesRaiseTheCountAndWriteTheRow) {
    topic->addMsg(messageWithServerId(1), true, true);
    topic->addMsg(messageWithServerId(2), false, true);
    topic->addMsg(messageWithServerId(3), true, false);
    EXPECT_EQ(topic->unReadMsg(), 2);
    EXPECT_EQ(storedUnread(), 2);
}

TEST_F(ChatTopicTest, TheUnreadCountIsWrittenOnlyWhenItChanges) {
    topic->setUnReadMsg(3);
    EXPECT_EQ(storedUnread(), 3);
    // Something else wrote the row; setting the same count leaves it.
    store->updateTopicWithUnReadCount(9, topic->mTopicId);
    topic->setUnReadMsg(3);
    EXPECT_EQ(storedUnread(), 9);
    topic->setUnReadMsg(0);
    EXPECT_EQ(storedUnread(), 0);
}

// ---- Receivers ------------------------------------------------------------------------------

TEST_F(ChatTopicTest, EachKindOfConversationNamesItsReceivers) {
    auto contacts = MISContactDataHandler::handler();
    auto active = MISContactParent::create();
    active->contactID = 31;
    auto removed = MISContactParent::create();
    removed->contactID = 32;
    removed->isLogicDelete = 1;
    auto cls = MISContactGroupClass::create();
    cls->groupId = 100;
    cls->users = {active};
    cls->allUsers = {active, removed};
    contacts->classCache[100] = cls;
    auto group = MISContactGroupCustom::create();
    group->groupId = 200;
    group->allUsers = {removed};
    contacts->groupCache[200] = group;

    struct Case {
        std::shared_ptr<MISTopic> topic;
        std::vector<int64_t> ids;
    };
    const Case cases[] = {
        {MISTopic::initWithReceiverId(5, MISTopicReceiverType::Contact), {5}},
        {MISTopicGroup::initWithReceiverId(100, MISTopicReceiverType::Class), {31, 32}},
        {MISTopicGroup::initWithReceiverId(200, MISTopicReceiverType::Group), {32}},
        // A class id looked up among the custom groups, and an unknown class.
        {MISTopicGroup::initWithReceiverId(100, MISTopicReceiverType::Group), {}},
        {MISTopicGroup::initWithReceiverId(101, MISTopicReceiverType::Class), {}},
        {MISTopicMulti::initWithReceiverId(-1, {7, 8, 9}), {7, 8, 9}},
        {MISTopicMultiGroup::initWithReceiverId(4, {100, 200}), {100, 200}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].topic->getContactIds(), cases[i].ids);
    }
}

// ---- Message identity --------------------------------------------------------------------------

TEST_F(ChatRecordTest, MessagesAreTheSameOnlyByAnEqualNonZeroServerId) {
    auto a0 = messageWithServerId(0);
    auto b0 = messageWithServerId(0);
    auto a5 = messageWithServerId(5);
    auto b5 = messageWithServerId(5);
    auto c6 = messageWithServerId(6);
    EXPECT_TRUE(a0->isEqual(*a0));
    EXPECT_FALSE(a0->isEqual(*b0));
    EXPECT_TRUE(a5->isEqual(*b5));
    EXPECT_FALSE(a5->isEqual(*c6));
    EXPECT_FALSE(a5->isEqual(*a0));
}

// ---- The chat message record ----------------------------------------------------------------------

struct RecordCase {
    const char* name;
    int32_t type;
    const char* lengthField; // the voice length field, "" when absent
    const char* content;     // content length and bytes
    uint8_t replyByte;
    MISReplyState reply;
    int32_t length;
    const char* text;
};

const RecordCase kRecords[] = {
    {"ReplyFFIsNegative", 1, "", "00 00 00 02 68 69", 0xFF, MISReplyState::Negative, 0, "hi"},
    {"Reply80IsNegative", 1, "", "00 00 00 02 68 69", 0x80, MISReplyState::Negative, 0, "hi"},
    {"Reply01IsPositive", 1, "", "00 00 00 02 68 69", 0x01, MISReplyState::Positive, 0, "hi"},
    {"Reply00IsZero", 1, "", "00 00 00 02 68 69", 0x00, MISReplyState::Zero, 0, "hi"},
    {"VoiceCarriesItsLength", 4, "00 00 00 0C", "00 00 00 03 61 2E 61", 0x01, MISReplyState::Positive, 12, "a.a"},
    {"PictureHasNoLength", 2, "", "00 00 00 03 70 2E 77", 0x01, MISReplyState::Positive, 0, "p.w"},
    // Any content type with the voice bit (4) carries the length, not type 4 alone.
    {"AnyTypeWithTheVoiceBitCarriesALength", 6, "00 00 00 07", "00 00 00 01 78", 0x01, MISReplyState::Positive, 7,
     "x"},
    {"Type12CarriesALength", 12, "00 00 00 05", "00 00 00 01 79", 0x00, MISReplyState::Zero, 5, "y"},
    {"EmptyContentIsTheEmptyText", 1, "", "00 00 00 00", 0x00, MISReplyState::Zero, 0, ""},
    {"NegativeContentLengthReadsNoBytes", 1, "", "FF FF FF FF", 0x00, MISReplyState::Zero, 0, ""},
    {"ContentThatIsNotUTF8IsReplaced", 1, "", "00 00 00 02 C3 28", 0x00, MISReplyState::Zero, 0, "\uFFFD("},
    {"ValidTextBeforeBrokenBytesIsKept", 1, "", "00 00 00 08 E4 BD A0 E5 A5 BD FF FE", 0x00, MISReplyState::Zero, 0,
     "你好\uFFFD\uFFFD"},
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// The record: server id 0x0102030405060708, sender 5, session type 2, session id 6,
// the case's type, length and content, time 1700000000999 ms, the reply byte, silent 1.
std::vector<uint8_t> recordBytes(const RecordCase& c, int64_t ms = 1700000000999) {
    MISMessagePacket p;
    p.appendLong(0x0102030405060708);
    p.appendLong(5);
    p.appendByte(2);
    p.appendLong(6);
    p.appendInt(c.type);
    p.appendData(hex(c.lengthField));
    p.appendLong(ms);
    p.appendData(hex(c.content));
    p.appendByte(static_cast<int8_t>(c.replyByte));
    p.appendByte(1);
    return p.data();
}

class ChatMessageRecordTest : public testsupport::AppFixture, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ChatMessageRecordTest, EachFieldIsReadInOrderAndTheRecordEndsWhereItShould) {
    const RecordCase& c = GetParam();
    std::vector<uint8_t> bytes = recordBytes(c);
    bytes.push_back(0x7E); // what follows the record stays unread
    MISMessagePacket packet(bytes);
    auto m = MISMessage::messageWithRecord(packet);
    EXPECT_EQ(packet.remaining(), 1u);
    EXPECT_EQ(m->mOriginateMessageID(), 0x0102030405060708);
    EXPECT_EQ(m->mSenderId, 5);
    EXPECT_EQ(m->sessionType, 2);
    EXPECT_EQ(m->sessionID, 6);
    EXPECT_EQ(m->mType, static_cast<MISMessageContentType>(c.type));
    EXPECT_EQ(m->length, c.length);
    EXPECT_EQ(m->mContent, c.text);
    EXPECT_EQ(m->reply, c.reply);
    EXPECT_TRUE(m->silent);
    EXPECT_EQ(m->mRecvTime, platform::Date{1700000000});
    EXPECT_FALSE(m->messageUID.empty());
    EXPECT_TRUE(m->mReceivers.empty());
}

INSTANTIATE_TEST_SUITE_P(Records, ChatMessageRecordTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatTopicTest, ReadKeepsTheMillisecondsWhileTheCommandsKeepWholeSeconds) {
    struct Case {
        int64_t ms;
        double read, whole;
    };
    const Case cases[] = {{1700000000999, 1700000000.999, 1700000000}, {-1500, -1.5, -1}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        const auto bytes = recordBytes(kRecords[0], c.ms);
        MISMessagePacket forRead(bytes);
        auto m = MISMessage::create();
        m->read(forRead);
        EXPECT_DOUBLE_EQ(m->mRecvTime->seconds, c.read);
        MISMessagePacket forCommands(bytes);
        EXPECT_EQ(MISMessage::messageWithRecord(forCommands)->mRecvTime->seconds, c.whole);
    }
}

TEST_F(ChatRecordTest, ARecordCutShortStopsAtTheEndKeepingWhatWasRead) {
    auto bytes = recordBytes(kRecords[0]);
    bytes.resize(8 + 8 + 1 + 8 + 4 + 8 + 4 + 1); // one content byte of two
    MISMessagePacket packet(bytes);
    auto m = MISMessage::create();
    EXPECT_THROW(m->read(packet), MISData::RangeError);
    EXPECT_EQ(m->mOriginateMessageID(), 0x0102030405060708);
    EXPECT_TRUE(m->mContent.empty());
    // A content length beyond the packet is refused, not reserved.
    auto huge = recordBytes({"", 1, "", "7F FF FF FF", 0, MISReplyState::Zero, 0, ""});
    MISMessagePacket hugePacket(huge);
    EXPECT_THROW(MISMessage::messageWithRecord(hugePacket), MISData::RangeError);
}

TEST_F(ChatRecordTest, ANewMessageHasAFreshUniqueIdAndNothingElse) {
    auto a = MISMessage::create();
    auto b = MISMessage::create();
    EXPECT_EQ(a->messageUID.size(), 32u);
    EXPECT_NE(a->messageUID, b->messageUID);
    EXPECT_EQ(a->msgId, 0);
    EXPECT_EQ(a->mOriginateMessageID(), 0);
    EXPECT_FALSE(a->mRecvTime.has_value());
    EXPECT_TRUE(a->mReceivers.empty());
    EXPECT_EQ(a->checkTimer, nullptr);
}

// ---- The delivery check ---------------------------------------------------------------------------

class DeliveryCheckTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(7);
        message = MISMessage::create();
        checked = message.get();
        message->msgId = store->insertMessageWithMessage(message);
        for (int64_t receiver : {5, 6}) {
            auto r = MISMessageRecevier::create();
            r->msgId = message->msgId;
            r->receiverId = receiver;
            message->mReceivers.push_back(r);
            store->insertMessageStateWithMsgId(message->msgId, 0, receiver, 0);
        }
        platform::NotificationCenter::defaultCenter().addObserver(this, MISNotifySendMessageStatusChanged,
                                                                  [this](const platform::Notification& n) {
                                                                      auto m = std::any_cast<std::shared_ptr<MISMessage>>(n.object);
                                                                      EXPECT_EQ(m.get(), checked);
                                                                      ++posts;
                                                                  });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        message.reset();
        AppFixture::TearDown();
    }

    std::vector<int64_t> memoryStates() const {
        std::vector<int64_t> states;
        for (const auto& r : message->mReceivers) states.push_back(static_cast<int64_t>(r->msgState));
        return states;
    }
    std::vector<int64_t> storedStates() {
        std::vector<int64_t> states;
        auto rs = store->queryMessageStateWithMsgId(message->msgId);
        while (rs && rs->next()) states.push_back(rs->longLongIntForColumn("message_state"));
        return states;
    }

    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<MISMessage> message;
    const MISMessage* checked = nullptr;
    int posts = 0;
};

TEST_F(DeliveryCheckTest, WithTheNetworkReachableEveryReceiverIsUnacknowledgedAfterSixtySeconds) {
    message->startWaitForCheckStatus();
    EXPECT_EQ(posts, 1);
    ASSERT_NE(message->checkTimer, nullptr);
    advance(59.9);
    EXPECT_EQ(memoryStates(), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(storedStates(), (std::vector<int64_t>{0, 0}));
    advance(0.1);
    EXPECT_EQ(memoryStates(), (std::vector<int64_t>{6, 6}));
    EXPECT_EQ(storedStates(), (std::vector<int64_t>{6, 6}));
    EXPECT_EQ(posts, 2);
}

TEST_F(DeliveryCheckTest, AnAcknowledgementAfterTheCheckRanOutPostsOnceSoTheFailureCanClear) {
    message->startWaitForCheckStatus();
    advance(61);
    ASSERT_EQ(posts, 2);
    message->setMOriginateMessageID(77);
    EXPECT_EQ(message->mOriginateMessageID(), 77);
    EXPECT_EQ(posts, 3);
    // Only the first late acknowledgement ends the check that ran out.
    message->setMOriginateMessageID(78);
    EXPECT_EQ(posts, 3);
}

TEST_F(DeliveryCheckTest, AnIdGivenWithoutACheckPostsNothing) {
    message->setMOriginateMessageID(77);
    EXPECT_EQ(posts, 0);
}

TEST_F(DeliveryCheckTest, AnAcknowledgementInTimeEndsTheCheckWithOnePost) {
    message->startWaitForCheckStatus();
    advance(30);
    message->setMOriginateMessageID(77);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(message->checkTimer, nullptr);
    message->setMOriginateMessageID(77); // the same id again
    advance(60);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(memoryStates(), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(storedStates(), (std::vector<int64_t>{0, 0}));
}

TEST_F(DeliveryCheckTest, StartingAgainRestartsTheSixtySeconds) {
    message->startWaitForCheckStatus();
    advance(40);
    message->startWaitForCheckStatus();
    advance(40);
    EXPECT_EQ(memoryStates(), (std::vector<int64_t>{0, 0}));
    advance(20);
    EXPECT_EQ(memoryStates(), (std::vector<int64_t>{6, 6}));
    EXPECT_EQ(posts, 3);
}

TEST_F(DeliveryCheckTest, WithTheNetworkUnreachableEveryReceiverFailsAtOnceAndNoTimerRuns) {
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    message->startWaitForCheckStatus();
    EXPECT_EQ(memoryStates(), (std::vector<int64_t>{2, 2}));
    EXPECT_EQ(storedStates(), (std::vector<int64_t>{2, 2}));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(message->checkTimer, nullptr);
    EXPECT_LT(platform::RunLoop::main().nextTimerDate(), 0);
    advance(120);
    EXPECT_EQ(memoryStates(), (std::vector<int64_t>{2, 2}));
    EXPECT_EQ(posts, 1);
}

TEST_F(DeliveryCheckTest, TheRunningCheckKeepsItsMessageUntilItFires) {
    std::weak_ptr<MISMessage> weak = message;
    message->startWaitForCheckStatus();
    message.reset();
    ASSERT_FALSE(weak.expired());
    advance(60);
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(weak.expired());
}

// ---- Pushed chat contexts ---------------------------------------------------------------------------

TEST_F(ChatRecordTest, ANonZeroTimeFieldGivesTheTimeOfDecodingAndZeroGivesNone) {
    struct Case {
        const char* time;
        bool dated;
    };
    for (const Case& c : {Case{"00 00 00 00 00 00 00 01", true}, Case{"00 00 00 00 00 00 00 00", false},
                          Case{"80 00 00 00 00 00 00 00", true}}) {
        SCOPED_TRACE(c.time);
        MISMessagePacket packet(hex(std::string("00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 05 00 00 00 02 ") +
                                    c.time + " 00 02 68 69"));
        auto context = MISChatMessageContext::create();
        context->read(packet);
        EXPECT_EQ(packet.remaining(), 0u);
        EXPECT_EQ(context->messageID, 9);
        EXPECT_EQ(context->sender, 5);
        EXPECT_EQ(context->contentType, 2);
        EXPECT_EQ(context->content, "hi");
        EXPECT_EQ(context->date.has_value(), c.dated);
        if (c.dated) {
            EXPECT_EQ(context->date->seconds, platform::Clock::now());
        }
    }
}

TEST_F(ChatRecordTest, WritingSendsTimeZeroWhateverTheDate) {
    auto context = MISChatMessageContext::create();
    context->messageID = 9;
    context->sender = 5;
    context->contentType = 1;
    context->date = platform::Date{1700000000};
    context->content = "hi";
    MISMessagePacket packet;
    context->write(packet);
    EXPECT_EQ(testsupport::toHex(packet.data()),
              testsupport::toHex(hex("00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 05 00 00 00 01 "
                                     "00 00 00 00 00 00 00 00 00 02 68 69")));
}

TEST_F(ChatRecordTest, TheDescriptionNamesTheClassAndEveryField) {
    auto context = MISChatMessageContext::create();
    context->messageID = 9;
    context->sender = 5;
    context->receiverType = 3;
    context->contentType = 32;
    context->content = "新闻";
    const std::string text = context->description();
    for (const char* part : {"MISChatMessageContext", "messageID=9", "sender=5", "receiverType=3", "contentType=32",
                             "date=(null)", "content=新闻"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

} // namespace
