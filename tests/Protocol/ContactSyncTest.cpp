// Contact synchronisation over the fake message server with the real contact data
// handler and real files: the contact step of sign-in, list replies applied by the
// session's flags, acknowledgements, pushes, the server's full reload and the manual
// reload with what ends it.
#include "Protocol/ChatWire.h"
#include "Protocol/ContactWire.h"
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactUser.h"
#include "Platform/ui/UILabel.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace sessiontest;
using contactwire::ContactList;
using contactwire::teacherRecord;
using testsupport::hex;
using testsupport::toHex;

ContactList listOf(std::vector<int64_t> teacherIds) {
    ContactList list;
    for (int64_t id : teacherIds) list.teachers.push_back(teacherRecord(id));
    return list;
}

// The body of an acknowledgement: count, then the ids.
std::vector<uint8_t> ackBody(const std::vector<int64_t>& ids) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendInt(static_cast<int32_t>(ids.size()));
        for (int64_t id : ids) p.appendLong(id);
    });
}

class ContactSyncTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        book = std::make_shared<MISContactDataHandler>();
        platform::Singletons::set<MISContactDataHandler>(book);
    }

    // Contacts the device stored in an earlier session.
    void storeContacts(const ContactList& list) {
        auto body = MISContactTeacherProtocol::create();
        auto packet = MISMessagePacket::initWithData(list.teacherBody());
        body->unpackFrom(*packet);
        book->saveContactToDBTeacher(*body, false);
    }

    // Answers every contact list request with `list`.
    void answerListRequests(const ContactList& list, int16_t resultCode = 0) {
        server->answer(0x1203, 0x1204, resultCode, resultCode == 0 ? list.teacherBody() : errorText("稍后再试"));
    }

    // Auto-login with the login reply's two flags, until the login success is announced.
    void signIn(int8_t bSynContactSign, int8_t bSynSign) {
        LoginReply reply;
        reply.bSynContactSign = bSynContactSign;
        reply.bSynSign = bSynSign;
        server->answer(0x1101, 0x1102, 0, reply.body());
        const size_t logins = postedCount(MISNotifyLoginSucess);
        connect();
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLoginSucess) > logins; }));
    }

    std::vector<int64_t> storedContactIds() {
        std::vector<int64_t> ids;
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery("select contact_id from contact_table order by rowid");
        while (rs && rs->next()) ids.push_back(rs->longLongIntForColumnIndex(0));
        return ids;
    }

    std::vector<std::string> acknowledgements() const {
        std::vector<std::string> sent;
        for (const auto& r : server->requestsWithCode(0x1205)) sent.push_back(toHex(r.bytes));
        return sent;
    }
    static std::string ack(const std::vector<int64_t>& ids) { return requestHex(0x1205, ackBody(ids)); }
    static std::string bodilessAck() { return requestHex(0x1205, {}); }

    bool waitForRequests(int16_t code, size_t count) {
        return runUntil([&] { return server->requestCount(code) >= count; });
    }

    std::shared_ptr<MISContactDataHandler> book;
};

TEST_F(ContactSyncTest, TheThreeListRequestsCarryTheirSynTypeAndPushBytes) {
    firstSignIn();
    connect();
    server->clearRequests();
    session->getContactTeacher(1, true);
    session->getContactFamily(2, false);
    session->getContactStudent(1, false);
    ASSERT_TRUE(runUntil([&] { return server->requestCount() == 3; }));
    const auto requests = server->requests();
    EXPECT_EQ(toHex(requests[0].bytes), requestHex(0x1203, hex("01 01")));
    EXPECT_EQ(toHex(requests[1].bytes), requestHex(0x1211, hex("02 00")));
    EXPECT_EQ(toHex(requests[2].bytes), requestHex(0x1273, hex("01 00")));
}

// ---- The contact step of sign-in ---------------------------------------------------------------

struct SignInCase {
    const char* name;
    bool stored;
    int8_t bSynContactSign;
    int8_t bSynSign;
    const char* sent; // the body of the 0x1203 sent, nullptr for none
    bool syncPage;
    std::vector<int64_t> storedAfter;
    std::vector<int64_t> acknowledged; // empty: no acknowledgement
};
void PrintTo(const SignInCase& c, std::ostream* os) { *os << c.name; }

