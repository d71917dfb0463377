// The topic model's cycle with the server (browse, fetch in full, store, answer from the
// store), the current-requester rule between models, comments, deletions, the user
// information and the covers, over the fake message server and a real user database.
#include "Data/Forum/ForumModelFixture.h"
#include "support/WaitProbe.h"

#include "Data/Contacts/MISUserInfo.h"
#include "Data/Forum/MISNotice.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/MISRequestWait.h"

#include <functional>
#include <map>
#include <tuple>

using namespace forummodeltest;
using namespace sessiontest;
using namespace forumwire;
using testsupport::hex;

namespace {

class TopicModelTest : public ForumModelFixture {
protected:
    // Each call makes a new model, and all of them report to the one screen. A test that must tell
    // two models apart gives the second a delegate of its own.
    std::shared_ptr<MISTopicModel> feed(int64_t forumId = kForum) {
        return MISTopicModel::initWithDelegateAndForumId(screen, forumId);
    }

    // Reads from the store and not from a model, so it shows what was really saved or deleted.
    std::vector<int64_t> commentIds(int64_t topicId) {
        std::vector<int64_t> ids;
        for (const auto& c : store->queryCommentsWithTopicId(topicId)) ids.push_back(c->aId);
        return ids;
    }

    std::shared_ptr<RecordingTopicDelegate> screen = std::make_shared<RecordingTopicDelegate>();
};

// ---- The window of topics -------------------------------------------------------------------------

TEST_F(TopicModelTest, AnotherListWithTopicsMovesTheWindowsEdges) {
    auto model = feed();
    auto a = MISForumTopic::create();
    a->aId = 30;
    auto b = MISForumTopic::create();
    b->aId = 21;
    // The edges are taken from the ids in the list: 30 is the highest and 21 the lowest.
    model->setTopicArray({a, b});
    EXPECT_EQ(model->maxTopicId, 30);
    EXPECT_EQ(model->minTopicId, 21);
    // 99 is the id of no topic here, so if the edge were worked out again from the list it would
    // visibly change back to 30.
    model->maxTopicId = 99;
    model->setTopicArray(model->topicArray()); // the list held: the edges stay
    EXPECT_EQ(model->maxTopicId, 99);
    // An empty list has no ids to take edges from, so the earlier ones stay, even the 99 set by
    // hand.
    model->setTopicArray({});
    EXPECT_EQ(model->maxTopicId, 99);
    EXPECT_EQ(model->minTopicId, 21);
    EXPECT_TRUE(model->topicArray().empty());
}

TEST_F(TopicModelTest, StorePagesOfAFeedAndAHomepage) {
    storeTopics(1, 25);
    storeTopics(26, 28, kOtherForum);           // another forum, same author
    storeTopics(29, 29, kForum, /*author=*/8);  // same forum, another author
    auto forum = feed();
    // A page is ten topics. Topics 26 to 28 belong to the other forum, so the page is 29 followed
    // by 25 down to 17.
    EXPECT_EQ(idsOf(forum->fetchLocalLatestTopics()), "29 " + idsDown(25, 17));
    // The refresh edge is the lowest id of the newest page.
    EXPECT_EQ(forum->maxRefreshTopicId, 17);
    EXPECT_EQ(idsOf(forum->fetchLocalFormerTopics()), idsDown(16, 7));
    EXPECT_EQ(idsOf(forum->fetchLocalFormerTopics()), idsDown(6, 1));
    // After 16 to 7 and then the last six, the forum has nothing older. The empty page leaves the
    // list and its edges as they are.
    EXPECT_EQ(idsOf(forum->fetchLocalFormerTopics()), "");
    // 25 topics of the first batch plus topic 29, gathered over three pages.
    EXPECT_EQ(forum->topicArray().size(), 26u);
    EXPECT_EQ(forum->minTopicId, 1);

    auto homepage = MISTopicModel::initWithDelegateUserId(screen, kAuthor);
    // A homepage goes by author across forums: 26 to 28 now belong, and 29, by another author,
    // does not.
    EXPECT_EQ(idsOf(homepage->fetchLocalLatestTopics()), idsDown(28, 19));
    EXPECT_EQ(idsOf(homepage->fetchLocalFormerTopics()), idsDown(18, 9));

    // A reload re-reads the whole window, with no page limit.
    store->deleteForumTopicWithId(20);
    homepage->reloadLocalTopicArray();
    // The window was 28 down to 9, which is 20 topics. One was deleted, so 19 are read again, more
    // than a page of ten would give.
    EXPECT_EQ(homepage->topicArray().size(), 19u);
    EXPECT_EQ(homepage->topicArray().front()->aId, 28);
    EXPECT_EQ(homepage->topicArray().back()->aId, 9);
}

TEST_F(TopicModelTest, TheFeedsNewestPageClearsItsForumsTopicNotices) {
    // One topic notice for each of two forums. The first pair spells out its type so that the type
    // of the list can be deduced.
    for (auto [forumId, topicId] : {std::pair<int64_t, int64_t>{kForum, 1}, {kOtherForum, 2}}) {
        auto n = MISNotice::create();
        n->forumID = forumId;
        n->topicID = topicId;
        store->insertTopicNoticeWithNotice(n);
    }
    // Loading a homepage's newest page clears no topic notices, although it may show topics of
    // those forums. Only the feed below does that, and just for its own forum.
    MISTopicModel::initWithDelegateUserId(screen, kAuthor)->fetchLocalLatestTopics();
    EXPECT_EQ(store->queryUnReadTopicNotices().size(), 2u);
    feed()->fetchLocalLatestTopics();
    auto left = store->queryUnReadTopicNotices();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->forumID, kOtherForum);
}

