// The notice list model: pages of sent or received items of one kind, from the server
// while connected and from the store otherwise, with every reply stored first.
#include "Data/Notices/NoticeDataFixture.h"

#include "Data/Notices/MISNHEDModel.h"
#include "Data/Notices/MISNHEModel.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"

using namespace noticedatatest;
using namespace sessiontest;

namespace {

std::string idsOf(const MISNHENoticeArray& items) {
    return std::visit([](const auto& list) { return noticedatatest::idsOf(list); }, items);
}

// What a model told its screen, one line a call.
struct RecordingNHEDelegate : MISNHEModelDelegate {
    std::vector<std::string> calls;
    void didRefreshWithNoticeArray(MISNHEModel&, const MISNHENoticeArray& items) override {
        calls.push_back("refresh [" + idsOf(items) + "]");
    }
    void didLoadMoreWithNoticeArray(MISNHEModel&, const MISNHENoticeArray& items) override {
        calls.push_back("load more [" + idsOf(items) + "]");
    }
    void didDeleteNotice(MISNHEModel&) override { calls.push_back("deleted"); }
    void didReceivedPushNotice(MISNHEModel&) override { calls.push_back("pushed"); }
    void didFailFetchNoticeArray(MISNHEModel& m) override {
        calls.push_back(m.mode == MISNHEModel::kModeRefresh ? "refresh failed" : "load more failed");
    }
};

class MISNHEModelTest : public NoticeDataFixture {
protected:
    std::shared_ptr<MISNHEModel> model(int64_t kind, int8_t messageType) {
        auto delegate = std::make_shared<RecordingNHEDelegate>();
        delegates.push_back(delegate);
        return MISNHEModel::initWithDelegate(delegate, kind, messageType);
    }
    RecordingNHEDelegate& delegateOf(size_t i) { return *delegates.at(i); }

    // "25 24 … 16": every id from `from` down to `to` in steps of `step`.
    static std::string idsDown(int64_t from, int64_t to, int64_t step = 1) {
        std::string out;
        for (int64_t id = from; id >= to; id -= step) out += (out.empty() ? "" : " ") + std::to_string(id);
        return out;
    }

