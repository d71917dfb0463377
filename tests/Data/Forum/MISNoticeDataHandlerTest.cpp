// The forum notice handler and the notice list model against a real user database:
// unread lists and counters, their order of change, and the message screen's pages.
#include "Data/Forum/MISNotice.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Data/Forum/MISNoticeModel.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"
#include "support/ForumNotices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace noticedatahandlertest {
using testsupport::replyIdsOf;
using testsupport::topicNotice;

namespace {

constexpr int64_t kForum = 3;
// Two forums share each test's database, so a change to one can be checked against the other. Id
// 99, used further down, is a forum with no notices at all.
constexpr int64_t kOtherForum = 4;

// The replyID drives the identity of the notice: commentID is derived from it, so reply 4 gets
// comment 70004. Two calls with the same replyID therefore give separate objects that stand for
// the same notice, which the duplicate tests rely on. The forum and the date are given by the
// caller because the lists are filtered by the one and ordered by the other.
std::shared_ptr<MISNotice> commentNotice(int64_t replyID, int64_t forumId, double date,
                                         std::string avatar = "http://a/7.jpg") {
    auto n = MISNotice::create();
    n->followerID = 7;
    n->followerAvatarURL = std::move(avatar);
    n->forumID = forumId;
    n->topicID = 500;
    n->commentID = 70000 + replyID;
    n->replyID = replyID;
    n->content = "收到";
    n->date = platform::Date{date};
    return n;
}

// Keeps the order of the list, so a comparison with its result checks the order as well as the
// members.
std::vector<int64_t> topicIds(const std::vector<std::shared_ptr<MISNotice>>& notices) {
    std::vector<int64_t> ids;
    for (const auto& n : notices) ids.push_back(n->topicID);
    return ids;
}

class MISNoticeDataHandlerTest : public testsupport::UserDatabaseFixture {
protected:
    // What the counters announce, with what the lists hold at that moment.
    void recordChanges(MISNoticeDataHandler& h) {
        // A factory of observers: the outer lambda fixes the counter's name, the inner one runs on
        // each change and ignores the first argument, using only the new value. The handler is
        // captured by reference, so it must outlive the observers.
        auto record = [this, &h](const char* name) {
            return [this, &h, name](const int64_t&, const int64_t& value) {
                // The lists are optionals and have no value after a logout. Taking an absent list
                // as size 0 keeps the observer from reading an empty optional.
                const size_t topics = h.unReadTopicNoticeArray ? h.unReadTopicNoticeArray->size() : 0;
                const size_t comments = h.unReadCommentNoticeArray ? h.unReadCommentNoticeArray->size() : 0;
                changes.push_back(std::string(name) + "=" + std::to_string(value) + " lists " +
                                  std::to_string(topics) + "/" + std::to_string(comments));
            };
        };
        // The three observers append to one shared vector, so the order of its entries is the
        // order in which the counters changed.
        h.unReadTopicNoticeCount.addObserver(this, record("topic"));
        h.unReadCommentNoticeCount.addObserver(this, record("comment"));
        h.unReadNoticeCount.addObserver(this, record("total"));
    }

    std::vector<std::string> changes;
};

TEST_F(MISNoticeDataHandlerTest, TheSharedHandlerStartsFromTheUnreadNoticesInTheStore) {
    // The rows go straight into the store before the handler is asked for, so its lists and
    // counters can only come from loading them.
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 500));
    store->insertCommentNoticeWithNotice(commentNotice(1, kForum, 10));
    store->insertCommentNoticeWithNotice(commentNotice(2, kForum, 20));
    store->insertCommentNoticeWithNotice(commentNotice(3, kForum, 30));
    // Marks replies 1 to 3 as read. Of the comment notices only 4 and 5, of the other forum and
    // inserted afterwards, stay unread, which gives 1 topic + 2 comments = 3 in total.
    store->clearCommentNoticeAsReadWithForumId(kForum);
    store->insertCommentNoticeWithNotice(commentNotice(4, kOtherForum, 5));
    store->insertCommentNoticeWithNotice(commentNotice(5, kOtherForum, 50));

    auto h = MISNoticeDataHandler::handler();
    EXPECT_EQ(h->unReadTopicNoticeCount.get(), 1);
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 2);
    EXPECT_EQ(h->unReadNoticeCount.get(), 3);
    // Newest date first, not insertion order: reply 5 has date 50 and reply 4 has date 5, though 4
    // was stored earlier.
    EXPECT_EQ(replyIdsOf(*h->unReadCommentNoticeArray), (std::vector<int64_t>{5, 4}));
}

