// The contact management commands over the fake message server with the real contact
// data handler and real files: the request bodies, contact and group deletion with
// the cloud sessions they take along, the replies of search, requests, acceptance and
// alias, and saving a conversation with several contacts as a custom group.
#include "Protocol/ContactWire.h"
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/SessionInfo.h"
#include "Contacts/MISApplyHistoryCell.h"
#include "Contacts/MISApplyHistoryViewController.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"
#include "support/OverlayTexts.h"
#include "Platform/ui/UIAlertView.h"
#include "Protocol/Contacts/MISContactAliasModifyProtocol.h"
#include "Protocol/Contacts/MISContactGroupDeleteProtocol.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <gtest/gtest.h>

#include <ostream>

namespace contactcommandstest {
namespace {

using namespace sessiontest;
using contactwire::ContactList;
using testsupport::hex;
using testsupport::toHex;

contactwire::Person teacherRecord(int64_t id) {
    contactwire::Person t;
    t.relaId = id + 1000;
    t.userId = id;
    t.name = "老师" + std::to_string(id);
    t.alias = "别名" + std::to_string(id);
    t.pinyin = "laoshi";
    return t;
}

std::vector<uint8_t> longField(int64_t value) {
    return bytesOf([&](MISMessagePacket& p) { p.appendLong(value); });
}

class ContactCommandsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        book = std::make_shared<MISContactDataHandler>();
        platform::Singletons::set<MISContactDataHandler>(book);
        signedInTeacher();
        connect();
        server->clearRequests();
        posted.clear();
        store = MISSQLiteHandler::handler();
    }

    // Teachers 5 and 6 (relation ids 1005, 1006) and custom group 20 of both, stored
    // and held.
    void storeContacts(std::vector<contactwire::Group> groups = {{20, 1, "教研组", {5, 6}}}) {
        ContactList list;
        list.teachers = {teacherRecord(5), teacherRecord(6)};
        list.groups = std::move(groups);
        auto body = MISContactTeacherProtocol::create();
        auto packet = MISMessagePacket::initWithData(list.teacherBody());
        body->unpackFrom(*packet);
        book->saveContactToDBTeacher(*body, false);
        book->reloadContact();
    }

    // The requests of `code` sent before a marker request that follows everything
    // asked so far on the same connection.
    std::vector<std::string> requestsOf(int16_t code) {
        EXPECT_TRUE(testsupport::requestsFlushed(*server));
        std::vector<std::string> bodies;
        for (const auto& r : server->requestsWithCode(code)) bodies.push_back(toHex(r.bytes));
        return bodies;
    }

    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const auto& view : window->subviews())
            if (auto overlay = std::dynamic_pointer_cast<platform::ui::ProgressOverlay>(view))
                texts.push_back(overlay->labelText());
        return texts;
    }

    std::vector<int64_t> column(const std::string& sql) {
        std::vector<int64_t> values;
        auto rs = store->db()->executeQuery(sql);
        while (rs && rs->next()) values.push_back(rs->longLongIntForColumnIndex(0));
        return values;
    }

    bool holdsFriend(int64_t userId) const {
        return std::any_of(book->contacts.begin(), book->contacts.end(),
                           [&](const auto& c) { return c && c->contactID == userId; });
    }

    std::shared_ptr<MISTopic> contactConversation(int64_t userId, std::shared_ptr<MISMessageDataHandler> chat) {
        auto t = MISTopic::initWithReceiverId(userId, MISTopicReceiverType::Contact);
        t->mTopicTilte = "别名" + std::to_string(userId);
        chat->saveTopic(t);
        return t;
    }

    std::shared_ptr<MISTopicMulti> severalContactsConversation(std::shared_ptr<MISMessageDataHandler> chat) {
        auto t = MISTopicMulti::initWithReceiverId(-1, {5, 6});
        t->mTopicTilte = "别名5等";
        t->mCreateTime = platform::Date::dateWithTimeIntervalSince1970(1600000000);
        chat->saveTopic(t);
        return t;
    }

    void storeSession(int8_t type, int64_t index, int64_t topicId) {
        auto session = SessionInfo::create();
        session->sessionType = type;
        session->sessionIndex = index;
        session->topicId = topicId;
        store->insertMessageSyncSessionWithSessionInfo(session);
    }

    std::shared_ptr<MISContactDataHandler> book;
    std::shared_ptr<MISSQLiteHandler> store;
};

