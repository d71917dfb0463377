// Forum notices over the fake message server with the real notice handler and a real
// user database: pushes stored, announced and acknowledged, and the pull that goes on
// page by page while notices wait.
#include "support/ForumWire.h"
#include "support/WaitProbe.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Forum/MISNotice.h"
#include "Protocol/Forum/MISNoticeForumCommentProtocol.h"
#include "Protocol/Forum/MISNoticeForumTopicProtocol.h"
#include "Core/Utils.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISDatabase.h"
#include "Store/MISSQLiteHandler.h"

#include <atomic>
#include <ostream>

using namespace sessiontest;
using namespace forumwire;
using testsupport::hex;
using testsupport::toHex;

namespace {

// The real handler, counting its reloads.
struct CountingNotices : MISNoticeDataHandler {
    int reloads = 0;
    void reloadData() override {
        ++reloads;
        MISNoticeDataHandler::reloadData();
    }
};

std::vector<uint8_t> int64Bytes(int64_t v) {
    return bytesOf([&](MISMessagePacket& p) { p.appendLong(v); });
}

// The acknowledgement body of these topic ids and comment ids.
std::vector<uint8_t> acknowledgement(const std::vector<int64_t>& topics, const std::vector<int64_t>& comments) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendInt(static_cast<int32_t>(topics.size()));
        for (int64_t id : topics) p.appendLong(id);
        p.appendInt(static_cast<int32_t>(comments.size()));
        for (int64_t id : comments) p.appendLong(id);
    });
}

CommentNotice commentNotice(int64_t replyID, int64_t dateMs = 1425169800000) {
    CommentNotice n;
    n.commentID = 70000;
    n.replyID = replyID;
    n.dateMs = dateMs;
    return n;
}

// A page of `topics` topic notices (topic ids from 500) and `comments` comment
// notices (reply ids from 900).
PullPage page(int32_t topicRemain, int32_t commentRemain, int topics, int comments) {
    PullPage p;
    p.topicRemain = topicRemain;
    p.commentRemain = commentRemain;
    for (int i = 0; i < topics; ++i) p.topics.emplace_back(3, 500 + i);
    for (int i = 0; i < comments; ++i) p.comments.push_back(commentNotice(900 + i, 1425169800000 + i * 1000));
    return p;
}

class ForumNoticesTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        handler = std::make_shared<CountingNotices>();
        platform::Singletons::set<MISNoticeDataHandler>(handler);
    }

    // Signed in and connected, with nothing recorded yet.
    void ready() {
        connectedTeacher();
        posted.clear();
        handler->reloads = 0;
    }

    // Whether `code` was sent: a marker written behind it marks the point.
    bool sent(int16_t code) {
        EXPECT_TRUE(testsupport::requestsFlushed(*server));
        return server->requestCount(code) > 0;
    }

    std::string acknowledged(size_t index = 0) const {
        auto acks = server->requestsWithCode(0x4129);
        return index < acks.size() ? toHex(acks[index].bytes) : "none";
    }

    std::shared_ptr<CountingNotices> handler;
};

// ---- Pushes -------------------------------------------------------------------------------

TEST_F(ForumNoticesTest, ACommentPushIsStoredAnnouncedAndAcknowledgedByItsReplyId) {
    ready();
    // When it is announced, it is stored and counted.
    int64_t countWhenAnnounced = -1;
    platform::NotificationCenter::defaultCenter().addObserver(this, MISNotifyNoticeComment,
                                                              [&](const platform::Notification&) {
                                                                  countWhenAnnounced =
                                                                      handler->unReadCommentNoticeCount.get();
                                                              });
    reply(0x4127, 0, bytes(commentNotice(900)));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 1; }));
    EXPECT_EQ(acknowledged(), requestHex(0x4129, acknowledgement({}, {900})));

    EXPECT_EQ(countWhenAnnounced, 1);
    auto body = std::any_cast<std::shared_ptr<MISNoticeForumCommentProtocol>>(
        lastPosted(MISNotifyNoticeComment)->object);
    EXPECT_EQ(body->notice->commentID, 70000);
    EXPECT_EQ(MISSQLiteHandler::handler()->queryUnReadCommentNotices().size(), 1u);
    EXPECT_EQ(handler->unReadNoticeCount.get(), 1);
    EXPECT_EQ(handler->reloads, 0);

    // The same notice again: one entry, one count, acknowledged again.
    reply(0x4127, 0, bytes(commentNotice(900)));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 2; }));
    EXPECT_EQ(handler->unReadCommentNoticeArray->size(), 1u);
    EXPECT_EQ(handler->unReadCommentNoticeCount.get(), 1);
}

