// The forum tables against a real user database file: forum lists, topic pages and
// their read-back, deletions, and the notices with their read state.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"
#include "support/ForumNotices.h"

#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testsupport::replyIdsOf;
using testsupport::topicNotice;

namespace {

// Builds forums, topics, comments and notices from helpers with fixed field values, writes them
// through the `store` the tests share, then compares what its queries return with literals. Ids
// and dates are chosen so that a wrong order, a missing filter or a lost row changes the result.
// Where a query would filter, trim or merge rows, a raw `count` over the table shows what is
// really stored. The tables refer to each other by topic and forum id, so storing or deleting one
// kind of item is also checked for its effect on the others.
constexpr int64_t kForum = 3;
constexpr int64_t kOtherForum = 4;

// Only the id and the name vary, so tests can compare the other fields with the literals here. The
// last speaker's id needs more than 32 bits, which shows up a column read that narrows it. The
// comment limit is 1, the locked state; a test that wants an open forum sets it to 0.
std::shared_ptr<MISForum> forum(int64_t id, std::string name) {
    auto f = MISForum::create();
    f->forumId = id;
    f->forumName = std::move(name);
    f->lastSpeaker = 6000000000LL;
    f->lastSpeakerName = "张老师";
    f->lastSpeakerAvatarURL = "http://a/9.jpg";
    f->lastContent = "明天春游";
    f->backgroundImage = "http://a/bg.jpg";
    f->role = 2;
    f->commentLimit = 1;
    return f;
}

// The reply id is derived as one less than the comment's own, so comment 70001 answers 70000. The
// topic id is left unset: storing a topic stamps it on the topic's comments, while a test that
// stores a comment alone has to set it first.
std::shared_ptr<MISComment> comment(int64_t id, std::string content) {
    auto c = MISComment::create();
    c->aId = id;
    c->author = 7;
    c->authorName = "小明妈妈";
    c->replyID = id - 1;
    c->replier = 9;
    c->replyName = "张老师";
    c->content = std::move(content);
    c->time = platform::Date{1425169800};
    return c;
}

// The time grows by one second per id, so topic 500 is dated 1425169800 + 500 and no two ids share
// a time. No pictures or comments are set, which the test that stores a topic twice relies on.
std::shared_ptr<MISForumTopic> topic(int64_t id, int64_t forumId = kForum, int64_t author = 9) {
    auto t = MISForumTopic::create();
    t->aId = id;
    t->forumId = forumId;
    t->type = 1;
    t->author = author;
    t->authorName = "张老师";
    t->authorURL = "http://a/9.jpg";
    t->setContent("话题" + std::to_string(id));
    t->time = platform::Date{1425169800.0 + static_cast<double>(id)};
    return t;
}

// The comment id is the same for each notice built here. Storing a notice also stores its comment
// under that id, so two notices from this helper write one comment row, 70000, and the later one
// decides which topic it belongs to. The reply id is what tells the notices apart.
std::shared_ptr<MISNotice> commentNotice(int64_t replyID, int64_t forumId, double date, int64_t topicID = 500) {
    auto n = MISNotice::create();
    n->followerID = 7;
    n->followerName = "小明妈妈";
    n->followerAvatarURL = "http://a/7.jpg";
    n->forumID = forumId;
    n->topicID = topicID;
    n->topicWithGfx = 1;
    n->topicContent = "http://a/t.jpg";
    n->commentID = 70000;
    n->commentAuthorID = 9;
    n->commentAuthorName = "张老师";
    n->replyID = replyID;
    n->content = "收到";
    n->date = platform::Date{date};
    return n;
}

// Keeps the order of the items, so comparing the result checks the sorting of a query as well as
// its contents.
template <class T>
std::vector<int64_t> idsOf(const std::vector<std::shared_ptr<T>>& items) {
    std::vector<int64_t> ids;
    for (const auto& item : items) ids.push_back(item->aId);
    return ids;
}

// Counts down with both ends included, in the order the paged queries answer: range(25, 16) gives
// ten ids, 25 first. A start below the end gives an empty list.
std::vector<int64_t> range(int64_t from, int64_t downTo) {
    std::vector<int64_t> ids;
    for (int64_t id = from; id >= downTo; --id) ids.push_back(id);
    return ids;
}

// GoogleTest makes a new fixture object for each test. The tests count whole tables, so they need
// a database that starts without rows from another test.
class ForumTablesTest : public testsupport::UserDatabaseFixture {};

// ---- Forums -----------------------------------------------------------------------------

TEST_F(ForumTablesTest, AForumListReplacesTheStoredOneWhole) {
    store->insertIntoForumWithForums({forum(1, "一班"), forum(6000000001LL, "二班"), forum(3, "三班")});
    auto forums = store->queryForums();
    ASSERT_EQ(forums.size(), 3u);
    // The second forum given comes back second although its id is the highest of the three, so the
    // list keeps the order it was given in and is not sorted by id. Its id also exceeds 32 bits.
    const auto& f = *forums[1];
    EXPECT_EQ(f.forumId, 6000000001LL);
    EXPECT_EQ(f.forumName, "二班");
    EXPECT_EQ(f.lastSpeaker, 6000000000LL);
    EXPECT_EQ(f.lastSpeakerName, "张老师");
    EXPECT_EQ(f.lastSpeakerAvatarURL, "http://a/9.jpg");
    EXPECT_EQ(f.lastContent, "明天春游");
    EXPECT_EQ(f.backgroundImage, "http://a/bg.jpg");
    EXPECT_EQ(f.role, 2);
    EXPECT_EQ(f.commentLimit, 1);

    // None of the three earlier forums is in this list; merging instead of replacing would leave
    // four rows.
    store->insertIntoForumWithForums({forum(5, "五班")});
    forums = store->queryForums();
    ASSERT_EQ(forums.size(), 1u);
    EXPECT_EQ(forums[0]->forumName, "五班");

    // An empty list is a valid answer that clears the table, not a call to be ignored.
    store->insertIntoForumWithForums({});
    EXPECT_TRUE(store->queryForums().empty());
}

TEST_F(ForumTablesTest, ACoverChosenOnTheDeviceStaysUntilTheNextList) {
    store->insertIntoForumWithForums({forum(1, "一班"), forum(2, "二班")});
    // Changes the background of forum 1 alone; forum 2 keeps the address that came with the list.
    store->updateForum(1, "/Documents/Cache/cover.webp");
    auto forums = store->queryForums();
    EXPECT_EQ(forums[0]->backgroundImage, "/Documents/Cache/cover.webp");
    EXPECT_EQ(forums[1]->backgroundImage, "http://a/bg.jpg");
    // The list brings its own background for the forum, and replacing the rows discards the local
    // path with them.
    store->insertIntoForumWithForums({forum(1, "一班")});
    EXPECT_EQ(store->queryForums()[0]->backgroundImage, "http://a/bg.jpg");
}

TEST_F(ForumTablesTest, TheCommentLockComesFromTheTopicsForumAndIsOpenWhenUnknown) {
    // Locked by the helper's default limit of 1.
    auto locked = forum(kForum, "锁");
    auto open = forum(kOtherForum, "开");
    open->commentLimit = 0;
    store->insertIntoForumWithForums({locked, open});
    store->insertIntoTopicWithTopic(topic(500, kForum));
    store->insertIntoTopicWithTopic(topic(600, kOtherForum));
    store->insertIntoTopicWithTopic(topic(700, 99)); // a forum that is not listed

    // The lookup goes from the topic to its forum and then to that forum's limit: topic 500 leads
    // to forum 3 and its 1. It answers 0 both when the topic is known but its forum is not (700)
    // and when the topic itself is unknown (12345).
    EXPECT_EQ(store->queryForumCommentLimitWithTopicId(500), 1);
    EXPECT_EQ(store->queryForumCommentLimitWithTopicId(600), 0);
    EXPECT_EQ(store->queryForumCommentLimitWithTopicId(700), 0);
    EXPECT_EQ(store->queryForumCommentLimitWithTopicId(12345), 0);
    EXPECT_EQ(store->queryForumCommentLimitWithForumId(kForum), 1);
    EXPECT_EQ(store->queryForumIdWithTopicId(600), kOtherForum);
    // Zero stands for "no such topic" here, so it cannot serve as a real forum id.
    EXPECT_EQ(store->queryForumIdWithTopicId(12345), 0);
}

// ---- Topics ----------------------------------------------------------------------------

TEST_F(ForumTablesTest, TopicsComeInPagesOfTheHighestIdsBelowTheLastShown) {
    // The other forum's topic has id 100, above all of these, so it would head the first page if
    // the forum filter were lost.
    for (int64_t id = 1; id <= 25; ++id) store->insertIntoTopicWithTopic(topic(id));
    store->insertIntoTopicWithTopic(topic(100, kOtherForum)); // another forum's

    auto first = store->queryTopicsWithForumId(kForum, 10);
    EXPECT_EQ(idsOf(first), range(25, 16));
    // The id passed is the last one shown and is itself excluded: after a page ending at 16 the
    // next starts at 15. Including it would show a topic twice.
    auto second = store->queryTopicsWithMinIdForumIdLimit(first.back()->aId, kForum, 10);
    EXPECT_EQ(idsOf(second), range(15, 6));
    // Only five topics are left, so the page is shorter than its limit; the one after it is empty.
    auto third = store->queryTopicsWithMinIdForumIdLimit(second.back()->aId, kForum, 10);
    EXPECT_EQ(idsOf(third), range(5, 1));
    EXPECT_TRUE(store->queryTopicsWithMinIdForumIdLimit(third.back()->aId, kForum, 10).empty());

    // The shown range again, both ends included.
    EXPECT_EQ(idsOf(store->queryTopicsWithMaxIdMinIdForumId(20, 16, kForum)), range(20, 16));
}

TEST_F(ForumTablesTest, AnAuthorsTopicsPageAcrossForums) {
    // Odd ids go to one forum and even ids to the other, so a correct page of 12 down to 3 takes
    // topics from both in turn.
    for (int64_t id = 1; id <= 12; ++id) store->insertIntoTopicWithTopic(topic(id, id % 2 ? kForum : kOtherForum));
    store->insertIntoTopicWithTopic(topic(13, kForum, 77)); // someone else's

    auto first = store->queryTopicsWithAuthor(9, 10);
    EXPECT_EQ(idsOf(first), range(12, 3));
    EXPECT_EQ(idsOf(store->queryTopicsWithMinIdAuthorLimit(3, 9, 10)), range(2, 1));
    // The range reaches up to 13, but that topic has another author, so only 12 and 11 come back.
    EXPECT_EQ(idsOf(store->queryTopicsWithMaxIdMinIdAuthor(13, 11, 9)), range(12, 11));
}

TEST_F(ForumTablesTest, ATopicReadBackHasItsCommentsAscendingItsLinksInOrderAndNoForum) {
    auto t = topic(500);
    t->type = 2;
    t->imgCount = 2;
    t->oper = 1;
    // The links are given with 2 before 1, so a read-back that sorted them by address would differ
    // from what was stored.
    t->thumbUrl = std::vector<std::string>{"http://a/2s.jpg", "http://a/1s.jpg"};
    t->imgUrl = std::vector<std::string>{"http://a/2.jpg", "http://a/1.jpg"};
    // Given out of order on purpose: the read-back has to sort by comment id.
    t->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(
        std::vector<std::shared_ptr<MISComment>>{comment(70002, "三"), comment(70000, "一"), comment(70001, "二")}));
    store->insertIntoTopicWithTopic(t);

