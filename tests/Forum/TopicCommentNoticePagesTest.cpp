// The own homepage's comment-notice list pages ten at a time: a page of ten older notices may
// have more behind it and keeps the load-more footer; a page of nine is the last one.
#include "Forum/ForumFeedTestSupport.h"

#include "Forum/MISTopicMsgListViewController.h"

#include "Platform/ui/UITableView.h"

using namespace forumfeedtest;
using namespace platform::ui;

namespace {

// Checks the load-more footer of the comment-notice list after its second page. Each case stores a
// number of notices, opens the list, loads once more and compares the row count and the footer
// with the expected values.
struct CommentPageCase {
    const char* name;
    int stored;
    int64_t rowsAfterSecondPage;
    bool moreAfterSecondPage;
};
void PrintTo(const CommentPageCase& c, std::ostream* os) { *os << c.name; }

class CommentNoticeFullPageTest : public ForumFeedFixture, public ::testing::WithParamInterface<CommentPageCase> {
protected:
    void storeNotices(int count) {
        for (int i = 0; i < count; ++i) {
            auto n = MISNotice::create();
            n->forumID = kClassForum;
            n->topicID = 7;
            n->replyID = 100 + i;
            n->followerID = kFeedStranger;
            n->followerName = "写的人";
            n->content = "收到";
            n->topicContent = "春游";
            // Each notice is one second older than the one before and has its own reply id, so
            // reply 100 is the newest and the order is unambiguous.
            n->date = platform::Date{testsupport::kStartTime - i};
            notices->insertCommentNoticeToDBWithNotice(n);
        }
    }
};

TEST_P(CommentNoticeFullPageTest, TheSecondPageKeepsTheFooterOnlyWhenItIsFull) {
    const auto& c = GetParam();
    storeNotices(c.stored);
    auto page = MISTopicMsgListViewController::init();
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, false);
    driver.settle();
    // Every case stores more than ten notices, so the first page is full and loadMore is allowed.
    ASSERT_EQ(page->table()->numberOfRowsInSection(0), 10);
    ASSERT_TRUE(page->canLoadMore());

    page->loadMore();
    driver.advance(0.5);
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), c.rowsAfterSecondPage);
    EXPECT_EQ(page->canLoadMore(), c.moreAfterSecondPage);
    EXPECT_EQ(page->table()->tableFooterView() == page->loadFooterView(), c.moreAfterSecondPage);
}

// With 19 stored, the second page brings nine and the footer goes. With 20 it brings ten and the
// footer stays though nothing is left, because only a short page marks the end. With 25, five
// remain unloaded.
INSTANTIATE_TEST_SUITE_P(Forum, CommentNoticeFullPageTest,
                         ::testing::Values(CommentPageCase{"NineteenStored", 19, 19, false},
                                           CommentPageCase{"TwentyStored", 20, 20, true},
                                           CommentPageCase{"TwentyFiveStored", 25, 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