// ---- The cycle --------------------------------------------------------------------------------------

TEST_F(TopicModelTest, ABrowseReplyDeletesFetchesTheChangedStoresThemAndAnswersTheNewestPage) {
    storeTopic(1);
    storeComment(5, 1);
    storeComment(6, 1);
    auto deleted = storeTopic(2);
    deleted->imgUrl = std::vector<std::string>{"http://a/2.jpg"};
    deleted->thumbUrl = std::vector<std::string>{"http://a/2s.jpg"};
    // Stores topic 2 again with its picture addresses, so that there are picture rows for the
    // deletion to remove.
    store->insertIntoTopicWithTopic(deleted);
    storeComment(8, 2);
    auto model = feed();
    model->fetchLocalLatestTopics();
    // The newest page is [2 1], and its lowest id is the one the browse request sends.
    ASSERT_EQ(model->maxRefreshTopicId, 1);
    online();

    model->fetchRefreshTopics();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4103) == 1; }));
    // The body is the forum id 3 in eight bytes, one byte for the direction (01 for a refresh, 02
    // for a load more), and the topic id 1 in eight bytes.
    EXPECT_EQ(sentHex(0x4103)[0], requestHex(0x4103, hex("00 00 00 00 00 00 00 03  01  00 00 00 00 00 00 00 01")));
    // Set as soon as the request is out, before there is an answer.
    ASSERT_TRUE(model->lastUpdatedDate());
    EXPECT_EQ(model->lastUpdatedDate()->seconds, testsupport::kStartTime);

    // In a change, 1 marks something to fetch or keep and 2 something deleted: topic 1 changed,
    // its comment 5 is deleted and 6 is kept, and topic 2 is deleted.
    reply(0x4104, 0, browseBody(1, {change(1, 1, {{5, 2}, {6, 1}}), change(2, 2)}));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4121) == 1; }));
    EXPECT_EQ(sentHex(0x4121)[0], requestHex(0x4121, hex("01 00  00 00 00 00 00 00 00 01")));
    // Deletions are carried out on the browse reply itself, without waiting for the full topics. A
    // topic takes its pictures and comments with it.
    EXPECT_EQ(store->queryTopicWithId(2), nullptr);
    EXPECT_TRUE(store->queryImagesWithTopicId(2).empty());
    EXPECT_TRUE(commentIds(2).empty());
    EXPECT_EQ(commentIds(1), (std::vector<int64_t>{6}));
    // The cycle is only half done. The screen hears nothing until topic 1 has arrived in full, so
    // it gets one answer and not two.
    EXPECT_TRUE(model->isOperating());
    EXPECT_TRUE(screen->calls.empty());

    Topic full = fullTopic(1, "改过的话题");
    full.pictures = {{"http://a/1s.jpg", "http://a/1.jpg"}};
    // Comment 6 is already stored and 7 is new, so the store must end with each of them once.
    full.comments = {fullComment(6, "好"), fullComment(7, "收到")};
    reply(0x4122, 0, getTopicBody({full}));
    // The page is read from the store after topic 1 is saved, so it holds the new text and no
    // longer topic 2.
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [1]"});
    EXPECT_FALSE(model->isOperating());
    auto stored = store->queryTopicWithId(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->content(), "改过的话题");
    EXPECT_EQ(commentIds(1), (std::vector<int64_t>{6, 7}));
    EXPECT_EQ(store->queryImagesWithTopicId(1), std::vector<std::string>{"http://a/1.jpg"});
    EXPECT_EQ(model->topicArray()[0]->content(), "改过的话题");

    // Answered, the model waits for nothing that a closed socket could end.
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    // Lets any work still queued run, so that a late second answer would show up in the calls.
    drain();
    EXPECT_EQ(screen->calls.size(), 1u);
}

// A browse or a fetch of whole topics that a live connection never answers ends in its
// time with the store's page, and the model is free for the next refresh.
TEST_F(TopicModelTest, ABrowseALiveConnectionNeverAnswersEndsInItsTimeWithTheStoresPage) {
    storeTopics(1, 3);
    auto model = feed();
    online();
    model->fetchRefreshTopics();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4103) == 1; }));
    // One second short of the limit with the connection still up: the model must still be waiting.
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    EXPECT_TRUE(screen->calls.empty()) << "not before its time";
    EXPECT_TRUE(model->isOperating());
    // The last second runs out. The request is given up, and the model answers from the store
    // instead.
    ASSERT_TRUE(testsupport::passDeadlineAndReconnect(*server, 1));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [3 2 1]"});
    EXPECT_FALSE(model->isOperating());
    // A second request on the wire shows that the model was really released and does not hold back
    // the next refresh.
    model->fetchRefreshTopics();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4103) == 2; }));
}

