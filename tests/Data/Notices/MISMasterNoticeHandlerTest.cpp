// The notice handler: the recipient tree of the chosen identity, fetched over HTTP
// (or arriving as reply 0x6102), stored and rebuilt from the store; the received
// notices, homeworks and evaluations with the counts the message tab observes.
#include "Data/Notices/NoticeDataFixture.h"

#include "support/LoopbackHttpServer.h"

#include "Core/MISConfig.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISNHEModel.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>

using namespace noticedatatest;
using namespace sessiontest;

namespace {

// A tree of the notice-contacts service: schools "id:name", each with one class (type 1)
// and one teacher group (type 0) whose ids are the school's times 10 plus 1 and 2.
std::string treeJSON(const std::vector<int64_t>& schoolIds) {
    // For treeJSON({7}) the school has id 7, its class id 71 and its teacher group id 72. The
    // class comes first in the text, so a rebuilt tree with the teacher group in front shows that
    // the groups were sorted, not just kept in order. The teacher has no childrenId, avatar or
    // pinyin.
    nlohmann::json schools = nlohmann::json::array();
    for (int64_t id : schoolIds) {
        // The brace depth matters: nlohmann::json turns a list of string-and-value pairs into an
        // object, and other lists into an array. The extra pair of braces around a lone member
        // keeps "members" an array with one object in it.
        schools.push_back({{"groupId", id},
                           {"groupName", "学校" + std::to_string(id)},
                           {"isMaster", 1},
                           {"senderName", "王校长"},
                           {"groups",
                            {{{"groupId", id * 10 + 1},
                              {"groupName", "三班"},
                              {"groupType", 1},
                              {"members",
                               {{{"userId", 100}, {"childrenId", 900}, {"userName", "张妈妈"}, {"role", 2},
                                 {"avatar", "http://a/1.jpg"}, {"pinyin", "zmm"}}}}},
                             {{"groupId", id * 10 + 2},
                              {"groupName", "教研组"},
                              {"groupType", 0},
                              {"members", {{{"userId", 200}, {"userName", "李老师"}, {"role", 1}}}}}}}});
    }
    return nlohmann::json{{"groups", schools}}.dump();
}

// The protocol object is filled by its own JSON unpacking, so a tree a test stores directly has
// the same shape as one taken from an HTTP reply.
std::shared_ptr<MISMasterContactProtocol> tree(const std::vector<int64_t>& schoolIds) {
    auto contacts = MISMasterContactProtocol::create();
    contacts->clientUnpackJSONObject(nlohmann::json::parse(treeJSON(schoolIds)));
    return contacts;
}

// Joins the ids with single spaces in list order, so one string comparison checks both content and
// order: schools 1 and 2 give "1 2", an empty list gives "".
std::string schoolIdsOf(const std::vector<std::shared_ptr<MISMasterSchoolGroup>>& schools) {
    std::string out;
    for (const auto& s : schools) out += (out.empty() ? "" : " ") + std::to_string(s->schoolId);
    return out;
}

class MISMasterNoticeHandlerTest : public NoticeDataFixture {
protected:
    // The school ids of the stored tree rows of an identity, in storage order.
    std::string storedSchoolIds(int64_t zuqId = kMe) {
        // A query without a result set gives "" just like an identity without rows.
        std::string out;
        auto rs = store->queryAllMasterSchoolsWithZUQId(zuqId);
        while (rs && rs->next()) out += (out.empty() ? "" : " ") + std::to_string(rs->longLongIntForColumn("school_id"));
        return out;
    }