TEST_F(ForumNoticesTest, ATopicPushIsStoredReloadedAnnouncedAndAcknowledgedByItsTopic) {
    ready();
    reply(0x4128, 0, int64Bytes(3) + int64Bytes(6000000000LL));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 1; }));
    EXPECT_EQ(acknowledged(), requestHex(0x4129, acknowledgement({6000000000LL}, {})));
    EXPECT_EQ(handler->reloads, 1);
    EXPECT_EQ(handler->unReadTopicNoticeCount.get(), 1);
    ASSERT_EQ(handler->unReadTopicNoticeArray->size(), 1u);
    EXPECT_EQ((*handler->unReadTopicNoticeArray)[0]->forumID, 3);
    auto body = std::any_cast<std::shared_ptr<MISNoticeForumTopicProtocol>>(lastPosted(MISNotifyNoticeTopic)->object);
    EXPECT_EQ(body->topicID, 6000000000LL);
}

TEST_F(ForumNoticesTest, RefusedOrCutShortPushesAreDroppedUnacknowledged) {
    ready();
    reply(0x4127, 1, errorText("错误"));
    reply(0x4128, 1, errorText("错误"));
    auto cut = bytes(commentNotice(900));
    cut.resize(cut.size() - 3);
    reply(0x4127, 0, cut);
    reply(0x4128, 0, int64Bytes(3));
    EXPECT_FALSE(sent(0x4129));
    EXPECT_EQ(postedCount(MISNotifyNoticeComment) + postedCount(MISNotifyNoticeTopic), 0u);
    EXPECT_EQ(handler->unReadNoticeCount.get(), 0);
    EXPECT_TRUE(MISSQLiteHandler::handler()->queryUnReadTopicNotices().empty());
    EXPECT_TRUE(MISSQLiteHandler::handler()->queryUnReadCommentNotices().empty());
    EXPECT_EQ(handler->reloads, 0);
}

// ---- The pull -------------------------------------------------------------------------------

struct PullCase {
    const char* name;
    int16_t resultCode;
    PullPage page;
    bool acknowledges;
    bool pullsAgain;
};

const PullCase kPullCases[] = {
    {"CommentsRemain", 0, page(0, 3, 10, 10), true, true},
    {"TopicsRemain", 0, page(5, 0, 10, 0), true, true},
    {"RemaindersWithAnEmptyPage", 0, page(5, 3, 0, 0), true, false},
    {"NothingRemains", 0, page(0, 0, 2, 3), true, false},
    {"NothingAtAll", 0, page(0, 0, 0, 0), true, false},
    {"Refused", 4, {}, false, false},
};

void PrintTo(const PullCase& c, std::ostream* os) { *os << c.name; }

class ForumPullTest : public ForumNoticesTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(ForumPullTest, APageIsAcknowledgedThenPulledAgainOrReloaded) {
    const PullCase& c = GetParam();
    ready();
    reply(0x412C, c.resultCode, c.resultCode == 0 ? bytes(c.page) : errorText("错误"));
    const bool pulled = sent(0x412B);
    EXPECT_EQ(pulled, c.pullsAgain);
    EXPECT_EQ(server->requestCount(0x4129), c.acknowledges ? 1u : 0u);
    // The counters are reloaded when the run ends, and only then.
    EXPECT_EQ(handler->reloads, c.acknowledges && !c.pullsAgain ? 1 : 0);
    if (!c.acknowledges) return;

    std::vector<int64_t> topics, comments;
    for (const auto& [forum, topic] : c.page.topics) topics.push_back(topic);
    for (const auto& n : c.page.comments) comments.push_back(n.replyID);
    EXPECT_EQ(acknowledged(), requestHex(0x4129, acknowledgement(topics, comments)));
    // The acknowledgement goes out before the next pull.
    if (pulled) {
        auto codes = requestCodes();
        EXPECT_LT(std::find(codes.begin(), codes.end(), 0x4129), std::find(codes.begin(), codes.end(), 0x412B));
    }
    EXPECT_EQ(handler->unReadTopicNoticeCount.get(), static_cast<int64_t>(topics.size()));
    EXPECT_EQ(handler->unReadCommentNoticeCount.get(), static_cast<int64_t>(comments.size()));
}