TEST_F(TopicModelTest, AFetchForALoadMoreAnswersWithTheNextOlderPage) {
    storeTopics(11, 25);
    auto model = feed();
    model->fetchLocalLatestTopics();
    online();
    model->fetchLoadMoreTopics();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4103) == 1; }));
    // The direction byte is 02, and the topic id is the lowest of the window: 25 down to 16 is
    // loaded, and 16 is 0x10.
    EXPECT_EQ(sentHex(0x4103)[0], requestHex(0x4103, hex("00 00 00 00 00 00 00 03  02  00 00 00 00 00 00 00 10")));
    reply(0x4104, 2, {}); // result 2 but no text: still refused
    // Forgets what the refused load more reported, so that only the second one is checked.
    screen->calls.clear();

    model->fetchLoadMoreTopics();
    // Topic 3 is not in the store yet. It is fetched in full and saved, and only then is the older
    // page read.
    reply(0x4104, 0, browseBody(2, {change(3, 1)}));
    reply(0x4122, 0, getTopicBody({fullTopic(3, "旧话题")}));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"load more [3]"}));
    // Topics 15 to 11 came from the store when the first load more was refused, so the second had
    // only topic 3 left to add.
    EXPECT_EQ(idsOf(model->topicArray()), idsDown(25, 11) + " 3");
}

TEST_F(TopicModelTest, AnAllDeletedReplyToALoadMoreAnswersWithARefresh) {
    storeTopics(1, 25);
    auto model = feed();
    model->fetchLocalLatestTopics();
    online();
    model->fetchLoadMoreTopics();
    // Both topics named are deletions, so there is nothing to fetch in full and the cycle ends
    // with this reply.
    reply(0x4104, 0, browseBody(2, {change(15, 2), change(14, 2)}));
    // The list may have lost topics anywhere, so the answer is the newest page again and not an
    // older one: 25 down to 16.
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [" + idsDown(25, 16) + "]"});
    EXPECT_FALSE(model->isOperating());
    EXPECT_EQ(store->queryTopicWithId(15), nullptr);
    EXPECT_EQ(store->queryTopicWithId(14), nullptr);
    EXPECT_EQ(sentCount(0x4121), 0u);
}

TEST_F(TopicModelTest, AnEmptyReplyAnswersNilAndKeepsTheList) {
    storeTopics(1, 25);
    auto model = feed();
    model->fetchLocalLatestTopics();
    online();
    model->fetchRefreshTopics();
    // Deleted behind the model's back. Were the list read again, it would start at 24, so the
    // unchanged 25 down to 16 shows that it was not.
    store->deleteForumTopicWithId(25);
    reply(0x4104, 0, browseBody(1, {}));
    // Nil stands for no change, which the screen can tell apart from a page without topics.
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh nil"});
    EXPECT_EQ(idsOf(model->topicArray()), idsDown(25, 16));
    EXPECT_FALSE(model->isOperating());
}

TEST_F(TopicModelTest, TwoHomepageLoadMoresSendTwoRequests) {
    // The homepage model takes its forum ids from the stored forums, so they must be there before
    // it is created.
    storeForums({{kForum, "三年级1班"}, {kOtherForum, "三年级2班"}});
    storeTopics(1, 25);
    auto model = MISTopicModel::initWithDelegateUserId(screen, kAuthor);
    EXPECT_EQ(model->forumIds, (std::vector<int64_t>{kForum, kOtherForum}));
    model->fetchLocalLatestTopics();
    online();
    model->fetchLoadMoreTopics();
    // Unlike a feed's refresh, a homepage's load more does not mark the model as operating, so the
    // second call right after it is not turned away.
    EXPECT_FALSE(model->isOperating());
    model->fetchLoadMoreTopics();
    // The second waits unsent for the answer of the first.
    ASSERT_EQ(sentCount(0x4115), 1u);
    // The number of forums, 2, in four bytes, then forum ids 3 and 4, the direction 02, the lowest
    // topic id 16 and the user id 7.
    const auto body = requestHex(0x4115, hex("00 00 00 02  00 00 00 00 00 00 00 03  00 00 00 00 00 00 00 04  02"
                                             "  00 00 00 00 00 00 00 10  00 00 00 00 00 00 00 07"));
    EXPECT_EQ(sentHex(0x4115), (std::vector<std::string>{body}));
    // A homepage reply is handled as a feed's.
    reply(0x4116, 0, browseBody(2, {change(12, 2)}));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [" + idsDown(25, 16) + "]"});
    EXPECT_EQ(store->queryTopicWithId(12), nullptr);
    // The first answer lets the second request go. Its body is the same, as the window's lowest id
    // was 16 at both calls.
    ASSERT_EQ(sentCount(0x4115), 2u);
    EXPECT_EQ(sentHex(0x4115), (std::vector<std::string>{body, body}));
}

