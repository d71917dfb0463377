// The cloud history over the real session and the fake message server, with the
// real store, chat data handler and session list: the session list 0x2110/0x2111, the
// first sync session by session with its progress page and its end on the main page,
// the filing of every returned message, history pages asked for by the chat screen,
// and the preview push 0x2115.
#include "Protocol/ChatWire.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Protocol/Chat/MISSyncCloudMessageProtocol.h"
#include "Protocol/Chat/MISSyncMessageSessionProtocol.h"
#include "Platform/ui/UILabel.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <ostream>

using namespace sessiontest;
using chatwire::cloudBody;
using chatwire::Record;
using chatwire::SessionList;
using chatwire::sessionListBody;
using testsupport::hex;
using testsupport::toHex;

namespace {

constexpr int64_t kParentA = 5;
constexpr int64_t kParentB = 6;
constexpr int64_t kTeacherB = 7;
constexpr int64_t kStranger = 77;
constexpr int64_t kClassId = 30;
constexpr int64_t kGroupId = 40;

// The app's delegate, counting the main pages it is asked for.
struct CountingApp : SessionAppDelegate {
    int mainPages = 0;
    void loadMainPage() override {
        ++mainPages;
        SessionAppDelegate::loadMainPage();
    }
};

// The 0x2112 body of a first-sync request: no date, newest first, ten messages.
std::string firstSyncRequest(const char* typeAndIndex) {
    return requestHex(0x2112, hex(std::string(typeAndIndex) + " 00 00 00 00 00 00 00 00 00 0A"));
}

class CloudHistoryTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        counting = std::make_shared<CountingApp>();
        counting->window = window;
        platform::ui::UIApplication::sharedApplication()->setDelegate(counting);
        app = counting;
        manager = std::make_shared<MISSyncSessionManager>();
        platform::Singletons::set<MISSyncSessionManager>(manager);
        chat = MISMessageDataHandler::handler();
        auto a = addParent(kParentA, "王妈妈");
        auto b = addParent(kParentB, "李爸爸");
        auto t = addParent(kTeacherB, "张老师");
        auto cls = MISContactGroupClass::create();
        cls->groupId = kClassId;
        cls->groupName = "一年级一班";
        cls->users = {a, b};
        contacts->classCache[kClassId] = cls;
        auto group = MISContactGroupCustom::create();
        group->groupId = kGroupId;
        group->groupName = "家委会";
        group->users = {b, t};
        contacts->groupCache[kGroupId] = group;
        signedInTeacher();
        store = MISSQLiteHandler::handler();
    }

    std::shared_ptr<MISContactParent> addParent(int64_t id, const std::string& alias) {
        auto parent = MISContactParent::create();
        parent->contactID = id;
        parent->alias = alias;
        contacts->contactCache[id] = parent;
        return parent;
    }

    // A sign-in on a device that holds contacts and no session list; the server answers
    // the session list request as given.
    void signInWithSessionList(const std::vector<uint8_t>& listBody, int16_t resultCode = 0) {
        contacts->available = true;
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        server->answer(0x2110, 0x2111, resultCode, listBody);
        connect();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2110) == 1; }));
    }

    bool waitForRequests(int16_t code, size_t count) {
        return runUntil([&] { return server->requestCount(code) >= count; });
    }

    std::vector<std::string> requestsHex(int16_t code) const {
        std::vector<std::string> bodies;
        for (const auto& r : server->requestsWithCode(code)) bodies.push_back(toHex(r.bytes));
        return bodies;
    }

    std::string progress() const {
        auto page = std::dynamic_pointer_cast<MISSyncUserDataViewController>(window->rootViewController());
        return page ? page->progressLable()->text() : "no page";
    }

    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = store->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    // The stored sessions as "type/index→topic" in storage order.
    std::vector<std::string> storedSessions() {
        std::vector<std::string> rows;
        for (const auto& s : store->querySessions(kTeacherId))
            rows.push_back(std::to_string(s->sessionType) + "/" + std::to_string(s->sessionIndex) + "→" +
                           std::to_string(s->topicId));
        return rows;
    }

    // Holds the sessions as a first sync left them, stored, with the one at `index`
    // the current one.
    void holdSessions(std::vector<std::shared_ptr<SessionInfo>> list, int64_t index = 0) {
        manager->sessions = std::move(list);
        manager->syncIndex = index;
        manager->saveData();
    }
    static std::shared_ptr<SessionInfo> sessionOf(int8_t type, int64_t index, std::vector<int64_t> ids) {
        auto s = SessionInfo::create();
        s->sessionType = type;
        s->sessionIndex = index;
        s->userId = kTeacherId;
        s->receiverIds = std::move(ids);
        return s;
    }

    std::shared_ptr<CountingApp> counting;
    std::shared_ptr<MISSyncSessionManager> manager;
    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<MISSQLiteHandler> store;
};