TEST_F(MISNoticeDataHandlerTest, AnOlderCommentNoticeIsSortedIntoPlace) {
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 30));
    h->insertCommentNoticeToDBWithNotice(commentNotice(2, kForum, 10));
    h->insertCommentNoticeToDBWithNotice(commentNotice(3, kForum, 20));
    h->insertCommentNoticeToDBWithNotice(commentNotice(4, kForum, 20)); // same date: the newer arrival first
    // Traced by date: 30 gives [1], 10 goes behind it for [1, 2], 20 goes between for [1, 3, 2],
    // and the second 20 goes ahead of its equal for [1, 4, 3, 2].
    EXPECT_EQ(replyIdsOf(*h->unReadCommentNoticeArray), (std::vector<int64_t>{1, 4, 3, 2}));
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 4);
}

TEST_F(MISNoticeDataHandlerTest, TheSameCommentNoticeTwiceIsListedAndCountedOnce) {
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    // Has the same ids and date as the first notice and differs only in its text, so the
    // assertions can tell a replaced entry from one that was merely ignored.
    auto again = commentNotice(1, kForum, 10);
    again->content = "改过";
    h->insertCommentNoticeToDBWithNotice(again);
    ASSERT_EQ(h->unReadCommentNoticeArray->size(), 1u);
    EXPECT_EQ((*h->unReadCommentNoticeArray)[0]->content, "改过");
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 1);
    EXPECT_EQ(h->unReadNoticeCount.get(), 1);
    // The counter agrees with the store.
    h->reloadData();
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 1);
}

TEST_F(MISNoticeDataHandlerTest, ANoticeReadBeforeIsNewAgainLikeItsRow) {
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    // Marks the row as read, which also takes the notice out of the unread list in memory.
    h->clearUnreadCommentsWithForumId(kForum);
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 0);
    // The same notice arrives once more. Its row becomes unread again, so the counter must go from
    // 0 back to 1; skipping it as already known would leave the counter behind the store.
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 1);
    EXPECT_EQ(store->queryUnReadCommentNotices().size(), 1u);
}

TEST_F(MISNoticeDataHandlerTest, TopicNoticesGoToTheFrontAndAreCountedOncePerTopic) {
    auto h = MISNoticeDataHandler::handler();
    h->insertTopicNoticeToDBWithNotice(topicNotice(kForum, 500));
    h->insertTopicNoticeToDBWithNotice(topicNotice(kOtherForum, 600));
    // Topic 500 a second time moves its entry instead of adding one: [500], then [600, 500], then
    // [500, 600]. The counter stays at 2.
    h->insertTopicNoticeToDBWithNotice(topicNotice(kForum, 500));
    EXPECT_EQ(topicIds(*h->unReadTopicNoticeArray), (std::vector<int64_t>{500, 600}));
    EXPECT_EQ(h->unReadTopicNoticeCount.get(), 2);
    EXPECT_EQ(h->unReadTopicCountWithForumId(kForum), 1);
    EXPECT_EQ(h->unReadTopicCountWithForumId(99), 0);
}

