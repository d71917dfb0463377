// A single class-circle topic as a person uses it from a comment notice: the stored topic
// with every comment shown, answering and deleting comments, deleting the topic, and
// the keyboard.
#include "Forum/ForumFeedTestSupport.h"
#include "Shell/XButton.h"

#include "Forum/MISCommentLabel.h"
#include "Forum/MISTopicMsgDetailViewController.h"
#include "Forum/MISTopicMsgListViewController.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationItem.h"

using namespace forumfeedtest;
using namespace platform::ui;

// Drives the page of one topic through taps, typing and scripted server replies, and checks both
// the requests sent and what the page shows. A test first stores its topic with feedTopic, then
// opens the page by id, because the page is filled from the store. SetUp leaves the notice list
// beneath the detail page on the same navigation stack, so a deleted topic has somewhere to pop
// to. Changes on the server go in two steps: the request is checked first, then reply() delivers
// the answer and the page is checked again.
class MISTopicMsgDetailViewControllerTest : public ForumFeedFixture {
protected:
    void SetUp() override {
        ForumFeedFixture::SetUp();
        classForum();
        list = MISTopicMsgListViewController::init();
        nav->pushViewController(list, false);
        driver.settle();
    }

    // Store the topic before calling this. The bottom bar flag is set ahead of the push that uses
    // it, and settle() lets loading and layout finish before the first assertion.
    std::shared_ptr<MISTopicMsgDetailViewController> openDetail(int64_t topicId) {
        auto detail = MISTopicMsgDetailViewController::initWithTopicId(topicId);
        detail->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(detail, false);
        driver.settle();
        return detail;
    }

    // The page shows a single topic, so its cell is at index 0; call this only when the topic was
    // found. Tests fetch the cell again after each reply instead of keeping a pointer that a
    // reload could leave stale.
    std::shared_ptr<MISTopicListCell> row(MISTopicMsgDetailViewController& detail) {
        return detail.dataSource()->cellArray().at(0);
    }

    // Taps 5 points in from the right edge, clear of the names in the line, which are links with
    // their own action. On a label 300 wide the point is (295, 5). The half second lets the sheet
    // or the keyboard come up.
    void tapCommentLine(MISTopicMsgDetailViewController& detail, size_t line) {
        auto label = row(detail)->commentView()->commentLabels().at(line);
        driver.tapAt(label, CGPoint{label->frame().width() - 5, 5});
        driver.advance(0.5);
    }

    std::shared_ptr<GrowingTextView> text(MISTopicMsgDetailViewController& detail) {
        return detail.inputBarView()->textView();
    }

    // Kept so that the delete test can recognise the page below after the pop.
    std::shared_ptr<MISTopicMsgListViewController> list;
};

TEST_F(MISTopicMsgDetailViewControllerTest, ATopicNotStoredGivesAPageWithoutRows) {
    auto detail = openDetail(424242);
    EXPECT_EQ(detail->title(), "详情");
    EXPECT_EQ(detail->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(detail->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(detail->view()->backgroundColor(), std::optional<UIColor>(UIColor::rgb(230, 230, 230)));
    // The page never asks the server for it.
    EXPECT_EQ(sentCount(0x4121), 0u);
}

TEST_F(MISTopicMsgDetailViewControllerTest, SevenCommentsShowWithoutAFoldSwitch) {
    std::vector<std::shared_ptr<MISComment>> comments;
    for (int i = 1; i <= 7; ++i) comments.push_back(comment(10 + i, kFeedParent, "张家长", "第" + std::to_string(i) + "条"));
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游", comments);
    auto detail = openDetail(7);
    ASSERT_EQ(detail->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(*detail)->commentView()->commentLabels().size(), 7u);
    // No button, a hidden one and one outside the view tree all count as no switch.
    auto fold = row(*detail)->commentView()->foldButton();
    EXPECT_TRUE(!fold || fold->isHidden() || !fold->superview());
    // The height given to the table must match the height the cell laid out for itself, or the
    // comments would be cut off or followed by a gap.
    EXPECT_EQ(detail->dataSource()->heightForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)), row(*detail)->height());
}

TEST_F(MISTopicMsgDetailViewControllerTest, TheOwnCommentIsDeletedAfterConfirmation) {
    // Every byte differs, so a swapped byte order or an id cut to 32 bits (0x05060708) would show
    // in the request body.
    const int64_t commentId = 0x0102030405060708;
    // The comment is by the signed-in user, which is why a tap offers deletion and leaves the
    // keyboard down.
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游", {comment(commentId, kTeacherId, "王芳", "收到")});
    auto detail = openDetail(7);
    tapCommentLine(*detail, 0);
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 1001);
    EXPECT_EQ(sheet->title(), "删除评论");
    EXPECT_FALSE(text(*detail)->isTextFirstResponder());
    driver.pickButton("确认");
    EXPECT_EQ(bodiesOf(0x4113), std::vector<std::string>{requestHex(0x4113, int64Bytes(commentId))});
    // The comment stays until the server confirms; the request alone removes nothing.
    EXPECT_EQ(row(*detail)->commentView()->commentLabels().size(), 1u);
    reply(0x4114, 0, {});
    EXPECT_EQ(row(*detail)->commentView()->commentLabels().size(), 0u);
}