// ---- Request bodies ----------------------------------------------------------------------------

TEST_F(ContactCommandsTest, EveryRequestWritesItsBodyFieldByField) {
    auto teacher = MISContactUser::create();
    teacher->contactID = 5;
    teacher->contactRelaID = 0x1122334455;
    auto group = MISContactGroupCustom::create();
    group->groupId = 20;
    MISRequestWait search, confirm, alias, alias2, quick;
    session->searchContactWithSearchText("138", search, {});
    session->addContact(5000000000, "你好");
    session->addContactConfirm(1005, confirm, {});
    session->modifyContactWithRelaId(1005, "", alias, {});
    session->modifyContactWithRelaId(1006, "小六", alias2, {});
    session->deleteContact(teacher);
    session->deleteCustomGroup(group);
    session->quickCreateGroup("组", {1005, 1006}, nullptr, nullptr, quick, {});
    // None to act on: nothing is sent.
    session->deleteContact(nullptr);
    session->deleteCustomGroup(nullptr);
    // The second alias change waits for the answer of the first.
    ASSERT_TRUE(runUntil([&] { return server->requestCount() == 7; }));
    settleIO(0.1);
    EXPECT_EQ(server->requestCount(0x1245), 1u);
    reply(0x1246, 1, errorText("稍后再试"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount() == 8; }));
    settleIO(0.1);
    std::vector<std::string> sent;
    for (const auto& r : server->requests()) sent.push_back(toHex(r.bytes));
    EXPECT_EQ(sent, (std::vector<std::string>{
                        requestHex(0x1207, hex("00 03 31 33 38")),
                        requestHex(0x1209, hex("00 00 00 01 2A 05 F2 00 00 06 E4 BD A0 E5 A5 BD")),
                        requestHex(0x1213, hex("00 00 00 00 00 00 03 ED")),
                        // No alias: an empty string, its length 0.
                        requestHex(0x1245, hex("00 00 00 00 00 00 03 ED 00 00")),
                        // The relation id, not the user id.
                        requestHex(0x1239, hex("00 00 00 11 22 33 44 55")),
                        requestHex(0x1241, hex("00 00 00 00 00 00 00 14")),
                        // Name, int32 count, the relation ids.
                        requestHex(0x1225, hex("00 03 E7 BB 84 00 00 00 02 00 00 00 00 00 00 03 ED "
                                               "00 00 00 00 00 00 03 EE")),
                        requestHex(0x1245, hex("00 00 00 00 00 00 03 EE 00 06 E5 B0 8F E5 85 AD")),
                    }));
}

// ---- Contact deletion ----------------------------------------------------------------------------

enum class Deletion { LinkedSession, ConversationOnly, NoConversation, UnknownContact };
struct DeletionCase {
    const char* name;
    Deletion kind;
};
void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

class ContactDeletionTest : public ContactCommandsTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(ContactDeletionTest, TheContactGoesWithItsConversationAndTheOnlyCloudDeletionIsThatOfALinkedSession) {
    const Deletion kind = GetParam().kind;
    storeContacts();
    auto chat = MISMessageDataHandler::handler();
    chat->loadTopics();
    std::shared_ptr<MISTopic> conversation;
    if (kind == Deletion::LinkedSession || kind == Deletion::ConversationOnly) conversation = contactConversation(5, chat);
    if (kind == Deletion::LinkedSession) storeSession(0, 3, conversation->mTopicId);
    // Sessions that belong to no conversation: never linked (-1), or stored without one (0).
    storeSession(1, 8, -1);
    storeSession(2, 9, 0);
    auto several = severalContactsConversation(chat);
    posted.clear();

    const bool known = kind != Deletion::UnknownContact;
    reply(0x1240, 0, longField(known ? 1005 : 9999));

