// The cloud history over the real session and the fake message server, with the
// real store, chat data handler and session list: the session list 0x2110/0x2111, the
// first sync session by session with its progress page and its end on the main page,
// the filing of every returned message, history pages asked for by the chat screen,
// and the preview push 0x2115.
#include "Protocol/ChatWire.h"
#include "Protocol/SessionTestSupport.h"

#include "support/WaitProbe.h"

#include "Platform/RunLoop.h"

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
#include "Protocol/MISRequestWait.h"
#include "Protocol/MISTCPHandler.h"
#include "Platform/ui/UILabel.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <atomic>
#include <ostream>

namespace cloudhistorytest {
using namespace sessiontest;
using chatwire::cloudBody;
using chatwire::Record;
using chatwire::SessionList;
using chatwire::sessionListBody;
using testsupport::hex;
using testsupport::toHex;

namespace {

// Ids 5, 6 and 7 are put into the contact cache by SetUp, as are the class 30 and the group 40
// into theirs. A message filed for one of them finds its contact or class and from there a title.
constexpr int64_t kParentA = 5;
constexpr int64_t kParentB = 6;
constexpr int64_t kTeacherB = 7;
// Left out of the contact cache on purpose: a message from 77 has no contact to be filed under.
constexpr int64_t kStranger = 77;
constexpr int64_t kClassId = 30;
constexpr int64_t kGroupId = 40;

// The app's delegate, counting the main pages it is asked for.
struct CountingApp : SessionAppDelegate {
    // The tests compare this with 0 while pages are still outstanding and with 1 at the end, so
    // both a main page shown too early and one shown twice are noticed.
    int mainPages = 0;
    // Counts first and then runs the base method, so that the main page is still put on the window
    // and the checks on the root controller keep working.
    void loadMainPage() override {
        ++mainPages;
        SessionAppDelegate::loadMainPage();
    }
};

// The 0x2112 body of a first-sync request: no date, newest first, ten messages.
std::string firstSyncRequest(const char* typeAndIndex) {
    // The argument gives the first five bytes, the session type and the index in four bytes with
    // the high byte first. The ten bytes added here are the date as eight zero bytes and the page
    // size 00 0A. "01 00 00 00 00" thus asks for the class session at position 0, from its newest
    // message on.
    return requestHex(0x2112, hex(std::string(typeAndIndex) + " 00 00 00 00 00 00 00 00 00 0A"));
}

// The texts of a list of messages, in its order.
std::vector<std::string> contentsOf(const std::vector<std::shared_ptr<MISMessage>>& messages) {
    std::vector<std::string> texts;
    for (const auto& m : messages) texts.push_back(m->mContent);
    return texts;
}

// Holds the contacts, the session list and the store that the cases work on. A case either goes
// through the whole sign-in with signInWithSessionList, or connects and puts its sessions in place
// with holdSessions before it sends a single request. The expectations look at both the objects in
// memory and the rows in the store, since a restart keeps only the rows.
class CloudHistoryTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        counting = std::make_shared<CountingApp>();
        // The delegate takes over the fixture's window before it is installed, because
        // loadMainPage of the base puts its page there and the tests look at the root controller
        // of that same window.
        counting->window = window;
        platform::ui::UIApplication::sharedApplication()->setDelegate(counting);
        app = counting;
        manager = std::make_shared<MISSyncSessionManager>();
        // The session reaches the list through the singleton. Installing the very object the tests
        // hold is what lets them read and set `sessions` and `syncIndex` directly.
        platform::Singletons::set<MISSyncSessionManager>(manager);
        chat = MISMessageDataHandler::handler();
        auto a = addParent(kParentA, "王妈妈");
        auto b = addParent(kParentB, "李爸爸");
        auto t = addParent(kTeacherB, "张老师");
        auto cls = MISContactGroupClass::create();
        cls->groupId = kClassId;
        cls->groupName = "一年级一班";
        // The order counts: an own message to the class gets its receivers in the order of
        // `users`, and a filing test compares them as {5, 6}.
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

    // Sets the id and the alias only. The alias is what titles a conversation with this contact;
    // the tests that want the name instead clear the alias and set `contactName`. kTeacherB is
    // held as the same kind of object, as the cases need no more than an id and an alias from it.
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
        // With contacts held already, the sign-in goes on to the session list without a contact
        // list, for which this method serves no answer. It must be set before connect(), which
        // starts the chain.
        contacts->available = true;
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        server->answer(0x2110, 0x2111, resultCode, listBody);
        connect();
        // Returns when the request has reached the server, which is not yet when its reply has
        // been handled, so callers wait for the next request before they look at the sessions. A
        // failed ASSERT leaves only this method; callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2110) == 1; }));
    }

    bool waitForRequests(int16_t code, size_t count) {
        // The count runs from the start of the test or the last clearRequests(), not from this
        // call. To wait for a further request a caller therefore passes the total, such as 2 for
        // the second page.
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

    // Gives -1 when the query fails or has no row. A broken statement therefore can't pass for an
    // empty table where a test expects 0.
    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = store->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    // The stored sessions as "type/index→topic" in storage order.
    std::vector<std::string> storedSessions() {
        // Reads the rows and not the manager's list, so it shows what a new launch would find. A
        // person session at position 1 that has no page yet reads "0/1→-1".
        std::vector<std::string> rows;
        for (const auto& s : store->querySessions(kTeacherId))
            rows.push_back(std::to_string(s->sessionType) + "/" + std::to_string(s->sessionIndex) + "→" +
                           std::to_string(s->topicId));
        return rows;
    }

    // Holds the sessions as a first sync left them, stored, with the one at `index`
    // the current one.
    void holdSessions(std::vector<std::shared_ptr<SessionInfo>> list, int64_t index = 0) {
        // The list and the index are set before saveData(), which writes them to the store.
        // `index` picks the session whose page syncCloudMessage() asks for next.
        manager->sessions = std::move(list);
        manager->syncIndex = index;
        manager->saveData();
    }
    // Leaves `topicId` at its initial -1, the mark of a session whose page is still to be fetched.
    // After a page it is the id of the conversation the messages went to, or 0 if the page was
    // dealt with but belongs to no conversation. `userId` has to be the teacher's, as
    // storedSessions() queries by it.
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
    // The wait of the history requests the tests send themselves.
    MISRequestWait historyWait;
};

// ---- Request bytes -------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, AHistoryRequestWritesTheIndexInThirtyTwoBitsAndTheDateInMilliseconds) {
    connect();
    // Forgets what the sign-in itself sent, so that the counts and bodies below belong to this
    // test alone.
    server->clearRequests();
    auto body = MISSyncCloudMessageProtocol::create();
    body->sessionType = 1;
    body->sessionIndex = 70000;
    // The fraction .9876 shows how the date is brought to milliseconds: it is cut to 987 and not
    // rounded to 988.
    body->date = platform::Date{1600000000.9876};
    session->syncHistoryCloudMessage(body, historyWait, {});
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    // Read in order: type 01; index 00 01 11 70, which is 70000 and would not fit in sixteen bits;
    // date 00 00 01 74 87 6E 83 DB, which is 1600000000987; page size 00 0A.
    EXPECT_EQ(requestsHex(0x2112),
              std::vector<std::string>{requestHex(0x2112, hex("01 00 01 11 70 00 00 01 74 87 6E 83 DB 00 0A"))});
    // The flag is up from the moment of asking until the reply, be it a page or a refusal, takes
    // it down again.
    EXPECT_TRUE(session->isSyncHistoryMessage);
}