class ContactSignInTest : public ContactSyncTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(ContactSignInTest, TheContactStepAsksAppliesAndGoesOnWithTheCloudHistory) {
    const SignInCase& c = GetParam();
    signedInTeacher();
    if (c.stored) storeContacts(listOf({1}));
    answerListRequests(listOf({2}));
    ASSERT_NO_FATAL_FAILURE(signIn(c.bSynContactSign, c.bSynSign));
    driver.settle();
    if (c.syncPage) {
        auto page = std::dynamic_pointer_cast<MISSyncUserDataViewController>(window->rootViewController());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->progressLable()->text(), "0%");
    }

    // No cloud session is stored: the cloud-history step asks for the sessions.
    ASSERT_TRUE(waitForRequests(0x2110, 1));
    settleIO(0.1);
    if (c.sent) {
        ASSERT_EQ(server->requestCount(0x1203), 1u);
        EXPECT_EQ(toHex(server->requestsWithCode(0x1203)[0].bytes), requestHex(0x1203, hex(c.sent)));
    } else {
        EXPECT_EQ(server->requestCount(0x1203), 0u);
    }
    EXPECT_EQ(storedContactIds(), c.storedAfter);
    for (int64_t id : c.storedAfter) EXPECT_NE(book->getContact(id), nullptr) << id;
    if (c.acknowledged.empty()) {
        EXPECT_TRUE(acknowledgements().empty());
    } else {
        EXPECT_EQ(acknowledgements(), std::vector<std::string>{ack(c.acknowledged)});
        // The acknowledgement goes before the cloud-history step.
        const auto codes = requestCodes();
        EXPECT_LT(std::find(codes.begin(), codes.end(), 0x1205), std::find(codes.begin(), codes.end(), 0x2110));
    }
    EXPECT_EQ(server->requestCount(0x2110), 1u);
    // The first-sync page stays until the cloud history is in.
    EXPECT_EQ(rootIs<MISSyncUserDataViewController>(), c.syncPage);
}

INSTANTIATE_TEST_SUITE_P(
    SignIns, ContactSignInTest,
    ::testing::Values(SignInCase{"NothingStored", false, 0, 0, "02 00", true, {2}, {}},
                      SignInCase{"StoredNoChanges", true, 0, 0, nullptr, false, {1}, {}},
                      SignInCase{"StoredWithChanges", true, 0, 1, "01 00", false, {1, 2}, {1002}},
                      SignInCase{"WholeListAskedFor", true, 1, 0, "02 00", true, {2}, {}},
                      SignInCase{"WholeListWithChanges", true, 1, 1, "02 00", true, {1, 2}, {1002}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactSyncTest, AFailedListReplyAtSignInStoresNothingAndStillReachesTheMainPage) {
    signedInTeacher();
    sessions->stored = true;
    answerListRequests({}, 1);
    ASSERT_NO_FATAL_FAILURE(signIn(0, 0));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2107) == 1; }));
    driver.settle();
    EXPECT_TRUE(rootIs<MISMainViewController>());
    EXPECT_TRUE(storedContactIds().empty());
    EXPECT_TRUE(acknowledgements().empty());
}

// ---- Pushes ----------------------------------------------------------------------------------

TEST_F(ContactSyncTest, APushIsMergedAndAcknowledgedTwiceWithTheIdsInTheirOrder) {
    signedInTeacher();
    storeContacts(listOf({1, 2}));
    sessions->stored = true;
    ASSERT_NO_FATAL_FAILURE(signIn(0, 0));

    ContactList push;
    push.pubAccounts.resize(2);
    push.pubAccounts[0].accountId = 5000000000;
    push.pubAccounts[0].relaId = 11;
    push.pubAccounts[1].accountId = 7;
    push.pubAccounts[1].relaId = 12;
    push.teachers = {teacherRecord(3)};
    push.students = {teacherRecord(4)};
    push.students[0].type = 3;
    push.deleted = {1001};
    reply(0x1222, 0, push.teacherBody());
    ASSERT_TRUE(waitForRequests(0x1205, 2));
    EXPECT_EQ(acknowledgements(), (std::vector<std::string>{ack({5000000000, 7, 1003, 1004, 1001}), bodilessAck()}));
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{2, 5000000000, 7, 3, 4}));
    // Rebuilt: the deleted contact is gone from memory, the new ones are held.
    EXPECT_EQ(book->getContact(1), nullptr);
    EXPECT_NE(book->getContact(4), nullptr);
    EXPECT_EQ(book->publicAccounts.size(), 2u);
    // Neither the flags nor the cloud-history step come into it.
    EXPECT_EQ(server->requestCount(0x2110), 0u);
}