// ---- Request bytes -------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, AHistoryRequestWritesTheIndexInThirtyTwoBitsAndTheDateInMilliseconds) {
    connect();
    server->clearRequests();
    auto body = MISSyncCloudMessageProtocol::create();
    body->sessionType = 1;
    body->sessionIndex = 70000;
    body->date = platform::Date{1600000000.9876};
    session->syncHistoryCloudMessage(body);
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    EXPECT_EQ(requestsHex(0x2112),
              std::vector<std::string>{requestHex(0x2112, hex("01 00 01 11 70 00 00 01 74 87 6E 83 DB 00 0A"))});
    EXPECT_TRUE(session->isSyncHistoryMessage);
}

TEST_F(CloudHistoryTest, AnIndexBeyondThirtyTwoBitsSendsItsLowBitsAndABodyOfNoneSendsNothing) {
    connect();
    server->clearRequests();
    session->syncHistoryCloudMessage(nullptr);
    EXPECT_FALSE(session->isSyncHistoryMessage);
    auto body = MISSyncCloudMessageProtocol::create();
    body->sessionIndex = 0x1FFFFFFFE;
    session->syncHistoryCloudMessage(body);
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    EXPECT_EQ(requestsHex(0x2112), std::vector<std::string>{firstSyncRequest("00 FF FF FF FE")});
}