TEST_F(MISNoticeDataHandlerTest, ListsChangeBeforeTheCountersAndTheTotalComesLast) {
    auto h = MISNoticeDataHandler::handler();
    // Observing starts only once the handler is loaded, so the first recorded change is that of
    // the first insert.
    recordChanges(*h);
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    h->insertTopicNoticeToDBWithNotice(topicNotice(kForum, 500));
    // Removes comment notices only. The topic notice stays, so the total falls from 2 to 1 and not
    // to 0.
    h->removeAllCommentNotice();
    EXPECT_EQ(changes, (std::vector<std::string>{
                           "comment=1 lists 0/1",
                           "total=1 lists 0/1",
                           "topic=1 lists 1/1",
                           "total=2 lists 1/1",
                           "comment=0 lists 1/0",
                           "total=1 lists 1/0",
                       }));

    // A reload: the topic counter is set before its list is replaced, the comment
    // counter after its list.
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 501));
    store->insertCommentNoticeWithNotice(commentNotice(2, kForum, 10));
    // Drops the entries of the first half. The two inserts above went past the handler, so its
    // counters do not move until the reload.
    changes.clear();
    h->reloadData();
    // Before the reload memory holds topic 500 and no comments, while the store holds topics 500
    // and 501 and one comment. The topic counter thus says 2 while its list still has 1 entry. The
    // total is announced twice, after each counter: 2 + 0 and then 2 + 1.
    EXPECT_EQ(changes, (std::vector<std::string>{
                           "topic=2 lists 1/0",
                           "total=2 lists 2/0",
                           "comment=1 lists 2/1",
                           "total=3 lists 2/1",
                       }));
}

TEST_F(MISNoticeDataHandlerTest, PerForumLookupsReadTheListsInMemory) {
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10, "http://a/old.jpg"));
    h->insertCommentNoticeToDBWithNotice(commentNotice(2, kForum, 30, "http://a/new.jpg"));
    h->insertCommentNoticeToDBWithNotice(commentNotice(3, kOtherForum, 40, "http://a/other.jpg"));

    EXPECT_EQ(h->unReadCommentCountWithForumId(kForum), 2);
    // The newest notice of the forum asked for: reply 2 with date 30. Reply 3 is newer, with date
    // 40, but belongs to the other forum.
    EXPECT_EQ(h->latestCommentAvatarURLWithForumId(kForum), "http://a/new.jpg");
    // A forum without unread notices gives an empty string.
    EXPECT_EQ(h->latestCommentAvatarURLWithForumId(99), "");
    EXPECT_EQ(replyIdsOf(h->unReadCommentNoticesWithForumId(kForum)), (std::vector<int64_t>{2, 1}));

    // Only this one asks the store.
    store->markCommentNoticesAsRead();
    // The rows were marked read without the handler, so the two counts part: the one that queries
    // the store gives 0, the one over the list in memory still gives 2 until a reload.
    EXPECT_EQ(h->unReadCommentNoticeCountFrom(kForum), 0);
    EXPECT_EQ(h->unReadCommentCountWithForumId(kForum), 2);
}

TEST_F(MISNoticeDataHandlerTest, ClearingAForumsNoticesReloadsFromTheStore) {
    auto h = MISNoticeDataHandler::handler();
    h->insertTopicNoticeToDBWithNotice(topicNotice(kForum, 500));
    h->insertTopicNoticeToDBWithNotice(topicNotice(kOtherForum, 600));
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    h->insertCommentNoticeToDBWithNotice(commentNotice(2, kOtherForum, 10));

    // Each clearing call is for one kind of notice and one forum. The topic notice of forum 3 goes
    // here, and its comment notice only with the second call.
    h->clearUnreadTopicsWithForumId(kForum);
    EXPECT_EQ(topicIds(*h->unReadTopicNoticeArray), (std::vector<int64_t>{600}));
    h->clearUnreadCommentsWithForumId(kForum);
    EXPECT_EQ(replyIdsOf(*h->unReadCommentNoticeArray), (std::vector<int64_t>{2}));
    // What remains is the other forum's: topic 600 and reply 2, so 1 + 1.
    EXPECT_EQ(h->unReadNoticeCount.get(), 2);
    // The comment notices are read, not gone.
    EXPECT_EQ(store->queryCommentNoticesWithLimit(10).size(), 2u);
}

TEST_F(MISNoticeDataHandlerTest, RemovingAForumsCommentNoticesKeepsTheOtherForumsListedAndCounted) {
    auto h = MISNoticeDataHandler::handler();
    h->insertTopicNoticeToDBWithNotice(topicNotice(kForum, 500));
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    h->insertCommentNoticeToDBWithNotice(commentNotice(2, kOtherForum, 20));
    h->insertCommentNoticeToDBWithNotice(commentNotice(3, kForum, 30));
    // Unlike clearing, which marks rows as read, removing deletes them. It takes the forum's
    // comment notices and leaves its topic notice.
    h->removeCommentNoticesWithForumId(kForum);
    EXPECT_EQ(replyIdsOf(*h->unReadCommentNoticeArray), (std::vector<int64_t>{2}));
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 1);
    // One topic notice, of the very forum whose comments were removed, plus reply 2 of the other
    // forum.
    EXPECT_EQ(h->unReadNoticeCount.get(), 2);
    const auto left = store->queryCommentNoticesWithLimit(10);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->forumID, kOtherForum);
}