struct PushCase {
    const char* name;
    int16_t code;
    bool teacherForm;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class ContactPushTest : public ContactSyncTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ContactPushTest, AnEmptyPushIsAcknowledgedWithCountZeroAndAFailedOneNotAtAll) {
    signedInTeacher();
    storeContacts(listOf({1}));
    sessions->stored = true;
    ASSERT_NO_FATAL_FAILURE(signIn(0, 0));

    reply(GetParam().code, 3, errorText("错误"));
    settleIO(0.1);
    EXPECT_TRUE(acknowledgements().empty());

    const ContactList empty;
    reply(GetParam().code, 0, GetParam().teacherForm ? empty.teacherBody() : empty.familyBody());
    ASSERT_TRUE(waitForRequests(0x1205, 2));
    EXPECT_EQ(acknowledgements(), (std::vector<std::string>{ack({}), bodilessAck()}));

    ContactList one;
    one.parents.resize(1);
    one.parents[0].userId = 9;
    one.parents[0].relaId = 1009;
    reply(GetParam().code, 0, GetParam().teacherForm ? one.teacherBody() : one.familyBody());
    ASSERT_TRUE(waitForRequests(0x1205, 4));
    EXPECT_EQ(acknowledgements()[2], ack({1009}));
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 9}));
    EXPECT_NE(book->getContact(9), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Forms, ContactPushTest,
                         ::testing::Values(PushCase{"TeacherSide", 0x1222, true}, PushCase{"FamilySide", 0x1224, false},
                                           PushCase{"StudentSide", 0x1276, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactSyncTest, AFriendAcceptedByAPushIsGreetedOnce) {
    signedInTeacher();
    storeContacts(listOf({1}));
    sessions->stored = true;
    ASSERT_NO_FATAL_FAILURE(signIn(0, 0));
    auto chat = MISMessageDataHandler::handler();
    const int64_t unread = chat->unReadMessageCount.get();

    reply(0x1222, 0, listOf({5}).teacherBody());
    ASSERT_TRUE(waitForRequests(0x1205, 2));
    auto topic = chat->getTopicWithContactId(5, static_cast<int16_t>(MISTopicReceiverType::Contact));
    ASSERT_NE(topic, nullptr);
    ASSERT_EQ(topic->mMsgs.size(), 1u);
    EXPECT_EQ(topic->mMsgs[0]->mContent, "你好，我通过了你的好友验证请求，现在我们可以开始对话啦。");
    EXPECT_EQ(topic->mMsgs[0]->mSenderId, 5);
    EXPECT_EQ(topic->unReadMsg(), 1);
    EXPECT_EQ(chat->unReadMessageCount.get(), unread + 1);
    EXPECT_EQ(book->getContact(5)->contactFriendState, 1);
    auto state = MISSQLiteHandler::handler()->db()->executeQuery(
        "select contact_friend_state from contact_table where contact_id = 5");
    ASSERT_TRUE(state && state->next());
    EXPECT_EQ(state->intForColumnIndex(0), 1);

    // The same push again: a friend already, greeted no more.
    reply(0x1222, 0, listOf({5}).teacherBody());
    ASSERT_TRUE(waitForRequests(0x1205, 4));
    auto messages =
        MISSQLiteHandler::handler()->db()->executeQuery("select count(*) from message_table where message_sender_id = 5");
    ASSERT_TRUE(messages && messages->next());
    EXPECT_EQ(messages->longLongIntForColumnIndex(0), 1);
    EXPECT_EQ(chat->unReadMessageCount.get(), unread + 1);
}

// ---- Other list forms, and the server's full reload ------------------------------------------------

struct FormCase {
    const char* name;
    int16_t code;
    bool teacherForm;
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class ContactListFormTest : public ContactSyncTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ContactListFormTest, EveryListFormIsAppliedByTheSameFlags) {
    signedInTeacher();
    storeContacts(listOf({1}));
    answerListRequests(listOf({2}));
    // The session list is answered: the cloud step may be asked again.
    server->answer(0x2110, 0x2111, 0, chatwire::sessionListBody({}, {}, {}));
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, 1));

    // With bSynSign: merged and acknowledged, then the cloud step once more.
    const ContactList list = listOf({3});
    reply(GetParam().code, 0, GetParam().teacherForm ? list.teacherBody() : list.familyBody());
    ASSERT_TRUE(waitForRequests(0x2110, 2));
    EXPECT_EQ(acknowledgements(), (std::vector<std::string>{ack({1002}), ack({1003})}));
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Forms, ContactListFormTest,
                         ::testing::Values(FormCase{"TeacherSide", 0x1204, true}, FormCase{"FamilySide", 0x1212, false},
                                           FormCase{"StudentSide", 0x1274, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactSyncTest, TheServersFullReloadIsMergedAndAcknowledgedAndRunsTheCloudStepAgain) {
    signedInTeacher();
    storeContacts(listOf({1}));
    answerListRequests(listOf({2}));
    // The session list is answered: the cloud step may be asked again.
    server->answer(0x2110, 0x2111, 0, chatwire::sessionListBody({}, {}, {}));
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, 1));

    answerListRequests(listOf({3}));
    reply(0x1266, 0, {});
    ASSERT_TRUE(waitForRequests(0x2110, 2));
    const auto requests = server->requestsWithCode(0x1203);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(toHex(requests[1].bytes), requestHex(0x1203, hex("02 00")));
    // A whole list while bSynSign is set: stored contacts it does not name stay.
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(acknowledgements(), (std::vector<std::string>{ack({1002}), ack({1003})}));
}

