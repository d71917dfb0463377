// The forum records: the fold rules of a topic, the copy of a comment, the empty
// defaults and the forum's debugging text.
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the forum record classes directly in memory, with no server, store or shared fixture.
// The parameterised cases put a list of a given length on a fresh topic and read the fold state
// the setter leaves; the later tests take one topic through successive lists and texts, so the
// order of their steps matters. The fold fields are written both by the setters and by the tests,
// which play the screen that unfolds. The list helper returns a non-null list even for a count of
// zero.
MISForumTopic::Comments commentsOf(size_t count) {
    auto list = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
    for (size_t i = 0; i < count; ++i) list->push_back(MISComment::create());
    return list;
}

struct FoldCase {
    const char* name;
    size_t comments;
    int64_t fold;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name and not as raw bytes.
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

class CommentFoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(CommentFoldTest, ANewListFoldsOnlyWhenItHoldsMoreThanSixComments) {
    auto topic = MISForumTopic::create();
    topic->setComments(commentsOf(GetParam().comments));
    EXPECT_EQ(topic->commentFoldType, GetParam().fold);
}

// Six and seven sit on either side of the limit: 6 is not more than six and stays unfolded, 7 is
// the first count that folds. The names become part of the test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Counts, CommentFoldTest,
                         ::testing::Values(FoldCase{"None", 0, MISForumTopic::kNotFolded},
                                           FoldCase{"Six", 6, MISForumTopic::kNotFolded},
                                           FoldCase{"Seven", 7, MISForumTopic::kFolded},
                                           FoldCase{"Twenty", 20, MISForumTopic::kFolded}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ForumRecordsTest, TheListAlreadyHeldKeepsAScreensUnfoldingAndAnotherListRefolds) {
    auto topic = MISForumTopic::create();
    auto seven = commentsOf(7);
    topic->setComments(seven);
    topic->commentFoldType = MISForumTopic::kUnfolded; // the screen opened the list
    // This passes the same pointer the topic holds. Folding by count alone would give kFolded
    // here, since 7 is over six, and lose the reader's choice.
    topic->setComments(seven);
    EXPECT_EQ(topic->commentFoldType, MISForumTopic::kUnfolded);

    // Another list object with the same comments is a new list.
    topic->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(*seven));
    // The copied vector holds the same seven comment pointers, so comparing elements would find no
    // change; the identity of the list decides.
    EXPECT_EQ(topic->commentFoldType, MISForumTopic::kFolded);

    // Dropping the list unfolds nothing that is not there.
    topic->setComments(nullptr);
    EXPECT_EQ(topic->commentFoldType, MISForumTopic::kNotFolded);
    EXPECT_EQ(topic->comments(), nullptr);
}

TEST(ForumRecordsTest, EveryNewTextFoldsTheTopicsTextAgain) {
    auto topic = MISForumTopic::create();
    EXPECT_EQ(topic->contentFoldType, MISForumTopic::kNotFolded);
    topic->setContent("今天的作业");
    // Length plays no part, unlike with comments: even five characters fold.
    EXPECT_EQ(topic->contentFoldType, MISForumTopic::kFolded);
    topic->contentFoldType = MISForumTopic::kUnfolded;
    topic->setContent("今天的作业"); // the same text again is still a new text
    EXPECT_EQ(topic->contentFoldType, MISForumTopic::kFolded);
    EXPECT_EQ(topic->content(), "今天的作业");
}

TEST(ForumRecordsTest, RecordsStartEmptyWithNoListsAndNoDates) {
    auto topic = MISForumTopic::create();
    EXPECT_FALSE(topic->thumbUrl.has_value());
    EXPECT_FALSE(topic->imgUrl.has_value());
    EXPECT_EQ(topic->comments(), nullptr);
    EXPECT_FALSE(topic->time.has_value());
    EXPECT_EQ(topic->oper, 0);
    EXPECT_FALSE(MISComment::create()->time.has_value());
    auto notice = MISNotice::create();
    EXPECT_FALSE(notice->date.has_value());
    EXPECT_EQ(notice->replyID, 0);
}

TEST(ForumRecordsTest, ACopiedCommentKeepsEveryFieldButItsChangeCode) {
    auto c = MISComment::create();
    c->topicId = 5;
    // Too large for 16 bits, so an id cut to that width would come back as 4464.
    c->aId = 70000;
    c->author = 9;
    c->authorName = "张老师";
    c->replyID = 69999;
    c->replier = 8;
    c->replyName = "李老师";
    c->content = "好";
    c->time = platform::Date{1425169800};
    // Set to nonzero so that the 0 expected in the copy shows a reset.
    c->oper = 1;

    auto copy = c->copy();
    // Compares pointers. If both were one object, the field checks below would compare it with
    // itself.
    ASSERT_NE(copy, c);
    EXPECT_EQ(copy->topicId, 5);
    EXPECT_EQ(copy->aId, 70000);
    EXPECT_EQ(copy->author, 9);
    EXPECT_EQ(copy->authorName, "张老师");
    EXPECT_EQ(copy->replyID, 69999);
    EXPECT_EQ(copy->replier, 8);
    EXPECT_EQ(copy->replyName, "李老师");
    EXPECT_EQ(copy->content, "好");
    EXPECT_EQ(copy->time, c->time);
    EXPECT_EQ(copy->oper, 0);

    // The copy is its own: the screens overwrite it for a reply.
    copy->content = "回复";
    EXPECT_EQ(c->content, "好");
}

TEST(ForumRecordsTest, AForumDescribesItselfOneFieldALine) {
    auto f = MISForum::create();
    f->forumId = 12;
    f->forumName = "三年级1班";
    f->lastSpeaker = 9;
    f->lastSpeakerName = "张老师";
    f->lastSpeakerAvatarURL = "http://a/9.jpg";
    f->lastContent = "明天春游";
    f->backgroundImage = "http://a/bg.jpg";
    f->role = MISForum::kManagerRole;
    f->commentLimit = MISForum::kReadOnly;
    const std::string text = f->description();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the address after 0x varies by run.
    EXPECT_EQ(text.rfind("MISForum 0x", 0), 0u) << text;
    // One unbroken string also pins the field order and separators, with the role and limit
    // printed as numbers.
    EXPECT_NE(text.find(" forumId:12\n forumName:三年级1班\n lastSpeaker:9\n lastSpeakerName:张老师\n "
                        "lastSpeakerAvatarURL:http://a/9.jpg\n lastContent:明天春游\n backgroundImage:http://a/bg.jpg\n "
                        "role:2\n commentLimit:1\n"),
              std::string::npos)
        << text;
}

} // namespace