TEST_F(MISNoticeDataHandlerTest, MarkingEveryCommentNoticeReadKeepsTheRows) {
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    // Takes no forum id: it marks the comment notices of all forums as read. The list is emptied
    // but keeps a value, unlike after a logout.
    h->clearUnReadCommentNotice();
    EXPECT_TRUE(h->unReadCommentNoticeArray->empty());
    EXPECT_EQ(h->unReadNoticeCount.get(), 0);
    EXPECT_TRUE(store->queryUnReadCommentNotices().empty());
    EXPECT_EQ(store->queryCommentNoticesWithLimit(10).size(), 1u);
}

TEST_F(MISNoticeDataHandlerTest, LogoutLeavesNoListsAndZeroCounters) {
    auto h = MISNoticeDataHandler::handler();
    h->insertTopicNoticeToDBWithNotice(topicNotice(kForum, 500));
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    h->logout();
    // After a logout the lists have no value at all, which is a different state from an empty
    // list. Code that reads them must check for this first.
    EXPECT_FALSE(h->unReadTopicNoticeArray.has_value());
    EXPECT_FALSE(h->unReadCommentNoticeArray.has_value());
    EXPECT_EQ(h->unReadTopicNoticeCount.get(), 0);
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 0);
    EXPECT_EQ(h->unReadNoticeCount.get(), 0);
    // The lookup has to cope with the absent list and answers as for a forum without notices.
    EXPECT_EQ(h->latestCommentAvatarURLWithForumId(kForum), "");
    // The store keeps them for the next sign-in.
    h->reloadData();
    EXPECT_EQ(h->unReadNoticeCount.get(), 2);
}

// ---- The notice list model -------------------------------------------------------------------

struct RecordingDelegate : MISNoticeModelDelegate {
    // The callbacks in the order they came, so one comparison checks which were made, how often
    // and in what order.
    std::vector<std::string> calls;
    // Holds the ids of the last page handed to the delegate, which can then be compared with the
    // model's whole list.
    std::vector<int64_t> morePage;
    void didLoadLatestArray(MISNoticeModel&) override { calls.push_back("latest"); }
    void didClearAllNotices(MISNoticeModel&) override { calls.push_back("cleared"); }
    void didLoadMoreWithNoticeArray(MISNoticeModel&, const std::vector<std::shared_ptr<MISNotice>>& page) override {
        calls.push_back("more");
        morePage = replyIdsOf(page);
    }
};

class MISNoticeModelTest : public MISNoticeDataHandlerTest {
protected:
    // The base class goes first, as it prepares what the tests use. The delegate must exist before
    // the model, which takes it on creation. The model starts out on kForum, and a test of the
    // list for all forums sets forumId to 0 itself.
    void SetUp() override {
        MISNoticeDataHandlerTest::SetUp();
        delegate = std::make_shared<RecordingDelegate>();
        model = MISNoticeModel::initWithDelegate(delegate);
        model->forumId = kForum;
    }

    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<MISNoticeModel> model;
};

TEST_F(MISNoticeModelTest, AForumsUnreadNoticesAreShownAndThenRead) {
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    h->insertCommentNoticeToDBWithNotice(commentNotice(2, kOtherForum, 20));
    h->insertCommentNoticeToDBWithNotice(commentNotice(3, kForum, 30));

    model->fetchLatestUnReadNotices();
    EXPECT_EQ(replyIdsOf(model->noticeArray()), (std::vector<int64_t>{3, 1}));
    // The oldest date shown, here that of reply 1.
    EXPECT_EQ(model->minDate(), platform::Date{10});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"latest"}));
    // Showing the unread notices also marks them as read, in memory and in the store, but only for
    // the model's forum. Reply 2 of the other forum keeps the counter at 1.
    EXPECT_EQ(h->unReadCommentCountWithForumId(kForum), 0);
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 1);
    EXPECT_EQ(store->queryCommentUnReadNoticesCountWithForumId(kForum), 0);
}