// ---- The current requester ------------------------------------------------------------------------

// A feed and a homepage refresh at once; the homepage asked last. Each takes only the
// answer to its own request.
TEST_F(TopicModelTest, EachModelTakesTheAnswerToItsOwnFetchWhoeverAskedLast) {
    storeTopics(1, 25);
    // Another forum and another author, so the feed and the homepage have no topic in common and a
    // page given to the wrong one would show.
    storeTopics(26, 30, kOtherForum, /*author=*/8);
    auto feedModel = feed();
    auto homepageScreen = std::make_shared<RecordingTopicDelegate>();
    auto homepage = MISTopicModel::initWithDelegateUserId(homepageScreen, 8);
    online();

    feedModel->fetchRefreshTopics();
    homepage->fetchRefreshTopics();
    // The homepage's request is out as well, so both models are waiting when the feed's reply
    // comes.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4115) == 1; }));
    // The feed's reply, which names a changed topic: the feed fetches it.
    reply(0x4104, 0, browseBody(1, {change(31, 1)}));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4121) == 1; }));
    EXPECT_TRUE(feedModel->isOperating());
    EXPECT_TRUE(homepage->isOperating());
    // The homepage is answered while the feed still waits for its full topic. Only the homepage's
    // screen may hear of it.
    reply(0x4116, 0, browseBody(1, {}));
    EXPECT_EQ(homepageScreen->calls, std::vector<std::string>{"refresh nil"});
    EXPECT_TRUE(screen->calls.empty());
    reply(0x4122, 0, getTopicBody({fullTopic(31, "新话题")}));
    // The new topic 31 leads the page, followed by nine of the stored ones, 25 down to 17.
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [31 " + idsDown(25, 17) + "]"});
    EXPECT_EQ(homepageScreen->calls.size(), 1u);
}

// A topic as the composer sends it.
std::shared_ptr<MISForumPublishTopicProtocol> newTopic() {
    auto command = MISForumPublishTopicProtocol::create();
    command->type = 1;
    command->forumId = kForum;
    command->text = "新话题";
    return command;
}

// The other model asked the server last; the publish is the first's all the same.
TEST_F(TopicModelTest, APublishedTopicRefreshesOnlyTheModelItWasHandedTo) {
    storeTopics(1, 3);
    auto first = feed();
    auto otherScreen = std::make_shared<RecordingTopicDelegate>();
    auto second = MISTopicModel::initWithDelegateAndForumId(otherScreen, kOtherForum);
    online();
    first->publishTopic(newTopic());
    // Makes the second model the last to have asked, before the publish of the first is answered.
    second->getUserInfo(9);
    reply(0x4106, 0, {});
    EXPECT_TRUE(otherScreen->calls.empty());
    EXPECT_EQ(screen->calls, std::vector<std::string>{"published topic"});
    // The publish is done, and the model has gone on to a refresh of its own, for which it now
    // waits.
    EXPECT_TRUE(first->isOperating());
    EXPECT_FALSE(second->isOperating());
    ASSERT_EQ(sentCount(0x4103), 1u);
    // The topic id is 0 because this model never loaded a page, so it has no refresh edge yet.
    EXPECT_EQ(sentHex(0x4103)[0], requestHex(0x4103, hex("00 00 00 00 00 00 00 03  01  00 00 00 00 00 00 00 00")));
    // Nothing awaited: a further answer is nobody's.
    reply(0x4106, 0, {});
    EXPECT_EQ(screen->calls.size(), 1u);
    EXPECT_EQ(sentCount(0x4103), 1u);
}

TEST_F(TopicModelTest, APublishThatCannotBeAnsweredRefreshesFromTheStore) {
    storeTopics(1, 3);
    auto model = feed();
    online();
    model->publishTopic(newTopic());
    // The connection goes before the publish is answered. The screen gets the store's page and no
    // word of a published topic.
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return !screen->calls.empty(); }));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"refresh [3 2 1]"});
    EXPECT_FALSE(model->isOperating());
}

// ---- Comments ---------------------------------------------------------------------------------------

struct PublishCase {
    const char* name;
    int64_t answered; // aId of the comment given: the comment answered, 0 for the topic
};

// The two uses of the id: 70000 answers an existing comment, 0 comments on the topic itself.
const PublishCase kPublishCases[] = {{"ReplyToAComment", 70000}, {"CommentOnTheTopic", 0}};

// GoogleTest finds this function by the argument's type and prints the name in its messages
// instead of the raw bytes.
void PrintTo(const PublishCase& c, std::ostream* os) { *os << c.name; }

class TopicModelPublishTest : public TopicModelTest, public ::testing::WithParamInterface<PublishCase> {};