    auto back = store->queryTopicWithId(500);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->aId, 500);
    EXPECT_EQ(back->type, 2);
    EXPECT_EQ(back->author, 9);
    EXPECT_EQ(back->authorName, "张老师");
    EXPECT_EQ(back->authorURL, "http://a/9.jpg");
    EXPECT_EQ(back->content(), "话题500");
    EXPECT_EQ(back->time, t->time);
    // The forum id, picture count and oper were set before storing but read back as zero. The
    // forum id is in the table all the same, since `queryForumIdWithTopicId` finds it; code that
    // needs it must ask there and not rely on the topic object.
    EXPECT_EQ(back->forumId, 0);
    EXPECT_EQ(back->imgCount, 0);
    EXPECT_EQ(back->oper, 0);
    // The fold states are not among the values set above. The content starts folded, while three
    // comments are too few to fold.
    EXPECT_EQ(back->contentFoldType, MISForumTopic::kFolded);
    EXPECT_EQ(back->commentFoldType, MISForumTopic::kNotFolded);
    EXPECT_EQ(back->imgUrl, t->imgUrl);
    EXPECT_EQ(back->thumbUrl, t->thumbUrl);
    ASSERT_NE(back->comments(), nullptr);
    EXPECT_EQ(idsOf(*back->comments()), (std::vector<int64_t>{70000, 70001, 70002}));
    // After sorting, index 1 is comment 70001, which was given last; its reply id is therefore
    // 70000.
    const auto& c = *(*back->comments())[1];
    EXPECT_EQ(c.topicId, 500); // stamped when the topic was stored
    EXPECT_EQ(c.author, 7);
    EXPECT_EQ(c.authorName, "小明妈妈");
    EXPECT_EQ(c.replyID, 70000);
    EXPECT_EQ(c.replier, 9);
    EXPECT_EQ(c.replyName, "张老师");
    EXPECT_EQ(c.content, "二");
    EXPECT_EQ(c.time, platform::Date{1425169800});

    EXPECT_EQ(store->queryTopicWithId(501), nullptr);
}