    std::vector<std::shared_ptr<RecordingNHEDelegate>> delegates;
};

constexpr int8_t kSent = MISNHEModel::kMessageTypeSent;
constexpr int8_t kReceived = MISNHEModel::kMessageTypeReceived;

// ---- Refresh and load more ----------------------------------------------------------------------

TEST_F(MISNHEModelTest, OfflineAnEmptyStoreGivesAnEmptyPageAndTheNextOnlineRefreshAsksFrom0) {
    auto m = model(1, kReceived);
    m->fetchRefreshNHEMessages();
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh []"}));
    EXPECT_EQ(m->maxRefreshMessageId, 0);
    EXPECT_FALSE(m->isOperating());

    online();
    m->fetchRefreshNHEMessages();
    EXPECT_TRUE(m->isOperating());
    ASSERT_EQ(sentCount(0x6105), 1u);
    EXPECT_EQ(sentHex(0x6105)[0], listRequestHex(0x6105, kMe, 1, 0, 1));
}

TEST_F(MISNHEModelTest, AnOfflineRefreshShowsTheNewestStoredPageAndTheNextRefreshAsksFromItsOldestItem) {
    for (int64_t id = 1; id <= 15; ++id) storeSent(id, 2);
    storeSent(30, 1);           // another kind
    storeSent(31, 2, kOther);   // another identity
    auto m = model(2, kSent);
    m->fetchRefreshNHEMessages();
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh [" + idsDown(15, 6) + "]"}));
    EXPECT_EQ(idsOf(m->topicArray()), idsDown(15, 6));
    EXPECT_EQ(m->maxRefreshMessageId, 6);
    EXPECT_EQ(m->maxMsgId, 15);
    EXPECT_EQ(m->minMsgId, 6);

    online();
    m->fetchRefreshNHEMessages();
    ASSERT_EQ(sentCount(0x6109), 1u);
    EXPECT_EQ(sentHex(0x6109)[0], listRequestHex(0x6109, kMe, 1, 6, 2));
}

TEST_F(MISNHEModelTest, ARefreshWhileOneWaitsIsIgnoredUntilAReplyFreesTheModel) {
    online();
    auto m = model(1, kReceived);
    m->fetchRefreshNHEMessages();
    m->fetchRefreshNHEMessages();
    m->fetchLoadMoreNHEMessages();
    EXPECT_EQ(sentCount(0x6105), 1u);

    reply(0x6106, 7, errorText("失败"));
    EXPECT_FALSE(m->isOperating());
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh failed"})) << "the screen can end its spinner";
    m->fetchRefreshNHEMessages();
    EXPECT_EQ(sentCount(0x6105), 2u);
}

TEST_F(MISNHEModelTest, ASentListFailureFreesTheModelAndTellsWhichRequestFailed) {
    online();
    auto m = model(4, kSent);
    m->fetchRefreshNHEMessages();
    ASSERT_TRUE(m->isOperating());
    reply(0x6110, 7, errorText("失败"));
    EXPECT_FALSE(m->isOperating());

    m->fetchLoadMoreNHEMessages();
    reply(0x6110, 7, errorText("失败"));
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh failed", "load more failed"}));
    EXPECT_TRUE(idsOf(m->topicArray()).empty()) << "the list is unchanged";
}

TEST_F(MISNHEModelTest, ARefreshReplyIsStoredAndTheNewestPageReadBackWhileTheScreenGetsTheReplysItems) {
    online();
    auto m = model(1, kReceived);
    m->fetchRefreshNHEMessages();
    std::vector<std::pair<int64_t, int32_t>> items;
    for (int64_t id = 1; id <= 12; ++id) items.emplace_back(id, 1);
    reply(0x6106, 0, receivedListBody(1, items, 1));
    EXPECT_FALSE(m->isOperating());
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh [1 2 3 4 5 6 7 8 9 10 11 12]"}));
    EXPECT_EQ(idsOf(m->topicArray()), idsDown(12, 3));
    EXPECT_EQ(m->maxRefreshMessageId, 3);

    // A load more online does not wait: it is answered by the next reply, which adds
    // the next older stored page.
    m->fetchLoadMoreNHEMessages();
    EXPECT_FALSE(m->isOperating());
    ASSERT_EQ(sentCount(0x6105), 2u);
    EXPECT_EQ(sentHex(0x6105)[1], listRequestHex(0x6105, kMe, 2, 3, 1));
    reply(0x6106, 0, receivedListBody(2, {}, 1));
    EXPECT_EQ(delegateOf(0).calls.back(), "load more []");
    EXPECT_EQ(idsOf(m->topicArray()), idsDown(12, 1));
    EXPECT_EQ(m->minMsgId, 1);
}

// A request whose reply the closed connection took with it: the model ends its wait as
// a failure of that request, and once the session is back the next request goes out.
struct LostListCase {
    const char* name;
    int8_t messageType;
    bool loadMore;
    int16_t requestCode;
    const char* told;
};
void PrintTo(const LostListCase& c, std::ostream* os) { *os << c.name; }

class MISNHEModelLostReplyTest : public MISNHEModelTest, public ::testing::WithParamInterface<LostListCase> {};

TEST_P(MISNHEModelLostReplyTest, AListRequestLostWithTheConnectionEndsAsAFailureAndTheNextOneAsks) {
    const auto& c = GetParam();
    online();
    auto m = model(1, c.messageType);
    auto ask = [&] { c.loadMore ? m->fetchLoadMoreNHEMessages() : m->fetchRefreshNHEMessages(); };
    ask();
    ASSERT_EQ(sentCount(c.requestCode), 1u);

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !delegateOf(0).calls.empty(); }));
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{c.told}));
    EXPECT_FALSE(m->isOperating());

    // The session reconnects by itself; the next request is sent, not ignored.
    advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    m->fetchRefreshNHEMessages();
    EXPECT_TRUE(m->isOperating());
    EXPECT_EQ(sentCount(c.requestCode), 2u);
    EXPECT_EQ(delegateOf(0).calls.size(), 1u) << "a request answered by nothing yet tells nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MISNHEModelLostReplyTest,
    ::testing::Values(LostListCase{"ReceivedRefresh", kReceived, false, 0x6105, "refresh failed"},
                      LostListCase{"ReceivedLoadMore", kReceived, true, 0x6105, "load more failed"},
                      LostListCase{"SentRefresh", kSent, false, 0x6109, "refresh failed"},
                      LostListCase{"SentLoadMore", kSent, true, 0x6109, "load more failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISNHEModelTest, AnAnsweredRequestIsNotEndedAgainByALaterDrop) {
    online();
    auto m = model(1, kReceived);
    auto idle = model(2, kReceived);
    m->fetchRefreshNHEMessages();
    reply(0x6106, 0, receivedListBody(1, {{5, 1}}, 1));
    ASSERT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh [5]"}));
    const size_t idleCalls = delegateOf(1).calls.size();

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyRequestsLost) == 1; }));
    drain();
    EXPECT_EQ(delegateOf(0).calls.size(), 1u);
    EXPECT_EQ(delegateOf(1).calls.size(), idleCalls) << "a model that asked nothing is told nothing";
}