TEST_F(CloudHistoryTest, AnIndexBeyondThirtyTwoBitsSendsItsLowBitsAndABodyOfNoneSendsNothing) {
    connect();
    server->clearRequests();
    // Without a body the call must leave the flag alone. If it were raised with no request behind
    // it, no reply would come to lower it. That nothing was sent shows in the single request
    // counted further down.
    session->syncHistoryCloudMessage(nullptr, historyWait, {});
    EXPECT_FALSE(session->isSyncHistoryMessage);
    auto body = MISSyncCloudMessageProtocol::create();
    // Needs 33 bits. The lowest 32 are FFFFFFFE, and those are what the request carries. The type
    // and the date are left unset and go out as zeros, which is why the expected bytes have the
    // form of a first-sync request.
    body->sessionIndex = 0x1FFFFFFFE;
    session->syncHistoryCloudMessage(body, historyWait, {});
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    EXPECT_EQ(requestsHex(0x2112), std::vector<std::string>{firstSyncRequest("00 FF FF FF FE")});
}

// ---- The session list ------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, TheListGivesOneSessionPerEntryByKindAndPositionAndStoresThem) {
    ASSERT_NO_FATAL_FAILURE(
        signInWithSessionList(sessionListBody({{{kParentA}, {kParentA, kParentB, kTeacherB}}}, {}, {{{kGroupId}}})));
    // The first page request comes after the list was taken in and stored. Its page is not
    // answered here, so the sessions are seen just as the list left them.
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    ASSERT_EQ(manager->sessions.size(), 3u);
    std::vector<std::string> held;
    for (const auto& s : manager->sessions) {
        held.push_back(std::to_string(s->sessionType) + "/" + std::to_string(s->sessionIndex));
        EXPECT_EQ(s->topicId, -1);
        EXPECT_EQ(s->userId, kTeacherId);
    }
    // The index is the position within the kind, not within the whole list: the group session is
    // third in the list and still 2/0. Type 0 stands for persons, 1 for classes and 2 for groups.
    EXPECT_EQ(held, (std::vector<std::string>{"0/0", "0/1", "2/0"}));
    EXPECT_EQ(manager->sessions[1]->receiverIds, (std::vector<int64_t>{kParentA, kParentB, kTeacherB}));
    EXPECT_EQ(manager->sessions[2]->receiverIds, std::vector<int64_t>{kGroupId});
    EXPECT_EQ(manager->syncIndex, 0);
    EXPECT_EQ(storedSessions(), (std::vector<std::string>{"0/0→-1", "0/1→-1", "2/0→-1"}));
}

// A reply body and what must be read from its class list. `hasClassList` tells a list that is
// absent from one that is present and empty, which the decoder keeps apart.
struct ListCase {
    const char* name;
    std::vector<uint8_t> body;
    bool hasClassList;
    size_t classSessions;
    std::vector<size_t> idCounts; // of the class sessions
};
// GoogleTest finds this overload by the type's namespace and prints the case's name in failure
// messages, where it would otherwise dump the object's bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SessionListBodyTest : public testsupport::AppFixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SessionListBodyTest, CountsOfZeroOrLessGiveNoItems) {
    const ListCase& c = GetParam();
    auto packet = MISMessagePacket::initWithData(c.body);
    auto body = MISSyncMessageSessionProtocol::create();
    // The result is not checked, because one case is cut short and cannot be read to its end. What
    // counts is the state the body is left in.
    body->unpackFrom(*packet);
    ASSERT_EQ(body->classSessions.has_value(), c.hasClassList);
    // An absent list has no size to look at; going on would dereference an empty optional.
    if (!c.hasClassList) return;
    ASSERT_EQ(body->classSessions->size(), c.classSessions);
    for (size_t i = 0; i < c.idCounts.size(); ++i) EXPECT_EQ((*body->classSessions)[i].size(), c.idCounts[i]) << i;
}

std::vector<uint8_t> cutInTheClassList() {
    auto body = sessionListBody({{{1}}}, {{{30, 31}}}, {});
    // The whole body has 44 bytes: 16 for the persons, 24 for the classes and 4 for the group
    // count. Taking off 12 removes the group count and the second class id, so the class session
    // announces two ids and holds only the 30.
    body.resize(body.size() - 12); // inside the class session's ids
    return body;
}

// The counts 0 and -1 both give no sessions but not the same result: 0 leaves the optional unset,
// while -1 sets it to an empty list. A list whose ids run out is treated like an absent one, with
// no half-read session left in it.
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
    // No ids follow a count of zero or less, so the next four bytes are already the next session's
    // count. Reading 0, -4, 1, 30 gives {}, {} and {30}; a decoder that dropped the empty ones
    // would shift the positions, which serve as session indexes.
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
    // The share counts the session being fetched as done and is cut to a whole number: 1 of 3 is
    // 33, 2 of 3 is 66 and not 67, 3 of 3 is 100.
    const char* expected[] = {"33%", "66%", "100%"};
    for (size_t i = 0; i < 3; ++i) {
        // Each round waits for the request before it answers, so the label is read while exactly
        // that session's page is outstanding.
        ASSERT_TRUE(waitForRequests(0x2112, i + 1)) << i;
        driver.settle();
        EXPECT_NE(driver.snapshot().find("label \"" + std::string(expected[i]) + "\""), std::string::npos)
            << driver.snapshot();
        // Neither the pull of waiting messages nor the main page may come while a page is missing,
        // not even during the last one, when the label already shows 100%.
        EXPECT_EQ(server->requestCount(0x2107), 0u);
        EXPECT_EQ(counting->mainPages, 0);
        // `i` doubles as the session type, as the list holds one session each of type 0, 1 and 2,
        // all at index 0. Empty pages are enough: a session without messages still moves the sync
        // on.
        reply(0x2113, 0, cloudBody(static_cast<int8_t>(i), 0, {}));
    }
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    driver.settle();
    EXPECT_TRUE(rootIs<MISMainViewController>());
    EXPECT_EQ(requestsHex(0x2112), (std::vector<std::string>{firstSyncRequest("00 00 00 00 00"),
                                                             firstSyncRequest("01 00 00 00 00"),
                                                             firstSyncRequest("02 00 00 00 00")}));
    // One past the last session, so no session is the current one any more.
    EXPECT_EQ(manager->syncIndex, 3);

    // A reply nobody asked for once the sync is over starts nothing.
    reply(0x2113, 0, cloudBody(2, 0, {}));
    // The absence of a request can't be waited for. This gives the stray reply time to set
    // something off before the counts are compared.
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