TEST_P(TopicModelPublishTest, TheCommentGoesOutWithTheIdItAnswers) {
    storeTopic(500);
    auto model = feed();
    online();
    auto comment = MISComment::create();
    comment->topicId = 500;
    // Before sending, aId holds the id of the comment being answered. Once the server accepts the
    // comment, it is overwritten with the comment's own id.
    comment->aId = GetParam().answered;
    comment->content = "好";
    model->replyCommentWithComment(comment);
    ASSERT_EQ(sentCount(0x4107), 1u);
    // Forum, topic and answered id take eight bytes each, followed by the text.
    auto expected = int64Bytes(kForum) + int64Bytes(500) + int64Bytes(GetParam().answered) + field("好");
    EXPECT_EQ(sentHex(0x4107)[0], requestHex(0x4107, expected));
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TopicModelPublishTest, ::testing::ValuesIn(kPublishCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TopicModelTest, APublishedCommentIsStoredUnderTheServersIdAndTheWindowReread) {
    storeTopics(1, 25);
    auto model = feed();
    model->fetchLocalLatestTopics();
    // Loads the second page, 15 down to 6, because topic 8, which gets the comment, is not on the
    // first.
    model->fetchLocalFormerTopics();
    online();
    auto comment = MISComment::create();
    comment->topicId = 8;
    comment->content = "辛苦了";
    model->replyCommentWithComment(comment);
    // The id does not fit in 32 bits, so a narrower type anywhere on its way to the store would
    // change it.
    reply(0x4108, 0, int64Bytes(6000000001LL));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"published comment"});
    // The caller's own object receives the server's id and is then stored under it.
    EXPECT_EQ(comment->aId, 6000000001LL);
    auto stored = store->queryCommentWithId(6000000001LL);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->content, "辛苦了");
    // The whole window, both pages, read again with the new comment.
    ASSERT_EQ(idsOf(model->topicArray()), idsDown(25, 6));
    // The list runs down from 25, so index 17 is topic 25 - 17 = 8.
    const auto& topic8 = model->topicArray()[17];
    ASSERT_TRUE(topic8->comments());
    ASSERT_EQ(topic8->comments()->size(), 1u);
    EXPECT_EQ((*topic8->comments())[0]->aId, 6000000001LL);
}

TEST_F(TopicModelTest, ASingleTopicReadsItsTopicAgainAfterAComment) {
    storeTopic(500);
    // A model made for one topic keeps it in its topic member and leaves the list empty, so the
    // reread after a comment has to refresh that member.
    auto model = MISTopicModel::initWithDelegateTopicId(screen, 500);
    online();
    auto comment = MISComment::create();
    comment->topicId = 500;
    comment->content = "收到";
    model->replyCommentWithComment(comment);
    reply(0x4108, 0, int64Bytes(77));
    ASSERT_TRUE(model->topic);
    ASSERT_TRUE(model->topic->comments());
    ASSERT_EQ(model->topic->comments()->size(), 1u);
    EXPECT_EQ((*model->topic->comments())[0]->aId, 77);
    EXPECT_TRUE(model->topicArray().empty());
}

TEST_F(TopicModelTest, ARefusedCommentKeepsItAndTellsTheScreenNothing) {
    storeTopic(500);
    auto model = feed();
    online();
    auto comment = MISComment::create();
    comment->topicId = 500;
    comment->content = "收到";
    model->replyCommentWithComment(comment);
    // Any result other than 0 is a refusal. The comment keeps the id 0 it had, and no row is
    // written.
    reply(0x4108, 5, errorText("内容违规"));
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(comment->aId, 0);
    EXPECT_TRUE(store->queryCommentsWithTopicId(500).empty());
}

// ---- Deletions ----------------------------------------------------------------------------------

TEST_F(TopicModelTest, ADeletedTopicTakesItsPicturesCommentsAndNoticesWithIt) {
    storeTopics(1, 5);
    auto topic = store->queryTopicWithId(3);
    topic->forumId = kForum; // a topic read back has none
    topic->imgUrl = std::vector<std::string>{"http://a/3.jpg"};
    topic->thumbUrl = std::vector<std::string>{"http://a/3s.jpg"};
    // Saves the topic again, now with its forum and pictures, so that the deletion has picture
    // rows to remove.
    store->insertIntoTopicWithTopic(topic);
    storeComment(30, 3);
    // A notice about a reply under topic 3, which must not outlive its topic.
    auto notice = MISNotice::create();
    notice->forumID = kForum;
    notice->topicID = 3;
    notice->replyID = 31;
    store->insertCommentNoticeWithNotice(notice);
    auto model = feed();
    ASSERT_EQ(idsOf(model->fetchLocalLatestTopics()), "5 4 3 2 1");
    online();

    model->deleteTopic(topic);
    ASSERT_EQ(sentCount(0x4111), 1u);
    // The request carries the topic id alone.
    EXPECT_EQ(sentHex(0x4111)[0], requestHex(0x4111, int64Bytes(3)));
    reply(0x4112, 0, {});
    EXPECT_EQ(screen->calls, std::vector<std::string>{"deleted topic"});
    EXPECT_EQ(store->queryTopicWithId(3), nullptr);
    EXPECT_TRUE(store->queryImagesWithTopicId(3).empty());
    EXPECT_TRUE(commentIds(3).empty());
    EXPECT_TRUE(store->queryCommentNoticesWithLimit(10).empty());
    // The model's list is read again after the deletion, so topic 3 is gone from it without a
    // refresh by the screen.
    EXPECT_EQ(idsOf(model->topicArray()), "5 4 2 1");
}