TEST_F(ForumTablesTest, SevenStoredCommentsReadBackFolded) {
    auto t = topic(500);
    auto list = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
    // Seven comments fold while the three of the test above do not, so the change comes somewhere
    // from four to seven.
    for (int64_t id = 1; id <= 7; ++id) list->push_back(comment(id, "c"));
    t->setComments(list);
    store->insertIntoTopicWithTopic(t);
    EXPECT_EQ(store->queryTopicWithId(500)->commentFoldType, MISForumTopic::kFolded);
}

TEST_F(ForumTablesTest, StoringATopicAgainKeepsCommentsAndPicturesItNoLongerNames) {
    auto t = topic(500);
    t->imgUrl = std::vector<std::string>{"http://a/1.jpg"};
    t->thumbUrl = std::vector<std::string>{"http://a/1s.jpg"};
    t->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(
        std::vector<std::shared_ptr<MISComment>>{comment(1, "旧")}));
    store->insertIntoTopicWithTopic(t);
    // This copy has neither comments nor pictures. Storing it must not be taken as an instruction
    // to delete them: rows are added or replaced, and removal needs a delete call.
    store->insertIntoTopicWithTopic(topic(500));
    auto back = store->queryTopicWithId(500);
    EXPECT_EQ(back->comments()->size(), 1u);
    EXPECT_EQ(back->imgUrl, (std::vector<std::string>{"http://a/1.jpg"}));
}

