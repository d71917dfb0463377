// Deleting from the cloud history, the notification window, the smart-silent switch
// and the red-flower records, over the real session and the fake message server.
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/SessionInfo.h"
#include "Data/Contacts/MISContactParent.h"
#include "Protocol/Chat/MISDeleteMessageProtocol.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/Chat/MISSafflowerRecordsProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;

namespace {

// Calls the session or the chat data handler and compares the requests the fake server got, or
// plays replies in and checks the settings and notifications that result. Each reply() also leaves
// one marker notification in posted, which the tests that expect silence have to count or allow
// for. Tests that expect no deletion request rely on a flush of the connection, so that a request
// still on its way cannot be missed. Conversations and cloud sessions are put in the real store
// first, because deletions are worked out from what is stored there.
constexpr int64_t kParentId = 5;

class ChatSettingsTest : public SessionFixture {
protected:
    // Signs in with one known parent, then clears the notifications of the sign-in so that the
    // tests count from zero.
    void SetUp() override {
        SessionFixture::SetUp();
        auto parent = MISContactParent::create();
        parent->contactID = kParentId;
        parent->alias = "王妈妈";
        contacts->contactCache[kParentId] = parent;
        connectedTeacher();
        posted.clear();
        chat = MISMessageDataHandler::handler();
        store = MISSQLiteHandler::handler();
    }

    // The bodies of the 0x211B requests sent before a marker request that follows
    // everything asked so far on the same connection.
    std::vector<std::string> deletions() {
        // Without this wait an empty list would prove nothing, since a deletion might simply not
        // have arrived yet.
        EXPECT_TRUE(testsupport::requestsFlushed(*server));
        std::vector<std::string> bodies;
        for (const auto& r : server->requestsWithCode(0x211B)) bodies.push_back(toHex(r.bytes));
        return bodies;
    }