INSTANTIATE_TEST_SUITE_P(Pages, ForumPullTest, ::testing::ValuesIn(kPullCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForumNoticesTest, AnEmptyPageIsAcknowledgedWithTwoZeroCounts) {
    ready();
    reply(0x412C, 0, bytes(page(0, 0, 0, 0)));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 1; }));
    EXPECT_EQ(acknowledged(), requestHex(0x4129, hex("00 00 00 00 00 00 00 00")));
}

TEST_F(ForumNoticesTest, APulledPageIsStoredTopicsInFrontAndCommentsNewestFirst) {
    ready();
    reply(0x412C, 0, bytes(page(0, 0, 3, 3)));
    ASSERT_EQ(handler->reloads, 1);
    std::vector<int64_t> topics, comments;
    for (const auto& n : *handler->unReadTopicNoticeArray) topics.push_back(n->topicID);
    for (const auto& n : *handler->unReadCommentNoticeArray) comments.push_back(n->replyID);
    // After the reload: topic notices in the store's order, comment notices by date.
    EXPECT_EQ(topics, (std::vector<int64_t>{500, 501, 502}));
    EXPECT_EQ(comments, (std::vector<int64_t>{902, 901, 900}));
    EXPECT_EQ(handler->unReadNoticeCount.get(), 6);
}

TEST_F(ForumNoticesTest, APullRunEndsAfterAHundredPagesAndTheNextRunStartsAfresh) {
    ready();
    // A server that has more as long as `always` holds; then one more page, then none.
    auto always = std::make_shared<std::atomic<bool>>(true);
    auto served = std::make_shared<std::atomic<int>>(0);
    server->onCommand(0x412B, [always, served](const testsupport::FakeMessageServer::Request&) {
        const bool more = *always || (*served)++ == 0;
        return std::vector<std::shared_ptr<MISMessagePacket>>{
            packetOf(0x412C, 0, bytes(more ? page(1, 1, 1, 0) : page(0, 0, 0, 0)))};
    });
    session->pullUnReadNotice();
    ASSERT_TRUE(runUntil([&] { return handler->reloads == 1; }, 60));
    ASSERT_TRUE(sent(0x412B)); // and nothing more behind it
    EXPECT_EQ(server->requestCount(0x412B), size_t(MISMessageHandler::kMaxNoticePages));
    EXPECT_EQ(server->requestCount(0x4129), 100u);

    // A new run counts from its own first page: its second page is asked for.
    *always = false;
    session->pullUnReadNotice();
    ASSERT_TRUE(runUntil([&] { return handler->reloads == 2; }));
    EXPECT_EQ(server->requestCount(0x412B), 102u);
}

// A notice the store cannot take is not acknowledged, so the server sends it again;
// what was stored is. Here the user's database has lost its comment-notice table (an
// older or damaged file), so comment notices fail to store and topic notices store.
TEST_F(ForumNoticesTest, OnlyTheNoticesTheStoreTookAreAcknowledged) {
    ready();
    {
        auto other = MISDatabase::databaseWithPath(Utils::usersFilePath(std::to_string(kTeacherId) + ".sqlite"));
        ASSERT_TRUE(other->open());
        ASSERT_TRUE(other->executeUpdate("drop table commentNotice"));
        other->close();
    }

    // A page of both kinds, more waiting: only its topics are acknowledged, and the next
    // page is asked for.
    reply(0x412C, 0, bytes(page(0, 3, 2, 2)));
    ASSERT_TRUE(sent(0x412B));
    ASSERT_EQ(server->requestCount(0x4129), 1u);
    EXPECT_EQ(acknowledged(), requestHex(0x4129, acknowledgement({500, 501}, {})));
    EXPECT_EQ(handler->unReadTopicNoticeCount.get(), 2);
    EXPECT_EQ(handler->unReadCommentNoticeCount.get(), 0);

    // A page of comments alone, none stored: no acknowledgement, and no further page,
    // since the same notices would come again.
    server->clearRequests();
    reply(0x412C, 0, bytes(page(0, 3, 0, 2)));
    EXPECT_FALSE(sent(0x412B));
    EXPECT_EQ(server->requestCount(0x4129), 0u);

    // Pushes: the comment is neither acknowledged nor announced; the topic is both.
    reply(0x4127, 0, bytes(commentNotice(950)));
    EXPECT_FALSE(sent(0x4129));
    EXPECT_EQ(postedCount(MISNotifyNoticeComment), 0u);
    reply(0x4128, 0, int64Bytes(3) + int64Bytes(6000000000LL));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 1; }));
    EXPECT_EQ(acknowledged(), requestHex(0x4129, acknowledgement({6000000000LL}, {})));
    EXPECT_EQ(postedCount(MISNotifyNoticeTopic), 1u);
}