TEST_F(MISNoticeModelTest, TheNewestNoticesOfEveryForumThenOlderPagesAfterHalfASecond) {
    // The date equals the id, so the order by date can be read off the ids. Odd ids go to one
    // forum and even ids to the other, so a page of consecutive ids shows that this list is not
    // limited to the model's forum.
    for (int64_t id = 1; id <= 25; ++id)
        store->insertCommentNoticeWithNotice(commentNotice(id, id % 2 ? kForum : kOtherForum, double(id)));
    // With each notice read, a page can only be filled if read notices are listed too.
    store->markCommentNoticesAsRead();

    model->fetchLatestNotices();
    ASSERT_EQ(model->noticeArray().size(), 10u);
    EXPECT_EQ(model->noticeArray().front()->replyID, 25);
    // Pages are of ten: 25 down to 16, so the oldest date is 16. The next page is 15 down to 6.
    EXPECT_EQ(model->minDate(), platform::Date{16});

    model->loadMoreNotices();
    EXPECT_TRUE(model->isOperating());
    // The list and minDate change at once. Only the delegate's call, and the end of the operation
    // with it, wait for the half second.
    EXPECT_EQ(model->noticeArray().size(), 20u);
    EXPECT_EQ(model->minDate(), platform::Date{6});
    // At 0.4 seconds the delegate has heard nothing new, and the further 0.1 completes the half
    // second.
    advance(0.4);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"latest"}));
    advance(0.1);
    EXPECT_FALSE(model->isOperating());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"latest", "more"}));
    // The delegate gets only the added page, 15 down to 6, not the 20 notices the model now holds.
    EXPECT_EQ(delegate->morePage.front(), 15);
    EXPECT_EQ(delegate->morePage.size(), 10u);
}

TEST_F(MISNoticeModelTest, AForumsModelClearsThatForumsCommentNoticesOnly) {
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    h->insertCommentNoticeToDBWithNotice(commentNotice(2, kOtherForum, 20));
    model->forumId = kForum;
    // Leaves forum 3's notice read but still stored, so the clearing that follows has a row to
    // delete.
    model->fetchLatestUnReadNotices();
    model->clearAllNotices();
    EXPECT_TRUE(model->noticeArray().empty());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"latest", "cleared"}));
    const auto left = store->queryCommentNoticesWithLimit(10);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->forumID, kOtherForum);
    // Reply 2 was neither read nor deleted, so it is still counted.
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 1);
}

TEST_F(MISNoticeModelTest, ClearingRemovesEveryForumsCommentNoticesAndKeepsTopicNotices) {
    // The homepage's list, which is of no one forum.
    model->forumId = 0;
    auto h = MISNoticeDataHandler::handler();
    h->insertCommentNoticeToDBWithNotice(commentNotice(1, kForum, 10));
    h->insertCommentNoticeToDBWithNotice(commentNotice(2, kOtherForum, 20));
    store->insertCommentNoticeWithNotice(commentNotice(3, kOtherForum, 5));
    store->clearCommentNoticeAsReadWithForumId(kOtherForum); // a read one goes too
    h->insertTopicNoticeToDBWithNotice(topicNotice(kOtherForum, 600));
    // With forumId 0 the list spans both forums, read notices included.
    model->fetchLatestNotices();

    model->clearAllNotices();
    EXPECT_TRUE(model->noticeArray().empty());
    // With no notice left there is no oldest date, so minDate goes back to having no value.
    EXPECT_FALSE(model->minDate().has_value());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"latest", "cleared"}));
    EXPECT_TRUE(store->queryCommentNoticesWithLimit(10).empty());
    EXPECT_EQ(h->unReadCommentNoticeCount.get(), 0);
    EXPECT_EQ(h->unReadTopicNoticeCount.get(), 1);
    // Only the topic notice is left to count: 1 + 0.
    EXPECT_EQ(h->unReadNoticeCount.get(), 1);
}

} // namespace
} // namespace noticedatahandlertest
