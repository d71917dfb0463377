// A class-circle forum's feed as a person uses it: opening and paging, the cover and
// the notice bar, commenting and answering through the comment bar, the sheets, links,
// the keyboard, covers from the album and the overlay of a publish.
#include "Forum/ForumFeedTestSupport.h"
#include "Shell/XButton.h"

#include "support/Pictures.h"
#include "support/Pixels.h"

#include "Campus/MISWebViewController.h"
#include "Core/Utils.h"
#include "Forum/MISPostTopicViewController.h"
#include "Forum/MISTopicMsgListViewController.h"
#include "Forum/MISUserPageViewController.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Messaging/Widgets/MISShowContentViewController.h"
#include "Shell/XButton.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UINavigationItem.h"

#include <filesystem>

using namespace forumfeedtest;
using namespace platform::ui;
using testsupport::hex;

namespace {

// The overlays in the feed's own view that are still showing.
size_t feedOverlays(MISTopicListViewController& feed) {
    // Only direct subviews of the feed's view are looked at, so an overlay nested deeper or put on
    // the window does not count. One that is still attached but has faded to an alpha of 0.01 or
    // less is taken as gone, so a test need not wait for its removal.
    size_t n = 0;
    for (const auto& v : feed.view()->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v); overlay && !overlay->isHidden() &&
                                                                          overlay->alpha() > 0.01)
            ++n;
    return n;
}

// "forumId topicId commentId" and the text of a 0x4107 body, as the server wrote them.
std::string commentBody(int64_t forumId, int64_t topicId, int64_t commentId, const std::string& text) {
    // The three ids go in as 64-bit values in this order, with the text last. The result has the
    // same form as the entries of bodiesOf(0x4107), so the two can be compared as strings. A
    // comment id of 0 means that the topic itself is commented on rather than another comment.
    return requestHex(0x4107, bytesOf([&](MISMessagePacket& p) {
                          p.appendLong(forumId);
                          p.appendLong(topicId);
                          p.appendLong(commentId);
                          p.appendUTF8String(text);
                      }));
}

} // namespace

// Adds the composer's path to the feed fixture. The parameterized suites below derive from this
// class too, so whatever it gains reaches them as well.
class MISTopicListViewControllerTest : public ForumFeedFixture {
protected:
    // Writes a topic in the composer the feed's publish button opens and sends it, until
    // the server has it.
    void publishThroughTheComposer(const std::string& text) {
        // An ASSERT that fails in here leaves only this helper, not the test that called it.
        // Callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without
        // a composer or a request.
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonPublish"));
        auto stack = std::dynamic_pointer_cast<UINavigationController>(nav->presentedViewController());
        ASSERT_TRUE(stack);
        auto composer = std::dynamic_pointer_cast<MISPostTopicViewController>(stack->topViewController());
        ASSERT_TRUE(composer);
        driver.type(composer->contentTextView(), text);
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK"));
        // The count is of all 0x4105 requests the server has had, and it must be exactly one. A
        // second call in the same test would wait for a count of 1 that has already passed, and
        // fail.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4105) == 1; }));
    }
};

// ---- Opening and paging ---------------------------------------------------------------------------------