TEST_F(MISTopicMsgDetailViewControllerTest, AnothersCommentIsAnsweredByTheStoredName) {
    feedTopic(0x0000000200000007, kTeacherId, "王芳", "春游", {comment(11, kFeedParent, "张家长", "几点出发？")});
    // The id does not fit in 32 bits: cut short it would be 7. The topic is the user's own but the
    // comment is not, and the comment's writer decides that a tap answers.
    auto detail = openDetail(0x0000000200000007);
    tapCommentLine(*detail, 0);
    EXPECT_EQ(driver.topSheet(), nullptr);
    EXPECT_TRUE(text(*detail)->isTextFirstResponder());
    // The contact's alias is 张小雨妈妈; the page keeps the name the comment carries.
    EXPECT_EQ(text(*detail)->placeholder(), "回复张家长");
    driver.paste(text(*detail)->internalTextView(), "八点");
    driver.pressReturn();
    EXPECT_EQ(bodiesOf(0x4107).size(), 1u);
    reply(0x4108, 0, int64Bytes(901));
    EXPECT_EQ(row(*detail)->commentView()->commentLabels().size(), 2u);
}

TEST_F(MISTopicMsgDetailViewControllerTest, CommentingSendsNoEventAndRefusesTooLongTexts) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游");
    auto detail = openDetail(7);
    driver.tap(row(*detail)->commentButton());
    EXPECT_EQ(detail->currentTopicIndex(), 0);
    EXPECT_EQ(text(*detail)->placeholder(), "评论");
    // Looks for "commit" anywhere in an event's text, so an event with a prefix or suffix is
    // caught too.
    for (const auto& event : platform::sdk::Analytics::events()) EXPECT_EQ(event.find("commit"), std::string::npos) << event;
    // One over the limit of 250. With a one-byte letter, bytes and characters both count 251.
    driver.paste(text(*detail)->internalTextView(), std::string(251, 'a'));
    driver.pressReturn();
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->message(), "评论内容不能超过250个字");
    EXPECT_TRUE(bodiesOf(0x4107).empty());
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// PrintTo makes a failure show it instead of raw bytes.
struct DetailDeleteCase {
    const char* name;
    bool accepted;
    friend void PrintTo(const DetailDeleteCase& c, std::ostream* os) { *os << c.name; }
};

class DetailDeleteTest : public MISTopicMsgDetailViewControllerTest,
                         public ::testing::WithParamInterface<DetailDeleteCase> {};

INSTANTIATE_TEST_SUITE_P(Answers, DetailDeleteTest,
                         ::testing::Values(DetailDeleteCase{"AcceptedPopsToTheList", true},
                                           DetailDeleteCase{"RefusedStays", false}),
                         [](const ::testing::TestParamInfo<DetailDeleteCase>& info) { return std::string(info.param.name); });

TEST_P(DetailDeleteTest, DeletingTheTopicAsksDeleteTopic) {
    feedTopic(0x0000000200000007, kTeacherId, "王芳", "春游");
    auto detail = openDetail(0x0000000200000007);
    driver.tap(row(*detail)->deleteButton());
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    // Deleting a topic has tag 1002, deleting a comment 1001, so the two confirmations can be told
    // apart.
    EXPECT_EQ(sheet->tag(), 1002);
    EXPECT_EQ(sheet->title(), "删除主题");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "确认");
    driver.pickButton("确认");
    EXPECT_EQ(bodiesOf(0x4111), std::vector<std::string>{requestHex(0x4111, int64Bytes(0x0000000200000007))});
    // The page waits for the answer before it leaves.
    EXPECT_EQ(nav->topViewController(), detail);
    // Result 0 accepts, and 1 refuses with an error text. The empty vector is spelled out with its
    // type so that both arms of the conditional agree.
    reply(0x4112, GetParam().accepted ? 0 : 1, GetParam().accepted ? std::vector<uint8_t>{} : errorText("失败"));
    driver.settle();
    if (GetParam().accepted) {
        EXPECT_EQ(nav->topViewController(), list);
        // The topic must be gone from the store too, not only from the screen.
        EXPECT_EQ(store->queryTopicWithId(0x0000000200000007), nullptr);
    } else {
        EXPECT_EQ(nav->topViewController(), detail);
        EXPECT_EQ(detail->table()->numberOfRowsInSection(0), 1);
    }
}

TEST_F(MISTopicMsgDetailViewControllerTest, AnotherMembersTopicHasNoDeleteButton) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游");
    auto detail = openDetail(7);
    EXPECT_TRUE(row(*detail)->deleteButton()->isHidden());
}

TEST_F(MISTopicMsgDetailViewControllerTest, HidingTheKeyboardLeavesTheTableWhereItIs) {
    std::vector<std::shared_ptr<MISComment>> comments;
    for (int i = 1; i <= 7; ++i) comments.push_back(comment(10 + i, kFeedParent, "张家长", "好"));
    feedTopic(7, kFeedParent, "张小雨妈妈", feedLines(8), comments);
    auto detail = openDetail(7);
    auto table = detail->table();
    // Precondition: content shorter than the table would normally rest at offset 0, so an offset
    // that stays raised later on is the page's doing.
    ASSERT_LT(table->contentSize().height, table->bounds().height());
    driver.tap(row(*detail)->commentButton());
    const double raised = table->contentOffset().y;
    // Without a real rise the comparison after hiding would hold trivially, 0 against 0.
    ASSERT_GT(raised, 0);
    auto bar = detail->inputBarView();
    EXPECT_EQ(bar->alpha(), 1);
    text(*detail)->resignTextFirstResponder();
    driver.settle();
    EXPECT_EQ(table->contentOffset().y, raised);
    // The bar ends up just below the visible area, its top edge on the view's bottom edge, and
    // fully transparent.
    EXPECT_EQ(bar->frame().minY(), detail->view()->bounds().height());
    EXPECT_EQ(bar->alpha(), 0);
}