// Covers the sign-ins that have no page to fetch. The pull and the main page have to come straight
// from the handling of the list reply, since no page reply will follow to trigger them.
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

// Three ways to end up without sessions. With the negative counts the class list is set but empty,
// so checking only whether a list is present would not be enough to end the sync.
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
    // Result code 5 in place of a page. The sync must neither stop here nor ask for the same
    // session again.
    reply(0x2113, 5, errorText("会话不存在"));
    ASSERT_TRUE(waitForRequests(0x2112, 3));
    // Type 1 at index 0 is the class, so the sync went from the second person session on to the
    // next kind.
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
    // A record with the text "hi" takes 45 bytes. The last 10 are its two closing bytes, the text,
    // the text length and two bytes of the time, so the first record is whole and the second ends
    // inside its time. The page is dropped as one: the whole record isn't filed either.
    cut.resize(cut.size() - 10);
    reply(0x2113, 0, cut);
    ASSERT_TRUE(waitForRequests(0x2112, 2));
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    // Still -1, which is what has the session asked for again at the next sign-in.
    EXPECT_EQ(manager->sessions[0]->topicId, -1);
}

// A history page asked for on a connection that went away gets no reply: the next
// sign-in's first sync is not taken for it.
TEST_F(CloudHistoryTest, AHistoryRequestLeftWithoutReplyDoesNotStallTheNextFirstSync) {
    // Set by hand to stand for a request whose connection ended before the reply came. If the
    // sign-in kept the flag, the page below would be announced to the chat and the sync would wait
    // forever.
    session->isSyncHistoryMessage = true;
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(sessionListBody({{{kParentA}}}, {}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kParentA}}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 0u);
    EXPECT_EQ(counting->mainPages, 1);
    // The second argument picks the kind of conversation: 100 for a single person, 0 for a class,
    // 1 for a custom group. Conversations with several persons are stored as type 200 and are
    // looked up by their topic id in these tests.
    EXPECT_EQ(manager->sessions[0]->topicId, chat->getTopicWithContactId(kParentA, 100)->mTopicId);
}

// The server's notification window and smart-silent switch, answered after the login,
// are what the first sync leaves, in memory and in the store.
TEST_F(CloudHistoryTest, TheSettingsTheServerSentOutlastTheEndOfTheFirstSync) {
    // The four bytes are read as one number with the high byte first, which gives the 0x071E151E
    // expected below.
    server->answer(0x211D, 0x211E, 0, hex("07 1E 15 1E"));
    server->answer(0x2122, 0x2122, 0, hex("01"));
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(sessionListBody({{{kParentA}}}, {}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    // Checked while the page is still outstanding. It proves the server's value was in place
    // before the sync ended, so the same check afterwards is about what the end of the sync does
    // to it.
    ASSERT_EQ(setting->notifyTime, 0x071E151E);
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kParentA}}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    EXPECT_EQ(setting->notifyTime, 0x071E151E);
    EXPECT_TRUE(setting->isFilterConfirmMsg);
    // Read from the row and not from `setting`: a sync that ended by saving older values would
    // show here even if the object in memory were right.
    auto rs = store->querySetting();
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumn("notifyTime"), 0x071E151E);
    EXPECT_EQ(rs->intForColumn("isFilterConfirmMsg"), 1);
    rs->close();
}

