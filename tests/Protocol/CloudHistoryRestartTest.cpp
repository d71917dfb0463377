// The cloud history across launches, over the real session, contact book, session
// list, chat data handler and store, and the fake message server: a first sync that
// ran without a contact list, and a history page cut short by the end of the process.
#include "Protocol/ChatWire.h"
#include "Protocol/ContactWire.h"
#include "Protocol/SessionTestSupport.h"
#include "support/StoreKillPoint.h"

#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <atomic>
#include <memory>

namespace {

using namespace sessiontest;
using chatwire::cloudBody;
using chatwire::Record;
using chatwire::sessionListBody;

constexpr int64_t kColleagueB = 5;
constexpr int64_t kColleagueC = 6;
constexpr int64_t kColleagueD = 7;
constexpr int64_t kColleaguesClass = 70;

// The teacher's contact book: three colleagues, all in one class.
contactwire::ContactList restartContactBook() {
    contactwire::ContactList list;
    for (int64_t id : {kColleagueB, kColleagueC, kColleagueD}) list.teachers.push_back(contactwire::teacherRecord(id));
    list.classes = {contactwire::Group{kColleaguesClass, 0, "三年二班", {kColleagueB, kColleagueC, kColleagueD}}};
    return list;
}

class CloudHistoryRestartTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        useRealLists();
    }

    // The contact book, the session list and the chat data handler of the app itself.
    void useRealLists() {
        platform::Singletons::set<MISContactDataHandler>(std::make_shared<MISContactDataHandler>());
        platform::Singletons::set<MISSyncSessionManager>(std::make_shared<MISSyncSessionManager>());
    }

    // The server's history: a colleague's chat and a class, each page newest first.
    static std::vector<Record> pageOf(int8_t type) {
        if (type == 0)
            return {{.id = 9103, .sender = kColleagueB, .timeMS = 1600000300000, .content = "B3"},
                    {.id = 9102, .sender = kTeacherId, .timeMS = 1600000200000, .content = "B2"},
                    {.id = 9101, .sender = kColleagueB, .timeMS = 1600000100000, .content = "B1"}};
        return {{.id = 9202, .sender = kTeacherId, .timeMS = 1600000250000, .content = "C2"},
                {.id = 9201, .sender = kTeacherId, .timeMS = 1600000150000, .content = "C1"}};
    }

    // Serves the sign-in with the contact list given, the session list and the pages.
    void serve(const std::vector<uint8_t>& contactList) {
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        server->answer(0x1203, 0x1204, 0, contactList);
        server->answer(0x2110, 0x2111, 0, sessionListBody({{{kColleagueB}}}, {{{kColleaguesClass}}}, {}));
        server->onCommand(0x2112, [](const testsupport::FakeMessageServer::Request& r) {
            auto body = r.body();
            const int8_t type = body->readByte();
            const int32_t index = body->readInt();
            return std::vector<std::shared_ptr<MISMessagePacket>>{packetOf(0x2113, 0, cloudBody(type, index, pageOf(type)))};
        });
    }

    // Signs in and waits for the main page's pull: the first sync is over.
    void signInToTheMainPage() {
        const size_t pulls = server->requestCount(0x2107);
        connect();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) > pulls; }));
        driver.settle();
        ASSERT_TRUE(rootIs<MISMainViewController>());
    }

    // Quits and launches again on the same files (with `beforeLaunch` run on them in
    // between); the current user is read back from them.
    void relaunch(const std::function<void(const std::string&)>& beforeLaunch = {}) {
        const std::string path = MISSQLiteHandler::handler()->db()->databasePath();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        MISSQLiteHandler::handler()->releaseUserDB();
        session.reset();
        setting.reset();
        restartApp();
        if (beforeLaunch) beforeLaunch(path);
        installApp();
        useRealLists();
        ASSERT_EQ(setting->userId, kTeacherId);
        ASSERT_TRUE(setting->isAutoLogin);
    }

    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
    int64_t rowsOf(int64_t serverId) {
        return count("select count(*) from message_table where message_originate_id = ?", {serverId});
    }
    int64_t receiverRowsOf(int64_t serverId) {
        return count("select count(*) from message_state_table join message_table using (message_id) "
                     "where message_originate_id = ?",
                     {serverId});
    }
    // The texts of the conversation's stored messages, newest first.
    std::vector<std::string> textsIn(const std::shared_ptr<MISTopic>& t) {
        std::vector<std::string> texts;
        if (!t) return texts;
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery(
            "select message_content from message_table where message_topic_id = ? order by message_receive_time desc",
            {t->mTopicId});
        while (rs && rs->next()) texts.push_back(rs->stringForColumnIndex(0).value_or(""));
        return texts;
    }

    // Every message of the history stored once, in the conversation it belongs to,
    // and the sessions linked to them.
    void expectTheWholeHistory() {
        for (int64_t id : {9101, 9102, 9103, 9201, 9202}) EXPECT_EQ(rowsOf(id), 1) << id;
        EXPECT_EQ(count("select count(*) from message_table"), 5);
        auto chat = MISMessageDataHandler::handler();
        auto colleague = chat->getTopicWithContactId(kColleagueB, 100);
        auto cls = chat->getTopicWithContactId(kColleaguesClass, 0);
        ASSERT_TRUE(colleague && cls);
        EXPECT_EQ(textsIn(colleague), (std::vector<std::string>{"B3", "B2", "B1"}));
        EXPECT_EQ(textsIn(cls), (std::vector<std::string>{"C2", "C1"}));
        // One accepted receiver per member of the class, for each of its messages.
        for (int64_t id : {9201, 9202}) EXPECT_EQ(receiverRowsOf(id), 3) << id;
        EXPECT_EQ(count("select count(*) from message_sync_session_table where message_sync_session_topic_id < 1"), 0);
    }

    // The sign-in after that: the history is complete, no page is asked for again.
    void expectNothingAskedAtTheNextSignIn() {
        const size_t pages = server->requestCount(0x2112);
        const size_t pulls = server->requestCount(0x2107);
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
        advance(1.0);
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) > pulls; }));
        EXPECT_EQ(server->requestCount(0x2112), pages);
        EXPECT_EQ(count("select count(*) from message_table"), 5);
    }
};