    if (kind == Deletion::LinkedSession) {
        EXPECT_EQ(requestsOf(0x211B),
                  std::vector<std::string>{requestHex(
                      0x211B, hex("00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 03"))});
    } else {
        EXPECT_TRUE(requestsOf(0x211B).empty());
    }
    EXPECT_EQ(toasts(), known ? std::vector<std::string>{"删除成功"} : std::vector<std::string>{});
    EXPECT_EQ(postedCount(MISNotifyDeleteContact), known ? 1u : 0u);
    EXPECT_EQ(holdsFriend(5), !known);
    EXPECT_TRUE(holdsFriend(6));
    const std::vector<int64_t> left = known ? std::vector<int64_t>{6} : std::vector<int64_t>{5, 6};
    EXPECT_EQ(column("select contact_id from contact_table order by rowid"), left);
    EXPECT_EQ(column("select group_member_id from group_member_table where group_id = 20 order by rowid"), left);
    EXPECT_EQ(column("select topic_receiver_uid from topic_receiver_table where topic_id = " +
                     std::to_string(several->mTopicId) + " order by rowid"),
              left);
    EXPECT_EQ(chat->getTopicWithContactId(5, static_cast<int16_t>(MISTopicReceiverType::Contact)), nullptr);
    EXPECT_TRUE(column("select topic_id from topic_table where topic_receiver_type = 100").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactDeletionTest,
                         ::testing::Values(DeletionCase{"ConversationWithALinkedSession", Deletion::LinkedSession},
                                           DeletionCase{"ConversationWithoutASession", Deletion::ConversationOnly},
                                           DeletionCase{"NoConversation", Deletion::NoConversation},
                                           DeletionCase{"UnknownRelationId", Deletion::UnknownContact}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactCommandsTest, AFailedContactDeletionChangesAndPostsNothing) {
    storeContacts();
    reply(0x1240, 2, errorText("删除失败"));
    EXPECT_TRUE(holdsFriend(5));
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(postedCount(MISNotifyDeleteContact), 0u);
}

// ---- Custom-group deletion -----------------------------------------------------------------------

TEST_F(ContactCommandsTest, AGroupDeletionTakesTheGroupAndItsConversationAndPostsTheReply) {
    storeContacts({{20, 1, "教研组", {5, 6}}, {21, 1, "年级组", {5}}});
    auto chat = MISMessageDataHandler::handler();
    chat->loadTopics();
    auto groupConversation = MISTopicGroup::initWithReceiverId(20, MISTopicReceiverType::Group);
    groupConversation->mTopicTilte = "教研组";
    chat->saveTopic(groupConversation);
    posted.clear();

    reply(0x1242, 0, longField(20));
    EXPECT_EQ(book->getGroup(20), nullptr);
    EXPECT_NE(book->getGroup(21), nullptr);
    EXPECT_EQ(column("select group_id from group_table order by rowid"), std::vector<int64_t>{21});
    EXPECT_EQ(column("select group_id from group_member_table order by rowid"), std::vector<int64_t>{21});
    EXPECT_EQ(chat->getTopicWithContactId(20, static_cast<int16_t>(MISTopicReceiverType::Group)), nullptr);
    EXPECT_TRUE(column("select topic_id from topic_table").empty());
    ASSERT_EQ(postedCount(MISNotifyDeleteGroup), 1u);
    auto body = std::any_cast<std::shared_ptr<MISContactGroupDeleteProtocol>>(lastPosted(MISNotifyDeleteGroup)->object);
    EXPECT_EQ(body->groupId, 20);

    // A group that is not held: nothing.
    reply(0x1242, 0, longField(99));
    EXPECT_EQ(postedCount(MISNotifyDeleteGroup), 1u);
    EXPECT_NE(book->getGroup(21), nullptr);
}

TEST_F(ContactCommandsTest, AFailedGroupDeletionShowsTheServersTextInTheFailureOverlay) {
    storeContacts();
    reply(0x1242, 4, errorText("无权删除"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"无权删除"});
    EXPECT_NE(book->getGroup(20), nullptr);
    EXPECT_EQ(postedCount(MISNotifyDeleteGroup), 0u);
}

// ---- Search, requests, acceptance, alias ---------------------------------------------------------------

TEST_F(ContactCommandsTest, TheSearchReplyIsPostedAtItsResultCodeWhateverTheResult) {
    const auto found = bytesOf([](MISMessagePacket& p) {
        p.appendLong(5000000000);
        p.appendUTF8String("http://a/1.jpg");
        p.appendUTF8String("李老师");
        p.appendByte(1);
        p.appendByte(2);
        p.appendUTF8String("签名");
        p.appendByte(1);
        p.appendByte(0);
    });
    MISRequestWait search;
    session->searchContactWithSearchText("138", search, {});
    reply(0x1208, 0, found);
    ASSERT_EQ(postedCount(MISNotifySearchContactResult), 1u);
    auto packet = std::any_cast<std::shared_ptr<MISMessagePacket>>(lastPosted(MISNotifySearchContactResult)->object);
    ASSERT_EQ(packet->readShort(), 0);
    auto body = MISContactSearchProtocol::create();
    EXPECT_TRUE(body->unpackFrom(*packet));
    EXPECT_EQ(body->guest, 5000000000);
    EXPECT_EQ(body->avatarURL, "http://a/1.jpg");
    EXPECT_EQ(body->userName, "李老师");
    EXPECT_EQ(body->sex, 1);
    EXPECT_EQ(body->role, 2);
    EXPECT_EQ(body->signature, "签名");
    EXPECT_TRUE(body->bExist);
    EXPECT_FALSE(body->bAddFriendCheck);

    session->searchContactWithSearchText("139", search, {});
    reply(0x1208, 3, errorText("用户不存在"));
    ASSERT_EQ(postedCount(MISNotifySearchContactResult), 2u);
    packet = std::any_cast<std::shared_ptr<MISMessagePacket>>(lastPosted(MISNotifySearchContactResult)->object);
    EXPECT_EQ(packet->readShort(), 3);
    EXPECT_EQ(packet->readUTF8String(), "用户不存在");
}

TEST_F(ContactCommandsTest, RequestAndAcceptanceRepliesPostTheirOutcome) {
    reply(0x1210, 0, {});
    reply(0x1210, 5, errorText("对方拒绝"));
    reply(0x1214, 0, {});
    reply(0x1214, 6, errorText("已处理"));
    EXPECT_EQ(postedCount(MISClassAddContactSucessNotify), 1u);
    ASSERT_EQ(postedCount(MISClassAddContactFaildNotify), 1u);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISClassAddContactFaildNotify)->object), "对方拒绝");
    EXPECT_EQ(postedCount(MISClassConfirmAddContactSucessNotify), 1u);
    ASSERT_EQ(postedCount(MISClassConfirmAddContactFaildNotify), 1u);
    // The acceptance's failure text is dropped.
    EXPECT_FALSE(lastPosted(MISClassConfirmAddContactFaildNotify)->object.has_value());
    // Nothing is stored by either.
    EXPECT_TRUE(column("select contact_id from contact_table").empty());
}