// A topic keeps its newest comments: storing it again with newer ones, or a comment of
// it, lets the oldest go; other topics keep theirs.
TEST_F(ForumTablesTest, ATopicKeepsItsNewestCommentsWhateverAddsThem) {
    // Cast to a signed type because it is compared with ids and row counts.
    const auto kept = static_cast<int64_t>(MISForumTopic::kMaxComments);
    auto t = topic(500);
    auto list = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
    for (int64_t id = 1; id <= kept; ++id) list->push_back(comment(id, "c"));
    t->setComments(list);
    store->insertIntoTopicWithTopic(t);
    auto other = topic(501);
    other->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(
        std::vector<std::shared_ptr<MISComment>>{comment(100000, "其他")}));
    store->insertIntoTopicWithTopic(other);
    // Exactly at the bound nothing is dropped yet.
    EXPECT_EQ(count("select count(*) from comment where topicId = 500"), kept);

    auto again = topic(500);
    // Two newer comments push out the two oldest, 1 and 2, leaving 3 to kept + 2, which is again
    // `kept` rows. The topic object itself carries only the two, so the trimming has to look at
    // the stored rows.
    again->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(
        std::vector<std::shared_ptr<MISComment>>{comment(kept + 1, "新"), comment(kept + 2, "新")}));
    store->insertIntoTopicWithTopic(again);
    EXPECT_EQ(idsOf(store->queryCommentsWithTopicId(500)), [&] {
        // `range` counts down while the query answers ascending, hence the reversal.
        auto ids = range(kept + 2, 3);
        std::reverse(ids.begin(), ids.end());
        return ids;
    }());

    // A comment stored by itself has to trim as well. The oldest left is 3, so that is the one to
    // go.
    auto published = comment(kept + 3, "发表");
    published->topicId = 500;
    store->insertIntoCommentWithComment(published);
    EXPECT_EQ(count("select count(*) from comment where topicId = 500"), kept);
    EXPECT_EQ(store->queryCommentWithId(3), nullptr);
    EXPECT_NE(store->queryCommentWithId(kept + 3), nullptr);
    EXPECT_EQ(store->queryCommentsWithTopicId(501).size(), 1u);
}