// ---- The manual reload ---------------------------------------------------------------------------

TEST_F(ContactSyncTest, AManualReloadReplacesWithoutAcknowledgingEvenWithChangesPending) {
    signedInTeacher();
    storeContacts(listOf({1}));
    answerListRequests(listOf({2}));
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, 1));
    ASSERT_EQ(acknowledgements().size(), 1u);

    answerListRequests(listOf({3}));
    Utils::showWait();
    session->syncAllContacts();
    EXPECT_TRUE(session->isManualSynContact);
    ASSERT_TRUE(runUntil([&] { return storedContactIds() == std::vector<int64_t>{3}; }));
    settleIO(0.1);
    EXPECT_EQ(toHex(server->requestsWithCode(0x1203).back().bytes), requestHex(0x1203, hex("02 00")));
    EXPECT_EQ(acknowledgements().size(), 1u);
    EXPECT_EQ(server->requestCount(0x2110), 1u);
    EXPECT_FALSE(session->isManualSynContact);
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(book->getContact(1), nullptr);
    EXPECT_NE(book->getContact(3), nullptr);
}

// What ends a manual reload that gets no list: it must not take the next sign-in's
// list for its own (no acknowledgement, no cloud step, the first-sync page for good).
enum class Ending { Offline, Failed, Disconnected };
struct EndingCase {
    const char* name;
    Ending ending;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class ManualReloadEndingTest : public ContactSyncTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ManualReloadEndingTest, AReloadWithoutAListLeavesTheNextSignInToMergeAndGoOn) {
    signedInTeacher();
    storeContacts(listOf({1}));
    const Ending ending = GetParam().ending;
    if (ending != Ending::Offline) {
        answerListRequests(listOf({2}));
        ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
        ASSERT_TRUE(waitForRequests(0x2110, 1));
    }
    const size_t listRequests = server->requestCount(0x1203);
    const size_t cloudSteps = server->requestCount(0x2110);

    if (ending == Ending::Failed) answerListRequests({}, 5);
    if (ending == Ending::Disconnected) server->onCommand(0x1203, [](const auto&) {
        return std::vector<std::shared_ptr<MISMessagePacket>>{};
    });
    Utils::showWait();
    session->syncAllContacts();
    switch (ending) {
    case Ending::Offline:
        // Nothing to wait for: no request goes out.
        settleIO(0.1);
        EXPECT_EQ(server->requestCount(0x1203), listRequests);
        break;
    case Ending::Failed:
        ASSERT_TRUE(runUntil([&] { return !session->isManualSynContact; }));
        break;
    case Ending::Disconnected:
        ASSERT_TRUE(waitForRequests(0x1203, listRequests + 1));
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return !session->isManualSynContact; }));
        break;
    }
    driver.settle();
    EXPECT_FALSE(session->isManualSynContact);
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(server->requestCount(0x2110), cloudSteps);

    // The next sign-in, with changes pending, merges, acknowledges and goes on.
    session->disconnect();
    answerListRequests(listOf({4}));
    const size_t acks = acknowledgements().size();
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, cloudSteps + 1));
    settleIO(0.1);
    EXPECT_EQ(acknowledgements().size(), acks + 1);
    EXPECT_EQ(acknowledgements().back(), ack({1004}));
    const auto stored = storedContactIds();
    EXPECT_EQ(std::vector<int64_t>(stored.begin(), stored.begin() + 1), std::vector<int64_t>{1});
    EXPECT_EQ(stored.back(), 4);
}

