// The forum list model: the server's list replaces the stored one and every model shows
// it as read back; without the server, or when it refuses, the stored forums.
#include "Data/Forum/ForumModelFixture.h"

#include "Protocol/Forum/MISForumListProtocol.h"

using namespace forummodeltest;
using namespace sessiontest;

namespace {

class ForumModelTest : public ForumModelFixture {
protected:
    std::shared_ptr<RecordingForumDelegate> screen = std::make_shared<RecordingForumDelegate>();
};

// A list reply is its asker's: the other model's screen hears nothing of it.
TEST_F(ForumModelTest, AListReplyReplacesTheStoredForumsForItsAsker) {
    storeForums({{3, "三年级1班"}, {4, "三年级2班"}, {5, "四年级1班"}});
    auto model = MISForumModel::initWithDelegate(screen);
    auto otherScreen = std::make_shared<RecordingForumDelegate>();
    auto other = MISForumModel::initWithDelegate(otherScreen);
    online();

    model->requestForums();
    ASSERT_EQ(sentCount(0x4101), 1u);
    EXPECT_TRUE(screen->calls.empty());
    reply(0x4102, 0, forumListBody({{4, "三年级2班（新）"}, {6, "五年级1班"}}));
    const std::vector<std::string> shown{"4 三年级2班（新）, 6 五年级1班"};
    EXPECT_EQ(screen->calls, shown);
    EXPECT_TRUE(otherScreen->calls.empty());
    auto stored = store->queryForums();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->forumId, 4);
    EXPECT_EQ(stored[1]->forumId, 6);
    ASSERT_EQ(model->forumArray.size(), 2u);
    EXPECT_EQ(model->forumArray[1]->lastSpeakerName, "张老师");
    // What the screens get was read back from the store, not taken from the reply.
    auto listReply = std::any_cast<std::shared_ptr<MISForumListProtocol>>(lastPosted(MISNotifyForumList)->object);
    ASSERT_EQ(screen->last.size(), 2u);
    EXPECT_NE(screen->last[0], listReply->forums[0]);
    EXPECT_EQ(model->forumArray, screen->last);

    // An empty list empties the store.
    model->requestForums();
    reply(0x4102, 0, forumListBody({}));
    EXPECT_EQ(screen->calls.back(), "");
    EXPECT_TRUE(store->queryForums().empty());
    EXPECT_TRUE(model->forumArray.empty());
}

enum class Way { Unreachable, NoSocket, Refused };

struct StoredCase {
    const char* name;
    Way way;
    size_t listRequests;
};

const StoredCase kStoredCases[] = {
    {"Unreachable", Way::Unreachable, 0},
    {"NoSocket", Way::NoSocket, 0},
    {"Refused", Way::Refused, 1},
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class ForumModelStoredTest : public ForumModelTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ForumModelStoredTest, TheStoredForumsAnswerWhenTheServerCannot) {
    const StoredCase& c = GetParam();
    storeForums({{3, "三年级1班"}, {4, "三年级2班"}});
    auto model = MISForumModel::initWithDelegate(screen);
    if (c.way != Way::NoSocket) online();
    if (c.way == Way::Unreachable) setReachable(false);

    model->requestForums();
    if (c.way == Way::Refused) {
        EXPECT_TRUE(screen->calls.empty());
        reply(0x4102, 1, errorText("服务器忙"));
    }
    EXPECT_EQ(screen->calls, std::vector<std::string>{"3 三年级1班, 4 三年级2班"});
    EXPECT_EQ(model->forumArray.size(), 2u);
    if (c.way != Way::NoSocket) {
        EXPECT_EQ(sentCount(0x4101), c.listRequests);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForumModelStoredTest, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two asks for the list, the second this model's: the first is another model's, or this
// model's own earlier ask on the same wait (a refresh asked twice). The first's answer,
// or its refusal, is not the second's: this model's screen hears nothing of it (not even
// the stored forums a refusal of its own shows), and takes its own answer after.
enum class FirstAsker { AnotherModel, ItsOwnEarlierAsk };
struct TwoAsksCase {
    const char* name;
    FirstAsker first;
    int16_t firstResult;
};
void PrintTo(const TwoAsksCase& c, std::ostream* os) { *os << c.name; }
class ForumModelTwoAsksTest : public ForumModelTest, public ::testing::WithParamInterface<TwoAsksCase> {};

TEST_P(ForumModelTwoAsksTest, OnlyTheAnswerToItsLatestAskReachesTheScreen) {
    const TwoAsksCase& c = GetParam();
    storeForums({{3, "三年级1班"}});
    auto model = MISForumModel::initWithDelegate(screen);
    auto otherScreen = std::make_shared<RecordingForumDelegate>();
    auto other = MISForumModel::initWithDelegate(otherScreen);
    online();
    (c.first == FirstAsker::AnotherModel ? other : model)->requestForums();
    model->requestForums();
    ASSERT_EQ(sentCount(0x4101), 1u) << "the second waits for the first's answer";

    if (c.firstResult == 0)
        reply(0x4102, 0, forumListBody({{7, "旧的列表"}}));
    else
        reply(0x4102, c.firstResult, errorText("服务器忙"));
    EXPECT_TRUE(screen->calls.empty()) << "the first ask's answer is not this model's";
    if (c.first == FirstAsker::AnotherModel) {
        EXPECT_EQ(otherScreen->calls.size(), 1u) << "it is the other model's";
    }

    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4101) == 2; }));
    reply(0x4102, 0, forumListBody({{4, "三年级2班"}}));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"4 三年级2班"});
    if (c.first == FirstAsker::AnotherModel) {
        EXPECT_EQ(otherScreen->calls.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForumModelTwoAsksTest,
                         ::testing::Values(TwoAsksCase{"AnotherModelsAnswer", FirstAsker::AnotherModel, 0},
                                           TwoAsksCase{"AnotherModelsRefusal", FirstAsker::AnotherModel, 1},
                                           TwoAsksCase{"ItsEarlierAsksAnswer", FirstAsker::ItsOwnEarlierAsk, 0},
                                           TwoAsksCase{"ItsEarlierAsksRefusal", FirstAsker::ItsOwnEarlierAsk, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForumModelTest, OtherRefusalsAreNoAnswerToTheList) {
    storeForums({{3, "三年级1班"}});
    auto model = MISForumModel::initWithDelegate(screen);
    online();
    model->requestForums();
    reply(0x4104, 1, errorText("失败"));
    reply(0x4122, 1, errorText("失败"));
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(ForumModelTest, AModelGoneHearsNoMore) {
    auto model = MISForumModel::initWithDelegate(screen);
    const size_t observers = platform::NotificationCenter::defaultCenter().observerCount(MISNotifyForumList);
    model.reset();
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(MISNotifyForumList), observers - 1);
    auto topics = MISTopicModel::initWithDelegateAndForumId(std::make_shared<RecordingTopicDelegate>(), kForum);
    const size_t browseObservers = platform::NotificationCenter::defaultCenter().observerCount(MISNotifyForumBrowse);
    topics.reset();
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(MISNotifyForumBrowse), browseObservers - 1);
}

} // namespace