TEST_F(TopicModelTest, ADeletedCommentGoesByItsWholeId) {
    storeTopic(500);
    // An id beyond 32 bits: cut to 32 bits it would be 1705032706, and the deletion would miss its
    // row.
    auto comment = storeComment(6000000002LL, 500);
    storeComment(9, 500);
    auto model = MISTopicModel::initWithDelegateTopicId(screen, 500);
    online();
    model->deleteComment(comment);
    ASSERT_EQ(sentCount(0x4113), 1u);
    EXPECT_EQ(sentHex(0x4113)[0], requestHex(0x4113, int64Bytes(6000000002LL)));
    reply(0x4114, 0, {});
    EXPECT_EQ(screen->calls, std::vector<std::string>{"deleted comment"});
    EXPECT_EQ(commentIds(500), (std::vector<int64_t>{9}));
    // The single topic held by the model is read again too and has only comment 9 left.
    ASSERT_TRUE(model->topic->comments());
    EXPECT_EQ(model->topic->comments()->size(), 1u);
}

TEST_F(TopicModelTest, ARefusedDeletionChangesNothing) {
    storeTopics(1, 2);
    auto model = feed();
    online();
    auto topic = store->queryTopicWithId(2);
    model->deleteTopic(topic);
    // The topic is removed only on result 0, so after a refusal it must still be in the store.
    reply(0x4112, 3, errorText("无权删除"));
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_TRUE(store->queryTopicWithId(2));
}

// Another feed deletes, the account asks for its profile, another feed publishes: every
// model hears the answers, and only their askers act on them, whoever asked last.
TEST_F(TopicModelTest, RepliesToAnotherRequesterAreNotThisModels) {
    storeTopics(1, 2);
    auto model = feed();
    auto otherScreen = std::make_shared<RecordingTopicDelegate>();
    // The same forum as the first model, so only the identity of the requester can tell their
    // answers apart.
    auto other = MISTopicModel::initWithDelegateAndForumId(otherScreen, kForum);
    online();
    other->deleteTopic(store->queryTopicWithId(2));
    setting->getUserInfo();
    other->publishTopic(MISForumPublishTopicProtocol::create());
    model->getUserInfo(9); // the last to ask: its ask waits for the account's
    reply(0x4112, 0, {});
    // A reply with the code the model's own request would get, but it belongs to the account,
    // which asked first. The model's userInfo therefore stays null.
    reply(0x1238, 0, int64Bytes(kTeacherId) + field("王老师") + field("") + field("") + hex("00 00 00 00"));
    reply(0x4106, 0, {});
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(model->userInfo, nullptr);
    // The publish also starts a refresh of the other model, but that has no answer yet and so adds
    // no call.
    EXPECT_EQ(otherScreen->calls, (std::vector<std::string>{"deleted topic", "published topic"}));
}

// ---- Two changes within one round trip -------------------------------------------------------------

// Topics 8 and 9 with a comment each (55 on 8, 56 on 9); a change is asked, then another
// before the first is answered, and the server answers both in turn. Each answer changes
// only the row of its own request.
struct TwoChanges {
    const char* name;
    // Each change is given the store as well as the model, because a deletion needs the stored row
    // and can only look it up once the test has filled the database.
    std::function<void(MISTopicModel&, MISSQLiteHandler&)> first, second;
    // The answers, in order: the code the server had asked, its reply code and body.
    std::vector<std::tuple<int16_t, int16_t, std::vector<uint8_t>>> answers;
    // The forum as the store holds it afterwards (TopicModelTwoChangesTest::rows).
    std::string rows;
};
void PrintTo(const TwoChanges& c, std::ostream* os) { *os << c.name; }

// The id is left at 0, so the comment answers the topic itself.
std::shared_ptr<MISComment> newComment(int64_t topicId, const std::string& text) {
    auto c = MISComment::create();
    c->topicId = topicId;
    c->content = text;
    return c;
}