// An acceptance the server answers only after its deadline, on a connection that stays:
// the page heard it was lost, and the server may have made it, so the whole contact list
// is read again at once on that connection. A late success makes the parent a contact
// all the same, so the list is asked for once more, as the page does on an answer in
// time. A late refusal asks nothing.
struct LateAcceptanceCase {
    const char* name;
    int16_t resultCode;
    bool reloads;
};
void PrintTo(const LateAcceptanceCase& c, std::ostream* os) { *os << c.name; }
class LateAcceptanceTest : public SessionFixture, public ::testing::WithParamInterface<LateAcceptanceCase> {};

TEST_P(LateAcceptanceTest, ALateSuccessReloadsTheContactsAsOneInTimeDoes) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x1213, 0x1203}));
    MISRequestWait wait;
    int lost = 0;
    session->addContactConfirm(1020006, wait, [&] { ++lost; });
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1213) == 1; }));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout));
    ASSERT_TRUE(runUntil([&] { return lost == 1; })) << "its page heard it was lost";
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1203) == 1; })) << "the contacts are read again";
    reply(0x1204, 1, errorText("稍后再试"));
    settleIO();
    EXPECT_EQ(server->requestCount(0x1203), 1u);

    reply(0x1214, GetParam().resultCode, GetParam().resultCode == 0 ? std::vector<uint8_t>{} : errorText("已处理"));
    if (GetParam().reloads) {
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1203) == 2; })) << "the contacts are asked again";
        // Once: nothing more of the kind waits behind it.
        reply(0x1204, 1, errorText("稍后再试"));
        settleIO();
        EXPECT_EQ(server->requestCount(0x1203), 2u) << "once";
        auto body = server->requestsWithCode(0x1203)[1].body();
        EXPECT_EQ(body->readByte(), 2) << "the whole list";
    } else {
        settleIO();
        EXPECT_EQ(server->requestCount(0x1203), 1u);
    }
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(session->isConnected()) << "a slow server is not a dead one";
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAcceptanceTest,
                         ::testing::Values(LateAcceptanceCase{"Success", 0, true},
                                           LateAcceptanceCase{"Refusal", 6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An acceptance made on the requests page (新联系人), answered while the page still waits
// for it or only after the page heard it was lost and said so: whoever still waits asks
// for the whole contact list (the page, else the session), once, and its answer makes the
// parent a contact. A loss is settled at once by a read of the list on the live
// connection (the outcome is unknown); the late success then reads it once more.
struct PageAcceptanceCase {
    const char* name;
    bool late;
};
void PrintTo(const PageAcceptanceCase& c, std::ostream* os) { *os << c.name; }
class PageAcceptanceTest : public SessionFixture, public ::testing::WithParamInterface<PageAcceptanceCase> {};

TEST_P(PageAcceptanceTest, TheContactsAreAskedForOnceByWhoeverStillWaits) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x1213, 0x1203}));
    auto requester = MISContactParent::create();
    requester->contactID = 20006;
    requester->contactRelaID = 1020006;
    requester->contactName = "孙梅";
    requester->contactType = 2;
    requester->verifyText = "你好";
    contacts->applyContacts.push_back(requester);
    auto page = MISApplyHistoryViewController::create();
    show(platform::ui::UINavigationController::initWithRootViewController(page));
    driver.settle();
    auto row = std::dynamic_pointer_cast<MISApplyHistoryCell>(page->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    driver.tap(row->buttonAdd());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1213) == 1; }));
    if (GetParam().late) {
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout));
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return testsupport::toastTexts(*window) ==
                   std::vector<std::string>{MISApplyHistoryViewController::kAcceptLostText};
        })) << "the page said the acceptance failed";
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1203) == 1; })) << "the loss is settled by a read";
    }
    const size_t reads = GetParam().late ? 2 : 1;

    reply(0x1214, 0, {});
    ContactList fresh;
    contactwire::Parent friendNow;
    friendNow.relaId = 1020006;
    friendNow.userId = 20006;
    friendNow.name = "孙梅";
    friendNow.pinyin = "sunmei";
    friendNow.friendState = 1;
    fresh.parents = {friendNow};
    // The late success's read goes out once the read still out for the loss is answered.
    for (size_t i = 0; i < reads; ++i) {
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1203) == i + 1; })) << "the contacts are asked again";
        EXPECT_EQ(server->requestsWithCode(0x1203)[i].body()->readByte(), 2) << "the whole list";
        reply(0x1204, 0, fresh.teacherBody());
    }
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    EXPECT_EQ(server->requestCount(0x1203), reads) << "once";
    EXPECT_NE(contacts->getContact(20006), nullptr) << "a contact now";
    EXPECT_TRUE(session->isConnected()) << "a slow server is not a dead one";
}