TEST_F(MISTopicListViewControllerTest, UntilTheFirstAnswerOnlyTheHeaderShowsUnderTheOverlay) {
    feedTopic(1, kFeedParent, "张小雨妈妈", "第一条");
    auto feed = openFeed(classForum(), /*answered=*/false);
    // The request has to be at the server before reply() below can stand as its answer. Up to then
    // the stored topic stays out of the table: with a network the feed shows no rows before the
    // first answer.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4103) == 1; }));
    EXPECT_EQ(feed->title(), "三年级二班");
    EXPECT_EQ(feed->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(feed->table()->tableHeaderView(), feed->headerView());
    EXPECT_EQ(feedOverlays(*feed), 1u);
    EXPECT_TRUE(driver.query(Driver::byText("加载中...")));
    EXPECT_EQ(feed->view()->backgroundColor(), std::optional<UIColor>(UIColor::rgb(230, 230, 230)));

    // The change names topic 999999, which the store does not hold. The single row afterwards is
    // therefore the stored topic 1, shown because the answer came and not because the answer
    // brought it.
    reply(0x4104, 0, browseBody(1, {change(999999, 2)}));
    EXPECT_EQ(feed->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(feedOverlays(*feed), 0u);
}

TEST_F(MISTopicListViewControllerTest, WithoutNetworkTheStoredTopicsShowAtOnce) {
    feedTopic(1, kFeedParent, "张小雨妈妈", "第一条");
    feedTopic(2, kFeedParent, "张小雨妈妈", "第二条");
    // Must come before openFeed, since the feed chooses between asking the server and reading the
    // store as it opens. Without a network there is no answer to wait for, and so no overlay
    // either.
    setReachable(false);
    auto feed = openFeed(classForum(), /*answered=*/false);
    EXPECT_EQ(feed->table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(feedOverlays(*feed), 0u);
    // The topic stored last stands first: row 0 is topic 2 and row 1 is topic 1. Many tests below
    // rely on this order when they pick a row by its index.
    EXPECT_EQ(feed->dataSource()->cellArray().at(0)->topic()->aId, 2);
    // The table's row height has to be the height of the cell at the same index, otherwise rows
    // would overlap or leave gaps. Row 1 is used so that an answer that ignores the index can
    // show.
    EXPECT_EQ(feed->dataSource()->heightForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)),
              feed->dataSource()->cellArray().at(1)->height());
}

// A page holds ten topics, and the footer follows from the size of the last page read, not from a
// look at what is left. Ten stored topics keep it although no eleventh exists; nine remove it.
// With 20 the second page is again full, with 19 it brings only nine.
struct FeedPageCase {
    const char* name;
    int stored;     // topics in the store
    bool loadMore;  // the test pages once more
    bool footerKept;
    friend void PrintTo(const FeedPageCase& c, std::ostream* os) { *os << c.name; }
};

class FeedPageTest : public MISTopicListViewControllerTest, public ::testing::WithParamInterface<FeedPageCase> {};

INSTANTIATE_TEST_SUITE_P(Pages, FeedPageTest,
                         ::testing::Values(FeedPageCase{"RefreshOfTenKeepsTheFooter", 10, false, true},
                                           FeedPageCase{"RefreshOfNineRemovesIt", 9, false, false},
                                           FeedPageCase{"LoadMorePageOfTenKeepsIt", 20, true, true},
                                           FeedPageCase{"LoadMorePageOfNineRemovesIt", 19, true, false}),
                         [](const ::testing::TestParamInfo<FeedPageCase>& info) { return std::string(info.param.name); });

TEST_P(FeedPageTest, TheLoadMoreFooterStaysAfterAFullPage) {
    for (int i = 1; i <= GetParam().stored; ++i) feedTopic(i, kFeedParent, "张小雨妈妈", "话题" + std::to_string(i));
    setReachable(false);
    auto feed = openFeed(classForum(), false);
    if (GetParam().loadMore) {
        // Paging needs the footer that a full first page leaves, so both loadMore cases store more
        // than ten topics. If this fails, the page size or the first load is at fault and not the
        // paging under test.
        ASSERT_EQ(feed->table()->tableFooterView(), feed->loadFooterView());
        feed->loadMore();
        driver.advance(0.5);
        EXPECT_EQ(feed->table()->numberOfRowsInSection(0), GetParam().stored);
    }
    // The footer on the table and canLoadMore() are two views of one state and must agree. A
    // footer without canLoadMore would promise a page that never loads.
    EXPECT_EQ(feed->table()->tableFooterView() == feed->loadFooterView(), GetParam().footerKept);
    EXPECT_EQ(feed->canLoadMore(), GetParam().footerKept);
}

// ---- Header ----------------------------------------------------------------------------------------------

TEST_F(MISTopicListViewControllerTest, WithoutUnreadNoticesTheHeaderIs190AndTheBarHidden) {
    auto feed = openFeed(classForum());
    EXPECT_EQ(feed->headerView()->frame(), (CGRect{{0, 0}, {375, 190}}));
    EXPECT_TRUE(feed->noticeView()->isHidden());
    EXPECT_EQ(feed->headBgImageView()->frame(), (CGRect{{0, 0}, {375, 190}}));
    // The fixture holds image loads back, so the cover's address stays in the pending list and can
    // be read here. The comparison is with the whole list: with no notice there is no avatar to
    // fetch beside the cover.
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://127.0.0.1/media/class-cover.jpg"});
}

TEST_F(MISTopicListViewControllerTest, OneUnreadNoticeMakesTheHeader225WithTheBar) {
    auto notice = MISNotice::create();
    notice->forumID = kClassForum;
    notice->topicID = 1;
    notice->replyID = 700;
    notice->followerID = kFeedParent;
    notice->followerAvatarURL = "http://127.0.0.1/media/mother.jpg";
    notice->date = platform::Date{testsupport::kStartTime};
    // The notice is in the database before the feed opens, so this covers the header's first
    // layout. The bar adds 35 points to the plain header: 190 + 35 = 225.
    notices->insertCommentNoticeToDBWithNotice(notice);
    auto feed = openFeed(classForum());
    EXPECT_EQ(feed->headerView()->frame().height(), 225);
    EXPECT_FALSE(feed->noticeView()->isHidden());
    EXPECT_EQ(feed->noticeView()->label()->text(), "1条新消息");
    driver.tap(feed->noticeView()->touch());
    auto page = std::dynamic_pointer_cast<MISTopicMsgListViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "消息");
    // This compares pointers: the message page works on the feed's own forum object and not on a
    // copy with the same id.
    EXPECT_EQ(page->forum(), feed->forum());
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(MISTopicListViewControllerTest, APushedCommentNoticeGrowsTheHeaderRefreshesAndShowsItsAvatar) {
    notices->reloadCommentNotice();
    auto feed = openFeed(classForum());
    // Opening has already sent browse requests, so the count is taken here and the refresh shows
    // as any growth beyond it. Checking for a fixed number would tie the test to how many requests
    // opening takes.
    const size_t browses = server->requestCount(0x4103);
    forumwire::CommentNotice pushed;
    pushed.forumID = kClassForum;
    pushed.followerAvatarURL = "http://127.0.0.1/media/mother.jpg";
    server->push(packetOf(0x4127, 0, forumwire::bytes(pushed)));
    ASSERT_TRUE(runUntil([&] { return feed->noticeView()->unReadCount() == 1; }));
    driver.settle();
    // The height is read from the table's header and not from headerView(). A table view lays out
    // its rows by the header it was given, so a change that never reached the table would leave
    // the rows where they were.
    EXPECT_EQ(feed->table()->tableHeaderView()->frame().height(), 225);
    EXPECT_TRUE(runUntil([&] { return server->requestCount(0x4103) > browses; }));
    const auto pending = ImageLoader::pendingURLs();
    EXPECT_NE(std::find(pending.begin(), pending.end(), "http://127.0.0.1/media/mother.jpg"), pending.end());
}

TEST_F(MISTopicListViewControllerTest, AReadOnlyForumHasNoPublishButtonAndNoCommentButtons) {
    feedTopic(1, kFeedParent, "张小雨妈妈", "第一条", {comment(11, kFeedParent, "张小雨妈妈", "好")});
    auto feed = openFeed(classForum(1, MISForum::kReadOnly));
    EXPECT_EQ(feed->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(feed->dataSource()->cellArray().at(0)->commentButton()->isHidden());
    // In a forum that is open, this comment by somebody else would bring up the bar for an answer.
    // Read-only has to stop that path as well as hide the buttons, so neither the keyboard nor a
    // sheet may appear.
    tapComment(*feed, 0, 0);
    EXPECT_FALSE(commentText(*feed)->isTextFirstResponder());
    EXPECT_EQ(driver.topSheet(), nullptr);

    // The same store and the same role without the flag. It shows that the missing buttons above
    // come from the flag and not from the role or the topic.
    auto open = openFeed(classForum(1, 0));
    EXPECT_NE(open->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_FALSE(open->dataSource()->cellArray().at(0)->commentButton()->isHidden());
}

// One row for each device kind. Without a camera the first button drops out and the album moves
// from index 1 to index 0, so an index alone does not tell which source was chosen. The two
// layouts carry different tags, 1008 and 1009.
struct CoverSheetCase {
    const char* name;
    bool camera;
    int64_t tag;
    std::vector<std::string> buttons;
    friend void PrintTo(const CoverSheetCase& c, std::ostream* os) { *os << c.name; }
};

class CoverSheetTest : public MISTopicListViewControllerTest, public ::testing::WithParamInterface<CoverSheetCase> {};

INSTANTIATE_TEST_SUITE_P(Devices, CoverSheetTest,
                         ::testing::Values(CoverSheetCase{"WithCamera", true, 1008, {"拍照", "手机相册", "取消"}},
                                           CoverSheetCase{"WithoutCamera", false, 1009, {"手机相册", "取消"}}),
                         [](const ::testing::TestParamInfo<CoverSheetCase>& info) { return std::string(info.param.name); });

TEST_P(CoverSheetTest, AManagersTapOnTheCoverOffersTheSources) {
    // The sheet's buttons depend on this, so it is set before the cover is tapped.
    MISImagePickerController::setCameraAvailable(GetParam().camera);
    auto feed = openFeed(classForum(MISForum::kManagerRole));
    EXPECT_TRUE(driver.query(Driver::byImage("ForumBgEdit")));
    driver.tap(Driver::byKind<UIButton>().within(feed->headerView()));
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), GetParam().tag);
    EXPECT_EQ(sheet->title(), "选择图片");
    std::vector<std::string> buttons;
    for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) buttons.push_back(sheet->buttonTitleAtIndex(i));
    EXPECT_EQ(buttons, GetParam().buttons);
}