    // Reads the first column of the first row. A failed query or a missing row gives -1, so it
    // cannot pass for a count of 0.
    int64_t count(const std::string& sql) {
        auto rs = store->db()->executeQuery(sql);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    // Every change of the three counts, in order: "notice 2", "homework 0", …
    void observeCounts(const std::shared_ptr<MISMasterNoticeHandler>& handler) {
        // The lambdas write into this fixture, so the handler must not call them after the test
        // object is gone. The first argument is ignored and the second is the count now in force.
        // A reload tells a count even when it stays the same, which is why "notice 0" appears in
        // expectations for an empty list.
        handler->receiveNoticeCount.addObserver(this, [this](int64_t, int64_t v) { told.push_back("notice " + std::to_string(v)); });
        handler->receiveHomeworkCount.addObserver(this, [this](int64_t, int64_t v) { told.push_back("homework " + std::to_string(v)); });
        handler->receiveEvaluationCount.addObserver(this, [this](int64_t, int64_t v) { told.push_back("evaluation " + std::to_string(v)); });
    }

    // Cleared by a test between steps, so that each expectation covers the tellings of one step
    // only.
    std::vector<std::string> told;
};

// ---- The received lists ----------------------------------------------------------------------

TEST_F(MISMasterNoticeHandlerTest, TheMainPageAsksForTheReceivedListsOfKinds124WhileConnected) {
    signedInOnTheMainPage();
    // The requests are compared as a list, so their order counts too: kind 1, then 2, then 4,
    // which is the last argument of each expected request.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 3; }));
    EXPECT_EQ(sentHex(0x6105), (std::vector<std::string>{listRequestHex(0x6105, kMe, 1, 0, 1),
                                                         listRequestHex(0x6105, kMe, 1, 0, 2),
                                                         listRequestHex(0x6105, kMe, 1, 0, 4)}));
}

// At a start with auto-login the main page comes before the connection is made. The
// server answers the received lists only on a connection that has signed in, so the
// lists are asked for once the login has succeeded, not while still connecting.
TEST_F(MISMasterNoticeHandlerTest, AnAutomaticSignInAsksForTheReceivedListsOnceTheLoginSucceeded) {
    // These three settings must stand before loadPages(), which then goes straight to the main
    // page, as the assertion after it checks.
    contacts->available = true;
    sessions->stored = true;
    setting->hasShowedSplashView = true;
    // Atomic, so that the server callbacks may write them on another thread than the one that
    // reads them here.
    std::atomic<int> signedInConnection{0};
    std::atomic<int> askedBeforeSignIn{0};
    server->onCommand(0x1101, [&](const testsupport::FakeMessageServer::Request& request) {
        // Remembers which connection signed in. The list callback compares each request with it,
        // so a list asked for on any other connection is counted in askedBeforeSignIn and gets no
        // answer.
        signedInConnection = request.connection;
        return std::vector<std::shared_ptr<MISMessagePacket>>{packetOf(0x1102, 0, LoginReply{}.body())};
    });
    server->onCommand(0x6105, [&](const testsupport::FakeMessageServer::Request& request) {
        if (request.connection != signedInConnection) {
            ++askedBeforeSignIn;
            return std::vector<std::shared_ptr<MISMessagePacket>>{};
        }
        // The type is the last field needed, and each read moves the position forward, so the
        // fields before it must be read in exactly this order even though their values are
        // dropped.
        auto body = request.body();
        body->readLong(); // zuqid
        body->readByte(); // mode
        body->readLong(); // msgId
        body->readByte(); // count
        const int32_t type = body->readInt();
        // Each reply holds one item whose id is 10 plus its kind, so kinds 1, 2 and 4 give the ids
        // 11, 12 and 14 and a mix-up between the lists would show.
        return std::vector<std::shared_ptr<MISMessagePacket>>{
            packetOf(0x6106, 0, receivedListBody(1, {{10 + type, type}}, type))};
    });
    // Taken before the pages load. The checks rely on handler() giving the main page this same
    // object.
    auto handler = MISMasterNoticeHandler::handler();

    app->loadPages();
    ASSERT_TRUE(rootIs<MISMainViewController>());
    // The request count only proves that the requests arrived. Evaluations are asked for last, so
    // waiting for that list also gives the two earlier replies time to be stored.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 3 && !handler->receivedEvaluations.empty(); }));
    EXPECT_EQ(askedBeforeSignIn, 0);
    const auto codes = requestCodes();
    // Compares the positions of the first login and the first list request. If no login had been
    // sent, find() would return the end and the comparison would fail.
    EXPECT_LT(std::find(codes.begin(), codes.end(), 0x1101) - codes.begin(),
              std::find(codes.begin(), codes.end(), 0x6105) - codes.begin());
    EXPECT_EQ(idsOf(handler->receivedNotices), "11");
    EXPECT_EQ(idsOf(handler->receivedHomeworks), "12");
    EXPECT_EQ(idsOf(handler->receivedEvaluations), "14");
    // Leaves time for a second round of requests to show up, since the wait above ends as soon as
    // the third has come.
    settleIO(0.1);
    EXPECT_EQ(server->requestCount(0x6105), 3u) << "asked once";
}

// The session drops a request made while its socket is down only when it is not
// connecting; the handler asks nothing unless the session says it is connected.
struct DisconnectedSession : MISMessageHandler {
    int lists = 0;
    bool isConnected() const override { return false; }
    using MISMessageHandler::getNoticeMessageListWithProtocol;
    // Counts the requests that get through. An override hides the base class's other overloads of
    // the same name, so the using declaration is needed to keep them callable.
    bool getNoticeMessageListWithProtocol(const std::shared_ptr<MISNoticeMessageListProtocol>&) override {
        ++lists;
        return true;
    }
};

TEST_F(MISMasterNoticeHandlerTest, WithoutAConnectionNoListIsAskedFor) {
    auto disconnected = std::make_shared<DisconnectedSession>();
    // Set before handler() is called, so that the handler finds this session and not the
    // fixture's.
    platform::Singletons::set<MISMessageHandler>(disconnected);
    MISMasterNoticeHandler::handler()->fetchReceivedNHEDMessages();
    EXPECT_EQ(disconnected->lists, 0);
}

TEST_F(MISMasterNoticeHandlerTest, RepliesFillTheListsNewestFirstAndObserversSeeEachCountInOrder) {
    // Stored before the handler exists, because the handler reads its lists from the store when it
    // is created. The observers are added after that, so this first count of 1 is not among the
    // told values.
    storeReceived(1, 1);
    auto handler = MISMasterNoticeHandler::handler();
    EXPECT_EQ(handler->receiveNoticeCount.get(), 1) << "read at creation";
    observeCounts(handler);
    online();

    // The request has to come before the reply: the handler stores a list only in answer to a
    // request of its own.
    handler->requestNoticeMessageListWithMessageType(1);
    // Items 5 and 7 are of kind 1 and join the stored item 1, which gives "7 5 1". Item 6 is a
    // homework and item 8 an evaluation, although kind 1 was asked for: the kind of each item
    // decides its list. Item 9 is of kind 8, so the store ends with six rows while the lists show
    // five.
    reply(0x6106, 0, receivedListBody(1, {{5, 1}, {7, 1}, {6, 2}, {8, 4}, {9, 8}}, 1));
    EXPECT_EQ(idsOf(handler->receivedNotices), "7 5 1");
    EXPECT_EQ(idsOf(handler->receivedHomeworks), "6");
    EXPECT_EQ(idsOf(handler->receivedEvaluations), "8");
    EXPECT_EQ(told, (std::vector<std::string>{"notice 3", "homework 1", "evaluation 1"}));
    // Another kind is kept in the store, and shown in no list.
    EXPECT_EQ(store->queryAllReceivedMasterMessages(kMe).size(), 6u);

    told.clear();
    handler->requestNoticeMessageListWithMessageType(1);
    // A reply with a non-zero error code stores nothing and reloads nothing, so the observers stay
    // untold.
    reply(0x6106, 3, errorText("失败"));
    EXPECT_TRUE(told.empty());
}

// A list a notice page asked for is the page's to store: the handler, whose own requests
// are not answered yet, leaves it alone.
TEST_F(MISMasterNoticeHandlerTest, AListAnotherAskerAskedForIsNotStoredByTheHandler) {
    auto handler = MISMasterNoticeHandler::handler();
    online();
    MISRequestWait page;
    auto list = MISNoticeMessageListProtocol::create();
    list->type = 2;
    // The page's request goes out first and is answered first. The handler's own request for kind
    // 1 is still open when that reply comes, and must not take it; only the second reply belongs
    // to the handler.
    session->getNoticeMessageListWithProtocol(list, page, {});
    handler->requestNoticeMessageListWithMessageType(1);
    reply(0x6106, 0, receivedListBody(1, {{6, 2}}, 2));
    EXPECT_TRUE(store->queryAllReceivedMasterMessages(kMe).empty());
    EXPECT_TRUE(handler->receivedHomeworks.empty());
    reply(0x6106, 0, receivedListBody(1, {{5, 1}}, 1));
    EXPECT_EQ(idsOf(handler->receivedNotices), "5");
}

TEST_F(MISMasterNoticeHandlerTest, APushIsKeptOnlyForTheChosenIdentityAndTheListsAreReloadedEitherWay) {
    auto handler = MISMasterNoticeHandler::handler();
    observeCounts(handler);
    online();
    // A push needs no request before it. This one is addressed to the other identity, so the
    // record is not kept, yet the reload still tells all three counts, here as zeros.
    reply(0x6107, 0, receivedRecord(12, 2, kOther));
    EXPECT_TRUE(handler->receivedHomeworks.empty());
    EXPECT_EQ(told, (std::vector<std::string>{"notice 0", "homework 0", "evaluation 0"}));

    told.clear();
    reply(0x6107, 0, receivedRecord(12, 2, kMe));
    EXPECT_EQ(idsOf(handler->receivedHomeworks), "12");
    EXPECT_EQ(told, (std::vector<std::string>{"notice 0", "homework 1", "evaluation 0"}));
}

TEST_F(MISMasterNoticeHandlerTest, AFinishedDeletionReloadsTheLists) {
    storeReceived(3, 4);
    auto handler = MISMasterNoticeHandler::handler();
    // Deletes the row behind the handler's back. The count stays 1 until the notification is
    // posted, because the handler does not watch the store itself.
    store->deleteReceivedNoticeMessageWithReceivedId(3, kMe);
    EXPECT_EQ(handler->receiveEvaluationCount.get(), 1);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISDeleteNoHoEvSuccessFinishedNotification);
    EXPECT_EQ(handler->receiveEvaluationCount.get(), 0);
    EXPECT_TRUE(handler->receivedEvaluations.empty());
}

TEST_F(MISMasterNoticeHandlerTest, LogoutZeroesTheCountsUntoldAndDeletesTheTreeAndThisIdentitysItems) {
    store->insertMasterContacts(tree({1}), kMe);
    storeReceived(1, 1);
    storeReceived(2, 2);
    // An item of another identity, which the logout of this one must leave in the store.
    storeReceived(3, 1, kOther);
    auto handler = MISMasterNoticeHandler::handler();
    ASSERT_EQ(schoolIdsOf(handler->masterSchools), "1");
    ASSERT_EQ(handler->receiveNoticeCount.get(), 1);
    observeCounts(handler);

    // The counts drop to 0 without a word to the observers, so told stays empty although they are
    // still registered; the reload at the end reaches them again.
    handler->logout();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(handler->receiveNoticeCount.get(), 0);
    EXPECT_EQ(handler->receiveHomeworkCount.get(), 0);
    EXPECT_TRUE(handler->receivedNotices.empty());
    EXPECT_TRUE(handler->receivedHomeworks.empty());
    EXPECT_TRUE(handler->masterSchools.empty());
    EXPECT_TRUE(handler->masterSchoolsCache.empty());
    EXPECT_EQ(handler->senderName, "");
    EXPECT_FALSE(handler->isMaster);
    // Counts whole tables, not the rows of one identity. Only kMe's tree was stored, so schools,
    // classes and contacts must all be gone.
    for (const char* table : {"master_school_table", "master_class_table", "master_contact_table"})
        EXPECT_EQ(count(std::string("select count(*) from ") + table), 0) << table;
    EXPECT_TRUE(store->queryAllReceivedMasterMessages(kMe).empty());
    EXPECT_EQ(idsOf(store->queryAllReceivedMasterMessages(kOther)), "3");

    // The next reload tells the observers again.
    storeReceived(4, 1);
    handler->loadNHEDMessagesFromDB();
    EXPECT_EQ(told, (std::vector<std::string>{"notice 1", "homework 0", "evaluation 0"}));
}

// ---- The recipient tree --------------------------------------------------------------------------

TEST_F(MISMasterNoticeHandlerTest, TheTreeIsRebuiltFromTheStoreWithTeacherGroupsFirst) {
    // The same tree is stored twice on purpose: an insert replaces the identity's earlier tree, so
    // the ids stay "1 2" and each group and member appears once.
    store->insertMasterContacts(tree({1, 2}), kMe);
    store->insertMasterContacts(tree({1, 2}), kMe);
    auto handler = MISMasterNoticeHandler::handler();
    ASSERT_EQ(schoolIdsOf(handler->masterSchools), "1 2");
    const auto& school = *handler->masterSchools[0];
    EXPECT_EQ(school.schoolName, "学校1");
    EXPECT_EQ(school.isMaster, 1);
    EXPECT_EQ(school.senderName, "王校长");
    // sortedGroups() returns a pointer, so it is asserted before its lists are read.
    const auto* groups = school.sortedGroups();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->teacherGroups.size(), 1u);
    ASSERT_EQ(groups->classes.size(), 1u);
    const auto& teachers = *groups->teacherGroups[0];
    // School 1 gives its teacher group the id 1 * 10 + 2 = 12 and its class the id 11. The type
    // sorts them: 0 goes to teacherGroups, 1 to classes.
    EXPECT_EQ(teachers.classId, 12);
    EXPECT_EQ(teachers.schoolId, 1);
    EXPECT_EQ(teachers.className, "教研组");
    const auto& cls = *groups->classes[0];
    EXPECT_EQ(cls.classId, 11);
    EXPECT_EQ(cls.classType, 1);
    ASSERT_EQ(cls.members.size(), 1u);
    const auto& member = *cls.members[0];
    EXPECT_EQ(member.userId, 100);
    EXPECT_EQ(member.childrenId, 900);
    EXPECT_EQ(member.userName, "张妈妈");
    EXPECT_EQ(member.role, 2);
    EXPECT_EQ(member.avatar, "http://a/1.jpg");
    EXPECT_EQ(member.pinyin, "zmm");
    // The JSON of a member names no class; the id comes from the group the member stands in, as
    // the schoolId of a group comes from its school.
    EXPECT_EQ(member.classId, 11);
    // The cache is keyed by school id and shares the objects of the list, so a change made through
    // one is seen through the other.
    EXPECT_EQ(handler->masterSchoolsCache.at(2), handler->masterSchools[1]);
    EXPECT_EQ(handler->senderName, "王校长");
    EXPECT_TRUE(handler->isMaster);
}