    // A stored conversation with parent 5 holding one message with that sender.
    std::shared_ptr<MISTopic> conversationWithMessage(int64_t sender, int64_t serverId) {
        // The conversation is saved before the message is added to it. The sender decides whether
        // the message counts as the teacher's own, and a serverId of 0 makes it one the server
        // never acknowledged.
        auto t = MISTopic::initWithReceiverId(kParentId, MISTopicReceiverType::Contact);
        t->mTopicTilte = "王妈妈";
        chat->saveTopic(t);
        auto m = MISMessage::create();
        m->mSenderId = sender;
        m->setMOriginateMessageID(serverId);
        m->mType = MISMessageContentType::Text;
        m->mContent = "hi";
        chat->addMessage(m, t, false);
        return t;
    }

    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<MISSQLiteHandler> store;
};

// ---- Deleting from the cloud history -------------------------------------------------------------

TEST_F(ChatSettingsTest, AnOwnMessageIsDeletedAsSentAReceivedOneAsACopy) {
    // The request has three lists, each with a four-byte count: sent messages, received copies and
    // cloud sessions. The teacher's message 0x2329 goes in the first and the parent's 0x232A in
    // the second; the lists not used are sent as zero counts.
    auto own = conversationWithMessage(kTeacherId, 0x2329);
    chat->deleteMessage(own->mMsgs.at(0), own);
    auto received = conversationWithMessage(kParentId, 0x232A);
    chat->deleteMessage(received->mMsgs.at(0), received);
    EXPECT_EQ(deletions(), (std::vector<std::string>{
                               requestHex(0x211B, hex("00 00 00 01 00 00 00 00 00 00 23 29 00 00 00 00 00 00 00 00")),
                               requestHex(0x211B, hex("00 00 00 00 00 00 00 01 00 00 00 00 00 00 23 2A 00 00 00 00")),
                           }));
}

TEST_F(ChatSettingsTest, AMessageTheServerNeverAcknowledgedIsNotAskedToBeDeletedThere) {
    auto unsent = conversationWithMessage(kTeacherId, 0);
    chat->deleteMessage(unsent->mMsgs.at(0), unsent);
    // The message is still removed from the conversation on the device; only the request to the
    // server is left out.
    EXPECT_TRUE(unsent->mMsgs.empty());
    // Asked directly, the session sends nothing for it either.
    auto bare = MISMessage::create();
    bare->mSenderId = kTeacherId;
    session->deleteMessage(bare);
    EXPECT_TRUE(deletions().empty());
}

TEST_F(ChatSettingsTest, DeletingAConversationDeletesItsLinkedCloudSession) {
    auto t = MISTopic::initWithReceiverId(kParentId, MISTopicReceiverType::Contact);
    t->mTopicTilte = "王妈妈";
    chat->saveTopic(t);
    // This local session is a stored record and hides the fixture's session of the same name for
    // the rest of the test.
    auto session = SessionInfo::create();
    session->sessionType = 2;
    session->sessionIndex = 4;
    // The record is tied to the conversation by its id, so the conversation is saved before the id
    // is read.
    session->topicId = t->mTopicId;
    store->insertMessageSyncSessionWithSessionInfo(session);
    chat->deleteTopic(t);
    // The lists of sent and received messages are empty. The third holds one pair, the type 2 in
    // one byte and the index 4 in eight.
    EXPECT_EQ(deletions(), std::vector<std::string>{requestHex(
                               0x211B, hex("00 00 00 00 00 00 00 00 00 00 00 01 02 00 00 00 00 00 00 00 04"))});
}

TEST_F(ChatSettingsTest, AConversationWithoutItsOwnStoredSessionSendsNoPair) {
    // Sessions never linked (-1) or stored without a conversation (0), and one of
    // another conversation.
    for (int64_t topicId : {-1, 0, 99}) {
        auto session = SessionInfo::create();
        session->topicId = topicId;
        store->insertMessageSyncSessionWithSessionInfo(session);
    }
    auto unsaved = MISTopic::initWithReceiverId(kParentId, MISTopicReceiverType::Contact);
    chat->deleteTopic(unsaved);
    auto unstored = MISTopic::initWithReceiverId(kParentId, MISTopicReceiverType::Contact);
    // The id 0 equals the topicId of one record stored above. Looking the record up by id alone
    // would find it and delete a cloud session that belongs to no conversation.
    unstored->mTopicId = 0;
    chat->deleteTopic(unstored);
    // This conversation is properly stored but has no record of its own, and the records of others
    // must not be used in its place.
    auto saved = MISTopic::initWithReceiverId(kParentId, MISTopicReceiverType::Contact);
    saved->mTopicTilte = "王妈妈";
    chat->saveTopic(saved);
    chat->deleteTopic(saved);
    session->deleteSession(nullptr);
    EXPECT_TRUE(deletions().empty());
}

TEST_F(ChatSettingsTest, DeletionRepliesChangeNothing) {
    // Counting from here shows that neither the successful reply nor the refusal posts anything
    // beyond its marker.
    const auto before = posted.size();
    reply(0x211C, 0, hex("00 00 00 01 00 00 00 00 00 00 23 29 00 00 00 00 00 00 00 00 00"));
    reply(0x211C, 3, errorText("x"));
    EXPECT_EQ(posted.size() - before, 2u); // the two markers
}

TEST_F(ChatSettingsTest, TheDeletionReplyKeepsTheLaterResultOfARepeatedKey) {
    // In the reply a result byte follows every key. Key 7 comes twice, with 1 and then 2, and the
    // map keeps 2; the second list is empty, and the pair of type 2 and index 4 has result 5.
    auto packet = packetOf(0, 0,
                           hex("00 00 00 02 00 00 00 00 00 00 00 07 01 00 00 00 00 00 00 00 07 02 "
                               "00 00 00 00 "
                               "00 00 00 01 02 00 00 00 00 00 00 00 04 05"));
    packet->readShort();
    packet->readShort();
    auto body = MISDeleteMessageProtocol::create();
    EXPECT_TRUE(body->unpackFrom(*packet));
    EXPECT_EQ(body->originateResults, (std::map<int64_t, int8_t>{{7, 2}}));
    EXPECT_TRUE(body->terminateResults.empty());
    EXPECT_EQ(body->sessionResults, (std::map<MISSessionPair, int8_t>{{MISSessionPair{2, 4}, 5}}));
}

// ---- The notification window -------------------------------------------------------------------------

TEST_F(ChatSettingsTest, TheNotificationWindowRoundTripsThroughTheServer) {
    // The four bytes are kept as one number, first byte highest, and written back in the same
    // order. The setting stays the same however often it goes back and forth.
    reply(0x211E, 0, hex("08 1E 15 00"));
    EXPECT_EQ(setting->notifyTime, 0x081E1500);
    session->setNoticeTimeSetting();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2120) == 1; }));
    EXPECT_EQ(toHex(server->requestsWithCode(0x2120)[0].bytes), requestHex(0x2120, hex("08 1E 15 00")));

    // All bits set must survive as the unsigned 0xFFFFFFFF. The refusal after it leaves this last
    // value in place.
    reply(0x211E, 0, hex("FF FF FF FF"));
    EXPECT_EQ(setting->notifyTime, 0xFFFFFFFF);
    reply(0x211E, 1, errorText("x"));
    EXPECT_EQ(setting->notifyTime, 0xFFFFFFFF);
    EXPECT_EQ(posted.size(), 3u); // the markers only
}

// ---- Smart silent ----------------------------------------------------------------------------------------