// A file written before topics kept a bound holds more rows: a topic reads back with
// its newest only.
TEST_F(ForumTablesTest, ATopicOfMoreStoredCommentsReadsBackWithItsNewest) {
    const auto kept = static_cast<int64_t>(MISForumTopic::kMaxComments);
    store->insertIntoTopicWithTopic(topic(500));
    // Written with plain SQL because the store's own inserts would trim the topic back to its
    // bound.
    for (int64_t id = 1; id <= kept + 40; ++id)
        store->db()->executeUpdate("insert into comment(commentId, topicId, content) values(?, 500, 'c')", {id});
    ASSERT_EQ(count("select count(*) from comment where topicId = 500"), kept + 40);
    auto back = store->queryTopicWithId(500);
    ASSERT_NE(back->comments(), nullptr);
    ASSERT_EQ(back->comments()->size(), MISForumTopic::kMaxComments);
    // The 40 oldest are left out: 41 to kept + 40 is exactly the bound, still in ascending order.
    EXPECT_EQ(back->comments()->front()->aId, 41);
    EXPECT_EQ(back->comments()->back()->aId, kept + 40);
}

TEST_F(ForumTablesTest, APictureWithoutAThumbnailIsStoredWithAnEmptyOne) {
    auto t = topic(500);
    t->imgUrl = std::vector<std::string>{"http://a/1.jpg", "http://a/2.jpg"};
    t->thumbUrl = std::vector<std::string>{"http://a/1s.jpg"};
    store->insertIntoTopicWithTopic(t);
    // The missing thumbnail is filled in as empty text, so both lists have the same length and the
    // thumbnail at an index belongs to the picture at that index.
    EXPECT_EQ(store->queryThumbImagesWithTopicId(500), (std::vector<std::string>{"http://a/1s.jpg", ""}));
}