INSTANTIATE_TEST_SUITE_P(Endings, ManualReloadEndingTest,
                         ::testing::Values(EndingCase{"Offline", Ending::Offline}, EndingCase{"Failed", Ending::Failed},
                                           EndingCase{"Disconnected", Ending::Disconnected}),
                         [](const auto& info) { return std::string(info.param.name); });

// A live connection that does not answer the reload in time: the overlay goes at the
// answer's deadline, not before; the connection stays, and the reload's late answer is
// taken for nothing (its asker gave up, and no newer reload shares the connection).
TEST_F(ContactSyncTest, AnUnansweredReloadLetsItsOverlayGoAtItsDeadlineAndItsLateAnswerIsDropped) {
    signedInTeacher();
    storeContacts(listOf({1}));
    answerListRequests(listOf({2}));
    // The sign-in's chain ends with an empty session list, and its pulls and the main
    // page's fetches of the received notices are refused: no request of it waits
    // alongside (a pull or a fetch left unanswered would be asked again).
    server->answer(0x2110, 0x2111, 0, chatwire::sessionListBody({}, {}, {}));
    server->answer(0x2107, 0x2108, 1, errorText("稍后再试"));
    server->answer(0x412B, 0x412C, 1, errorText("稍后再试"));
    server->answer(0x6105, 0x6106, 1, errorText("稍后再试"));
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, 1));
    settleIO(0.1);
    const size_t listRequests = server->requestCount(0x1203);
    const size_t acks = acknowledgements().size();
    server->onCommand(0x1203, [](const auto&) { return std::vector<std::shared_ptr<MISMessagePacket>>{}; });

    Utils::showWait();
    session->syncAllContacts();
    ASSERT_TRUE(waitForRequests(0x1203, listRequests + 1));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    driver.settle();
    EXPECT_FALSE(driver.overlays().empty()) << "not before its time";
    EXPECT_TRUE(testsupport::passTimeConnected(*server, 1));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return driver.overlays().empty();
    }));
    EXPECT_FALSE(session->isManualSynContact);
    // The whole list, 40 s late: no reload takes it.
    const auto stored = storedContactIds();
    reply(0x1204, 0, listOf({3}).teacherBody());
    EXPECT_EQ(storedContactIds(), stored);
    EXPECT_EQ(acknowledgements().size(), acks);
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

// ---- A list cut short ------------------------------------------------------------------------

// A list reply that ends inside its second teacher. Read as a replace it would delete
// every stored contact, class and group and put back one teacher: so a replace stores
// nothing and ends as a failed reply; a merge keeps, and acknowledges, what it read.
enum class CutApply { ReplaceAtSignIn, ManualReload, MergeAtSignIn };
struct CutCase {
    const char* name;
    CutApply apply;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class ContactCutListTest : public ContactSyncTest, public ::testing::WithParamInterface<CutCase> {
protected:
    // Rows of a table as "a:b" texts, in storage order.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery(sql);
        while (rs && rs->next()) out.push_back(rs->stringForColumnIndex(0).value_or(""));
        return out;
    }
    std::vector<std::string> classesAndGroups() {
        auto out = rows("select 'class ' || class_id || ':' || class_member_id from class_member_table");
        for (auto& r : rows("select 'class ' || class_id || ' ' || class_name from class_table")) out.push_back(r);
        for (auto& r : rows("select 'group ' || group_id || ':' || group_member_id from group_member_table"))
            out.push_back(r);
        for (auto& r : rows("select 'group ' || group_id || ' ' || group_name from group_table")) out.push_back(r);
        return out;
    }
};