TEST_F(MISMasterNoticeHandlerTest, ASchoolOfOneKindOfGroupStillHasBothLists) {
    auto contacts = MISMasterContactProtocol::create();
    // Names, senders and members are left out as well, so the tree must also be unpacked and
    // stored without them.
    contacts->clientUnpackJSONObject(nlohmann::json::parse(R"({"groups": [
        {"groupId": 1, "groups": [{"groupId": 11, "groupType": 0}]},
        {"groupId": 2, "groups": [{"groupId": 21, "groupType": 1}]}]})"));
    store->insertMasterContacts(contacts, kMe);
    auto handler = MISMasterNoticeHandler::handler();
    ASSERT_EQ(handler->masterSchools.size(), 2u);
    EXPECT_EQ(handler->masterSchools[0]->sortedGroups()->teacherGroups.size(), 1u);
    EXPECT_TRUE(handler->masterSchools[0]->sortedGroups()->classes.empty());
    EXPECT_TRUE(handler->masterSchools[1]->sortedGroups()->teacherGroups.empty());
    EXPECT_EQ(handler->masterSchools[1]->sortedGroups()->classes.size(), 1u);
}

TEST_F(MISMasterNoticeHandlerTest, ATreeReplyOverTheSessionIsStoredAndFillsAnEmptyTree) {
    auto handler = MISMasterNoticeHandler::handler();
    online();
    // One school with its id, name, master flag and sender, then one group with its id, name and
    // type, and last a member count of 0. The fields carry no names, so their order is the format.
    const auto body = i32(1) + i64(5) + field("一中") + i32(0) + field("王") + i32(1) + i64(51) + field("三班") +
                      i32(1) + i32(0);
    reply(0x6102, 0, body);
    EXPECT_EQ(storedSchoolIds(), "5");
    ASSERT_EQ(schoolIdsOf(handler->masterSchools), "5");
    EXPECT_EQ(handler->masterSchools[0]->sortedGroups()->classes.at(0)->classId, 51);

    // A filled tree stays as it is; the newer one waits in the store.
    reply(0x6102, 0, i32(1) + i64(6) + field("二中") + i32(0) + field("王") + i32(0));
    EXPECT_EQ(storedSchoolIds(), "6");
    EXPECT_EQ(schoolIdsOf(handler->masterSchools), "5");
    // Empties the tree in memory, so the same reply that only reached the store before now fills
    // it too.
    handler->logout();
    reply(0x6102, 0, i32(1) + i64(6) + field("二中") + i32(0) + field("王") + i32(0));
    EXPECT_EQ(schoolIdsOf(handler->masterSchools), "6");
}