INSTANTIATE_TEST_SUITE_P(Answers, PageAcceptanceTest,
                         ::testing::Values(PageAcceptanceCase{"InTimeWhileThePageWaits", false},
                                           PageAcceptanceCase{"AfterThePageHeardItWasLost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactCommandsTest, TheAliasReplySkipsItsLeadingStringAndSetsTheAliasInMemoryAndStore) {
    storeContacts();
    posted.clear();
    reply(0x1246, 0, field("别名已修改") + longField(1005) + field("小五"));
    EXPECT_EQ(book->getContact(5)->alias, "小五");
    EXPECT_EQ(book->getContact(6)->alias, "别名6");
    auto rs = store->db()->executeQuery("select contact_aliass from contact_table where contact_id = 5");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumnIndex(0), "小五");
    ASSERT_EQ(postedCount(MISNotifyModifyContactAlias), 1u);
    auto body =
        std::any_cast<std::shared_ptr<MISContactAliasModifyProtocol>>(lastPosted(MISNotifyModifyContactAlias)->object);
    EXPECT_EQ(body->contactId, 1005);
    EXPECT_EQ(body->alias, "小五");
    EXPECT_EQ(driver.topAlert(), nullptr);
}

TEST_F(ContactCommandsTest, AFailedAliasReplyAlertsTheServersText) {
    storeContacts();
    posted.clear();
    reply(0x1246, 2, errorText("别名过长"));
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), "别名过长");
    EXPECT_EQ(book->getContact(5)->alias, "别名5");
    EXPECT_EQ(postedCount(MISNotifyModifyContactAlias), 0u);
}