// A page comes newest first; the conversation is kept newest first, as the store pages
// it, so that the next older page is asked for from the oldest message shown.
TEST_F(CloudHistoryTest, AFirstSyncPageIsKeptNewestFirstAndLoadMoreAsksBeforeItsOldest) {
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(sessionListBody({{{kParentA}}}, {}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 0,
          cloudBody(0, 0, {{.id = 9003, .sender = kParentA, .timeMS = 1600000300000, .content = "三"},
                           {.id = 9002, .sender = kTeacherId, .timeMS = 1600000200000, .content = "二"},
                           {.id = 9001, .sender = kParentA, .timeMS = 1600000100000, .content = "一"}}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    auto t = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(contentsOf(t->mMsgs), (std::vector<std::string>{"三", "二", "一"}));
    // The time of the newest message, which comes first in the page, in seconds: 1600000300000 ms
    // becomes 1600000300.
    EXPECT_EQ(t->mLatestRecTime, platform::Date{1600000300});

    // Makes this the open conversation, which the two fetch calls work on. The refresh has to come
    // first, as loading more starts from the oldest message it has put on show.
    chat->topic = t;
    chat->fetchRefreshMessages();
    // The screen's array runs the other way round from `mMsgs`: oldest first.
    EXPECT_EQ(contentsOf(chat->messageArray()), (std::vector<std::string>{"一", "二", "三"}));
    // All three stored messages are on show already, so there is nothing older to take from the
    // store and the server is asked.
    chat->fetchLoadMoreMessages();
    ASSERT_TRUE(waitForRequests(0x2112, 2));
    auto request = server->requestsWithCode(0x2112).back().body();
    // Has to be read in the order it was written: type, index, date. The date is that of "一", the
    // oldest message shown, so the server continues before it.
    EXPECT_EQ(request->readByte(), 0);
    EXPECT_EQ(request->readInt(), 0);
    EXPECT_EQ(request->readLong(), 1600000100000);
}

// A page meeting messages held already (another session's, filed into the same
// conversation) puts each one where its time belongs.
TEST_F(CloudHistoryTest, AFirstSyncPageIsMergedByTimeWithTheMessagesHeld) {
    ASSERT_NO_FATAL_FAILURE(
        signInWithSessionList(sessionListBody({{{kParentA}, {kParentA, kParentB}}}, {}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 0,
          cloudBody(0, 0, {{.id = 9004, .sender = kParentA, .timeMS = 1600000400000, .content = "四"},
                           {.id = 9002, .sender = kParentA, .timeMS = 1600000200000, .content = "二"}}));
    ASSERT_TRUE(waitForRequests(0x2112, 2));
    // The second session's received messages go to the sender's conversation too.
    reply(0x2113, 0,
          cloudBody(0, 1, {{.id = 9005, .sender = kParentA, .timeMS = 1600000500000, .content = "五"},
                           {.id = 9003, .sender = kParentA, .timeMS = 1600000300000, .content = "三"},
                           {.id = 9001, .sender = kParentA, .timeMS = 1600000100000, .content = "一"}}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    auto t = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(t, nullptr);
    // The first page brought 四 and 二, the second 五, 三 and 一. Adding the second page at the end
    // would give 四 二 五 三 一, so the order here shows that each message was placed by its time.
    EXPECT_EQ(contentsOf(t->mMsgs), (std::vector<std::string>{"五", "四", "三", "二", "一"}));
}

// ---- A download cut short ---------------------------------------------------------------------------

enum class Cut { ConnectionDropped, AppRestarted };
// Where the download is cut and how. With `pagesBeforeTheCut` at 1, the first of the three
// sessions has its page and the request for the second stays unanswered.
struct CutCase {
    const char* name;
    int pagesBeforeTheCut;
    Cut cut;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// The messages of the three pages have ids of their own, 9101 to 9103, 9201 to 9202 and 9301. A
// message lost or filed twice can therefore be told by counting the rows for its id.
class CutDownloadTest : public CloudHistoryTest, public ::testing::WithParamInterface<CutCase> {
protected:
    // The server's sessions: a parent, a class and a custom group, each page newest first.
    static std::vector<Record> pageOf(int8_t type) {
        switch (type) {
        case 0:
            return {{.id = 9103, .sender = kParentA, .timeMS = 1600000300000, .content = "A3"},
                    {.id = 9102, .sender = kTeacherId, .timeMS = 1600000200000, .content = "A2"},
                    {.id = 9101, .sender = kParentA, .timeMS = 1600000100000, .content = "A1"}};
        case 1:
            return {{.id = 9202, .sender = kTeacherId, .timeMS = 1600000250000, .content = "C2"},
                    {.id = 9201, .sender = kTeacherId, .timeMS = 1600000150000, .content = "C1"}};
        default:
            return {{.id = 9301, .sender = kTeacherId, .timeMS = 1600000120000, .content = "G1"}};
        }
    }

    // Serves the sign-in and the history; pages are answered while `pagesLeft` lasts,
    // requests after that are left unanswered.
    void serve() {
        contacts->available = true;
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        server->answer(0x2110, 0x2111, 0, sessionListBody({{{kParentA}}}, {{{kClassId}}}, {{{kGroupId}}}));
        // The handler keeps its own pointer to the counter. That lets the test raise the number
        // after the handler is installed, and the counter lives as long as the handler does.
        auto left = pagesLeft;
        server->onCommand(0x2112, [left](const testsupport::FakeMessageServer::Request& r) {
            std::vector<std::shared_ptr<MISMessagePacket>> out;
            // fetch_sub returns the value before the subtraction. Starting from 1, the first
            // request sees 1 and is answered, the second sees 0 and gets an empty list, which
            // means no reply at all.
            if (left->fetch_sub(1) <= 0) return out;
            auto body = r.body();
            const int8_t type = body->readByte();
            const int32_t index = body->readInt();
            out.push_back(packetOf(0x2113, 0, cloudBody(type, index, pageOf(type))));
            return out;
        });
    }

    int64_t rowsOf(int64_t serverId) {
        return count("select count(*) from message_table where message_originate_id = ?", {serverId});
    }
    // Goes to the store for the conversation's messages, newest first, so it also notices a
    // message that is shown in memory but was stored under another conversation. No conversation
    // gives an empty list.
    std::vector<int64_t> serverIdsIn(const std::shared_ptr<MISTopic>& t) {
        std::vector<int64_t> ids;
        if (!t) return ids;
        auto rs = store->db()->executeQuery("select message_originate_id from message_table where message_topic_id = ? "
                                            "order by message_receive_time desc",
                                            {t->mTopicId});
        while (rs && rs->next()) ids.push_back(rs->longLongIntForColumnIndex(0));
        return ids;
    }

    // Shared and atomic, as the server's handler counts it down while the test sets it. At 0 no
    // page is answered.
    std::shared_ptr<std::atomic<int>> pagesLeft = std::make_shared<std::atomic<int>>(0);
};

TEST_P(CutDownloadTest, TheNextSignInFetchesEverySessionStillMissingItsPageAndFilesEachMessageOnce) {
    const CutCase& c = GetParam();
    *pagesLeft = c.pagesBeforeTheCut;
    serve();
    connect();
    // The page after the cut is asked for and never answered; the ones before are stored.
    ASSERT_TRUE(waitForRequests(0x2112, static_cast<size_t>(c.pagesBeforeTheCut) + 1));
    // The cut must fall inside the first sync. A main page at this point would mean the sync had
    // already given up on the missing page.
    EXPECT_EQ(counting->mainPages, 0);
    *pagesLeft = 100;
    // After a dropped connection the lists in memory live on and must be taken up again. After a
    // restart only the store can tell which sessions have their page. Both ways have to end in the
    // same state.
    if (c.cut == Cut::ConnectionDropped) {
        server->closeConnections();
        // A timer is there once the loss of the connection has been noticed and the next try
        // scheduled. Moving the clock before that would fire nothing.
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
        advance(1.0);
        ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2; }));
    } else {
        // What a new process holds: the store, and none of the old one's lists.
        session->disconnect();
        // Replaced by an empty list, so what the sign-in knows of the sessions has to come from
        // the store.
        manager = std::make_shared<MISSyncSessionManager>();
        platform::Singletons::set<MISSyncSessionManager>(manager);
        chat = MISMessageDataHandler::create();
        platform::Singletons::set<MISMessageDataHandler>(chat);
        // Rebuilds the conversations from the store before the sign-in. Pages filed before the cut
        // then have their conversation in memory, where the lookups below expect it.
        chat->loadTopics();
        connect();
    }
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 1; }));
    driver.settle();
    EXPECT_TRUE(rootIs<MISMainViewController>());

    // Only the sessions the cut left are asked for again.
    size_t again = 0;
    // Connections are numbered from 1, so this leaves out the requests made before the cut, the
    // unanswered one among them.
    for (const auto& r : server->requestsWithCode(0x2112)) again += r.connection == 2 ? 1 : 0;
    // After one page, two sessions are left: the one whose request got no answer and the one not
    // asked for yet.
    EXPECT_EQ(again, static_cast<size_t>(3 - c.pagesBeforeTheCut));
    for (int64_t id : {9101, 9102, 9103, 9201, 9202, 9301}) EXPECT_EQ(rowsOf(id), 1) << id;
    EXPECT_EQ(count("select count(*) from message_table"), 6);
    auto parent = chat->getTopicWithContactId(kParentA, 100);
    auto cls = chat->getTopicWithContactId(kClassId, 0);
    auto group = chat->getTopicWithContactId(kGroupId, 1);
    ASSERT_TRUE(parent && cls && group);
    EXPECT_EQ(serverIdsIn(parent), (std::vector<int64_t>{9103, 9102, 9101}));
    EXPECT_EQ(serverIdsIn(cls), (std::vector<int64_t>{9202, 9201}));
    EXPECT_EQ(serverIdsIn(group), std::vector<int64_t>{9301});
    // One conversation per session. Fetching the rest must reuse those from before the cut and not
    // add new ones.
    EXPECT_EQ(count("select count(*) from topic_table"), 3);
    EXPECT_EQ(storedSessions(), (std::vector<std::string>{"0/0→" + std::to_string(parent->mTopicId),
                                                          "1/0→" + std::to_string(cls->mTopicId),
                                                          "2/0→" + std::to_string(group->mTopicId)}));
    EXPECT_EQ(contentsOf(parent->mMsgs), (std::vector<std::string>{"A3", "A2", "A1"}));

    // Everything is there: the sign-in after that asks for nothing.
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    advance(1.0);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 2; }));
    // Asked for at the first two sign-ins only. Once every session has its page, the third one
    // skips the list too.
    EXPECT_EQ(server->requestCount(0x2110), 2u);
    // Adds up both connections: the pages answered, the one left unanswered, and those fetched
    // again. For a cut after one page that is 1 + 1 + 2 = 4, and the last sign-in adds none.
    EXPECT_EQ(server->requestCount(0x2112), static_cast<size_t>(c.pagesBeforeTheCut) + 1 + again);
}