struct TreeReplyCase {
    const char* name;
    std::string body;
    // When true, the test changes to kOther after the handler is created and stores a tree for it,
    // while the reply is still the one for kMe.
    bool identityChanged;
    const char* storedAfter; // the stored school ids; "1" is the tree stored before
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TreeReplyCase. It
// prints the case name in place of the raw bytes of the struct.
void PrintTo(const TreeReplyCase& c, std::ostream* os) { *os << c.name; }

// An empty "groups" array is a valid answer and clears the stored tree. A missing "groups", one
// that is not an array, or text that does not parse leaves the tree as it was.
const TreeReplyCase kTreeReplies[] = {
    {"ATree", treeJSON({2, 3}), false, "2 3"},
    {"AnEmptyGroupsArray", R"({"groups": []})", false, ""},
    {"NotJSON", "<html>502 Bad Gateway</html>", false, "1"},
    {"CutOffJSON", R"({"groups": [{"groupId": 2)", false, "1"},
    {"NoGroups", R"({})", false, "1"},
    {"GroupsNotAnArray", R"({"groups": 3})", false, "1"},
    {"AnArray", R"([{"groups": []}])", false, "1"},
    {"NestedTooDeep", R"({"groups": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}", false, "1"},
    {"ForTheIdentityBefore", treeJSON({2}), true, "1"},
};

class NoticeContactsReplyTest : public MISMasterNoticeHandlerTest,
                                public ::testing::WithParamInterface<TreeReplyCase> {};

TEST_P(NoticeContactsReplyTest, OnlyATreeForTheCurrentIdentityReplacesTheStoredOne) {
    const TreeReplyCase& c = GetParam();
    store->insertMasterContacts(tree({1}), kMe);
    auto handler = MISMasterNoticeHandler::handler();
    if (c.identityChanged) {
        chooseIdentity(kOther);
        store->insertMasterContacts(tree({1}), kOther);
    }
    // The second argument is the identity the tree was asked for. With identityChanged the current
    // one is kOther, so the reply is dropped and kOther's own tree is the one checked.
    handler->noticeContactsReplyReceived(c.body, kMe);
    EXPECT_EQ(storedSchoolIds(c.identityChanged ? kOther : kMe), c.storedAfter);
    // The tree in memory was filled at creation and stays.
    EXPECT_EQ(schoolIdsOf(handler->masterSchools), "1");
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Replies, NoticeContactsReplyTest, ::testing::ValuesIn(kTreeReplies),
                         [](const auto& info) { return std::string(info.param.name); });

class NoticeContactsHttpTest : public MISMasterNoticeHandlerTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, then the service address is pointed at the loopback
        // server. Every path a test answers therefore starts with "/vorn".
        MISMasterNoticeHandlerTest::SetUp();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::NoticeContacts, http.baseURL() + "/vorn");
    }

    testsupport::LoopbackHttpServer http;
};