// ---- Quick group -----------------------------------------------------------------------------------
// A chat data handler made without its observers: the real one rebuilds its whole list
// from the store on MISNotifyContactUpdate, which would hide what the reply itself did.

class QuickGroupTest : public ContactCommandsTest {
protected:
    void SetUp() override {
        ContactCommandsTest::SetUp();
        chat = std::make_shared<MISMessageDataHandler>();
        platform::Singletons::set<MISMessageDataHandler>(chat);
    }

    // The open conversation with teachers 5 and 6, saved as the chat details screen
    // saves it: the request carries the conversation and the group to add.
    std::shared_ptr<MISTopicMulti> openSeveralContactsConversation() {
        auto t = severalContactsConversation(chat);
        chat->topic = t;
        auto handOver = MISContactGroupCustom::create();
        handOver->groupName = "别名5等";
        handOver->users = {book->getContact(5), book->getContact(6)};
        book->currentContact = handOver;
        const size_t asked = server->requestCount(0x1225);
        session->quickCreateGroup("别名5等", {1005, 1006}, t, handOver, saveWait, [this] { ++saveLost; });
        EXPECT_TRUE(runUntil([&] { return server->requestCount(0x1225) > asked; }));
        posted.clear();
        return t;
    }

    void expectRetargeted(const MISTopic& old) {
        auto rs = store->db()->executeQuery("select topic_name, topic_receiver_id, topic_receiver_type from topic_table "
                                            "where topic_id = " + std::to_string(old.mTopicId));
        ASSERT_TRUE(rs && rs->next());
        EXPECT_EQ(rs->stringForColumnIndex(0), "别名5等");
        EXPECT_EQ(rs->longLongIntForColumnIndex(1), 30);
        EXPECT_EQ(rs->intForColumnIndex(2), 1);
        EXPECT_TRUE(column("select topic_receiver_uid from topic_receiver_table").empty());

        auto open = std::dynamic_pointer_cast<MISTopicGroup>(chat->topic.get());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->mReceiverId, 30);
        EXPECT_EQ(open->mReceiverType, MISTopicReceiverType::Group);
        EXPECT_EQ(open->mTopicId, old.mTopicId);
        EXPECT_EQ(open->mTopicTilte, "别名5等");
        EXPECT_EQ(open->mCreateTime, old.mCreateTime);

        ASSERT_NE(driver.topAlert(), nullptr);
        EXPECT_EQ(driver.topAlert()->title(), "");
        EXPECT_EQ(driver.topAlert()->message(), "对话已保存至通讯录");
        ASSERT_EQ(driver.topAlert()->numberOfButtons(), 1);
        EXPECT_EQ(driver.topAlert()->buttonTitleAtIndex(0), "确定");
        EXPECT_EQ(postedCount(MISNotifyContactUpdate), 1u);
    }

    std::shared_ptr<MISMessageDataHandler> chat;
    // The save's wait, as the chat details screen holds it, and how often it was lost.
    MISRequestWait saveWait;
    int saveLost = 0;
};