// Each possible number of finished pages, 0, 1 and 2, is run with both kinds of cut.
INSTANTIATE_TEST_SUITE_P(
    Cuts, CutDownloadTest,
    ::testing::Values(CutCase{"DroppedAfterTheSessionList", 0, Cut::ConnectionDropped},
                      CutCase{"DroppedAfterTheFirstPage", 1, Cut::ConnectionDropped},
                      CutCase{"DroppedAfterTheSecondPage", 2, Cut::ConnectionDropped},
                      CutCase{"RestartedAfterTheSessionList", 0, Cut::AppRestarted},
                      CutCase{"RestartedAfterTheFirstPage", 1, Cut::AppRestarted},
                      CutCase{"RestartedAfterTheSecondPage", 2, Cut::AppRestarted}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Replies that never come readable ----------------------------------------------------------------

struct WaitCase {
    // One step of the chain to withhold and the sign of the chain having moved past it. The
    // request and reply codes name the step; `nextRequest` and `nextCount` say what must arrive at
    // the server afterwards.
    const char* name;
    // False makes the sign-in ask for the contact list, 0x1203. With true that step is passed over
    // and the chain begins at the session list.
    bool contactsStored;
    int16_t withheldRequest; // its first request is refused, or answered by an unreadable frame
    int16_t replyCode;
    bool refused;         // refused at once, else never answered readably
    int16_t nextRequest;  // what the first sync goes on with on the same connection
    // Is 2 where the next request has the same code as the withheld one, because the withheld one
    // is counted as well.
    size_t nextCount;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class FirstSyncWaitTest : public CloudHistoryTest, public ::testing::WithParamInterface<WaitCase> {
protected:
    // A reply's frame with one byte of its ciphertext changed: it decrypts to nothing
    // the session knows.
    static std::vector<uint8_t> garbledFrame(int16_t code, const std::vector<uint8_t>& body) {
        auto frame = testsupport::FakeMessageServer::frameOf(*packetOf(code, 0, body));
        // Only the content changes, not the length, so the receiver still finds where the frame
        // ends and can read the one behind it. The test relies on that to know when this frame has
        // been dealt with.
        frame.back() ^= 0x5A;
        return frame;
    }
};

// A step of the loading chain refused, or whose reply never comes readable (the server
// is slow or broken, the connection alive): the chain goes on without it at once or at
// the step's deadline, on the same connection. The main page shows and the waiting
// messages and notices are pulled; the step is asked for again at the next sign-in.
TEST_P(FirstSyncWaitTest, AStepRefusedOrNeverAnsweredMovesTheChainOnAndTheNextSignInAsksItAgain) {
    const WaitCase& c = GetParam();
    contacts->available = c.contactsStored;
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    const auto list = sessionListBody({{{kParentA}, {kParentB}}}, {}, {});
    const int16_t withheld = c.withheldRequest;
    const bool refused = c.refused;
    auto asked = std::make_shared<std::atomic<int>>(0);
    // The withheld step's first request is refused or left to the test; later ones are answered.
    auto firstOfWithheld = [=](int16_t code) { return code == withheld && ++*asked == 1; };
    // There are three outcomes: the list, a refusal with result code 1, or an empty vector, which
    // sends nothing and leaves the request open. Only requests with the withheld code raise the
    // counter, so the other steps are answered from the start.
    server->onCommand(0x2110, [=](const testsupport::FakeMessageServer::Request&) {
        std::vector<std::shared_ptr<MISMessagePacket>> out;
        if (!firstOfWithheld(0x2110)) out.push_back(packetOf(0x2111, 0, list));
        else if (refused) out.push_back(packetOf(0x2111, 1, errorText("稍后再试")));
        return out;
    });
    // Later requests get a page with the type and index they asked for. The message id is 9100
    // plus the index and the sender is the session's own parent, so the two pages never share a
    // message.
    server->onCommand(0x2112, [=](const testsupport::FakeMessageServer::Request& r) {
        std::vector<std::shared_ptr<MISMessagePacket>> out;
        if (firstOfWithheld(0x2112)) {
            if (refused) out.push_back(packetOf(0x2113, 1, errorText("稍后再试")));
            return out;
        }
        auto body = r.body();
        const int8_t type = body->readByte();
        const int32_t index = body->readInt();
        out.push_back(packetOf(
            0x2113, 0,
            cloudBody(type, index, {{.id = 9100 + index, .sender = index == 0 ? kParentA : kParentB}})));
        return out;
    });
    // No case here ever hands out a contact list: the first request is refused or ignored, the
    // later ones are refused. The chain has to reach its end without contacts, and the next
    // sign-in still has a reason to ask.
    server->onCommand(0x1203, [=](const testsupport::FakeMessageServer::Request&) {
        std::vector<std::shared_ptr<MISMessagePacket>> out;
        if (!firstOfWithheld(0x1203) || refused) out.push_back(packetOf(0x1204, 1, errorText("稍后再试")));
        return out;
    });
    connect();
    ASSERT_TRUE(waitForRequests(c.withheldRequest, 1));
    if (!c.refused) {
        const auto garbled = garbledFrame(c.replyCode, c.replyCode == 0x2113
                                                            ? cloudBody(0, 0, {{.id = 9100, .sender = kParentA}})
                                                            : hex("00 00 00 00"));
        // Unreadable indeed: no process method takes what it decrypts to.
        auto decrypted = MISMessagePacket::decryptFromData(garbled);
        // Checks the test's own premise. The first two bytes of what comes out are taken as the
        // packet's code, and no handler may be registered for it; otherwise the frame would count
        // as some other reply.
        ASSERT_NE(decrypted, nullptr);
        ASSERT_EQ(MISMessageHandler::processMethodFor(decrypted->readShort()), nullptr);
        server->sendRaw(garbled);
        // A packet behind it: once that is handled, so is the garbled frame.
        server->push(packetOf(0x1104, 0));
        // The logout notice comes from the packet sent after the garbled frame. Seeing it means
        // the garbled one has been read and has not moved the chain.
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLogout) == 1; }));
        driver.settle();
        EXPECT_FALSE(rootIs<MISMainViewController>());
        // Time is taken to one second before the deadline, and the last second is added after the
        // checks. That pins the moment: no step forward earlier, and one as soon as the full
        // waiting time is over.
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        // Compared with `nextCount` and not with 0, since the next request may have the withheld
        // one's code.
        EXPECT_LT(server->requestCount(c.nextRequest), c.nextCount);
        EXPECT_EQ(counting->mainPages, 0) << "not before the step's deadline";
        ASSERT_TRUE(testsupport::passTimeConnected(*server, 1)) << "the connection stays";
    }
    ASSERT_TRUE(waitForRequests(c.nextRequest, c.nextCount));
    // The pull of messages, 0x2107, and that of notices, 0x412B, both have to go out: a lost step
    // must not cost the user what is waiting on the server.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 1 && server->requestCount(0x412B) >= 1; }));
    driver.settle();
    EXPECT_TRUE(rootIs<MISMainViewController>());
    EXPECT_EQ(counting->mainPages, 1);
    // Still the first connection, so the chain went on by itself and was not rescued by a new
    // sign-in.
    EXPECT_EQ(server->connectionsAccepted(), 1);

    // The next sign-in asks for the step again.
    const size_t askedBefore = server->requestCount(c.withheldRequest);
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    EXPECT_EQ(session->tryTimer()->interval(), MISMessageHandler::kReconnectDelay) << "the sign-in had completed";
    advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 2; }));
    EXPECT_GT(server->requestCount(c.withheldRequest), askedBefore);
}