// The contact list came garbled at the first sign-in: the first sync went on without
// contacts and could file none of the history. Those sessions stay to be asked for,
// and the launch that brings the contacts back files every message, once.
TEST_F(CloudHistoryRestartTest, HistoryFetchedWithoutContactsIsFiledWholeOnceTheContactsAreBack) {
    signedInTeacher();
    serve(testsupport::hex("7F FF FF FF 00 01"));
    ASSERT_NO_FATAL_FAILURE(signInToTheMainPage());
    EXPECT_EQ(count("select count(*) from message_table"), 0);
    EXPECT_EQ(count("select count(*) from message_sync_session_table where message_sync_session_topic_id = -1"), 2);

    ASSERT_NO_FATAL_FAILURE(relaunch());
    serve(restartContactBook().teacherBody());
    const size_t pages = server->requestCount(0x2112);
    ASSERT_NO_FATAL_FAILURE(signInToTheMainPage());
    EXPECT_EQ(server->requestCount(0x2112), pages + 2);
    ASSERT_NO_FATAL_FAILURE(expectTheWholeHistory());
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedAtTheNextSignIn());
}

// The process ended while the class's page was being filed, after two of the three
// receiver rows of its second message. Nothing of that page was kept, so the next
// launch asks for it again and files it whole.
TEST_F(CloudHistoryRestartTest, APageCutByTheEndOfTheProcessIsFiledWholeAtTheNextLaunch) {
    // The row of the own message to the colleague, the three of the first class
    // message, then the third of the second.
    testsupport::StoreKillPoint kill(std::to_string(kTeacherId) + ".sqlite", "message_state_table", 7);
    signedInTeacher();
    serve(restartContactBook().teacherBody());
    ASSERT_NO_FATAL_FAILURE(signInToTheMainPage());
    ASSERT_TRUE(kill.reached());

    ASSERT_NO_FATAL_FAILURE(relaunch([&](const std::string& path) { kill.restore(path); }));
    // What the end of the process left: the colleague's page whole, nothing of the class's.
    for (int64_t id : {9101, 9102, 9103}) EXPECT_EQ(rowsOf(id), 1) << id;
    EXPECT_EQ(rowsOf(9201), 0);
    EXPECT_EQ(rowsOf(9202), 0);
    EXPECT_EQ(count("select count(*) from message_state_table join message_table using (message_id) "
                    "where message_topic_id not in (select topic_id from topic_table)"),
              0);

    serve(restartContactBook().teacherBody());
    const size_t pages = server->requestCount(0x2112);
    ASSERT_NO_FATAL_FAILURE(signInToTheMainPage());
    EXPECT_EQ(server->requestCount(0x2112), pages + 1);
    ASSERT_NO_FATAL_FAILURE(expectTheWholeHistory());
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedAtTheNextSignIn());
}