// ---- The session list ------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, TheListGivesOneSessionPerEntryByKindAndPositionAndStoresThem) {
    ASSERT_NO_FATAL_FAILURE(
        signInWithSessionList(sessionListBody({{{kParentA}, {kParentA, kParentB, kTeacherB}}}, {}, {{{kGroupId}}})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    ASSERT_EQ(manager->sessions.size(), 3u);
    std::vector<std::string> held;
    for (const auto& s : manager->sessions) {
        held.push_back(std::to_string(s->sessionType) + "/" + std::to_string(s->sessionIndex));
        EXPECT_EQ(s->topicId, -1);
        EXPECT_EQ(s->userId, kTeacherId);
    }
    EXPECT_EQ(held, (std::vector<std::string>{"0/0", "0/1", "2/0"}));
    EXPECT_EQ(manager->sessions[1]->receiverIds, (std::vector<int64_t>{kParentA, kParentB, kTeacherB}));
    EXPECT_EQ(manager->sessions[2]->receiverIds, std::vector<int64_t>{kGroupId});
    EXPECT_EQ(manager->syncIndex, 0);
    EXPECT_EQ(storedSessions(), (std::vector<std::string>{"0/0→-1", "0/1→-1", "2/0→-1"}));
}

struct ListCase {
    const char* name;
    std::vector<uint8_t> body;
    bool hasClassList;
    size_t classSessions;
    std::vector<size_t> idCounts; // of the class sessions
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SessionListBodyTest : public testsupport::AppFixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SessionListBodyTest, CountsOfZeroOrLessGiveNoItems) {
    const ListCase& c = GetParam();
    auto packet = MISMessagePacket::initWithData(c.body);
    auto body = MISSyncMessageSessionProtocol::create();
    body->unpackFrom(*packet);
    ASSERT_EQ(body->classSessions.has_value(), c.hasClassList);
    if (!c.hasClassList) return;
    ASSERT_EQ(body->classSessions->size(), c.classSessions);
    for (size_t i = 0; i < c.idCounts.size(); ++i) EXPECT_EQ((*body->classSessions)[i].size(), c.idCounts[i]) << i;
}

std::vector<uint8_t> cutInTheClassList() {
    auto body = sessionListBody({{{1}}}, {{{30, 31}}}, {});
    body.resize(body.size() - 12); // inside the class session's ids
    return body;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SessionListBodyTest,
    ::testing::Values(ListCase{"ClassCountZeroLeavesTheListUnset", sessionListBody({}, {}, {}), false, 0, {}},
                      ListCase{"NegativeClassCountGivesAnEmptyList",
                               sessionListBody({}, SessionList::counted(-1), {}), true, 0, {}},
                      ListCase{"AListCutShortIsNotSet", cutInTheClassList(), false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionListIdCountTest, AnIdCountOfZeroOrLessGivesAnEmptyIdArray) {
    MISMessagePacket p;
    p.appendInt(0); // persons: unset
    p.appendInt(3); // three classes
    p.appendInt(0);
    p.appendInt(-4);
    p.appendInt(1);
    p.appendLong(30);
    p.appendInt(0); // groups
    auto packet = MISMessagePacket::initWithData(p.data());
    auto body = MISSyncMessageSessionProtocol::create();
    ASSERT_TRUE(body->unpackFrom(*packet));
    EXPECT_FALSE(body->personSessions.has_value());
    ASSERT_TRUE(body->classSessions.has_value());
    EXPECT_EQ(*body->classSessions, (std::vector<std::vector<int64_t>>{{}, {}, {30}}));
}

// ---- The first sync ------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, ThreeSessionsAreFetchedInTurnWithTheirProgressThenTheMainPageOnce) {
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(sessionListBody({{{kParentA}}}, {{{kClassId}}}, {{{kGroupId}}})));
    const char* expected[] = {"33%", "66%", "100%"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitForRequests(0x2112, i + 1)) << i;
        driver.settle();
        EXPECT_NE(driver.snapshot().find("label \"" + std::string(expected[i]) + "\""), std::string::npos)
            << driver.snapshot();
        EXPECT_EQ(server->requestCount(0x2107), 0u);
        EXPECT_EQ(counting->mainPages, 0);
        reply(0x2113, 0, cloudBody(static_cast<int8_t>(i), 0, {}));
    }
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    driver.settle();
    EXPECT_TRUE(rootIs<MISMainViewController>());
    EXPECT_EQ(requestsHex(0x2112), (std::vector<std::string>{firstSyncRequest("00 00 00 00 00"),
                                                             firstSyncRequest("01 00 00 00 00"),
                                                             firstSyncRequest("02 00 00 00 00")}));
    EXPECT_EQ(manager->syncIndex, 3);

    // A reply nobody asked for once the sync is over starts nothing.
    reply(0x2113, 0, cloudBody(2, 0, {}));
    settleIO(0.1);
    EXPECT_EQ(counting->mainPages, 1);
    EXPECT_EQ(notices->reloads, 1);
    EXPECT_EQ(server->requestCount(0x2107), 1u);
    EXPECT_EQ(server->requestCount(0x2112), 3u);
}