// The contact list cases need `contactsStored` false, or that step would not run. After a lost
// page the case looks for the pull; after a refused one it looks for a second 0x2112, the request
// for the other parent's session.
INSTANTIATE_TEST_SUITE_P(
    Waits, FirstSyncWaitTest,
    ::testing::Values(WaitCase{"ContactListLost", false, 0x1203, 0x1204, false, 0x2110, 1},
                      WaitCase{"SessionListLost", true, 0x2110, 0x2111, false, 0x2107, 1},
                      WaitCase{"SessionPageLost", true, 0x2112, 0x2113, false, 0x2107, 1},
                      WaitCase{"ContactListRefused", false, 0x1203, 0x1204, true, 0x2110, 1},
                      WaitCase{"SessionListRefused", true, 0x2110, 0x2111, true, 0x2107, 1},
                      WaitCase{"SessionPageRefused", true, 0x2112, 0x2113, true, 0x2112, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The page that came unreadable stays missing, and the next sign-in fetches it.
TEST_F(CloudHistoryTest, ASessionWhosePageCameUnreadableIsFetchedAtTheNextSignIn) {
    contacts->available = true;
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    server->answer(0x2110, 0x2111, 0, sessionListBody({{{kParentA}, {kParentB}}}, {}, {}));
    connect();
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    auto cut = cloudBody(0, 0, {{.id = 9001, .sender = kParentA}, {.id = 9002, .sender = kParentA}});
    // Ends inside the second record, so no message is taken from this page, not even the whole
    // first one.
    cut.resize(cut.size() - 10);
    reply(0x2113, 0, cut);
    ASSERT_TRUE(waitForRequests(0x2112, 2));
    reply(0x2113, 0, cloudBody(0, 1, {{.id = 9003, .sender = kParentB}}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    // The first session keeps its -1 in the store although the sync has gone on and ended. That
    // row is what the next sign-in goes by.
    EXPECT_EQ(storedSessions()[0], "0/0→-1");

    // From here on the server answers each page request at once with the whole page of the first
    // session, the only one that may still be asked for.
    server->answer(0x2112, 0x2113, 0,
                   cloudBody(0, 0, {{.id = 9001, .sender = kParentA}, {.id = 9002, .sender = kParentA}}));
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    advance(1.0);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) >= 2; }));
    EXPECT_EQ(requestsHex(0x2112).back(), firstSyncRequest("00 00 00 00 00"));
    // The first session, the second, and the first again. A fourth request would mean that the
    // second session, which has its page, was fetched twice.
    EXPECT_EQ(server->requestCount(0x2112), 3u);
    EXPECT_EQ(count("select count(*) from message_table"), 3);
    const auto parentA = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(parentA, nullptr);
    EXPECT_EQ(storedSessions()[0], "0/0→" + std::to_string(parentA->mTopicId));
}

// ---- Filing ---------------------------------------------------------------------------------------

enum class Mode { FirstSync, History };
struct ModeCase {
    const char* name;
    Mode mode;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// Files the same page once as a step of the first sync and once as a chat's history page. The
// messages must end up the same; what differs is that only the first sync links the session to a
// conversation, and only the history page is announced to the chat.
class CloudFilingTest : public CloudHistoryTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override {
        CloudHistoryTest::SetUp();
        connect();
        server->clearRequests();
        // Together with the line above it drops what the sign-in sent and posted, so the counts in
        // the cases start from zero.
        posted.clear();
    }
    bool history() const { return GetParam().mode == Mode::History; }

    // The reply to a request for the session at `index`, in the case's mode.
    void fileReply(int64_t index, const std::vector<Record>& records) {
        // Sets the current session before the request goes out: syncCloudMessage() takes no
        // argument and asks for the page of the session at this index.
        manager->syncIndex = index;
        // A real request is sent in both modes, as a page that no request awaits is ignored.
        // Calling reply() alone would file nothing.
        if (history()) {
            auto body = MISSyncCloudMessageProtocol::create();
            body->sessionIndex = manager->sessions[index]->sessionIndex;
            body->sessionType = manager->sessions[index]->sessionType;
            session->syncHistoryCloudMessage(body, historyWait, {});
        } else {
            // The first sync asks for the session's page and awaits it.
            session->syncCloudMessage();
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
    // Put into the store directly, without a conversation. The row alone must be enough for a
    // message with the same server id to be skipped.
    store->insertMessageWithMessage(stored);
    auto own = MISMessage::create();
    own->setMOriginateMessageID(9002);
    own->mSenderId = kTeacherId;
    store->insertMessageWithMessage(own);

    fileReply(0, {{.id = 9001, .sender = kParentA}, {.id = 9002, .sender = kTeacherId}});
    EXPECT_EQ(messageRows(9001), 1);
    EXPECT_EQ(messageRows(9002), 1);
    // A page whose messages are all skipped must not leave an empty conversation behind, neither
    // in memory nor in the store.
    EXPECT_EQ(chat->getTopicWithContactId(kParentA, 100), nullptr);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
    // In the first sync the page is stored all the same: the session counts as
    // downloaded, linked to no conversation, as its stored messages are in none.
    EXPECT_EQ(manager->sessions[0]->topicId, history() ? -1 : 0);
}

TEST_P(CloudFilingTest, AnUnknownSenderOrClassOrASessionWithoutIdsFilesNothing) {
    // The first session is a class that isn't in the cache, the second a person session without
    // ids. The page for the first holds one message of each unfilable kind: one from an unknown
    // sender and an own one to the unknown class.
    holdSessions({sessionOf(1, 0, {99}), sessionOf(0, 1, {})});
    fileReply(0, {{.id = 9001, .sender = kStranger}, {.id = 9002, .sender = kTeacherId}});
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(count("select count(*) from topic_table"), 0);
    // Messages left out for want of their contact or class: in the first sync the
    // session stays to be asked for again, once the contacts may know them.
    EXPECT_EQ(manager->sessions[0]->topicId, -1);
    EXPECT_EQ(storedSessions()[0], "1/0→-1");

    // A person session that names nobody: in the first sync it is marked as linked to
    // no conversation.
    fileReply(1, {{.id = 9003, .sender = kTeacherId}});
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    // 0 and not -1: this message lacks a receiver in the session itself, which no later contact
    // list could supply. Left at -1, the session would be fetched at every sign-in. A history page
    // does not touch the link in either case.
    EXPECT_EQ(manager->sessions[1]->topicId, history() ? -1 : 0);
    EXPECT_EQ(storedSessions()[1], history() ? "0/1→-1" : "0/1→0");
}

TEST_F(CloudHistoryTest, AnOwnMessageOfAThreePersonSessionMakesOneConversationTheNextOnesReuse) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA, kParentB, kTeacherB}), sessionOf(0, 1, {kParentB})});
    session->syncCloudMessage(); // the first sync awaits the page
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
    // The page's first message makes the conversation, so it is dated by the newest one,
    // 1600000300000 ms, here in seconds.
    EXPECT_EQ(rows->doubleForColumn("topic_create_time"), 1600000300.0);
    // The second message must find the conversation the first one made. A second row would mean
    // one conversation per message.
    EXPECT_FALSE(rows->next());
    rows->close();
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topicId}), 2);
    auto multi = std::dynamic_pointer_cast<MISTopicMulti>(chat->getTopicWithTopicId(topicId));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->receivers, (std::vector<int64_t>{kParentA, kParentB, kTeacherB}));
    EXPECT_EQ(count("select count(*) from topic_receiver_table where topic_id = ?", {topicId}), 3);
    // One receiver per listed id, accepted by the server.
    EXPECT_EQ(count("select count(*) from message_state_table where message_state = 1"), 6);
    // The link lets later history pages go to this conversation without a search by its members.
    // The other session has had no page yet and stays at -1.
    EXPECT_EQ(manager->sessions[0]->topicId, topicId);
    EXPECT_EQ(storedSessions(), (std::vector<std::string>{"0/0→" + std::to_string(topicId), "0/1→-1"}));
}

