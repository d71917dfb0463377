// The shared list of cloud-history sessions over the real store: loading it once,
// saving and linking sessions, the lookup by conversation and the sign-out.
#include "Data/Chat/MISSyncSessionManager.h"

#include "support/AppFixture.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/SessionInfo.h"
#include "Store/MISSQLiteHandler.h"

#include <gtest/gtest.h>

namespace syncsessiontest {
namespace {

// The same id is the signed-in user, the owner of each session built here and the key stored()
// queries by, so written rows can be read back.
constexpr int64_t kTeacherId = 42;

// A topicId of -1 stands for a session linked to no conversation. The receiver ids are filled in
// so that a test can tell a held object from one rebuilt from the store, which comes back without
// them.
std::shared_ptr<SessionInfo> sessionOf(int8_t type, int64_t index, int64_t topicId = -1) {
    auto s = SessionInfo::create();
    s->sessionType = type;
    s->sessionIndex = index;
    s->topicId = topicId;
    s->userId = kTeacherId;
    s->receiverIds = {7, 8};
    return s;
}

class SyncSessionManagerTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        MISSetting::sharedSetting()->userId = kTeacherId;
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(kTeacherId);
        manager = MISSyncSessionManager::instance();
    }

    // Reads the store rather than the manager's list, so a change made only in memory does not
    // show. Type 1, index 0 linked to conversation 15 reads "1/0→15".
    std::vector<std::string> stored() {
        std::vector<std::string> rows;
        for (const auto& s : store->querySessions(kTeacherId))
            rows.push_back(std::to_string(s->sessionType) + "/" + std::to_string(s->sessionIndex) + "→" +
                           std::to_string(s->topicId));
        return rows;
    }

    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<MISSyncSessionManager> manager;
};

TEST_F(SyncSessionManagerTest, TheStoredListIsReadOnlyWhileNoneIsHeld) {
    store->insertMessageSyncSessionWithSessions({sessionOf(0, 0, 12), sessionOf(2, 3)});
    manager->loadSessions();
    ASSERT_EQ(manager->sessions.size(), 2u);
    EXPECT_EQ(manager->sessions[0]->topicId, 12);
    EXPECT_EQ(manager->sessions[1]->sessionType, 2);
    EXPECT_EQ(manager->sessions[1]->sessionIndex, 3);
    EXPECT_EQ(manager->sessions[1]->userId, kTeacherId);
    EXPECT_TRUE(manager->sessions[1]->receiverIds.empty());

    // Held sessions, with the ids only the server's list gives, stay as they are.
    auto held = sessionOf(1, 5);
    // The store still has its two rows, so a second read would show up as a size of 2 or a
    // different object.
    manager->sessions = {held};
    manager->loadSessions();
    ASSERT_EQ(manager->sessions.size(), 1u);
    EXPECT_EQ(manager->sessions[0], held);
    EXPECT_EQ(held->receiverIds, (std::vector<int64_t>{7, 8}));
}

TEST_F(SyncSessionManagerTest, SavingReplacesTheStoredListAndALinkIsWrittenByIndexAndType) {
    // This older row must be gone after saveData, which shows that saving replaces rows instead of
    // adding to them.
    store->insertMessageSyncSessionWithSessions({sessionOf(0, 9)});
    manager->addSession(sessionOf(0, 0));
    // A null session is skipped, so the size stays at 2.
    manager->addSession(nullptr);
    manager->addSession(sessionOf(1, 0));
    ASSERT_EQ(manager->sessions.size(), 2u);
    manager->saveData();
    EXPECT_EQ(stored(), (std::vector<std::string>{"0/0→-1", "1/0→-1"}));

    manager->sessions[1]->topicId = 15;
    // updateSession leaves the stored link at -1; updateTopicId is what writes it. Both sessions
    // have index 0, so the type has to pick the row.
    manager->updateSession(manager->sessions[1]);
    EXPECT_EQ(stored(), (std::vector<std::string>{"0/0→-1", "1/0→-1"}));
    manager->updateTopicId(manager->sessions[1]);
    EXPECT_EQ(stored(), (std::vector<std::string>{"0/0→-1", "1/0→15"}));
}

TEST_F(SyncSessionManagerTest, SignOutEmptiesTheListAndTheIndexButNotTheStore) {
    manager->sessions = {sessionOf(0, 0), sessionOf(0, 1)};
    manager->saveData();
    // Set to a nonzero value so that the reset by logout can be seen.
    manager->syncIndex = 1;
    manager->logout();
    EXPECT_TRUE(manager->sessions.empty());
    EXPECT_EQ(manager->syncIndex, 0);
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(SyncSessionManagerTest, AConversationFindsItsLinkedSessionWithItsOwnContactIds) {
    // loadSessions is not called here, so the lookup itself has to reach the stored rows.
    store->insertMessageSyncSessionWithSessions({sessionOf(0, 0, -1), sessionOf(0, 1, 0), sessionOf(0, 2, 12)});
    auto multi = MISTopicMulti::initWithReceiverId(12, {5, 6});
    multi->mTopicId = 12;
    auto found = manager->getSessionByTopic(multi);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sessionIndex, 2);
    // The ids 5 and 6 come from the conversation, not from the 7 and 8 given to sessionOf.
    EXPECT_EQ(found->receiverIds, (std::vector<int64_t>{5, 6}));

    // Not stored (-1), or 0: sessions linked to nothing are not its own.
    for (int64_t id : {-1, 0}) {
        // Stored sessions carry these same topic ids, so comparing ids alone would wrongly find
        // one.
        auto unsaved = MISTopic::initWithReceiverId(5, MISTopicReceiverType::Contact);
        unsaved->mTopicId = id;
        EXPECT_EQ(manager->getSessionByTopic(unsaved), nullptr) << id;
    }
    EXPECT_EQ(manager->getSessionByTopic(nullptr), nullptr);
}

} // namespace
} // namespace syncsessiontest