TEST_F(ForumTablesTest, DeletingATopicTakesItsPicturesCommentsAndCommentNoticesButNotItsTopicNotice) {
    for (int64_t id : {500, 501}) {
        auto t = topic(id);
        t->imgUrl = std::vector<std::string>{"http://a/" + std::to_string(id) + ".jpg"};
        t->thumbUrl = std::vector<std::string>{"http://a/" + std::to_string(id) + "s.jpg"};
        t->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(
            std::vector<std::shared_ptr<MISComment>>{comment(id * 10, "c")}));
        store->insertIntoTopicWithTopic(t);
        // Both notices name comment 70000. The first puts it under topic 500, the second writes it
        // again under 501, so topic 501 ends with two comments: 5010 and 70000.
        store->insertCommentNoticeWithNotice(commentNotice(id * 100, kForum, 1.0, id));
        store->insertTopicNoticeWithNotice(topicNotice(kForum, id));
    }
    store->deleteForumTopicWithId(500);

    EXPECT_EQ(store->queryTopicWithId(500), nullptr);
    EXPECT_TRUE(store->queryImagesWithTopicId(500).empty());
    EXPECT_TRUE(store->queryCommentsWithTopicId(500).empty());
    EXPECT_EQ(count("select count(*) from commentNotice where topicId = 500"), 0);
    // The topic notice outlives its topic, so code showing notices must cope with a topic id that
    // finds nothing.
    EXPECT_EQ(count("select count(*) from topicNotice where topicId = 500"), 1);
    // The other topic keeps everything.
    EXPECT_EQ(store->queryImagesWithTopicId(501).size(), 1u);
    EXPECT_EQ(count("select count(*) from commentNotice where topicId = 501"), 1);
    EXPECT_EQ(count("select count(*) from comment where topicId = 501"), 2); // its own and its notice's
}

TEST_F(ForumTablesTest, CommentsAreStoredReadAndDeletedOneByOne) {
    auto c = comment(70000, "好");
    // No topic is stored here that would stamp the id, so it is set by hand.
    c->topicId = 500;
    c->oper = 2;
    store->insertIntoCommentWithComment(c);
    auto back = store->queryCommentWithId(70000);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->topicId, 500);
    EXPECT_EQ(back->content, "好");
    // The 2 set above does not come back: a comment read from the table has oper 0.
    EXPECT_EQ(back->oper, 0);
    store->deleteCommentWithId(70000);
    EXPECT_EQ(store->queryCommentWithId(70000), nullptr);
}

TEST_F(ForumTablesTest, TopicIdsIndexTheCommentsAndPictures) {
    // The pattern asks for an index whose definition lists topicId alone. Indexes SQLite makes by
    // itself for unique columns have no SQL text in sqlite_master, so they do not match.
    EXPECT_EQ(count("select count(*) from sqlite_master where type = 'index' and tbl_name = 'comment' "
                    "and sql like '%(topicId)%'"),
              1);
    EXPECT_EQ(count("select count(*) from sqlite_master where type = 'index' and tbl_name = 'image' "
                    "and sql like '%(topicId)%'"),
              1);
    // The query that completes a topic uses the index.
    auto plan = store->db()->executeQuery("explain query plan select * from comment where topicId = ?", {1});
    std::string detail;
    while (plan && plan->next()) detail += plan->stringForColumn("detail").value_or("");
    // SQLite's plan says "USING INDEX" for an indexed search and only "SCAN" for a walk over the
    // whole table. The plan is printed when the check fails.
    EXPECT_NE(detail.find("INDEX"), std::string::npos) << detail;
}

// ---- Notices -----------------------------------------------------------------------------

TEST_F(ForumTablesTest, ACommentNoticeReadsBackWithEveryField) {
    store->insertCommentNoticeWithNotice(commentNotice(900, kForum, 1425169800));
    auto notices = store->queryUnReadCommentNotices();
    ASSERT_EQ(notices.size(), 1u);
    testsupport::expectTheCommentNotice(*notices[0]);
    EXPECT_EQ(notices[0]->date, platform::Date{1425169800});
}