// The counterpart of the manager's case: role 1 gets neither the edit mark nor the sheet, though
// the header still has a button that takes the tap.
TEST_F(MISTopicListViewControllerTest, AnotherRolesTapOnTheCoverDoesNothing) {
    auto feed = openFeed(classForum(1));
    EXPECT_FALSE(driver.query(Driver::byImage("ForumBgEdit")));
    driver.tap(Driver::byKind<UIButton>().within(feed->headerView()));
    EXPECT_EQ(driver.topSheet(), nullptr);
}

TEST_F(MISTopicListViewControllerTest, ACoverFromTheAlbumIsSentShownAtOnceStoredAndShownAgainOnReopening) {
    MISImagePickerController::setCameraAvailable(false);
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    // The picture is 64 by 48, deliberately not square. The cover shown later must have equal
    // width and height, which it could not have if the picked picture were used as it is.
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(64, 48), 1);
    auto feed = openFeed(classForum(MISForum::kManagerRole));
    driver.tap(Driver::byKind<UIButton>().within(feed->headerView()));
    driver.pickButton("手机相册");
    ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
    driver.settle();
    driver.tap(Driver::byText("照片1"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4117) == 1; }));
    driver.settle();
    // forumId, the suffix, then the picture's bytes.
    const auto body = server->requestsWithCode(0x4117).at(0).bytes;
    // Only the part that is known beforehand is compared: 10 bytes in front of the forum id, 8 for
    // the id, 2 for the suffix's length and 4 for the suffix itself, 24 in all. The encoded
    // picture after them is left out, as its bytes depend on the encoder.
    const std::string head = testsupport::toHex(std::vector<uint8_t>(body.begin(), body.begin() + 10 + 8 + 2 + 4));
    EXPECT_EQ(head, testsupport::toHex(hex("41 17 3F F8 00 00 00 00 00 00  00 00 00 00 00 00 13 89  00 04 77 65 62 70")));
    // After the pick the forum's cover is a local path and no longer an address, hence the check
    // that no "://" is in it. The file has to exist as well, since the reopened feed has nothing
    // else to read the cover from.
    const std::string path = feed->forum()->backgroundImage;
    EXPECT_EQ(path.find("://"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(feed->headBgImageView()->image());
    EXPECT_EQ(feed->headBgImageView()->image()->pixelWidth(), feed->headBgImageView()->image()->pixelHeight());
    // The forum is read back from the store, because the object in memory would show the new path
    // even if nothing had been saved. This stored forum is also the one the feed is opened with
    // again below.
    std::shared_ptr<MISForum> stored;
    for (const auto& f : store->queryForums())
        if (f->forumId == kClassForum) stored = f;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->backgroundImage, path);

    // Opened again from the stored forum, the cover is read from the file.
    nav->popToRootViewControllerAnimated(false);
    driver.settle();
    // Loads were held until now so that tests could look at the pending list. They must be let
    // through before the feed reopens, or the cover's file would never be read.
    ImageLoader::setHoldsLoads(false);
    auto again = openFeed(stored);
    // Reading the file takes time, so the picture is waited for. The width must match the cover
    // shown before, and the name must be empty, so a named image standing in the view meanwhile
    // does not end the wait.
    EXPECT_TRUE(runUntil([&] {
        auto image = again->headBgImageView()->image();
        return image && image->pixelWidth() == feed->headBgImageView()->image()->pixelWidth() &&
               image->name().empty();
    }));
    EXPECT_EQ(MISTopicListViewController::coverURLFor(path), "file://" + path);
    EXPECT_EQ(MISTopicListViewController::coverURLFor("http://a/b.jpg"), "http://a/b.jpg");
}

