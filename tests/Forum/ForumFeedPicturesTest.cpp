// The forum's feed and the topic composer drawn as a person sees them on the 375 × 667
// screen: the feed with its cover, notice bar and rows, the comment bar over the
// keyboard, the manager's cover sheet, the composer with pictures and its preview. Every
// picture is a PNG of the screen's pixel size that shows more than one colour, differs
// from the one before it and names no missing artwork.
#include "Forum/ForumFeedTestSupport.h"
#include "Shell/ScreenPictures.h"

#include "support/Pictures.h"

#include "Forum/MISPostTopicViewController.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Shell/XButton.h"

using namespace forumfeedtest;
using namespace platform::ui;

namespace {

class ForumFeedPicturesTest : public ForumFeedFixture {
protected:
    void picture(const std::string& name) { pictures.take(driver, root(), name); }
    ScreenPictures pictures;
};

TEST_F(ForumFeedPicturesTest, TheFeedAndTheComposerAreDrawn) {
    MISImagePickerController::setCameraAvailable(true);
    auto notice = MISNotice::create();
    notice->forumID = kClassForum;
    notice->topicID = 99; // a topic not on the page: its comment stays out of the rows
    notice->replyID = 700;
    notice->followerID = kFeedParent;
    notice->followerName = "张丽";
    notice->content = "谢谢老师";
    notice->date = platform::Date{testsupport::kStartTime};
    notices->insertCommentNoticeToDBWithNotice(notice);
    feedTopic(1, kTeacherId, "王芳", "开学第一周，孩子们都很快进入了状态。\n请家长每天检查孩子的作业本。");
    feedTopic(2, kFeedParent, "张小雨妈妈", "13912345678 春游安排见 http://127.0.0.1/demo/forum/spring-trip.html",
              {comment(11, kFeedTeacher, "李明", "收到"), comment(12, kTeacherId, "王芳", "好的")});
    feedTopic(3, kFeedParent, "张小雨妈妈", feedLines(10), {comment(13, kFeedStranger, "王五", "谢谢老师")});
    auto feed = openFeed(classForum(MISForum::kManagerRole));
    picture("forum-feed");

    driver.tap(feed->dataSource()->cellArray().at(0)->commentButton());
    driver.type(commentText(*feed)->internalTextView(), "明天见");
    picture("forum-feed-comment-bar");
    commentText(*feed)->resignTextFirstResponder();
    feed->table()->setContentOffset(CGPoint{0, 0});
    driver.settle();

    driver.tap(Driver::byKind<UIButton>().within(feed->headerView()));
    picture("forum-feed-cover-sheet");
    driver.pickButton("取消");

    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonPublish"));
    auto stack = std::dynamic_pointer_cast<UINavigationController>(nav->presentedViewController());
    ASSERT_TRUE(stack);
    auto composer = std::dynamic_pointer_cast<MISPostTopicViewController>(stack->topViewController());
    ASSERT_TRUE(composer);
    driver.type(composer->contentTextView(), "运动会精彩瞬间");
    for (int i = 0; i < 5; ++i) composer->images->push_back(UIImage::imageWithData(testsupport::redPNG(60 + 10 * i, 40)));
    composer->table()->reloadData();
    composer->contentTextView()->resignFirstResponder();
    driver.settle();
    picture("topic-composer");

    driver.tap(driver.all(Driver::byKind<XButton>()).at(1));
    picture("topic-composer-preview");
    EXPECT_EQ(pictures.count(), 5u);
}

} // namespace
