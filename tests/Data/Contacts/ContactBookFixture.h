/*
 * Gives a contact test a current user, an open user database and helpers that write and read its
 * rows directly, without the handler under test. A typical test inserts rows, fills a ContactList,
 * has it encoded and decoded into a protocol body, passes that body to the handler and checks the
 * outcome with count() or storedContactIds(). Rows inserted directly reach the handler's memory
 * only through a reload, so tests that need held contacts call reloadContact() after inserting.
 * Deleted sessions and posted notification names are collected on the side for the test to
 * inspect.
 */
#pragma once
// The contact data handler over a real user database, with the real chat data
// handler and a session stand-in that records what would go to the server.
#include "Protocol/ContactWire.h"
#include "support/AppFixture.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactStudentProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <string>
#include <vector>

namespace contactbook {

// Serves both as the user id in the settings and as the id whose database is opened, so the two
// agree in every test.
inline constexpr int64_t kTeacherId = 42;

// What the chat data handler asks of the session when it deletes a conversation.
struct RecordingSession : MISMessageHandler {
    // Topics in the order they were handed over. They are kept as shared pointers, so a test can
    // compare them by identity with the topic it saved.
    std::vector<std::shared_ptr<MISTopic>> deletedSessions;
    void deleteSession(const std::shared_ptr<MISTopic>& topic) override { deletedSessions.push_back(topic); }
};

// A contact_table row as a test writes it.
struct Row {
    // Tests fill rows with designated initializers such as {.id = 1, .state = 0}, which must
    // follow the declaration order, so moving a field can stop callers from compiling.
    int64_t id = 0;
    int type = 1;
    int state = 1;
    int64_t relaId = -1; // -1: id + 1000
    std::string name = "某人";
    std::string alias = "";
    std::string pinyin = "mouren";
    std::string avatar = "";
    int preset = 0;
    int deleted = 0;
};

class ContactBookTest : public testsupport::AppFixture {
protected:
    // The base set-up runs first, then the user id and the user's database are put in place, and
    // the recording session is registered before the two data handlers are fetched.
    void SetUp() override {
        AppFixture::SetUp();
        MISSetting::sharedSetting()->userId = kTeacherId;
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(kTeacherId);
        session = std::make_shared<RecordingSession>();
        platform::Singletons::set<MISMessageHandler>(session);
        contacts = MISContactDataHandler::handler();
        chat = MISMessageDataHandler::handler();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "", [this](const platform::Notification& n) { posted.push_back(n.name); });
    }
    void TearDown() override {
        // The callback registered in SetUp captures this fixture, so it has to go before the
        // fixture is destroyed; a later notification would otherwise write into a dead object.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        AppFixture::TearDown();
    }

    // A row with id 1 and the default relaId is stored with server id 1001. A failed ASSERT here
    // leaves only this helper, as GoogleTest's fatal checks return from the function they stand
    // in; the test body carries on.
    void insert(const Row& r) {
        ASSERT_TRUE(db()->executeUpdate(
            "insert into contact_table (contact_id, contact_server_id, contact_name, contact_pinyin_name, "
            "contact_sex, contact_aliass, contact_friend_state, contact_preset, contact_verify, contact_level, "
            "contact_phone_number, contact_signature, contact_student_birthday, contact_avatar, contact_type, "
            "logic_delete) values (?,?,?,?,1,?,?,?,'',0,'','','',?,?,?)",
            {r.id, r.relaId == -1 ? r.id + 1000 : r.relaId, r.name, r.pinyin, r.alias, r.state, r.preset, r.avatar,
             r.type, r.deleted}));
    }
    void insertClass(int64_t id, const std::string& name, int deleted = 0) {
        db()->executeUpdate("insert into class_table (class_id, class_name, logic_delete) values (?,?,?)",
                            {id, name, deleted});
    }
    void insertClassMember(int64_t classId, int64_t member, int deleted = 0) {
        db()->executeUpdate("insert into class_member_table (class_id, class_member_id, logic_delete) values (?,?,?)",
                            {classId, member, deleted});
    }
    void insertGroup(int64_t id, const std::string& name, int deleted = 0) {
        db()->executeUpdate("insert into group_table (group_id, group_name, logic_delete) values (?,?,?)",
                            {id, name, deleted});
    }
    void insertGroupMember(int64_t groupId, int64_t member, int deleted = 0) {
        db()->executeUpdate("insert into group_member_table (group_id, group_member_id, logic_delete) values (?,?,?)",
                            {groupId, member, deleted});
    }