// A message of a person session that could not be filed for want of its person: the
// page waits to be asked for again, and once the contacts know the person the message
// is in the chat. Each case leaves out one message in one way, and nothing else.
struct LeftOutCase {
    const char* name;
    std::vector<int64_t> sessionIds;
    Record message;
};

constexpr int64_t kLateColleague = 8;

class CloudHistoryLeftOutTest : public CloudHistoryRestartTest, public ::testing::WithParamInterface<LeftOutCase> {
protected:
    // Serves the sign-in with the contact list given and the case's one person session.
    void serveCase(const std::vector<uint8_t>& contactList) {
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        server->answer(0x1203, 0x1204, 0, contactList);
        const chatwire::SessionList persons(std::vector<std::vector<int64_t>>{GetParam().sessionIds});
        server->answer(0x2110, 0x2111, 0, sessionListBody(persons, {}, {}));
        const Record message = GetParam().message;
        server->onCommand(0x2112, [message](const testsupport::FakeMessageServer::Request& r) {
            auto body = r.body();
            const int8_t type = body->readByte();
            const int32_t index = body->readInt();
            return std::vector<std::shared_ptr<MISMessagePacket>>{
                packetOf(0x2113, 0, cloudBody(type, index, {message}))};
        });
    }
    // The case's message stored in a conversation the chat list holds.
    int64_t filedRows() {
        return count("select count(*) from message_table join topic_table on message_topic_id = topic_id "
                     "where message_originate_id = ?",
                     {GetParam().message.id});
    }
};

TEST_P(CloudHistoryLeftOutTest, ThePageIsAskedForAgainAndTheMessageFiledOnceThePersonIsKnown) {
    // The first sign-in knows nobody: its contact list came garbled.
    signedInTeacher();
    serveCase(testsupport::hex("7F FF FF FF 00 01"));
    ASSERT_NO_FATAL_FAILURE(signInToTheMainPage());
    EXPECT_EQ(rowsOf(GetParam().message.id), 0);
    EXPECT_EQ(count("select count(*) from message_sync_session_table where message_sync_session_topic_id = -1"), 1);

    ASSERT_NO_FATAL_FAILURE(relaunch());
    auto book = restartContactBook();
    book.teachers.push_back(contactwire::teacherRecord(kLateColleague));
    serveCase(book.teacherBody());
    const size_t pages = server->requestCount(0x2112);
    ASSERT_NO_FATAL_FAILURE(signInToTheMainPage());
    EXPECT_EQ(server->requestCount(0x2112), pages + 1);
    EXPECT_EQ(filedRows(), 1);
    EXPECT_EQ(count("select count(*) from message_sync_session_table where message_sync_session_topic_id < 1"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CloudHistoryLeftOutTest,
    ::testing::Values(
        LeftOutCase{"ReceivedFromAnUnknownPerson", {kLateColleague},
                    {.id = 9301, .sender = kLateColleague, .timeMS = 1600000100000, .content = "E1"}},
        LeftOutCase{"OwnToAnUnknownPerson", {kLateColleague},
                    {.id = 9302, .sender = kTeacherId, .timeMS = 1600000100000, .content = "T1"}},
        LeftOutCase{"OwnToSeveralWhoseFirstIsUnknown", {kLateColleague, kColleagueB, kColleagueC},
                    {.id = 9303, .sender = kTeacherId, .timeMS = 1600000100000, .content = "M1"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