struct EndCase {
    const char* name;
    int16_t resultCode;
    std::vector<uint8_t> body;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class FirstSyncEndTest : public CloudHistoryTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(FirstSyncEndTest, WithNoSessionTheMainPageComesAtOnce) {
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(GetParam().body, GetParam().resultCode));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    driver.settle();
    EXPECT_TRUE(rootIs<MISMainViewController>());
    EXPECT_EQ(counting->mainPages, 1);
    EXPECT_EQ(server->requestCount(0x2112), 0u);
    EXPECT_TRUE(manager->sessions.empty());
    EXPECT_TRUE(storedSessions().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FirstSyncEndTest,
    ::testing::Values(EndCase{"ErrorReply", 3, errorText("服务忙")},
                      EndCase{"EmptyLists", 0, sessionListBody({}, {}, {})},
                      EndCase{"NegativeCounts", 0, sessionListBody(SessionList::counted(-1), SessionList::counted(-1), SessionList::counted(-1))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudHistoryTest, ARefusedSessionIsSkippedAndTheNextOneAskedFor) {
    ASSERT_NO_FATAL_FAILURE(
        signInWithSessionList(sessionListBody({{{kParentA}, {kParentB}}}, {{{kClassId}}}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kParentA}}));
    ASSERT_TRUE(waitForRequests(0x2112, 2));
    reply(0x2113, 5, errorText("会话不存在"));
    ASSERT_TRUE(waitForRequests(0x2112, 3));
    EXPECT_EQ(requestsHex(0x2112).back(), firstSyncRequest("01 00 00 00 00"));
    // The refused session stays linked to nothing.
    EXPECT_EQ(manager->sessions[1]->topicId, -1);
    reply(0x2113, 0, cloudBody(1, 0, {}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    EXPECT_EQ(counting->mainPages, 1);
}

TEST_F(CloudHistoryTest, AReplyCutInsideItsMessagesFilesNoneAndMovesOn) {
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(sessionListBody({{{kParentA}, {kParentB}}}, {}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    auto cut = cloudBody(0, 0, {{.id = 9001, .sender = kParentA}, {.id = 9002, .sender = kParentA}});
    cut.resize(cut.size() - 10);
    reply(0x2113, 0, cut);
    ASSERT_TRUE(waitForRequests(0x2112, 2));
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(manager->sessions[0]->topicId, -1);
}

// A history page asked for on a connection that went away gets no reply: the next
// sign-in's first sync is not taken for it.
TEST_F(CloudHistoryTest, AHistoryRequestLeftWithoutReplyDoesNotStallTheNextFirstSync) {
    session->isSyncHistoryMessage = true;
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(sessionListBody({{{kParentA}}}, {}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kParentA}}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 0u);
    EXPECT_EQ(counting->mainPages, 1);
    EXPECT_EQ(manager->sessions[0]->topicId, chat->getTopicWithContactId(kParentA, 100)->mTopicId);
}

// ---- Filing ---------------------------------------------------------------------------------------

enum class Mode { FirstSync, History };
struct ModeCase {
    const char* name;
    Mode mode;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class CloudFilingTest : public CloudHistoryTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override {
        CloudHistoryTest::SetUp();
        connect();
        server->clearRequests();
        posted.clear();
    }
    bool history() const { return GetParam().mode == Mode::History; }

    // The reply to a request for the session at `index`, in the case's mode.
    void fileReply(int64_t index, const std::vector<Record>& records) {
        manager->syncIndex = index;
        if (history()) {
            auto body = MISSyncCloudMessageProtocol::create();
            body->sessionIndex = manager->sessions[index]->sessionIndex;
            body->sessionType = manager->sessions[index]->sessionType;
            session->syncHistoryCloudMessage(body);
        }
        reply(0x2113, 0, cloudBody(manager->sessions[index]->sessionType,
                                   static_cast<int32_t>(manager->sessions[index]->sessionIndex), records));
    }

    int64_t messageRows(int64_t serverId) {
        return count("select count(*) from message_table where message_originate_id = ?", {serverId});
    }
};

TEST_P(CloudFilingTest, AMessageStoredAlreadyIsSkipped) {
    holdSessions({sessionOf(0, 0, {kParentA}), sessionOf(0, 1, {kParentB})});
    auto stored = MISMessage::create();
    stored->setMOriginateMessageID(9001);
    stored->mSenderId = kParentA;
    store->insertMessageWithMessage(stored);
    auto own = MISMessage::create();
    own->setMOriginateMessageID(9002);
    own->mSenderId = kTeacherId;
    store->insertMessageWithMessage(own);

    fileReply(0, {{.id = 9001, .sender = kParentA}, {.id = 9002, .sender = kTeacherId}});
    EXPECT_EQ(messageRows(9001), 1);
    EXPECT_EQ(messageRows(9002), 1);
    EXPECT_EQ(chat->getTopicWithContactId(kParentA, 100), nullptr);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
    EXPECT_EQ(manager->sessions[0]->topicId, -1);
}

TEST_P(CloudFilingTest, AnUnknownSenderOrClassOrASessionWithoutIdsFilesNothing) {
    holdSessions({sessionOf(1, 0, {99}), sessionOf(0, 1, {})});
    fileReply(0, {{.id = 9001, .sender = kStranger}, {.id = 9002, .sender = kTeacherId}});
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
    EXPECT_EQ(manager->sessions[0]->topicId, -1);

    // A person session that names nobody: in the first sync it is marked as linked to
    // no conversation.
    fileReply(1, {{.id = 9003, .sender = kTeacherId}});
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(manager->sessions[1]->topicId, history() ? -1 : 0);
    EXPECT_EQ(storedSessions()[1], history() ? "0/1→-1" : "0/1→0");
}

TEST_F(CloudHistoryTest, AnOwnMessageOfAThreePersonSessionMakesOneConversationTheNextOnesReuse) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA, kParentB, kTeacherB}), sessionOf(0, 1, {kParentB})});
    reply(0x2113, 0,
          cloudBody(0, 0, {{.id = 9001, .sender = kTeacherId, .timeMS = 1600000300000, .content = "三"},
                           {.id = 9002, .sender = kTeacherId, .timeMS = 1600000200000, .content = "二"}}));
    auto rows = store->db()->executeQuery(
        "select topic_id, topic_name, topic_receiver_type, topic_create_time from topic_table");
    ASSERT_TRUE(rows && rows->next());
    const int64_t topicId = rows->longLongIntForColumn("topic_id");
    // Named after the first listed id's contact.
    EXPECT_EQ(rows->stringForColumn("topic_name").value_or(""), "王妈妈等");
    EXPECT_EQ(rows->intForColumn("topic_receiver_type"), 200);
    EXPECT_EQ(rows->doubleForColumn("topic_create_time"), 1600000300.0);
    EXPECT_FALSE(rows->next());
    rows->close();
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topicId}), 2);
    auto multi = std::dynamic_pointer_cast<MISTopicMulti>(chat->getTopicWithTopicId(topicId));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->receivers, (std::vector<int64_t>{kParentA, kParentB, kTeacherB}));
    EXPECT_EQ(count("select count(*) from topic_receiver_table where topic_id = ?", {topicId}), 3);
    // One receiver per listed id, accepted by the server.
    EXPECT_EQ(count("select count(*) from message_state_table where message_state = 1"), 6);
    EXPECT_EQ(manager->sessions[0]->topicId, topicId);
    EXPECT_EQ(storedSessions(), (std::vector<std::string>{"0/0→" + std::to_string(topicId), "0/1→-1"}));
}