// How the cover's picker is left before the feed is popped.
struct LeftPickerCase {
    const char* name;
    const char* tapped; // on the system picker, "" to leave it on screen
    size_t covers;      // 0x4117 requests sent
    friend void PrintTo(const LeftPickerCase& c, std::ostream* os) { *os << c.name; }
};

class LeftPickerTest : public MISTopicListViewControllerTest, public ::testing::WithParamInterface<LeftPickerCase> {};

INSTANTIATE_TEST_SUITE_P(Picks, LeftPickerTest,
                         ::testing::Values(LeftPickerCase{"Cancelled", "取消", 0}, LeftPickerCase{"Picked", "照片1", 1},
                                           LeftPickerCase{"StillOpen", "", 0}),
                         [](const ::testing::TestParamInfo<LeftPickerCase>& info) { return std::string(info.param.name); });

// The picker needs a way to hand its picture back to the feed, which can easily become a strong
// reference that keeps the feed alive. Each case leaves the picker in a different state before the
// feed goes, then checks that the feed is freed and no longer reacts to pushes.
TEST_P(LeftPickerTest, APoppedFeedIsNotKeptByItsCoverPickerAndAsksNothingMore) {
    MISImagePickerController::setCameraAvailable(false);
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(64, 48), 1);
    notices->reloadCommentNotice();
    // The test's own strong reference lives only in the block below. If feed were declared out
    // here, the test itself would keep the feed alive and expired() could not become true.
    std::weak_ptr<MISTopicListViewController> weak;
    {
        auto feed = openFeed(classForum(MISForum::kManagerRole));
        weak = feed;
        driver.tap(Driver::byKind<UIButton>().within(feed->headerView()));
        driver.pickButton("手机相册");
        ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
        driver.settle();
        // The first character is read, so a case must give a real string and never a null pointer.
        // When it is empty the tap is left out, and the picker is still on screen as the feed is
        // popped.
        if (*GetParam().tapped) driver.tap(Driver::byText(GetParam().tapped));
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4117) == GetParam().covers; }));
        driver.settle();
    }
    nav->popToRootViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(weak.expired());

    // Taken after the feed has gone, so requests from its lifetime do not count. From here on, a
    // further browse could only come from something that still listens for the feed.
    const size_t browses = server->requestCount(0x4103);
    forumwire::CommentNotice pushed;
    pushed.forumID = kClassForum;
    server->push(packetOf(0x4127, 0, forumwire::bytes(pushed)));
    // Proves that the push was received and counted. Without this wait the unchanged browse count
    // below could simply mean that the notice had not arrived yet; settleIO() then leaves time for
    // a late request.
    ASSERT_TRUE(runUntil([&] { return notices->unReadCommentNoticeCountFrom(kClassForum) == 1; }));
    settleIO();
    EXPECT_EQ(server->requestCount(0x4103), browses);
}

// ---- Commenting ------------------------------------------------------------------------------------------

TEST_F(MISTopicListViewControllerTest, TheCommentButtonBringsUpTheBarAboveTheKeyboard) {
    // Eight lines in each topic make the content taller than the table, so there is something to
    // scroll. The test needs the last row at the bottom, where the keyboard would cover it.
    for (int i = 1; i <= 3; ++i) feedTopic(i, kFeedParent, "张小雨妈妈", feedLines(8));
    auto feed = openFeed(classForum());
    auto bar = feed->inputBarView();
    const double viewHeight = feed->view()->bounds().height();
    // At rest the bar lies just below the view's lower edge and is fully transparent. It is moved
    // and faded, not added and removed, which is why its frame can be checked before anyone
    // comments.
    EXPECT_EQ(bar->frame().minY(), viewHeight);
    EXPECT_EQ(bar->alpha(), 0);
    auto table = feed->table();
    driver.scroll(table, CGPoint{0, table->contentSize().height - table->bounds().height()});
    auto row = feed->dataSource()->cellArray().at(2);
    driver.tap(row->commentButton());
    EXPECT_EQ(feed->currentTopicIndex(), 2);
    EXPECT_TRUE(commentText(*feed)->isTextFirstResponder());
    EXPECT_EQ(commentText(*feed)->placeholder(), "评论");
    // The keyboard is 256 points high, and the bar's top lands exactly that far above the view's
    // lower edge.
    EXPECT_EQ(bar->frame().minY(), viewHeight - 256);
    EXPECT_EQ(bar->alpha(), 1);
    // Over the keyboard's own 0.25 s.
    const auto animations = driver.animations();
    EXPECT_TRUE(std::any_of(animations.begin(), animations.end(), [](const AnimationLogEntry& a) {
        return a.duration == 0.25 &&
               std::find(a.changes.begin(), a.changes.end(), "MISInputBarView.alpha") != a.changes.end();
    }));
    // The row's rectangle is in the table's coordinates and the bar's frame in the feed view's, so
    // the row is converted first. The commented row must end exactly where the bar begins: neither
    // hidden behind it nor with a gap.
    const CGRect shown = table->convertRectToView(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)),
                                                  feed->view().get());
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_DOUBLE_EQ(shown.maxY(), bar->frame().minY());
    const auto events = platform::sdk::Analytics::events();
    EXPECT_NE(std::find(events.begin(), events.end(), "event_forum_commit"), events.end());

    // A second line raises the bar and the table by one line.
    const double offset = table->contentOffset().y, barY = bar->frame().minY();
    driver.paste(commentText(*feed)->internalTextView(), "一\n二");
    EXPECT_EQ(bar->frame().minY(), barY - 17);
    EXPECT_EQ(table->contentOffset().y, offset + 17);
}

TEST_F(MISTopicListViewControllerTest, AHiddenKeyboardOverThreeShortRowsLeavesTheTableAtItsTop) {
    for (int i = 1; i <= 3; ++i) feedTopic(i, kFeedParent, "张小雨妈妈", "短");
    auto feed = openFeed(classForum());
    auto table = feed->table();
    // The case depends on content shorter than the table. There, content height minus table height
    // is negative, and a table scrolled to that offset would hang below its top once the keyboard
    // has gone.
    ASSERT_LT(table->contentSize().height, table->bounds().height());
    driver.tap(feed->dataSource()->cellArray().at(0)->commentButton());
    commentText(*feed)->resignTextFirstResponder();
    driver.settle();
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(feed->inputBarView()->frame().minY(), feed->view()->bounds().height());
    EXPECT_EQ(feed->inputBarView()->alpha(), 0);
}