TEST_F(CloudHistoryTest, AHistoryPageOfASeveralPersonSessionGoesToTheConversationItIsLinkedTo) {
    connect();
    auto multi = MISTopicMulti::initWithReceiverId(-1, {kParentA, kParentB, kTeacherB});
    multi->mTopicTilte = "王妈妈等";
    // The conversation is created with -1 for want of an id; saveTopic() stores it and returns the
    // id that the session is then linked with.
    const int64_t topicId = chat->saveTopic(multi);
    auto linked = sessionOf(0, 4, {kParentA, kParentB, kTeacherB});
    linked->topicId = topicId;
    holdSessions({linked});
    // The request's body is left at its defaults, so it asks for index 0, while the reply names
    // session 0/4, the one held here with the link.
    session->syncHistoryCloudMessage(MISSyncCloudMessageProtocol::create(), historyWait, {});
    reply(0x2113, 0,
          cloudBody(0, 4, {{.id = 9001, .sender = kTeacherId, .timeMS = 1600000300000},
                           {.id = 9002, .sender = kTeacherId, .timeMS = 1600000200000}}));
    // The messages go by the session's link. Without it, own messages to three persons would need
    // a conversation of their own.
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topicId}), 2);
    // Checked on the object created above: the page was added to the conversation already in
    // memory, not to a copy loaded from the store.
    EXPECT_EQ(multi->mMsgs.size(), 2u);
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 1u);
}

TEST_P(CloudFilingTest, AReceivedMessageGoesToItsSendersConversationDatedByTheMessage) {
    holdSessions({sessionOf(0, 0, {kParentA})});
    fileReply(0, {{.id = 9001, .sender = kParentA, .timeMS = 1600000000999}});
    auto t = chat->getTopicWithContactId(kParentA, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "王妈妈");
    // The message's 1600000000999 ms are cut to whole seconds, not rounded up to the next one.
    EXPECT_EQ(t->mCreateTime, platform::Date{1600000000});
    ASSERT_EQ(t->mMsgs.size(), 1u);
    EXPECT_EQ(t->mMsgs[0]->mOriginateMessageID(), 9001);
    EXPECT_TRUE(t->mMsgs[0]->mReceivers.empty());
    // Messages from the history count as read. Otherwise a first sync would fill the badge with
    // old messages.
    EXPECT_EQ(t->unReadMsg(), 0);
    EXPECT_EQ(chat->unReadMessageCount.get(), 0);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {t->mTopicId}), 1);
    // Only the first sync writes the link. A history page files its messages and leaves the
    // session as it was.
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
    // The receivers are the members the class has in the contact cache, in the order of `users`.
    // The server's record names none of them, only the sender.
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
    // Kind 1 is the custom group. It is looked up apart from classes, which are kind 0.
    auto t = chat->getTopicWithContactId(kGroupId, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "家委会");
    ASSERT_EQ(t->mMsgs.size(), 1u);
    EXPECT_EQ(t->mMsgs[0]->mReceivers.size(), 2u);
}

