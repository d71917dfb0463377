// The forum's rows drawn as a person sees them, in a plain table on the 375 × 667 screen:
// a topic with pictures and folded comments, a folded text with its switch, a very long
// text on grey with a flower, and the homepage's rows. Every picture is a PNG of the
// screen's pixel size that shows more than one colour, differs from the one before it
// and names no missing artwork.
#include "Forum/ForumRowsTestSupport.h"
#include "Shell/ScreenPictures.h"

using namespace forumrowstest;
using namespace platform::ui;

namespace {

class ForumRowsPicturesTest : public ForumRowsFixture {
protected:
    void picture(const std::string& name) { pictures.take(driver, root(), name); }
    ScreenPictures pictures;
};

TEST_F(ForumRowsPicturesTest, EachKindOfForumRowIsDrawn) {
    auto pictured = topicOf("周五下午开家长会，请准时参加。详情 http://school.example/notice", kMe,
                            listOf({commentBy(kAliasParent, "张家长", "收到，谢谢老师"),
                                    commentBy(kMe, "陈老师", "不客气", kAliasParent, "张家长"),
                                    commentBy(kPlainTeacher, "李老师", "13912345678 有事请打这个电话"),
                                    commentBy(kStranger, "王五", "<好的>"), commentBy(kStranger, "王五", "五"),
                                    commentBy(kStranger, "王五", "六"), commentBy(kStranger, "王五", "七")}));
    pictured->thumbUrl = pictureURLs("t", 4);
    pictured->imgUrl = pictureURLs("i", 4);
    auto folded = topicOf(linesOfText(10), kAliasParent, commentsOf(2));
    auto first = MISTopicListCell::initWithTopic(pictured, 0, 0, false, recorder);
    auto second = MISTopicListCell::initWithTopic(folded, 0, 1, false, recorder);
    host({first, second}, {first->height(), second->height()});
    picture("topic-rows");

    auto flower = topicOf(linesOfText(14), kPlainTeacher);
    flower->type = MISForumTopic::kFlower;
    auto unfolded = topicOf(linesOfText(9), kStranger, commentsOf(7));
    unfolded->contentFoldType = MISForumTopic::kUnfolded;
    unfolded->commentFoldType = MISForumTopic::kUnfolded;
    auto third = MISTopicListCell::initWithTopic(flower, 2, 0, false, recorder);
    auto fourth = MISTopicListCell::initWithTopic(unfolded, 0, 1, false, recorder);
    host({third, fourth}, {third->height(), fourth->height()});
    picture("topic-rows-long-text-and-unfolded");

    auto own = MISUserPageListCell::initWithTopic(pictured, 0, recorder);
    auto other = MISUserPageListCell::initWithTopic(folded, 1, recorder);
    host({own, other}, {own->height(), other->height()});
    picture("homepage-rows");
    EXPECT_EQ(pictures.count(), 3u);
}

} // namespace