// What is typed and what must come of it. The text sent is kept apart from the text typed because
// the two can differ: blanks at the ends are cut and emojis are replaced.
struct CommentSendCase {
    const char* name;
    std::string typed;
    bool sent;
    std::string sentText;
    bool alert;
    friend void PrintTo(const CommentSendCase& c, std::ostream* os) { *os << c.name; }
};

class CommentSendTest : public MISTopicListViewControllerTest, public ::testing::WithParamInterface<CommentSendCase> {};

// The limit of 250 applies after trimming: a blank, 250 letters and a line break are 252 typed but
// 250 sent. 251 letters are refused whole, not shortened. The emoji becomes a mark of four
// characters, so 246 + 4 = 250 just fits.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommentSendTest,
    ::testing::Values(CommentSendCase{"BlankClosesTheBarAndSendsNothing", " \n ", false, "", false},
                      CommentSendCase{"TwoHundredFiftyUnitsAreSent", " " + std::string(250, 'a') + "\n",
                                      true, std::string(250, 'a'), false},
                      CommentSendCase{"TwoHundredFiftyOneAreRefused", std::string(251, 'a'), false, "", true},
                      CommentSendCase{"AnEmojiCountsAsItsMark", std::string(246, 'b') + "\xF0\x9F\x98\x80", true,
                                      std::string(246, 'b') + "[表情]", false}),
    [](const ::testing::TestParamInfo<CommentSendCase>& info) { return std::string(info.param.name); });

TEST_P(CommentSendTest, TheSendKeySendsByTheRules) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游");
    auto feed = openFeed(classForum());
    driver.tap(feed->dataSource()->cellArray().at(0)->commentButton());
    sendComment(*feed, GetParam().typed);
    const auto bodies = bodiesOf(0x4107);
    // The comparison is with the complete list, so a comment sent twice fails too. The comment id
    // is 0 because the bar was opened from the topic's button and answers no other comment.
    if (GetParam().sent) EXPECT_EQ(bodies, std::vector<std::string>{commentBody(kClassForum, 7, 0, GetParam().sentText)});
    else EXPECT_TRUE(bodies.empty());
    if (GetParam().alert) {
        ASSERT_TRUE(driver.topAlert());
        EXPECT_EQ(driver.topAlert()->message(), "评论内容不能超过250个字");
        // A refusal leaves the bar and keyboard up, so the writer can shorten the text. Sent and
        // blank texts both close the bar, as the other branch checks.
        EXPECT_TRUE(commentText(*feed)->isTextFirstResponder());
    } else {
        EXPECT_EQ(driver.topAlert(), nullptr);
        EXPECT_FALSE(commentText(*feed)->isTextFirstResponder());
        EXPECT_EQ(feed->inputBarView()->alpha(), 0);
    }
}

// Says who taps whose comment and what is offered. A case expects either a sheet, with its tag and
// buttons, or the bar, with its placeholder; the field of the other outcome is not looked at.
struct CommentTapCase {
    const char* name;
    int32_t role;
    int64_t author;
    std::string authorName;
    int64_t sheetTag;             // 0: no sheet
    std::vector<std::string> buttons;
    std::string placeholder;      // the bar's, when it comes up
    friend void PrintTo(const CommentTapCase& c, std::ostream* os) { *os << c.name; }
};

class CommentTapTest : public MISTopicListViewControllerTest, public ::testing::WithParamInterface<CommentTapCase> {};

// Authorship is decided before the role: a manager's own comment gets the same plain deletion
// sheet as anyone's. For the bar, the name is sought in the order contact's alias, contact's name,
// name on the comment. So the comment signed 张家长 is answered as 张小雨妈妈, and 王五, who is no contact,
// keeps the name he signed with.
INSTANTIATE_TEST_SUITE_P(
    Taps, CommentTapTest,
    ::testing::Values(CommentTapCase{"OwnCommentOffersDeletion", 1, kTeacherId, "王芳", 1001, {"确认", "取消"}, ""},
                      CommentTapCase{"OwnCommentOffersDeletionAlsoToAManager", 2, kTeacherId, "王芳", 1001,
                                     {"确认", "取消"}, ""},
                      CommentTapCase{"AManagerMayDeleteOrAnswerAnothers", 2, kFeedParent, "张家长", 1010,
                                     {"删除评论", "回复评论", "取消"}, ""},
                      CommentTapCase{"OthersAnswerByTheContactsAlias", 1, kFeedParent, "张家长", 0, {},
                                     "回复张小雨妈妈"},
                      CommentTapCase{"AContactWithoutAliasGoesByName", 1, kFeedTeacher, "李老师", 0, {}, "回复李明"},
                      CommentTapCase{"AStrangerByTheNameOnTheComment", 1, kFeedStranger, "王五", 0, {}, "回复王五"}),
    [](const ::testing::TestParamInfo<CommentTapCase>& info) { return std::string(info.param.name); });

TEST_P(CommentTapTest, ATappedCommentIsOfferedByItsAuthorAndTheRole) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游", {comment(11, GetParam().author, GetParam().authorName, "收到")});
    auto feed = openFeed(classForum(GetParam().role));
    tapComment(*feed, 0, 0);
    auto sheet = driver.topSheet();
    if (GetParam().sheetTag) {
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tag(), GetParam().sheetTag);
        std::vector<std::string> buttons;
        for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) buttons.push_back(sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(buttons, GetParam().buttons);
        // Only the sheet for one's own comment has a title. The manager's sheet offers two
        // different actions and goes without one.
        EXPECT_EQ(sheet->title(), GetParam().sheetTag == 1001 ? "删除评论" : "");
        EXPECT_FALSE(commentText(*feed)->isTextFirstResponder());
    } else {
        EXPECT_EQ(sheet, nullptr);
        EXPECT_TRUE(commentText(*feed)->isTextFirstResponder());
        EXPECT_EQ(commentText(*feed)->placeholder(), GetParam().placeholder);
    }
}