TEST_F(MISNHEModelTest, AnOfflineLoadMoreAnswersAfterHalfASecondAndIgnoresAnotherMeanwhile) {
    for (int64_t id = 1; id <= 15; ++id) storeReceived(id, 1);
    auto m = model(1, kReceived);
    m->fetchRefreshNHEMessages();
    delegateOf(0).calls.clear();

    m->fetchLoadMoreNHEMessages();
    EXPECT_TRUE(m->isOperating());
    advance(0.4);
    EXPECT_TRUE(delegateOf(0).calls.empty());
    m->fetchLoadMoreNHEMessages();
    m->fetchRefreshNHEMessages();
    advance(0.1);
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"load more [5 4 3 2 1]"}));
    EXPECT_FALSE(m->isOperating());
    EXPECT_EQ(idsOf(m->topicArray()), idsDown(15, 1));
    advance(1.0);
    EXPECT_EQ(delegateOf(0).calls.size(), 1u);
}

TEST_F(MISNHEModelTest, AModelGoneBeforeItsDelayedLoadMoreIsNotCalled) {
    storeReceived(1, 1);
    auto m = model(1, kReceived);
    m->fetchLoadMoreNHEMessages();
    std::weak_ptr<MISNHEModel> weak = m;
    m.reset();
    EXPECT_TRUE(weak.expired());
    advance(0.5);
    EXPECT_TRUE(delegateOf(0).calls.empty());
}

// The notices' and the homeworks' received lists refresh at once: the notices' request
// is refused while the homeworks' waits. Each list takes only the answer to its own
// request, a refusal too.
TEST_F(MISNHEModelTest, EachReceivedListTakesOnlyTheAnswerToItsOwnRequest) {
    online();
    auto notices = model(1, kReceived);
    auto homeworks = model(2, kReceived);
    notices->fetchRefreshNHEMessages();
    homeworks->fetchRefreshNHEMessages();
    ASSERT_EQ(sentCount(0x6105), 2u);
    reply(0x6106, 7, errorText("失败"));
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh failed"}));
    EXPECT_TRUE(delegateOf(1).calls.empty());
    EXPECT_TRUE(homeworks->isOperating()) << "the homeworks still wait for their own answer";

    reply(0x6106, 0, receivedListBody(1, {{6, 2}}, 2));
    EXPECT_EQ(delegateOf(1).calls, (std::vector<std::string>{"refresh [6]"}));
    EXPECT_EQ(idsOf(homeworks->topicArray()), "6");
    EXPECT_FALSE(homeworks->isOperating());
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh failed"}));
    EXPECT_TRUE(idsOf(notices->topicArray()).empty());
}

// The notices' and the homeworks' sent records refresh at once; the homeworks' request
// waits its turn. The notices' answer is theirs alone.
TEST_F(MISNHEModelTest, EachSentListTakesOnlyTheAnswerToItsOwnRequest) {
    online();
    auto notices = model(1, kSent);
    auto homeworks = model(2, kSent);
    notices->fetchRefreshNHEMessages();
    homeworks->fetchRefreshNHEMessages();
    ASSERT_EQ(sentCount(0x6109), 1u);
    reply(0x6110, 0, sentListBody(1, {{5, 1}}));
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh [5]"}));
    EXPECT_TRUE(delegateOf(1).calls.empty());
    EXPECT_TRUE(homeworks->isOperating());

    ASSERT_EQ(sentCount(0x6109), 2u);
    reply(0x6110, 3, errorText("失败"));
    EXPECT_EQ(delegateOf(1).calls, (std::vector<std::string>{"refresh failed"}));
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh [5]"}));
}