TEST_F(CloudHistoryTest, AHistoryPageOfASeveralPersonSessionGoesToTheConversationItIsLinkedTo) {
    connect();
    auto multi = MISTopicMulti::initWithReceiverId(-1, {kParentA, kParentB, kTeacherB});
    multi->mTopicTilte = "王妈妈等";
    const int64_t topicId = chat->saveTopic(multi);
    auto linked = sessionOf(0, 4, {kParentA, kParentB, kTeacherB});
    linked->topicId = topicId;
    holdSessions({linked});
    session->syncHistoryCloudMessage(MISSyncCloudMessageProtocol::create());
    reply(0x2113, 0,
          cloudBody(0, 4, {{.id = 9001, .sender = kTeacherId, .timeMS = 1600000300000},
                           {.id = 9002, .sender = kTeacherId, .timeMS = 1600000200000}}));
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topicId}), 2);
    EXPECT_EQ(multi->mMsgs.size(), 2u);
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 1u);
}

TEST_P(CloudFilingTest, AReceivedMessageGoesToItsSendersConversationDatedByTheMessage) {
    holdSessions({sessionOf(0, 0, {kParentA})});
    fileReply(0, {{.id = 9001, .sender = kParentA, .timeMS = 1600000000999}});
    auto t = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "王妈妈");
    EXPECT_EQ(t->mCreateTime, platform::Date{1600000000});
    ASSERT_EQ(t->mMsgs.size(), 1u);
    EXPECT_EQ(t->mMsgs[0]->mOriginateMessageID(), 9001);
    EXPECT_TRUE(t->mMsgs[0]->mReceivers.empty());
    EXPECT_EQ(t->unReadMsg(), 0);
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {t->mTopicId}), 1);
    EXPECT_EQ(manager->sessions[0]->topicId, history() ? -1 : t->mTopicId);
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), history() ? 1u : 0u);
}