TEST_F(MISTopicListViewControllerTest, AReplyCarriesTheAnsweredCommentsIdAndReadsAsAnAnswer) {
    // The name on the comment is not the one the teacher knows her by: the answer names her by her id.
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游", {comment(0x0000000100000011, kFeedParent, "张家长", "几点出发？")});
    auto feed = openFeed(classForum());
    tapComment(*feed, 0, 0);
    sendComment(*feed, "八点");
    // The answered id is 0x100000011, too wide for 32 bits. Were it cut anywhere between the tap
    // and the request, it would arrive as 0x11 and this comparison would fail.
    EXPECT_EQ(bodiesOf(0x4107), std::vector<std::string>{commentBody(kClassForum, 7, 0x0000000100000011, "八点")});
    // Nothing changes before the server accepts it.
    EXPECT_EQ(feed->dataSource()->cellArray().at(0)->commentView()->commentLabels().size(), 1u);
    // Success is what adds the line to the row. Neither the tap nor the request does, as the check
    // before it shows.
    reply(0x4108, 0, int64Bytes(901));
    std::vector<std::string> lines;
    for (const auto& line : feed->dataSource()->cellArray().at(0)->commentView()->commentLabels())
        lines.push_back(line->label()->plainText());
    // Only the lines' content is fixed here, not their order. The old line names its author as the
    // contact's alias does, and the new one reads "who answers whom" in a single label.
    EXPECT_THAT(lines, ::testing::UnorderedElementsAre("张小雨妈妈:几点出发？", "王芳回复张小雨妈妈:八点"));
}

TEST_F(MISTopicListViewControllerTest, AManagersAnswerFromTheSheetGoesThroughTheBar) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游", {comment(11, kFeedParent, "张家长", "收到")});
    auto feed = openFeed(classForum(MISForum::kManagerRole));
    tapComment(*feed, 0, 0);
    // The sheet's second button has to lead to the same bar as a direct tap does for another role.
    // The answered comment must be remembered while the sheet is open: its id 11 has to turn up in
    // the request below.
    driver.pickButton("回复评论");
    EXPECT_TRUE(commentText(*feed)->isTextFirstResponder());
    EXPECT_EQ(commentText(*feed)->placeholder(), "回复张小雨妈妈");
    sendComment(*feed, "好的");
    EXPECT_EQ(bodiesOf(0x4107), std::vector<std::string>{commentBody(kClassForum, 7, 11, "好的")});
}

// Crosses what is deleted with what the server says. Both kinds of deletion follow one rule, so
// they share one test, and only the button, the codes and the body differ.
struct DeletionCase {
    const char* name;
    bool topic;       // the topic's delete button, else the own comment's sheet
    bool accepted;    // the server's answer
    friend void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }
};

class DeletionTest : public MISTopicListViewControllerTest, public ::testing::WithParamInterface<DeletionCase> {};

INSTANTIATE_TEST_SUITE_P(Deletions, DeletionTest,
                         ::testing::Values(DeletionCase{"CommentAccepted", false, true},
                                           DeletionCase{"CommentRefused", false, false},
                                           DeletionCase{"TopicAccepted", true, true},
                                           DeletionCase{"TopicRefused", true, false}),
                         [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

TEST_P(DeletionTest, RowsChangeOnlyOnTheServersSuccess) {
    // All eight bytes differ, so a wrong byte order or a dropped half shows in the request body.
    // The topic id 0x200000007 below does the same for width: cut to 32 bits it would be 7.
    const int64_t commentId = 0x0102030405060708;
    // This second topic is needed although nothing is done to it. After the other one is deleted
    // it moves up to row 0, so the at(0) further down still finds a cell.
    feedTopic(6, kFeedParent, "张小雨妈妈", "旧话题");
    feedTopic(0x0000000200000007, kTeacherId, "王芳", "春游", {comment(commentId, kTeacherId, "王芳", "收到")});
    auto feed = openFeed(classForum());
    ASSERT_EQ(feed->table()->numberOfRowsInSection(0), 2);
    int16_t request = 0, answer = 0;
    std::string body;
    if (GetParam().topic) {
        // Row 0 is the topic stored last, the teacher's own. A topic's deletion goes through a
        // sheet too, so no request may be expected until its button is picked.
        driver.tap(feed->dataSource()->cellArray().at(0)->deleteButton());
        ASSERT_TRUE(driver.topSheet());
        EXPECT_EQ(driver.topSheet()->tag(), 1002);
        driver.pickButton("确认删除");
        request = 0x4111, answer = 0x4112;
        body = requestHex(0x4111, int64Bytes(0x0000000200000007));
    } else {
        tapComment(*feed, 0, 0);
        driver.pickButton("确认");
        request = 0x4113, answer = 0x4114;
        body = requestHex(0x4113, int64Bytes(commentId));
    }
    EXPECT_EQ(bodiesOf(request), std::vector<std::string>{body});
    // The request is out but not yet answered, so the row must still be there. Removing it now
    // would leave nothing to show if the server refused.
    EXPECT_EQ(feed->table()->numberOfRowsInSection(0), 2);
    // A status of 0 accepts with an empty body, and 1 refuses with a reason. The answer's code
    // must belong to the request sent, hence the pair set in each branch.
    reply(answer, GetParam().accepted ? 0 : 1, GetParam().accepted ? std::vector<uint8_t>{} : errorText("失败"));
    const auto rows = feed->table()->numberOfRowsInSection(0);
    const auto comments = feed->dataSource()->cellArray().at(0)->commentView()->commentLabels().size();
    if (!GetParam().accepted) {
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(comments, 1u);
    } else if (GetParam().topic) {
        EXPECT_EQ(rows, 1);
    } else {
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(comments, 0u);
    }
}

// ---- Links and navigation --------------------------------------------------------------------------------

TEST_F(MISTopicListViewControllerTest, LinksOpenTheHomepageTheBrowserAndTheDialler) {
    // The address names its port, as the demo school's pages on loopback do.
    feedTopic(7, kFeedParent, "张小雨妈妈", "13912345678 请看 http://127.0.0.1:8080/demo/trip.html");
    auto feed = openFeed(classForum());
    auto row = feed->dataSource()->cellArray().at(0);

    driver.tap(row->avatarImageButton());
    auto home = std::dynamic_pointer_cast<MISUserPageViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->userId(), kFeedParent);
    EXPECT_TRUE(home->hidesBottomBarWhenPushed());
    // The feed has to be on top again before the next link is tapped, so the page is popped
    // without animation and the driver settles. The same row is then used for all three links.
    nav->popViewControllerAnimated(false);
    driver.settle();

    driver.tapLink(row->contentLabel()->label(), "http://127.0.0.1:8080/demo/trip.html");
    auto browser = std::dynamic_pointer_cast<MISWebViewController>(nav->topViewController());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(browser->request());
    EXPECT_EQ(browser->request()->url, "http://127.0.0.1:8080/demo/trip.html");
    EXPECT_TRUE(browser->showActionButton);
    EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
    nav->popViewControllerAnimated(false);
    driver.settle();

    driver.tapLink(row->contentLabel()->label(), "13912345678");
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 1011);
    EXPECT_EQ(sheet->title(), "拨打电话？");
    // The number appears in the button's title behind a word, while the address opened must hold
    // the bare number. The two are therefore checked separately.
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "呼叫13912345678");
    driver.pickButton("呼叫13912345678");
    EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{"tel://13912345678"});
}