// A received list asked for its older page, then for its newer items before the older
// page came: both asks share the list's one wait, and both go out (their replies say
// which they answer). The older page's answer, or a refusal (taken by the oldest ask),
// is the first ask's, which the list no longer waits for: it goes on waiting and takes
// only the newer items' answer.
struct TwoAsksCase {
    const char* name;
    int16_t firstResult;
};
void PrintTo(const TwoAsksCase& c, std::ostream* os) { *os << c.name; }
class NHETwoAsksTest : public MISNHEModelTest, public ::testing::WithParamInterface<TwoAsksCase> {};

TEST_P(NHETwoAsksTest, TheListTakesOnlyItsLatestAsksAnswer) {
    online();
    auto m = model(1, kReceived);
    m->fetchLoadMoreNHEMessages();
    m->fetchRefreshNHEMessages();
    ASSERT_EQ(sentCount(0x6105), 2u);
    ASSERT_TRUE(m->isOperating());

    if (GetParam().firstResult == 0)
        reply(0x6106, 0, receivedListBody(2, {{3, 1}}, 1));
    else
        reply(0x6106, GetParam().firstResult, errorText("失败"));
    EXPECT_TRUE(delegateOf(0).calls.empty()) << "the older page's answer is not the list's";
    EXPECT_TRUE(m->isOperating()) << "the list waits for its newer items";

    reply(0x6106, 0, receivedListBody(1, {{5, 1}}, 1));
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh [5]"}));
    EXPECT_FALSE(m->isOperating());
}

INSTANTIATE_TEST_SUITE_P(FirstAnswers, NHETwoAsksTest,
                         ::testing::Values(TwoAsksCase{"Answered", 0}, TwoAsksCase{"Refused", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISNHEModelTest, AnEmptyListLeavesTheBoundaries) {
    auto m = model(1, kReceived);
    m->maxMsgId = 9;
    m->minMsgId = 3;
    m->setTopicArray(MISNHEReceivedNotices{});
    EXPECT_EQ(m->maxMsgId, 9);
    EXPECT_EQ(m->minMsgId, 3);
}

// ---- Deletions ----------------------------------------------------------------------------------

// Two live lists of one side, as two pages open on the stack; the second asks a
// deletion. Its answer is that list's alone: the items it names leave the store and that
// list; the other list hears the reply and does nothing. A deletion reply that answers no
// list's request, and a refusal, delete nothing.
class NHEDeletionTest : public MISNHEModelTest, public ::testing::WithParamInterface<int8_t> {
protected:
    bool sentSide() const { return GetParam() == kSent; }
    std::shared_ptr<MISDeleteNoticeProtocol> deletion(int64_t id) const {
        auto body = MISDeleteNoticeProtocol::create();
        body->zuqid = kMe;
        if (sentSide())
            body->originateMessageIDs = {id};
        else
            body->terminateMessageIDs = {id};
        return body;
    }
    // The reply deleting `deleted` and refusing `kept`, on the list's side.
    std::vector<uint8_t> deleted(int64_t deleted, int64_t kept) const {
        const std::vector<std::pair<int64_t, int8_t>> results{{deleted, 0}, {kept, 1}};
        return sentSide() ? deletionBody(results, {}) : deletionBody({}, results);
    }
};

TEST_P(NHEDeletionTest, OnlyTheListThatAskedActsOnItsDeletionsAnswer) {
    for (int64_t id : {5, 6, 7}) {
        if (sentSide())
            storeSent(id, 1);
        else
            storeReceived(id, 1);
    }
    auto other = model(1, GetParam());
    auto asker = model(1, GetParam());
    other->fetchRefreshNHEMessages();
    asker->fetchRefreshNHEMessages();
    ASSERT_EQ(idsOf(asker->topicArray()), "7 6 5");
    online();

    // A deletion reply while no deletion is out: no list's.
    reply(0x6114, 0, deleted(7, 6));
    EXPECT_EQ(postedCount(MISDeleteNoHoEvSuccessFinishedNotification), 0u);
    EXPECT_EQ(idsOf(asker->topicArray()), "7 6 5");

    asker->deleteNoticesWithProtocol(deletion(5));
    ASSERT_EQ(sentCount(0x6113), 1u);
    reply(0x6114, 0, deleted(5, 6));
    EXPECT_EQ(postedCount(MISDeleteNoHoEvSuccessFinishedNotification), 1u);
    EXPECT_EQ(idsOf(asker->topicArray()), "7 6");
    EXPECT_EQ(delegateOf(1).calls.back(), "deleted");
    EXPECT_EQ(idsOf(other->topicArray()), "7 6 5") << "the other list did not ask";
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"refresh [7 6 5]"}));

    // Refused: nothing is deleted, and no later reply is taken for it.
    asker->deleteNoticesWithProtocol(deletion(6));
    ASSERT_EQ(sentCount(0x6113), 2u);
    reply(0x6114, 1, errorText("失败"));
    reply(0x6114, 0, deleted(6, 7));
    EXPECT_EQ(postedCount(MISDeleteNoHoEvSuccessFinishedNotification), 1u);
    EXPECT_EQ(idsOf(asker->topicArray()), "7 6");
}