TEST_F(NoticeContactsHttpTest, TheTreeOfTheChosenIdentityIsFetchedStoredAndFillsAnEmptyTree) {
    http.answer("/vorn/getContactList", 200, treeJSON({7}));
    auto handler = MISMasterNoticeHandler::handler();
    ASSERT_TRUE(handler->masterSchools.empty());
    handler->getNoticeContacts();
    ASSERT_TRUE(runUntil([&] { return !handler->masterSchools.empty(); }));
    EXPECT_EQ(schoolIdsOf(handler->masterSchools), "7");
    EXPECT_EQ(storedSchoolIds(), "7");
    EXPECT_EQ(http.requestsTo("/vorn/getContactList").at(0).params.at("zuqId"), std::to_string(kMe));
}

TEST_F(NoticeContactsHttpTest, AFailedRequestKeepsTheStoredTree) {
    // The body is a good tree on purpose, so only the status 500 can be the reason for refusing
    // it.
    http.answer("/vorn/getContactList", 500, treeJSON({7}));
    store->insertMasterContacts(tree({1}), kMe);
    MISMasterNoticeHandler::handler()->getNoticeContacts();
    ASSERT_TRUE(runUntil([&] { return http.requestCount("/vorn/getContactList") == 1; }));
    // The count above shows only that the request arrived. The pause lets the reply be handled,
    // since a check made at once would pass before anything could be overwritten.
    settleIO(0.3);
    EXPECT_EQ(storedSchoolIds(), "1");
}