TEST_F(QuickGroupTest, AConversationWithoutStoredMessagesOpensAsTheGroupWhileTheOldOneStaysListed) {
    storeContacts();
    auto old = openSeveralContactsConversation();

    reply(0x1226, 0, longField(30));
    ASSERT_NO_FATAL_FAILURE(expectRetargeted(*old));
    EXPECT_EQ(chat->topics(), std::vector<std::shared_ptr<MISTopic>>{old});
    EXPECT_EQ(chat->getTopicWithTopicId(old->mTopicId), old);
    // The new group with the hand-over group's name and members.
    auto group = book->getGroup(30);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupName, "别名5等");
    ASSERT_EQ(group->users.size(), 2u);
    EXPECT_EQ(group->users[0], book->getContact(5));
    EXPECT_EQ(group->users[1], book->getContact(6));
    EXPECT_EQ(column("select group_member_id from group_member_table where group_id = 30 order by rowid"),
              (std::vector<int64_t>{5, 6}));
}

TEST_F(QuickGroupTest, AKnownGroupIdAddsNothingButRetargetsAndReplacesAConversationWithMessages) {
    storeContacts({{30, 1, "旧组", {6}}});
    auto old = openSeveralContactsConversation();
    auto message = MISMessage::create();
    message->mSenderId = kTeacherId;
    message->mType = MISMessageContentType::Text;
    message->mContent = "大家好";
    message->mTopicId = old->mTopicId;
    chat->addMessage(message, old, false);

    reply(0x1226, 0, longField(30));
    ASSERT_NO_FATAL_FAILURE(expectRetargeted(*old));
    ASSERT_EQ(chat->topics().size(), 1u);
    EXPECT_EQ(chat->topics()[0], chat->topic);
    EXPECT_EQ(chat->getTopicWithTopicId(old->mTopicId), chat->topic);
    ASSERT_EQ(chat->topic->mMsgs.size(), 1u);
    EXPECT_EQ(chat->topic->mMsgs[0]->mContent, "大家好");
    // The held group keeps its name and members.
    EXPECT_EQ(book->getGroup(30)->groupName, "旧组");
    EXPECT_EQ(book->getGroup(30)->users.size(), 1u);
    EXPECT_EQ(column("select group_member_id from group_member_table where group_id = 30"), std::vector<int64_t>{6});
    EXPECT_EQ(column("select group_id from group_table"), std::vector<int64_t>{30});
}

TEST_F(QuickGroupTest, AFailedQuickGroupChangesAndPostsNothing) {
    storeContacts();
    auto old = openSeveralContactsConversation();
    reply(0x1226, 1, errorText("创建失败"));
    EXPECT_EQ(chat->topic, old);
    EXPECT_EQ(book->getGroup(30), nullptr);
    EXPECT_EQ(column("select topic_receiver_uid from topic_receiver_table order by rowid"),
              (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 0u);
    // The refusal is all the answer there is: the save's wait ends as lost.
    EXPECT_TRUE(runUntil([&] { return saveLost == 1; }));
    EXPECT_FALSE(saveWait.isWaiting());
}

// The asker that still waits hears of its group; the store takes the group either way.
TEST_F(QuickGroupTest, TheWaitingAskerHearsOfItsGroupAndTheWaitEnds) {
    storeContacts();
    auto old = openSeveralContactsConversation();
    auto handOver = book->currentContact;
    reply(0x1226, 0, longField(30));
    ASSERT_NO_FATAL_FAILURE(expectRetargeted(*old));
    ASSERT_EQ(postedCount(MISNotifyQuickGroupCreate), 1u);
    EXPECT_EQ(std::any_cast<std::shared_ptr<MISContactGroup>>(lastPosted(MISNotifyQuickGroupCreate)->object),
              handOver);
}

// The asker gave up before the answer (its page went, or asked again): the group the
// server made is still taken into the contacts and the conversation, but nothing is
// said on screen.
TEST_F(QuickGroupTest, AnAnswerItsAskerGaveUpOnStillMakesTheGroupButSaysNothing) {
    storeContacts();
    auto old = openSeveralContactsConversation();
    saveWait.end();
    reply(0x1226, 0, longField(30));
    EXPECT_EQ(column("select topic_receiver_id from topic_table where topic_id = " + std::to_string(old->mTopicId)),
              std::vector<int64_t>{30});
    ASSERT_NE(book->getGroup(30), nullptr);
    EXPECT_EQ(book->getGroup(30)->groupName, "别名5等");
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(postedCount(MISNotifyQuickGroupCreate), 0u);
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 1u);
    EXPECT_EQ(saveLost, 0);
}