TEST_F(ChatSettingsTest, TheSmartSilentByteSetsTheSwitchAndIsSentBack) {
    // Any byte but zero is meant to turn the switch on, and FF stands for that here. What is sent
    // back is the switch and not the byte received, so the request below carries 01.
    reply(0x2122, 0, hex("FF"));
    EXPECT_TRUE(setting->isFilterConfirmMsg);
    // Each call sends the switch as it stands at that moment. It is therefore called between the
    // replies, once while on and once while off, to give the two requests 01 and 00.
    session->setSmartSilent();
    reply(0x2122, 0, hex("00"));
    EXPECT_FALSE(setting->isFilterConfirmMsg);
    session->setSmartSilent();
    reply(0x2122, 2, errorText("x"));
    EXPECT_FALSE(setting->isFilterConfirmMsg);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2124) == 2; }));
    const auto sets = server->requestsWithCode(0x2124);
    EXPECT_EQ(toHex(sets[0].bytes), requestHex(0x2124, hex("01")));
    EXPECT_EQ(toHex(sets[1].bytes), requestHex(0x2124, hex("00")));
    reply(0x2124, 0, {});
    reply(0x2124, 1, errorText("x"));
    // Answers to the setting request post nothing; what is left in posted are the markers, which
    // use the logout notification's name.
    for (const auto& n : posted) EXPECT_EQ(n.name, MISNotifyLogout);
}

// ---- Red flowers -------------------------------------------------------------------------------------------

TEST_F(ChatSettingsTest, TheFlowerCountIsAskedByParentAndPosted) {
    // The request holds only the parent's id in eight bytes. The reply below is a four-byte count,
    // 0C for 12, and a refusal posts no count.
    session->safflowerCount(kParentId);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210B) == 1; }));
    EXPECT_EQ(toHex(server->requestsWithCode(0x210B)[0].bytes), requestHex(0x210B, hex("00 00 00 00 00 00 00 05")));
    reply(0x210C, 0, hex("00 00 00 0C"));
    auto body = std::any_cast<std::shared_ptr<MISSafflowerCountProtocol>>(lastPosted(MISNotifyMISSafflowerCount)->object);
    EXPECT_EQ(body->totalCount, 12);
    reply(0x210C, 1, errorText("x"));
    EXPECT_EQ(postedCount(MISNotifyMISSafflowerCount), 1u);
}

TEST_F(ChatSettingsTest, AFlowerPageIsAskedAsTheCallerFilledIt) {
    auto page = MISSafflowerRecordsProtocol::create();
    page->position = 20;
    page->length = 20;
    page->parentID = kParentId;
    // The two calls get a wait object each, so the null page cannot disturb the wait of the real
    // request.
    MISRequestWait asked, none;
    session->safflowerRecords(page, asked, {});
    session->safflowerRecords(nullptr, none, {});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x210D) == 1; }));
    // The position takes four bytes but the length only one, so 20 appears as 00 00 00 14 and then
    // as 14, followed by the parent's id.
    EXPECT_EQ(toHex(server->requestsWithCode(0x210D)[0].bytes),
              requestHex(0x210D, hex("00 00 00 14 14 00 00 00 00 00 00 00 05")));
}

TEST_F(ChatSettingsTest, FlowerRecordsArePostedAndACountOfZeroStillPosts) {
    reply(0x210E, 0, hex("00"));
    ASSERT_EQ(postedCount(MISNotifyMISSafflowerRecords), 1u);
    auto body =
        std::any_cast<std::shared_ptr<MISSafflowerRecordsProtocol>>(lastPosted(MISNotifyMISSafflowerRecords)->object);
    EXPECT_TRUE(body->contents.empty());
    EXPECT_TRUE(body->dates.empty());

    // Each record is a text with a two-byte length and a time of eight bytes in milliseconds. The
    // first time loses its .999 and becomes 1700000000. The second record is empty with a time of
    // zero, which gives the date 0 here and not a missing date, so both lists keep the same
    // length.
    reply(0x210E, 0, hex("02 00 03 E8 AF AD 00 00 01 8B CF E5 6B E7 00 00 00 00 00 00 00 00 00 00"));
    body = std::any_cast<std::shared_ptr<MISSafflowerRecordsProtocol>>(lastPosted(MISNotifyMISSafflowerRecords)->object);
    EXPECT_EQ(body->length, 2);
    EXPECT_EQ(body->contents, (std::vector<std::string>{"语", ""}));
    EXPECT_EQ(body->dates, (std::vector<platform::Date>{platform::Date{1700000000}, platform::Date{0}}));

    // A count byte of 0x80 or more announces none.
    reply(0x210E, 0, hex("80 00 03 E8 AF AD 00 00 01 8B CF E5 6B E7"));
    body = std::any_cast<std::shared_ptr<MISSafflowerRecordsProtocol>>(lastPosted(MISNotifyMISSafflowerRecords)->object);
    EXPECT_TRUE(body->contents.empty());

    reply(0x210E, 1, errorText("x"));
    // The three successful replies, two of them without records, posted one notification each; the
    // refusal added none under this name.
    EXPECT_EQ(postedCount(MISNotifyMISSafflowerRecords), 3u);
    // The refusal has a notification of its own, with the server's text.
    ASSERT_EQ(postedCount(MISNotifyMISSafflowerRecordsFailed), 1u);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISNotifyMISSafflowerRecordsFailed)->object), "x");
}

} // namespace