TEST_P(CloudFilingTest, AnOwnClassMessageGoesToTheClassWithOneAcceptedReceiverPerMember) {
    holdSessions({sessionOf(1, 0, {kClassId})});
    fileReply(0, {{.id = 9001, .sender = kTeacherId}});
    auto t = chat->getTopicWithContactId(kClassId, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "一年级一班");
    ASSERT_EQ(t->mMsgs.size(), 1u);
    std::vector<int64_t> receivers;
    for (const auto& r : t->mMsgs[0]->mReceivers) {
        receivers.push_back(r->receiverId);
        EXPECT_EQ(r->msgState, MISReceiverState::Accepted);
    }
    EXPECT_EQ(receivers, (std::vector<int64_t>{kParentA, kParentB}));
    EXPECT_EQ(count("select count(*) from message_state_table where message_id = ? and message_state = 1",
                    {t->mMsgs[0]->msgId}),
              2);
}

TEST_P(CloudFilingTest, AnOwnMessageOfAGroupSessionGoesToTheCustomGroup) {
    holdSessions({sessionOf(2, 0, {kGroupId})});
    fileReply(0, {{.id = 9001, .sender = kTeacherId}});
    auto t = chat->getTopicWithContactId(kGroupId, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "家委会");
    ASSERT_EQ(t->mMsgs.size(), 1u);
    EXPECT_EQ(t->mMsgs[0]->mReceivers.size(), 2u);
}

TEST_P(CloudFilingTest, AnOwnMessageOfAOnePersonSessionGoesToThePartnerWithThePartnerAsReceiver) {
    holdSessions({sessionOf(0, 0, {kParentB})});
    fileReply(0, {{.id = 9001, .sender = kTeacherId, .timeMS = 1600000000000}});
    auto t = chat->getTopicWithContactId(kParentB, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "李爸爸");
    ASSERT_EQ(t->mMsgs.size(), 1u);
    ASSERT_EQ(t->mMsgs[0]->mReceivers.size(), 1u);
    EXPECT_EQ(t->mMsgs[0]->mReceivers[0]->receiverId, kParentB);
    EXPECT_EQ(t->mMsgs[0]->mReceivers[0]->msgState, MISReceiverState::Accepted);
    EXPECT_EQ(count("select count(*) from message_state_table where message_id = ? and "
                    "message_receiver_user_id = ? and message_state = 1",
                    {t->mMsgs[0]->msgId, kParentB}),
              1);
    EXPECT_EQ(manager->sessions[0]->topicId, history() ? -1 : t->mTopicId);
}

INSTANTIATE_TEST_SUITE_P(Modes, CloudFilingTest,
                         ::testing::Values(ModeCase{"FirstSync", Mode::FirstSync}, ModeCase{"History", Mode::History}),
                         [](const auto& info) { return std::string(info.param.name); });

// A conversation stored without a title is left out of the next rebuild, its messages
// with it: a contact without an alias gives its name.
TEST_F(CloudHistoryTest, AContactWithoutAliasTitlesItsRestoredConversationByName) {
    connect();
    auto parent = contacts->getContact(kParentB);
    parent->alias.clear();
    parent->contactName = "李强";
    holdSessions({sessionOf(0, 0, {kParentB})});
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kTeacherId}}));
    auto t = chat->getTopicWithContactId(kParentB, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "李强");
    chat->loadTopics();
    EXPECT_NE(chat->getTopicWithContactId(kParentB, 100), nullptr);
}