// A reply to no request still out (one of an earlier connection) names nothing to save.
TEST_F(QuickGroupTest, AReplyToNoRequestOutConvertsNothing) {
    storeContacts();
    auto t = severalContactsConversation(chat);
    chat->topic = t;
    posted.clear();
    reply(0x1226, 0, longField(30));
    EXPECT_EQ(chat->topic, t);
    EXPECT_EQ(book->getGroup(30), nullptr);
    EXPECT_EQ(column("select topic_receiver_type from topic_table where topic_id = " + std::to_string(t->mTopicId)),
              std::vector<int64_t>{200});
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 0u);
}

// Two conversations saved one after the other; the server never answers the first.
// The second waits unsent, the first's deadline ends the connection, and the group
// the server makes later is taken by neither: each save is lost, neither chat retargeted.
// The server never answers the first of two saves: at its deadline the first is lost to
// its asker, and, the kind asked again, the connection ends (the second never sent on
// it). The second goes on the next connection once it is signed in, and its answer
// retargets its own chat alone; the first's late answer has no stream to come on.
TEST_F(QuickGroupTest, ASaveTheServerNeverAnswersIsLostAndTheNextGoesOnTheNextConnectionForItsOwnChat) {
    storeContacts();
    auto first = openSeveralContactsConversation();
    auto second = MISTopicMulti::initWithReceiverId(-1, {6, 5});
    second->mTopicTilte = "别名6等";
    chat->saveTopic(second);
    auto handOver = MISContactGroupCustom::create();
    handOver->groupName = "别名6等";
    handOver->users = {book->getContact(6), book->getContact(5)};
    MISRequestWait secondWait;
    int secondLost = 0;
    session->quickCreateGroup("别名6等", {1006, 1005}, second, handOver, secondWait, [&] { ++secondLost; });
    settleIO();
    EXPECT_EQ(server->requestCount(0x1225), 1u) << "the second save waits for the first";
    // The next connection signs in.
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());

    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    EXPECT_FALSE(testsupport::passTimeConnected(*server, 1)) << "the first save's deadline ends the connection";
    ASSERT_TRUE(runUntil([&] { return saveLost == 1; })) << "the first save hears of its own loss";
    EXPECT_EQ(secondLost, 0);
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    advance(session->tryTimer()->interval());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 2; })) << "the second goes once signed in";
    EXPECT_EQ(server->requestsWithCode(0x1225)[1].connection, 2);
    // The first save's answer, 40 s late, on its own stream: gone.
    server->pushTo(1, packetOf(0x1226, 0, longField(31)));
    EXPECT_EQ(book->getGroup(31), nullptr);

    reply(0x1226, 0, longField(32));
    EXPECT_EQ(book->getGroup(31), nullptr);
    ASSERT_NE(book->getGroup(32), nullptr);
    EXPECT_EQ(book->getGroup(32)->groupName, "别名6等");
    EXPECT_EQ(column("select topic_receiver_type from topic_table where topic_id = " + std::to_string(first->mTopicId)),
              std::vector<int64_t>{200}) << "the first chat stays as it was";
    EXPECT_EQ(column("select topic_receiver_id from topic_table where topic_id = " + std::to_string(second->mTopicId)),
              std::vector<int64_t>{32});
}

TEST_F(QuickGroupTest, AReplyWithoutTheGroupIdLeavesTheConversationAsItWas) {
    storeContacts();
    auto old = openSeveralContactsConversation();
    // Result 0 and then half an id.
    reply(0x1226, 0, hex("00 00 00 1E"));
    EXPECT_EQ(chat->topic, old);
    EXPECT_EQ(book->getGroup(0), nullptr);
    EXPECT_EQ(book->getGroup(30), nullptr);
    EXPECT_EQ(column("select topic_receiver_type from topic_table where topic_id = " + std::to_string(old->mTopicId)),
              std::vector<int64_t>{200});
    EXPECT_EQ(column("select topic_receiver_uid from topic_receiver_table order by rowid"),
              (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 0u);
}

} // namespace
} // namespace contactcommandstest