TEST_F(ForumTablesTest, ACommentNoticeAlsoStoresItsCommentUnderTheCommentIdElseTheReplyId) {
    store->insertCommentNoticeWithNotice(commentNotice(900, kForum, 1425169800));
    auto named = store->queryCommentWithId(70000);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->topicId, 500);
    EXPECT_EQ(named->content, "收到");
    // The roles are taken over from the notice: the comment's author is its comment author (9),
    // and the replier is its follower (7).
    EXPECT_EQ(named->author, 9);
    EXPECT_EQ(named->authorName, "张老师");
    EXPECT_EQ(named->replier, 7);
    EXPECT_EQ(named->replyName, "小明妈妈");
    EXPECT_EQ(named->replyID, 0);
    EXPECT_EQ(named->time, platform::Date{1425169800});

    auto unnamed = commentNotice(901, kForum, 1425169801);
    // With no comment id the reply id takes its place as the key, 901 here. Storing it under 0
    // would make such comments overwrite each other.
    unnamed->commentID = 0;
    store->insertCommentNoticeWithNotice(unnamed);
    ASSERT_NE(store->queryCommentWithId(901), nullptr);
    EXPECT_EQ(store->queryCommentWithId(0), nullptr);
}

TEST_F(ForumTablesTest, ANoticeStoredAgainIsUnreadAgain) {
    store->insertCommentNoticeWithNotice(commentNotice(900, kForum, 10));
    store->markCommentNoticesAsRead();
    EXPECT_TRUE(store->queryUnReadCommentNotices().empty());
    // The same reply id replaces the row, so the count stays at one, and the new row starts unread
    // even though the old one had been read.
    store->insertCommentNoticeWithNotice(commentNotice(900, kForum, 10));
    EXPECT_EQ(replyIdsOf(store->queryUnReadCommentNotices()), (std::vector<int64_t>{900}));
    EXPECT_EQ(count("select count(*) from commentNotice"), 1);
}

TEST_F(ForumTablesTest, UnreadCommentNoticesComeNewestFirstAndAreCountedPerForum) {
    // The dates 10, 30 and 20 give the order 2, 3, 1, which is neither the order of storing nor
    // that of the ids.
    store->insertCommentNoticeWithNotice(commentNotice(1, kForum, 10));
    store->insertCommentNoticeWithNotice(commentNotice(2, kOtherForum, 30));
    store->insertCommentNoticeWithNotice(commentNotice(3, kForum, 20));
    EXPECT_EQ(replyIdsOf(store->queryUnReadCommentNotices()), (std::vector<int64_t>{2, 3, 1}));
    EXPECT_EQ(store->queryCommentUnReadNoticesCountWithForumId(kForum), 2);

    // For comment notices this marks the rows as read and keeps them; the call with the matching
    // name for topic notices deletes them.
    store->clearCommentNoticeAsReadWithForumId(kForum);
    EXPECT_EQ(replyIdsOf(store->queryUnReadCommentNotices()), (std::vector<int64_t>{2}));
    EXPECT_EQ(store->queryCommentUnReadNoticesCountWithForumId(kForum), 0);
    // Read ones still page.
    EXPECT_EQ(replyIdsOf(store->queryCommentNoticesWithLimit(10)), (std::vector<int64_t>{2, 3, 1}));
}

TEST_F(ForumTablesTest, CommentNoticesPageByDateBelowTheOldestShown) {
    // Each date equals the id, so paging by date can be checked through the ids.
    for (int64_t id = 1; id <= 15; ++id) store->insertCommentNoticeWithNotice(commentNotice(id, kForum, double(id)));
    auto first = store->queryCommentNoticesWithLimit(10);
    EXPECT_EQ(replyIdsOf(first), range(15, 6));
    // The date passed is excluded, like the id in topic paging: the page ended at date 6, so the
    // next begins at 5.
    EXPECT_EQ(replyIdsOf(store->queryCommentNoticesWithMinDate(first.back()->date, 10)), range(5, 1));
    EXPECT_TRUE(store->queryCommentNoticesWithMinDate(platform::Date{1}, 10).empty());
    // Without a date there is no position to continue from, and the answer is empty, not the first
    // page.
    EXPECT_TRUE(store->queryCommentNoticesWithMinDate(std::nullopt, 10).empty());
}