TEST_P(ContactCutListTest, AReplaceCutShortStoresNothingAndAMergeKeepsWhatItRead) {
    const CutApply apply = GetParam().apply;
    signedInTeacher();
    ContactList stored = listOf({1, 2, 3, 4});
    stored.classes = {contactwire::Group{70, 0, "三年二班", {1, 2}}};
    stored.groups = {contactwire::Group{80, 0, "教研组", {3, 4}}};
    storeContacts(stored);
    const auto groupsBefore = classesAndGroups();
    ASSERT_EQ(groupsBefore.size(), 6u);

    ContactList whole = listOf({5, 6});
    whole.classes = {contactwire::Group{71, 0, "四年一班", {5}}};
    // Classes, groups, the teacher count and the first teacher whole, then 20 bytes of the second.
    const auto body = whole.teacherBody();
    const size_t firstTeacherEnds = bytesOf([&](MISMessagePacket& p) {
                                        contactwire::writeList(p, whole.classes);
                                        contactwire::writeList(p, whole.groups);
                                        p.appendInt(2);
                                        whole.teachers[0].write(p);
                                    }).size();
    const std::vector<uint8_t> cut(body.begin(), body.begin() + static_cast<long>(firstTeacherEnds + 20));

    if (apply == CutApply::ManualReload) {
        ASSERT_NO_FATAL_FAILURE(signIn(0, 0)); // stored, nothing pending: no list asked for
        ASSERT_TRUE(waitForRequests(0x2110, 1));
        server->answer(0x1203, 0x1204, 0, cut);
        Utils::showWait();
        session->syncAllContacts();
        ASSERT_TRUE(runUntil([&] { return !session->isManualSynContact; }));
        driver.settle();
        EXPECT_TRUE(driver.overlays().empty());
        EXPECT_EQ(server->requestCount(0x2110), 1u);
    } else {
        server->answer(0x1203, 0x1204, 0, cut);
        ASSERT_NO_FATAL_FAILURE(apply == CutApply::MergeAtSignIn ? signIn(0, 1) : signIn(1, 0));
        // Failed or not, the sign-in goes on with the cloud history.
        ASSERT_TRUE(waitForRequests(0x2110, 1));
    }
    settleIO(0.1);

    if (apply == CutApply::MergeAtSignIn) {
        EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(acknowledgements(), std::vector<std::string>{ack({1005})});
        auto expected = groupsBefore;
        expected.push_back("class 71:5");
        expected.push_back("class 71 四年一班");
        std::sort(expected.begin(), expected.end());
        auto after = classesAndGroups();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, expected);
        EXPECT_NE(book->getContact(5), nullptr);
    } else {
        EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 2, 3, 4}));
        EXPECT_EQ(classesAndGroups(), groupsBefore);
        EXPECT_TRUE(acknowledgements().empty());
        EXPECT_EQ(book->getContact(5), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Applies, ContactCutListTest,
                         ::testing::Values(CutCase{"ReplaceAtSignIn", CutApply::ReplaceAtSignIn},
                                           CutCase{"ManualReload", CutApply::ManualReload},
                                           CutCase{"MergeAtSignIn", CutApply::MergeAtSignIn}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactSyncTest, ASignInClearsAManualReloadLeftPendingBySignOut) {
    signedInTeacher();
    storeContacts(listOf({1}));
    // A reload whose reply never came; the session closed by the app sends no close event.
    session->isManualSynContact = true;
    answerListRequests(listOf({2}));
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, 1));
    EXPECT_EQ(acknowledgements(), std::vector<std::string>{ack({1002})});
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 2}));
}

// ---- Changes the store does not keep ------------------------------------------------------------