// A pushed notice of the kind the store refuses (a full disk for that table) is neither
// acknowledged nor announced, while one of the other kind is both; sent again once the
// store takes it, it is stored and acknowledged.
struct RefusedKind {
    const char* name;
    const char* table;
};
void PrintTo(const RefusedKind& k, std::ostream* os) { *os << k.name; }

class ForumRefusedPushTest : public ForumNoticesTest, public ::testing::WithParamInterface<RefusedKind> {};

TEST_P(ForumRefusedPushTest, APushedNoticeTheStoreRefusesIsNotAcknowledgedUntilItIsStored) {
    ready();
    auto db = MISSQLiteHandler::handler()->db();
    const std::string table = GetParam().table;
    ASSERT_TRUE(db->executeUpdate("create trigger refuse before insert on " + table +
                                  " begin select raise(abort, 'database or disk is full'); end"));
    const bool topicsRefused = table == "topicNotice";
    const auto topicPush = int64Bytes(3) + int64Bytes(6000000000LL);
    const auto commentPush = bytes(commentNotice(950));
    const std::string topicAck = requestHex(0x4129, acknowledgement({6000000000LL}, {}));
    const std::string commentAck = requestHex(0x4129, acknowledgement({}, {950}));

    reply(0x4128, 0, topicPush);
    reply(0x4127, 0, commentPush);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 1; }));
    settleIO(0.1);
    EXPECT_EQ(server->requestCount(0x4129), 1u);
    EXPECT_EQ(acknowledged(), topicsRefused ? commentAck : topicAck);
    EXPECT_EQ(postedCount(MISNotifyNoticeTopic), topicsRefused ? 0u : 1u);
    EXPECT_EQ(postedCount(MISNotifyNoticeComment), topicsRefused ? 1u : 0u);
    EXPECT_EQ(MISSQLiteHandler::handler()->queryUnReadTopicNotices().size(), topicsRefused ? 0u : 1u);

    // The server sends it again, and now the store keeps it.
    ASSERT_TRUE(db->executeUpdate("drop trigger refuse"));
    reply(topicsRefused ? 0x4128 : 0x4127, 0, topicsRefused ? topicPush : commentPush);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 2; }));
    EXPECT_EQ(acknowledged(1), topicsRefused ? topicAck : commentAck);
    EXPECT_EQ(MISSQLiteHandler::handler()->queryUnReadTopicNotices().size(), 1u);
    EXPECT_EQ(MISSQLiteHandler::handler()->queryUnReadCommentNotices().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForumRefusedPushTest,
                         ::testing::Values(RefusedKind{"TopicNotices", "topicNotice"},
                                           RefusedKind{"CommentNotices", "commentNotice"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForumNoticesTest, TheMainPageAfterSignInPullsAndStoresTheWaitingNotices) {
    server->answer(0x412B, 0x412C, 0, bytes(page(0, 0, 1, 2)));
    signedInOnTheMainPage();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4129) == 1; }));
    ASSERT_TRUE(runUntil([&] { return handler->reloads == 2; })); // before the pull, and at its end
    EXPECT_EQ(handler->unReadTopicNoticeCount.get(), 1);
    EXPECT_EQ(handler->unReadCommentNoticeCount.get(), 2);
    EXPECT_EQ(MISSQLiteHandler::handler()->queryUnReadCommentNotices().size(), 2u);
}

} // namespace