TEST_F(CloudHistoryTest, ASeveralPersonSessionWhoseFirstContactHasNoAliasIsTitledByName) {
    connect();
    auto parent = contacts->getContact(kParentA);
    parent->alias.clear();
    parent->contactName = "王芳";
    holdSessions({sessionOf(0, 0, {kParentA, kParentB})});
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kTeacherId}}));
    ASSERT_EQ(chat->topics().size(), 1u);
    EXPECT_EQ(chat->topics()[0]->mTopicTilte, "王芳等");
}

// ---- History replies ----------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, AHistoryReplyIsFiledAsOlderMessagesAndAnnouncedOnce) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA})});
    auto body = MISSyncCloudMessageProtocol::create();
    session->syncHistoryCloudMessage(body);
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 0,
          cloudBody(0, 0, {{.id = 9002, .sender = kParentA, .timeMS = 1600000200000, .content = "新"},
                           {.id = 9001, .sender = kTeacherId, .timeMS = 1600000100000, .content = "旧"}}));
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 1u);
    EXPECT_FALSE(session->isSyncHistoryMessage);
    auto t = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(t, nullptr);
    // Newest first, each one older than the one before.
    ASSERT_EQ(t->mMsgs.size(), 2u);
    EXPECT_EQ(t->mMsgs[0]->mContent, "新");
    EXPECT_EQ(t->mMsgs[1]->mContent, "旧");
    // No step of the first sync: no further request, no main page.
    settleIO(0.1);
    EXPECT_EQ(server->requestCount(0x2112), 1u);
    EXPECT_EQ(counting->mainPages, 0);
    EXPECT_EQ(manager->syncIndex, 0);
}

struct RefusedCase {
    const char* name;
    int64_t index; // of the conversation's session among two
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedHistoryTest : public CloudHistoryTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedHistoryTest, ARefusedPageEndsTheRequestAndRunsNoStepOfTheFirstSync) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA}), sessionOf(0, 1, {kParentB})}, GetParam().index);
    auto body = MISSyncCloudMessageProtocol::create();
    body->sessionIndex = GetParam().index;
    session->syncHistoryCloudMessage(body);
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 7, errorText("稍后再试"));
    settleIO(0.1);
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 1u);
    EXPECT_FALSE(session->isSyncHistoryMessage);
    EXPECT_EQ(server->requestCount(0x2112), 1u);
    EXPECT_EQ(server->requestCount(0x2107), 0u);
    EXPECT_EQ(counting->mainPages, 0);
    EXPECT_EQ(manager->syncIndex, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedHistoryTest,
                         ::testing::Values(RefusedCase{"FirstOfTwoSessions", 0}, RefusedCase{"LastSession", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The preview push -----------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, APreviewPushIsReadAndChangesNothing) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA})});
    reply(0x2115, 0, cloudBody(0, 0, {{.id = 9001, .sender = kParentA}}));
    reply(0x2115, 2, errorText("x"));
    reply(0x2115, 0, hex("00 00"));
    settleIO(0.1);
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
    EXPECT_EQ(server->requestCount(0x2112), 0u);
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 0u);
    EXPECT_EQ(counting->mainPages, 0);
}

// ---- The session body's decoding ------------------------------------------------------------------------

TEST(CloudBodyTest, TheIndexIsSignExtendedAndAListCutShortOrCountedNegativeGivesNoMessages) {
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        int64_t index;
        size_t messages;
    };
    auto cut = cloudBody(2, 3, {{.id = 1}, {.id = 2}});
    cut.resize(cut.size() - 10);
    auto negative = cloudBody(1, -1, {});
    negative.back() = 0x80;
    const Case cases[] = {
        {"Whole", cloudBody(2, 3, {{.id = 1}, {.id = 2, .type = 4}}), 3, 2},
        {"IndexFFFFFFFF", cloudBody(1, -1, {}), -1, 0},
        {"CountNegative", negative + Record{.id = 1}.bytes(), -1, 0},
        {"CutInTheSecondRecord", cut, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto packet = MISMessagePacket::initWithData(c.body);
        auto body = MISSyncCloudMessageProtocol::create();
        body->unpackFrom(*packet);
        EXPECT_EQ(body->sessionIndex, c.index);
        EXPECT_EQ(body->messages.size(), c.messages);
    }
}

} // namespace