TEST_F(MISTopicListViewControllerTest, ALongPressOffersCopyWhichFillsThePasteboard) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "明天春游");
    auto feed = openFeed(classForum());
    driver.longPress(feed->dataSource()->cellArray().at(0)->contentLabel());
    auto menu = UIMenuController::sharedMenuController();
    ASSERT_TRUE(menu->isMenuVisible());
    // A menu item is its title and the name of the action it calls. The feed has to answer for
    // that action and turn others down, as the next check does with "paste", or the menu could
    // offer entries that have no meaning on a topic.
    EXPECT_EQ(menu->menuItems(), (std::vector<UIMenuItem>{{"复制", "goCopy"}}));
    EXPECT_FALSE(feed->canPerformAction("paste"));
    driver.pickMenuItem("复制");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "明天春游");
}

TEST_F(MISTopicListViewControllerTest, ThirteenLinesOpenTheFullText) {
    feedTopic(7, kFeedParent, "张小雨妈妈", feedLines(13));
    auto feed = openFeed(classForum());
    driver.tap(feed->dataSource()->cellArray().at(0)->contentLabel());
    auto page = std::dynamic_pointer_cast<MISShowContentViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // The label in the row shows a shortened text, so the page must be given the topic's full text
    // and not what the row displays.
    EXPECT_EQ(page->label()->text(), feedLines(13));
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

namespace {
// In the key window's picture, over the label's rectangle: the pixels of the light grey
// right of its short lines, and the dark pixels of its glyphs at its left.
struct LabelPixels {
    size_t greyRightOfTheText = 0;
    size_t darkGlyphs = 0;
};
LabelPixels labelPixels(const UIView& label) {
    LabelPixels counted;
    // A null target converts to window coordinates, which is what the picture of the key window is
    // measured in. Without this the rectangle would be that of the label in its own cell, starting
    // at zero.
    const CGRect r = label.convertRectToView(label.bounds(), nullptr);
    auto picture = Renderer::keyWindow();
    // Without a picture both counts stay 0, so the test fails on its lower bounds instead of
    // reading from nothing.
    if (!picture) return counted;
    const double scale = picture->scale();
    // The rectangle is in points and the picture in pixels, so each bound is multiplied by the
    // scale. The outermost pixels are skipped where an edge may be blended with the colour next to
    // it.
    for (int y = int(r.minY() * scale) + 1; y < int(r.maxY() * scale) - 1; ++y) {
        for (int x = int(r.minX() * scale); x < int(r.maxX() * scale) - 1; ++x) {
            const auto p = testsupport::pixelAt(*picture, x, y);
            // Grey counts only from 120 points right of the label's edge, beyond the short lines,
            // and must match exactly. At a scale of 2 with the label at 20, that is from pixel (20
            // + 120) * 2 = 280 on.
            if (x >= int((r.minX() + 120) * scale) && p == testsupport::Pixel{170, 170, 170, 255}) ++counted.greyRightOfTheText;
            // Glyphs are looked for in the first 60 points, where each line begins. All three
            // channels must be below 90: the grey has 170 and does not count, and neither do the
            // pale edges of smoothed letters.
            if (x < int((r.minX() + 60) * scale) && p[0] < 90 && p[1] < 90 && p[2] < 90) ++counted.darkGlyphs;
        }
    }
    return counted;
}
} // namespace

// A topic too long to fold shows its first two lines on the label's light grey, which
// tells that more follows: the grey lies behind the glyphs, which stay dark and readable
// on it; a tap opens the whole text, "全文".
TEST_F(MISTopicListViewControllerTest, AVeryLongTopicShowsItsLinesOnLightGreyAndATapOpensTheWholeText) {
    feedTopic(7, kFeedParent, "张小雨妈妈", feedLines(13));
    auto feed = openFeed(classForum());
    auto label = feed->dataSource()->cellArray().at(0)->contentLabel();
    const LabelPixels pixels = labelPixels(*label);
    // Both are lower bounds, so small differences in drawing do not matter. They are needed
    // together: grey drawn over the text would pass the first and fail the second, and text
    // without its background the other way round.
    EXPECT_GT(pixels.greyRightOfTheText, 1000u);
    EXPECT_GT(pixels.darkGlyphs, 100u);

    driver.tap(label);
    const std::string shot = driver.snapshot();
    // The page is checked as it appears on screen. The title alone would also fit a page with
    // shortened text, so the thirteenth and last line has to be there too; on failure the whole
    // snapshot is printed.
    EXPECT_NE(shot.find("navbar \"全文\""), std::string::npos) << shot;
    EXPECT_NE(shot.find("第13行"), std::string::npos) << shot;
}

// ---- Publishing and its overlay ---------------------------------------------------------------------------

TEST_F(MISTopicListViewControllerTest, PublishingClosesTheComposerAndTheAnswerTakesTheOverlayAway) {
    for (int i = 1; i <= 12; ++i) feedTopic(i, kFeedParent, "张小雨妈妈", feedLines(5));
    auto feed = openFeed(classForum());
    // Twelve topics of five lines give enough height to scroll this far. Starting away from the
    // top is what gives the check for an offset of 0 at the end its meaning.
    feed->table()->setContentOffset(CGPoint{0, 400});
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonPublish"));
    auto stack = std::dynamic_pointer_cast<UINavigationController>(nav->presentedViewController());
    ASSERT_TRUE(stack);
    auto composer = std::dynamic_pointer_cast<MISPostTopicViewController>(stack->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->title(), "写话题");
    EXPECT_EQ(composer->forumId, kClassForum);
    driver.type(composer->contentTextView(), "新话题");
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK"));
    // The composer closes before the server has the topic, and the overlay on the feed takes over
    // the waiting. Whether publishing worked is thus reported on the feed, not in the composer.
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(feedOverlays(*feed), 1u);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4105) == 1; }));

    const size_t browses = server->requestCount(0x4103);
    // Success alone does not end the wait. It makes the feed browse again, and the overlay stays
    // until that second exchange is through.
    reply(0x4106, 0, {});
    EXPECT_TRUE(runUntil([&] { return server->requestCount(0x4103) > browses; }));
    // The refresh's answer, not its request, takes the overlay away.
    EXPECT_TRUE(runUntil([&] { return !feed->topicModel()->isOperating(); }));
    driver.settle();
    EXPECT_EQ(feed->table()->contentOffset().y, 0);
    EXPECT_EQ(feedOverlays(*feed), 0u);
}