INSTANTIATE_TEST_SUITE_P(Sides, NHEDeletionTest, ::testing::Values(kSent, kReceived),
                         [](const auto& info) { return std::string(info.param == kSent ? "Sent" : "Received"); });

TEST_F(MISNHEModelTest, DeletingADraftTakesItsRowsAndTellsTheScreen) {
    auto draft = MISNHEDModel::create();
    draft->sendMessageID = 20240301080000;
    draft->type = 1;
    draft->time = "2024-03-01 09:00:00";
    draft->isDraft = true;
    draft->receiverIDs = R"({"classIds":[3]})";
    draft->thumbUrls = {"t.webp"};
    draft->imgUrls = {"i.webp"};
    store->insertSendedNoticeMessageWithModel(draft, kMe);
    storeSent(5, 1);
    auto m = model(1, kSent);
    m->fetchRefreshNHEMessages();
    ASSERT_EQ(idsOf(m->topicArray()), "20240301080000 5");

    m->deleteDraftMessageWithMessageId(20240301080000);
    EXPECT_EQ(idsOf(m->topicArray()), "5");
    EXPECT_EQ(delegateOf(0).calls.back(), "deleted");
    EXPECT_TRUE(store->queryNoticeDraftImagesWithMessageId(20240301080000).imgPaths.empty());
    EXPECT_EQ(store->queryNoticeDraftReceiverIdsWithMessageId(20240301080000), "");
}

// ---- Pushes ---------------------------------------------------------------------------------------

// The lists show ids 20, 22, … 38 (received homeworks 120, 122, … 138); a notice
// (kind 1) with id 25 is pushed.
TEST_F(MISNHEModelTest, APushReachesOnlyTheReceivedListOfItsKindAndKeepsItsNewestId) {
    for (int64_t id = 20; id <= 38; id += 2) {
        storeReceived(id, 1);
        storeReceived(id + 100, 2);
        storeSent(id, 1);
    }
    auto notices = model(1, kReceived);
    auto homeworks = model(2, kReceived);
    auto sent = model(1, kSent);
    for (const auto& m : {notices, homeworks, sent}) m->fetchRefreshNHEMessages();
    for (auto& d : delegates) d->calls.clear();
    online();

    reply(0x6107, 0, receivedRecord(25, 1));
    EXPECT_EQ(idsOf(notices->topicArray()), "38 36 34 32 30 28 26 25 24 22 20");
    EXPECT_EQ(notices->maxMsgId, 38);
    EXPECT_EQ(delegateOf(0).calls, (std::vector<std::string>{"pushed"}));
    EXPECT_EQ(idsOf(homeworks->topicArray()), idsDown(138, 120, 2));
    EXPECT_EQ(homeworks->maxMsgId, 138);
    EXPECT_EQ(idsOf(sent->topicArray()), idsDown(38, 20, 2));
    EXPECT_EQ(sent->maxMsgId, 38);
    EXPECT_TRUE(delegateOf(1).calls.empty());
    EXPECT_TRUE(delegateOf(2).calls.empty());

    // A newer one moves the newest id up to it.
    reply(0x6107, 0, receivedRecord(41, 1));
    EXPECT_EQ(notices->maxMsgId, 41);
    EXPECT_EQ(idsOf(notices->topicArray()).substr(0, 5), "41 38");

    // One for another identity is not kept, and nothing changes.
    reply(0x6107, 0, receivedRecord(50, 1, kOther));
    EXPECT_EQ(notices->maxMsgId, 41);
    EXPECT_EQ(delegateOf(0).calls.size(), 2u);
}

} // namespace