    // Reads the first column of the first row, so it serves for single values as well as for
    // counts. A failed query or an empty result gives -1, which keeps "no row" apart from a count
    // of 0.
    int64_t count(const std::string& sql, const std::vector<MISSQLValue>& args = {}) {
        auto rs = db()->executeQuery(sql, args);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
    // The user ids of contact_table, in store order.
    std::vector<int64_t> storedContactIds() {
        std::vector<int64_t> ids;
        // Row order shows the order of insertion, not of ids: a merge can be expected to give
        // {kBig, kBig + 1, kBig + 2, 3}, with the smallest id last.
        auto rs = db()->executeQuery("select contact_id from contact_table order by rowid");
        while (rs && rs->next()) ids.push_back(rs->longLongIntForColumnIndex(0));
        return ids;
    }
    int64_t storedFriendState(int64_t id) {
        // An id without a row gives -1, as count() does.
        return count("select contact_friend_state from contact_table where contact_id = ?", {id});
    }
    size_t postedCount(std::string_view name) const {
        return static_cast<size_t>(std::count(posted.begin(), posted.end(), std::string(name)));
    }

    static std::shared_ptr<MISContactTeacherProtocol> teacherList(const contactwire::ContactList& list) {
        return decoded<MISContactTeacherProtocol>(list.teacherBody());
    }
    static std::shared_ptr<MISContactParentProtocol> familyList(const contactwire::ContactList& list) {
        return decoded<MISContactParentProtocol>(list.familyBody());
    }
    // Uses the same familyBody() bytes as familyList(); only the protocol class that decodes them
    // differs.
    static std::shared_ptr<MISContactStudentProtocol> studentList(const contactwire::ContactList& list) {
        return decoded<MISContactStudentProtocol>(list.familyBody());
    }
    template <class Body>
    static std::shared_ptr<Body> decoded(const std::vector<uint8_t>& bytes) {
        auto body = Body::create();
        auto packet = MISMessagePacket::initWithData(bytes);
        // An EXPECT is used because ASSERT needs a function returning void. After a failed decode
        // the body is still returned and the test goes on with it.
        EXPECT_TRUE(body->unpackFrom(*packet));
        return body;
    }

    static contactwire::Person teacher(int64_t id, int8_t state = 1, int8_t preset = 0) {
        return contactwire::teacherRecord(id, state, preset);
    }
    // Starts from a teacher record, so it shares the relation id rule: student(3) is acknowledged
    // as 1003.
    static contactwire::Person student(int64_t id) {
        contactwire::Person s = teacher(id);
        s.type = 3;
        s.name = "学生" + std::to_string(id);
        return s;
    }
    static contactwire::Parent parent(int64_t id) {
        contactwire::Parent p;
        p.relaId = id + 1000;
        p.userId = id;
        p.name = "家长" + std::to_string(id);
        p.childAvatar = "http://a/child" + std::to_string(id) + ".png";
        return p;
    }
    // The account id and the relation id differ by 1000 on purpose of comparison: a merge answers
    // the account id for accounts, but the relation id for persons.
    static contactwire::PubAccount account(int64_t id) {
        contactwire::PubAccount a;
        a.relaId = id + 1000;
        a.accountId = id;
        a.name = "公众号" + std::to_string(id);
        return a;
    }

    std::shared_ptr<MISDatabase> db() const { return store->db(); }

    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<RecordingSession> session;
    std::shared_ptr<MISContactDataHandler> contacts;
    std::shared_ptr<MISMessageDataHandler> chat;
    // Notification names in order of arrival since SetUp; postedCount() counts over the whole
    // test.
    std::vector<std::string> posted;
};

} // namespace contactbook