// A tree nested 100,000 lists deep, as a hostile server could send it at every load of
// the main page: refused as a malformed reply, the stored tree stays.
TEST_F(NoticeContactsHttpTest, ATreeNestedBeyondAnyRealOneIsRefusedAndKeepsTheStoredTree) {
    // The brackets are balanced, so the text is well-formed JSON and differs from the cut-off
    // case: what has to stop it is its depth or shape.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    http.answer("/vorn/getContactList", 200, R"({"error_code":0,"groups":)" + deep + "}");
    store->insertMasterContacts(tree({1}), kMe);
    auto handler = MISMasterNoticeHandler::handler();
    handler->getNoticeContacts();
    ASSERT_TRUE(runUntil([&] { return http.requestCount("/vorn/getContactList") == 1; }));
    settleIO(0.3);
    EXPECT_EQ(storedSchoolIds(), "1");
    EXPECT_EQ(schoolIdsOf(handler->masterSchools), "1");
    // The next load with a real tree goes on as ever.
    http.answer("/vorn/getContactList", 200, treeJSON({7}));
    // The same handler asks again, which shows that a refused reply does not block later requests.
    // Only the store is awaited, because the filled tree in memory stays as it is.
    handler->getNoticeContacts();
    ASSERT_TRUE(runUntil([&] { return storedSchoolIds() == "7"; }));
}

TEST_F(NoticeContactsHttpTest, AReplyThatComesAfterTheIdentityChangedIsDropped) {
    http.answer("/vorn/getContactList", 200, treeJSON({7}));
    // Holds the reply back, so that the identity can change between request and answer. The order
    // is fixed: wait for the request, change the identity, then release.
    http.hold();
    store->insertMasterContacts(tree({1}), kOther);
    auto handler = MISMasterNoticeHandler::handler();
    handler->getNoticeContacts();
    ASSERT_TRUE(runUntil([&] { return http.requestCount("/vorn/getContactList") == 1; }));
    chooseIdentity(kOther);
    http.release();
    settleIO(0.3);
    // School 7 must reach neither identity: kOther keeps its own tree and kMe, for whom it was
    // fetched, still has none. The tree in memory was empty at creation and stays so.
    EXPECT_EQ(storedSchoolIds(kOther), "1");
    EXPECT_EQ(storedSchoolIds(kMe), "");
    EXPECT_TRUE(handler->masterSchools.empty());
}

} // namespace