// The server's new ids, 101 and 102, lie above 100 so that rows() prints their text. An answer
// matched to the wrong request would be visible there, for instance as text A under id 102 or
// under topic 9.
const TwoChanges kTwoChanges[] = {
    {"CommentAndComment",
     [](MISTopicModel& m, MISSQLiteHandler&) { m.replyCommentWithComment(newComment(8, "A：放学后见")); },
     [](MISTopicModel& m, MISSQLiteHandler&) { m.replyCommentWithComment(newComment(9, "B：明天见")); },
     {{0x4107, 0x4108, int64Bytes(101)}, {0x4107, 0x4108, int64Bytes(102)}},
     "8[55 101:A：放学后见] 9[56 102:B：明天见]"},
    {"CommentAndCommentDeletion",
     [](MISTopicModel& m, MISSQLiteHandler&) { m.replyCommentWithComment(newComment(8, "A：放学后见")); },
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteComment(store.queryCommentWithId(56)); },
     {{0x4107, 0x4108, int64Bytes(101)}, {0x4113, 0x4114, {}}},
     "8[55 101:A：放学后见] 9[]"},
    {"CommentDeletionAndComment",
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteComment(store.queryCommentWithId(56)); },
     [](MISTopicModel& m, MISSQLiteHandler&) { m.replyCommentWithComment(newComment(8, "A：放学后见")); },
     {{0x4113, 0x4114, {}}, {0x4107, 0x4108, int64Bytes(101)}},
     "8[55 101:A：放学后见] 9[]"},
    {"DeletionAndDeletion",
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteComment(store.queryCommentWithId(55)); },
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteComment(store.queryCommentWithId(56)); },
     {{0x4113, 0x4114, {}}, {0x4113, 0x4114, {}}},
     "8[] 9[]"},
    {"TopicDeletionAndComment",
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteTopic(store.queryTopicWithId(8)); },
     [](MISTopicModel& m, MISSQLiteHandler&) { m.replyCommentWithComment(newComment(9, "B：明天见")); },
     {{0x4111, 0x4112, {}}, {0x4107, 0x4108, int64Bytes(102)}},
     "9[56 102:B：明天见]"},
};

class TopicModelTwoChangesTest : public TopicModelTest, public ::testing::WithParamInterface<TwoChanges> {
protected:
    // "8[55 101:text] 9[56]": each stored topic of the forum, oldest first, with its
    // comments' ids (and a new comment's text).
    std::string rows() {
        std::string out;
        auto topics = store->queryTopicsWithForumId(kForum, 10);
        // The query returns the newest topic first, so walking it backwards gives the oldest
        // first.
        for (auto t = topics.rbegin(); t != topics.rend(); ++t) {
            out += (out.empty() ? "" : " ") + std::to_string((*t)->aId) + "[";
            std::string comments;
            for (const auto& c : store->queryCommentsWithTopicId((*t)->aId)) {
                comments += (comments.empty() ? "" : " ") + std::to_string(c->aId);
                // The comments stored beforehand are 55 and 56. Only those the server numbered
                // above 100 have a text worth comparing.
                if (c->aId > 100) comments += ":" + c->content;
            }
            out += comments + "]";
        }
        return out;
    }
};

TEST_P(TopicModelTwoChangesTest, EachAnswerChangesOnlyTheRowOfItsOwnRequest) {
    const TwoChanges& c = GetParam();
    storeTopics(8, 9);
    storeComment(55, 8);
    storeComment(56, 9);
    auto model = feed();
    online();
    c.first(*model, *store);
    c.second(*model, *store);
    // Counts the answers given per request code. With two comments the second round waits for
    // request number 2 of code 0x4107, which goes out only after the first is answered; with two
    // different codes each waits for its own first request.
    std::map<int16_t, size_t> asked;
    for (const auto& answer : c.answers) {
        const int16_t request = std::get<0>(answer);
        const size_t n = ++asked[request];
        ASSERT_TRUE(runUntil([&] { return server->requestCount(request) >= n; })) << std::hex << request;
        reply(std::get<1>(answer), 0, std::get<2>(answer));
    }
    EXPECT_EQ(rows(), c.rows);
    // One call for each change: neither answer was lost and neither was reported twice.
    EXPECT_EQ(screen->calls.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TopicModelTwoChangesTest, ::testing::ValuesIn(kTwoChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Two changes of one kind, the second waiting unsent behind the first: the first goes
// unanswered, and so does the sign-in of its connection, so the session ends that
// connection and carries the second to the next one, asked there once signed in. The
// model keeps its record of the carried change through the close: the answer on the next
// connection is its, stored and shown. (The first's answer never comes.)
class TopicModelCarriedTest : public TopicModelTwoChangesTest {};

TEST_P(TopicModelCarriedTest, TheCarriedChangesAnswerOnTheNextConnectionIsStoredAndShown) {
    const TwoChanges& c = GetParam();
    // Only the second change is ever answered, so a case has exactly one answer.
    ASSERT_EQ(c.answers.size(), 1u);
    // Named, not bound: the lambdas below capture them.
    const int16_t request = std::get<0>(c.answers.front());
    const int16_t replyCode = std::get<1>(c.answers.front());
    const std::vector<uint8_t> answer = std::get<2>(c.answers.front());
    storeTopics(8, 9);
    storeComment(55, 8);
    storeComment(56, 9);
    auto model = feed();
    online();
    c.first(*model, *store);
    c.second(*model, *store);
    EXPECT_EQ(sentCount(request), 1u) << "the second waits unsent";
    // The next connection signs in.
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    // The full time passes without an answer, and false means that the connection did not survive
    // it.
    EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout)) << "the connection ends";
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    // The session has set a timer for its next attempt. Moving the clock by that timer's interval
    // sets it off.
    advance(session->tryTimer()->interval());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(request) == 2; })) << "the second goes once signed in";
    // Index 1 is the second request seen with this code, and it must have come over the second
    // connection, not the first.
    EXPECT_EQ(server->requestsWithCode(request)[1].connection, 2);
    EXPECT_TRUE(screen->calls.empty());
    reply(replyCode, 0, answer);
    // The first change leaves no trace in the rows, as a change is stored only once it is
    // answered.
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(screen->calls.size(), 1u);
}