TEST_F(ForumTablesTest, TopicNoticesOfAForumAreRemovedWhileOtherForumsKeepTheirs) {
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 500));
    store->insertTopicNoticeWithNotice(topicNotice(kOtherForum, 600));
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 501));
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 500)); // again: one row
    auto unread = store->queryUnReadTopicNotices();
    // Four were stored, but topic 500 was stored twice and has one row.
    ASSERT_EQ(unread.size(), 3u);

    store->clearTopicNoticeAsReadWithForumId(kForum);
    unread = store->queryUnReadTopicNotices();
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0]->forumID, kOtherForum);
    EXPECT_EQ(unread[0]->topicID, 600);
    EXPECT_EQ(count("select count(*) from topicNotice"), 1); // deleted, not marked
}

TEST_F(ForumTablesTest, ClearingAllCommentNoticesLeavesTheTopicNotices) {
    store->insertCommentNoticeWithNotice(commentNotice(1, kForum, 10));
    store->insertCommentNoticeWithNotice(commentNotice(2, kOtherForum, 10));
    store->markCommentNoticesAsRead();
    // Stored after the marking, so the table holds two read notices and one unread when it is
    // cleared; both kinds have to go.
    store->insertCommentNoticeWithNotice(commentNotice(3, kForum, 10));
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 500));
    store->clearAllCommentNotices();
    EXPECT_EQ(count("select count(*) from commentNotice"), 0);
    EXPECT_EQ(store->queryUnReadTopicNotices().size(), 1u);
}

TEST_F(ForumTablesTest, ClearingOneForumsCommentNoticesLeavesTheOthersAndTheTopicNotices) {
    store->insertCommentNoticeWithNotice(commentNotice(1, kForum, 10));
    store->markCommentNoticesAsRead();
    // Forum 3 now has a read and an unread notice, and both have to be cleared.
    store->insertCommentNoticeWithNotice(commentNotice(2, kForum, 11));
    store->insertCommentNoticeWithNotice(commentNotice(3, kOtherForum, 12));
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 500));
    store->clearCommentNoticesWithForumId(kForum);
    // This query returns read notices too, so a read one left behind would show here, where the
    // unread query would hide it.
    const auto left = store->queryCommentNoticesWithLimit(10);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->forumID, kOtherForum);
    EXPECT_EQ(store->queryUnReadTopicNotices().size(), 1u);
}

TEST_F(ForumTablesTest, WithoutAUserDatabaseEveryQueryAnswersEmpty) {
    // Stored while the database is still open, so the empty answers below come from its release
    // and not from tables that never had rows.
    store->insertTopicNoticeWithNotice(topicNotice(kForum, 500));
    store->insertIntoTopicWithTopic(topic(500));
    store->releaseUserDB();
    // Writes after the release are dropped without an error to the caller; the queries below find
    // neither this forum nor the notice.
    store->insertIntoForumWithForums({forum(1, "一班")});
    store->insertCommentNoticeWithNotice(commentNotice(1, kForum, 10));
    EXPECT_TRUE(store->queryForums().empty());
    EXPECT_EQ(store->queryTopicWithId(500), nullptr);
    EXPECT_TRUE(store->queryTopicsWithForumId(kForum, 10).empty());
    EXPECT_TRUE(store->queryUnReadTopicNotices().empty());
    EXPECT_TRUE(store->queryUnReadCommentNotices().empty());
    EXPECT_EQ(store->queryCommentUnReadNoticesCountWithForumId(kForum), 0);
    EXPECT_EQ(store->queryForumCommentLimitWithTopicId(500), 0);
}

} // namespace