// A homepage opened from a row's avatar asked the server for its topics since the feed
// last did; the publish is the feed's all the same.
TEST_F(MISTopicListViewControllerTest, APublishEndsInTheFeedsRefreshWhicheverPageAskedTheServerLast) {
    feedTopic(1, kFeedParent, "张小雨妈妈", "第一条");
    auto feed = openFeed(classForum());
    driver.tap(feed->dataSource()->cellArray().at(0)->avatarImageButton());
    ASSERT_TRUE(std::dynamic_pointer_cast<MISUserPageViewController>(nav->topViewController()));
    // The homepage's request must really be out before the page is popped. Otherwise the feed
    // would still be the last to have asked the server, and the case would not be the one meant.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4115) == 1; }));
    nav->popViewControllerAnimated(false);
    driver.settle();

    ASSERT_NO_FATAL_FAILURE(publishThroughTheComposer("新话题"));
    EXPECT_EQ(feedOverlays(*feed), 1u);

    // The refresh finds the new topic and fetches it.
    server->answer(0x4103, 0x4104, 0, browseBody(1, {change(2, 1)}));
    server->answer(0x4121, 0x4122, 0, getTopicBody({fullTopic(2, "新话题", kClassForum)}));
    const size_t browses = server->requestCount(0x4103);
    reply(0x4106, 0, {});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4103) > browses; }));
    // Two exchanges have to finish before the overlay goes, so the driver settles on each round of
    // the wait. A single settle could fall between them and still find the overlay.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return feedOverlays(*feed) == 0;
    }));
    // The new topic is added to the stored one and stands first. An overlay that left without the
    // topic having been fetched would show here as a single row.
    ASSERT_EQ(feed->table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(feed->dataSource()->cellArray().at(0)->topic()->aId, 2);
}

// The feed's own publish refused takes its overlay away; a refusal of another page's
// publish (one the feed never asked) leaves it.
TEST_F(MISTopicListViewControllerTest, ARefusedPublishShowsTheReasonAndTakesTheOverlayAway) {
    auto feed = openFeed(classForum());
    // The overlay is put up by hand while the feed has no publish of its own under way. The
    // refusal that follows therefore belongs to somebody else, and taking the overlay away for it
    // would end a wait it has nothing to do with.
    Utils::showWaitInView(feed->view());
    reply(0x4106, 1, errorText("别处的发布失败"));
    EXPECT_EQ(feedOverlays(*feed), 1u);

    ASSERT_NO_FATAL_FAILURE(publishThroughTheComposer("新话题"));
    reply(0x4106, 1, errorText("发布失败"));
    // Zero, not one: after the feed's own refusal no overlay is left, the one put up by hand
    // included.
    EXPECT_EQ(feedOverlays(*feed), 0u);
    EXPECT_TRUE(driver.query(Driver::byText("发布失败")));
}

TEST_F(MISTopicListViewControllerTest, AClosedSocketTakesThePublishOverlayAway) {
    auto feed = openFeed(classForum());
    // As the composer's publish leaves it: nothing of the feed's own waits.
    Utils::showWaitInView(feed->view());
    ASSERT_EQ(feedOverlays(*feed), 1u);
    server->closeConnections();
    // Closing takes effect some time later. The feed can react only once the change of the
    // connection has been posted, so the test waits for that before it lets the overlay fade and
    // counts.
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) > 0; }));
    driver.settle();
    EXPECT_EQ(feedOverlays(*feed), 0u);
}