// In each case the first change aims at topic 8 and the second at topic 9. Only topic 9 may
// change: 55 and topic 8 stay, while 102 is added, 56 is deleted or topic 9 goes.
const TwoChanges kCarriedChanges[] = {
    {"Comment",
     [](MISTopicModel& m, MISSQLiteHandler&) { m.replyCommentWithComment(newComment(8, "A：放学后见")); },
     [](MISTopicModel& m, MISSQLiteHandler&) { m.replyCommentWithComment(newComment(9, "B：明天见")); },
     {{0x4107, 0x4108, int64Bytes(102)}},
     "8[55] 9[56 102:B：明天见]"},
    {"CommentDeletion",
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteComment(store.queryCommentWithId(55)); },
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteComment(store.queryCommentWithId(56)); },
     {{0x4113, 0x4114, {}}},
     "8[55] 9[]"},
    {"TopicDeletion",
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteTopic(store.queryTopicWithId(8)); },
     [](MISTopicModel& m, MISSQLiteHandler& store) { m.deleteTopic(store.queryTopicWithId(9)); },
     {{0x4111, 0x4112, {}}},
     "8[55]"},
};

INSTANTIATE_TEST_SUITE_P(Carried, TopicModelCarriedTest, ::testing::ValuesIn(kCarriedChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The same for a fetch: a homepage's second load more waits unsent behind the first,
// which goes unanswered with its connection's sign-in; carried to the next connection,
// its answer there is the model's, stored and shown.
TEST_F(TopicModelTest, ACarriedFetchsAnswerOnTheNextConnectionIsStoredAndShown) {
    storeForums({{kForum, "三年级1班"}, {kOtherForum, "三年级2班"}});
    storeTopics(1, 25);
    auto model = MISTopicModel::initWithDelegateUserId(screen, kAuthor);
    model->fetchLocalLatestTopics();
    online();
    model->fetchLoadMoreTopics();
    model->fetchLoadMoreTopics();
    ASSERT_EQ(sentCount(0x4115), 1u) << "the second waits unsent";
    // The next connection signs in.
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout)) << "the connection ends";
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    advance(session->tryTimer()->interval());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4115) == 2; })) << "the second goes once signed in";
    EXPECT_EQ(server->requestsWithCode(0x4115)[1].connection, 2);
    // Calls made up to here are not the point of the test, so they are counted and only the one
    // that the answer adds is checked.
    const size_t told = screen->calls.size();
    // The answer deletes topic 12, which gives the store a change that can be seen without a
    // further fetch of full topics.
    reply(0x4116, 0, browseBody(2, {change(12, 2)}));
    EXPECT_EQ(store->queryTopicWithId(12), nullptr) << "the answer is stored";
    EXPECT_EQ(screen->calls.size(), told + 1) << "and shown";
}

// ---- The homepage owner and the covers ----------------------------------------------------------

TEST_F(TopicModelTest, TheUserInformationComesToTheModelThatAskedForIt) {
    auto model = MISTopicModel::initWithDelegateUserId(screen, 9);
    online();
    model->getUserInfo(9);
    ASSERT_EQ(sentCount(0x1237), 1u);
    EXPECT_EQ(sentHex(0x1237)[0], requestHex(0x1237, int64Bytes(9)));
    // The user id comes first, then the name, the avatar and the homepage background as separate
    // texts. The two addresses differ, so a mix-up of the fields would show.
    reply(0x1238, 0, int64Bytes(9) + field("李老师") + field("http://a/9.jpg") + field("http://a/bg9.jpg") +
                         hex("00 00 00 00"));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"user info"});
    ASSERT_TRUE(model->userInfo);
    EXPECT_EQ(model->userInfo->userName, "李老师");
    EXPECT_EQ(model->userInfo->homepageBackgroundURL, "http://a/bg9.jpg");
}

TEST_F(TopicModelTest, CoversGoOutAsWebPWithoutMakingTheModelTheRequester) {
    auto model = feed();
    online();
    // Makes the account the current requester. Sending a cover must not put the model in its
    // place, which the last line checks.
    MISMessageHandler::handler()->currentUser = setting;
    model->changeForumBgImage({0x52, 0x49, 0x46, 0x46});
    // An empty image is still sent, with a length of 0 and no bytes after it.
    model->changeHomepageBGImage({});
    ASSERT_EQ(sentCount(0x4117), 1u);
    EXPECT_EQ(sentHex(0x4117)[0],
              requestHex(0x4117, int64Bytes(kForum) + field("webp") + hex("00 00 00 04 52 49 46 46")));
    // The homepage cover has no forum id in front: it starts with the format and goes on with the
    // length in four bytes and the image, as the forum's does after its id.
    EXPECT_EQ(sentHex(0x4125)[0], requestHex(0x4125, field("webp") + hex("00 00 00 00")));
    EXPECT_TRUE(MISMessageHandler::handler()->isCurrentUser(setting.get()));
}

} // namespace