// The sender is the teacher, so the sender can't tell where the message belongs. The partner is
// taken from the session's only id, both as the conversation and as the receiver.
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
    // This is the cached object itself, so clearing the alias here changes what the filing below
    // will find.
    auto parent = contacts->getContact(kParentB);
    parent->alias.clear();
    parent->contactName = "李强";
    holdSessions({sessionOf(0, 0, {kParentB})});
    session->syncCloudMessage(); // the first sync awaits the page
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kTeacherId}}));
    auto t = chat->getTopicWithContactId(kParentB, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mTopicTilte, "李强");
    // Rebuilds the list from the store, which is where an untitled conversation would drop out.
    // The lookup after it is the real check.
    chat->loadTopics();
    EXPECT_NE(chat->getTopicWithContactId(kParentB, 100), nullptr);
}

TEST_F(CloudHistoryTest, ASeveralPersonSessionWhoseFirstContactHasNoAliasIsTitledByName) {
    connect();
    auto parent = contacts->getContact(kParentA);
    parent->alias.clear();
    parent->contactName = "王芳";
    holdSessions({sessionOf(0, 0, {kParentA, kParentB})});
    session->syncCloudMessage(); // the first sync awaits the page
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kTeacherId}}));
    ASSERT_EQ(chat->topics().size(), 1u);
    // The title is built from the first listed contact plus 等. With the alias empty the name 王芳
    // steps in, where the title would otherwise be 等 alone.
    EXPECT_EQ(chat->topics()[0]->mTopicTilte, "王芳等");
}

// ---- History replies ----------------------------------------------------------------------------------

TEST_F(CloudHistoryTest, AHistoryReplyIsFiledAsOlderMessagesAndAnnouncedOnce) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA})});
    // The defaults are type 0 and index 0, which match the one session held.
    auto body = MISSyncCloudMessageProtocol::create();
    session->syncHistoryCloudMessage(body, historyWait, {});
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 0,
          cloudBody(0, 0, {{.id = 9002, .sender = kParentA, .timeMS = 1600000200000, .content = "新"},
                           {.id = 9001, .sender = kTeacherId, .timeMS = 1600000100000, .content = "旧"}}));
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 1u);
    // The flag must be down after the reply, or the next page of a first sync could be taken for a
    // chat's.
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
    // The index belongs to the first sync. A chat's page that moved it would make the sync skip a
    // session.
    EXPECT_EQ(manager->syncIndex, 0);
}

// A page that comes with no request of its kind in flight on this connection (the
// answer to a chat's request given up on, after its connection ended) is taken by no
// step of the sign-in, even where a chat's request left the sync index on a session:
// nothing filed, no further page or pull, no main page, no chat told.
TEST_F(CloudHistoryTest, AHistoryPageNoRequestAwaitsRunsNoSignInStep) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA})});
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kParentA}}));
    settleIO(0.1);
    EXPECT_EQ(server->requestCount(0x2112), 0u);
    EXPECT_EQ(server->requestCount(0x2107), 0u);
    EXPECT_EQ(counting->mainPages, 0);
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 0u);
    EXPECT_EQ(chat->getTopicWithContactId(kParentA, 100), nullptr);
    EXPECT_EQ(manager->syncIndex, 0);
}

// A chat asks for older messages while the sign-in's first sync fetches a page: the
// history request waits its turn, and each page is taken by the request that asked.
TEST_F(CloudHistoryTest, AHistoryRequestAskedDuringTheFirstSyncWaitsAndEachPageGoesToItsAsker) {
    contacts->available = true;
    ASSERT_NO_FATAL_FAILURE(signInWithSessionList(sessionListBody({{{kParentA}, {kParentB}}}, {}, {})));
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    auto older = MISSyncCloudMessageProtocol::create();
    older->sessionIndex = 0;
    session->syncHistoryCloudMessage(older, historyWait, {});
    // Gives a request sent too early the time to arrive, so the count of 1 means that it is being
    // held back.
    settleIO(0.1);
    EXPECT_EQ(server->requestCount(0x2112), 1u) << "the chat's request waits for the sync's page";
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 9001, .sender = kParentA}}));
    // The second request is the chat's, which goes out as soon as the sync's page is in. The order
    // on the wire is the sync's first session, the chat, then the sync's second session; the ids
    // 9001, 8001 and 9002 mark the three pages.
    ASSERT_TRUE(waitForRequests(0x2112, 2));
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 0u) << "the sync's page is the sync's";
    reply(0x2113, 0, cloudBody(0, 0, {{.id = 8001, .sender = kParentA}}));
    EXPECT_EQ(postedCount(MISNotifySynHistoryMessage), 1u);
    EXPECT_EQ(counting->mainPages, 0) << "the chat's page is no step of the sync";
    // The sync takes up its second session only after the chat's page has come, so there is one
    // page request in flight at a time.
    ASSERT_TRUE(waitForRequests(0x2112, 3));
    reply(0x2113, 0, cloudBody(0, 1, {{.id = 9002, .sender = kParentB}}));
    ASSERT_TRUE(waitForRequests(0x2107, 1));
    EXPECT_EQ(counting->mainPages, 1);
}

struct RefusedCase {
    const char* name;
    int64_t index; // of the conversation's session among two
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Two positions, because a refusal wrongly taken for a step of the sync would act differently:
// from the first session it would ask for the next page, from the last it would pull and show the
// main page.
class RefusedHistoryTest : public CloudHistoryTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedHistoryTest, ARefusedPageEndsTheRequestAndRunsNoStepOfTheFirstSync) {
    connect();
    holdSessions({sessionOf(0, 0, {kParentA}), sessionOf(0, 1, {kParentB})}, GetParam().index);
    auto body = MISSyncCloudMessageProtocol::create();
    body->sessionIndex = GetParam().index;
    session->syncHistoryCloudMessage(body, historyWait, {});
    ASSERT_TRUE(waitForRequests(0x2112, 1));
    reply(0x2113, 7, errorText("稍后再试"));
    settleIO(0.1);
    // A refusal is announced just like a page, so that a chat waiting for older messages learns
    // its request is over.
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
    // The body has the same layout as a history page and comes from a known sender, so only the
    // code 0x2115 keeps it from being filed. A refusal and a body too short to read follow, and
    // must pass just as quietly.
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
    // As both records have 45 bytes, this ends inside the second one. The count still says 2, and
    // the list must come out empty instead of holding the first record only.
    cut.resize(cut.size() - 10);
    auto negative = cloudBody(1, -1, {});
    // An empty page has six bytes and the last one is the count. 0x80 read as a signed byte is
    // -128.
    negative.back() = 0x80;
    // The second record of the whole page has type 4, for which an extra number is written after
    // the type. It has to be read as well, or the fields behind it would shift. In the negative
    // case a complete record follows the count and must still not be read.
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
        // The index stands before the records, so it is right even where they can't be read.
        // FFFFFFFF must give -1 and not 4294967295, since the field that holds it has 64 bits.
        EXPECT_EQ(body->sessionIndex, c.index);
        EXPECT_EQ(body->messages.size(), c.messages);
    }
}

} // namespace
} // namespace cloudhistorytest