// The ways the user's database refuses a contact change for a while: another process
// holds it (its exclusive transaction outlasts the change), or the disk is full. Each
// is armed on the open store and ended again.
struct Refusal {
    const char* name;
    std::function<std::shared_ptr<MISDatabase>()> arm;
    std::function<void(const std::shared_ptr<MISDatabase>&)> end;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

const Refusal kRefusals[] = {
    {"AnotherProcessHoldsTheDatabase",
     [] {
         auto holder = MISDatabase::databaseWithPath(MISSQLiteHandler::handler()->db()->databasePath());
         EXPECT_TRUE(holder->open());
         EXPECT_TRUE(holder->beginTransaction());
         return holder;
     },
     [](const std::shared_ptr<MISDatabase>& holder) {
         holder->rollback();
         holder->close();
     }},
    {"TheDiskIsFull",
     [] {
         EXPECT_TRUE(MISSQLiteHandler::handler()->db()->executeUpdate(
             "create trigger refuse before insert on contact_table begin select raise(abort, 'database or disk is "
             "full'); end"));
         return std::shared_ptr<MISDatabase>();
     },
     [](const std::shared_ptr<MISDatabase>&) {
         EXPECT_TRUE(MISSQLiteHandler::handler()->db()->executeUpdate("drop trigger refuse"));
     }},
};

struct RefusedPushCase {
    Refusal refusal;
    PushCase push;
};
void PrintTo(const RefusedPushCase& c, std::ostream* os) { *os << c.refusal.name << "/" << c.push.name; }

class ContactRefusedPushTest : public ContactSyncTest, public ::testing::WithParamInterface<RefusedPushCase> {};

// A pushed change the store does not keep is not acknowledged (only the bodiless
// acknowledgement goes), so the server sends it again; sent again, it is stored and
// acknowledged.
TEST_P(ContactRefusedPushTest, APushTheStoreDoesNotKeepIsNotAcknowledgedAndIsStoredWhenItComesAgain) {
    const auto& c = GetParam();
    signedInTeacher();
    storeContacts(listOf({1}));
    sessions->stored = true;
    ASSERT_NO_FATAL_FAILURE(signIn(0, 0));

    ContactList one;
    one.parents.resize(1);
    one.parents[0].userId = 9;
    one.parents[0].relaId = 1009;
    const auto body = c.push.teacherForm ? one.teacherBody() : one.familyBody();
    auto held = c.refusal.arm();
    reply(c.push.code, 0, body);
    ASSERT_TRUE(waitForRequests(0x1205, 1));
    settleIO(0.1);
    c.refusal.end(held);
    EXPECT_EQ(acknowledgements(), std::vector<std::string>{bodilessAck()});
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{1});

    reply(c.push.code, 0, body);
    ASSERT_TRUE(waitForRequests(0x1205, 3));
    EXPECT_EQ(acknowledgements(), (std::vector<std::string>{bodilessAck(), ack({1009}), bodilessAck()}));
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 9}));
    EXPECT_NE(book->getContact(9), nullptr);
}

std::vector<RefusedPushCase> refusedPushCases() {
    const PushCase pushes[] = {{"TeacherSide", 0x1222, true}, {"FamilySide", 0x1224, false},
                               {"StudentSide", 0x1276, false}};
    std::vector<RefusedPushCase> cases;
    for (const auto& refusal : kRefusals)
        for (const auto& push : pushes) cases.push_back({refusal, push});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Refusals, ContactRefusedPushTest, ::testing::ValuesIn(refusedPushCases()),
                         [](const auto& info) {
                             return std::string(info.param.refusal.name) + "_" + info.param.push.name;
                         });

class ContactRefusedChangesTest : public ContactSyncTest, public ::testing::WithParamInterface<Refusal> {};

// The changes a sign-in asks for are acknowledged only once stored: refused, the next
// sign-in is sent them again, and stores and acknowledges them.
TEST_P(ContactRefusedChangesTest, ChangesTheStoreDoesNotKeepAreNotAcknowledgedAndComeAgainAtTheNextSignIn) {
    signedInTeacher();
    storeContacts(listOf({1}));
    answerListRequests(listOf({2}));
    auto held = GetParam().arm();
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, 1));
    settleIO(0.1);
    GetParam().end(held);
    EXPECT_TRUE(acknowledgements().empty());
    EXPECT_EQ(storedContactIds(), std::vector<int64_t>{1});

    session->disconnect();
    server->clearRequests();
    ASSERT_NO_FATAL_FAILURE(signIn(0, 1));
    ASSERT_TRUE(waitForRequests(0x2110, 1));
    EXPECT_EQ(acknowledgements(), std::vector<std::string>{ack({1002})});
    EXPECT_EQ(storedContactIds(), (std::vector<int64_t>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Refusals, ContactRefusedChangesTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
