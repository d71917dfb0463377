// A teacher's next launch, over the real session, store and chat data handler and the
// fake message server: the conversations the earlier launch stored are loaded when
// the user's database opens, so the messages pulled and pushed after the automatic
// sign-in go into them rather than into new ones.
#include "Protocol/ChatWire.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactParent.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

namespace chatrestarttest {
using namespace sessiontest;

namespace {

constexpr int64_t kParentA = 5;
constexpr int64_t kParentB = 6;

class ChatRestartTest : public SessionFixture {
protected:
    // The earlier launch: the teacher signed in and talked with both parents.
    void SetUp() override {
        SessionFixture::SetUp();
        signedInTeacher();
        auto chat = MISMessageDataHandler::handler();
        for (auto [id, title] : {std::pair<int64_t, const char*>{kParentA, "王妈妈"}, {kParentB, "李爸爸"}}) {
            auto t = MISTopic::initWithReceiverId(id, MISTopicReceiverType::Contact);
            t->mTopicTilte = title;
            chat->saveTopic(t);
        }
        setting->loginSucess();
        ASSERT_EQ(topicsOf(kParentA), 1);
        ASSERT_EQ(topicsOf(kParentB), 1);
    }

    // Quits and launches again with the same files: the current user is read back,
    // then the stand-ins are installed again before anything reaches the server.
    void relaunch() {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        session.reset();
        setting.reset();
        restartApp();
        installApp();
    }

    int64_t topicsOf(int64_t parent) {
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery(
            "select count(*) from topic_table where topic_receiver_id = ? and topic_receiver_type = 100", {parent});
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
    int64_t messagesIn(int64_t parent) {
        auto rs = MISSQLiteHandler::handler()->db()->executeQuery(
            "select count(*) from message_table join topic_table on message_topic_id = topic_id "
            "where topic_receiver_id = ?",
            {parent});
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
};

TEST_F(ChatRestartTest, APulledAndAPushedMessageGoIntoTheConversationsStoredBefore) {
    relaunch();
    ASSERT_EQ(setting->userId, kTeacherId);
    ASSERT_TRUE(setting->isAutoLogin);
    for (int64_t id : {kParentA, kParentB}) {
        auto parent = MISContactParent::create();
        parent->contactID = id;
        contacts->contactCache[id] = parent;
    }
    contacts->available = true;
    sessions->stored = true;

    // The automatic sign-in ends on the main page, whose pull brings parent A's message.
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    server->answer(0x2107, 0x2108, 0, chatwire::pullBody(0, {{.id = 11, .sender = kParentA}}));
    connect();
    ASSERT_TRUE(runUntil([&] { return messagesIn(kParentA) > 0 || topicsOf(kParentA) > 1; }));
    EXPECT_EQ(topicsOf(kParentA), 1);
    EXPECT_EQ(messagesIn(kParentA), 1);

    // Parent B's message comes pushed.
    reply(0x2103, 0, chatwire::pushBody(kTeacherId, {{.id = 12, .sender = kParentB}}));
    EXPECT_EQ(topicsOf(kParentB), 1);
    EXPECT_EQ(messagesIn(kParentB), 1);
    EXPECT_EQ(MISMessageDataHandler::handler()->topics().size(), 2u);
}

} // namespace
} // namespace chatrestarttest
