// A user's class-circle homepage as a person uses it: the own page and another's, the
// first load with its overlay and requests, paging, commenting and deleting through the
// comment bar, a new cover from the album and the keyboard.
#include "Forum/ForumFeedTestSupport.h"
#include "Shell/XButton.h"

#include "support/Pictures.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Core/Utils.h"
#include "Forum/MISTopicMsgListViewController.h"
#include "Forum/MISUserPageDataSource.h"
#include "Forum/MISUserPageListCell.h"
#include "Forum/MISUserPageViewController.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Platform/media/PhotoLibrary.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"

using namespace forumfeedtest;
using namespace platform::ui;
using testsupport::hex;

namespace {

// Drives a user's homepage through a scripted server: a test stores topics, pushes the page, taps
// like a person and compares the bytes sent with expected request bodies. Opening the page sends
// 0x1237 for the profile and 0x4115 for topics. openHome either queues both answers before the
// push or leaves them to the test, which then replies by hand to see the states in between. Stored
// topics and forums must be in place before the page opens, because the first request and the
// first rows are built from them.
constexpr int64_t kHomeOtherForum = 5002;

// The user information of 0x1238 as the server writes it.
std::vector<uint8_t> userInfoBody(int64_t id, const std::string& name) {
    // Both picture addresses are made from the id, so a test can tell whose pictures are being
    // loaded: user 20001 gives face-20001.jpg and cover-20001.jpg.
    return int64Bytes(id) + field(name) + field("http://127.0.0.1/media/face-" + std::to_string(id) + ".jpg") +
           field("http://127.0.0.1/media/cover-" + std::to_string(id) + ".jpg") + hex("00 00 00 00");
}

// Counts only direct subviews that can be seen and carry the loading text. An overlay faded to
// 0.01 or less counts as gone, and a toast with another text is not counted.
size_t homeOverlays(MISUserPageViewController& page) {
    size_t n = 0;
    for (const auto& v : page.view()->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(v);
            overlay && !overlay->isHidden() && overlay->alpha() > 0.01 && overlay->labelText() == "加载中...")
            ++n;
    return n;
}

} // namespace

class MISUserPageViewControllerTest : public ForumFeedFixture {
protected:
    // The two forums are stored before a page exists, since the topic request lists them. A third
    // one here would change the body expected in the first-load test.
    void SetUp() override {
        ForumFeedFixture::SetUp();
        storeForums({{kClassForum, "三年级二班"}, {kHomeOtherForum, "阳光实验小学教师圈"}});
    }

    // Pushes the homepage; with `answered` the user information and the first refresh
    // ("nothing changed") are answered, so the stored topics show.
    std::shared_ptr<MISUserPageViewController> openHome(int64_t userId, bool answered = true,
                                                       const std::string& name = "张小雨妈妈") {
        // The answers are queued before the push because the page asks as it loads. The change
        // names topic 999999, which no test here stores, so the stored rows stay as they are.
        if (answered) {
            server->answer(0x1237, 0x1238, 0, userInfoBody(userId, name));
            server->answer(0x4115, 0x4116, 0, browseBody(1, {change(999999, 2)}));
        }
        // The bottom-bar flag has to be set before the push, which is when the navigation
        // controller reads it.
        auto page = MISUserPageViewController::initWithUserId(userId);
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, false);
        driver.settle();
        if (answered) {
            // Two independent answers are awaited: the topic refresh has ended and the user record
            // has arrived. Waiting for one alone could hand back a half-filled page.
            EXPECT_TRUE(runUntil([&] { return !page->topicModel()->isOperating() && page->topicModel()->userInfo; }));
            driver.settle();
        }
        return page;
    }

    std::shared_ptr<MISUserPageListCell> row(MISUserPageViewController& page, size_t r) {
        return page.dataSource()->cellArray().at(r);
    }

    // Taps 5 points in from the label's right edge and 5 down, so a label 200 wide is hit at (195,
    // 5). The half second afterwards lets the sheet or keyboard appear before the caller looks.
    void tapCommentLine(MISUserPageViewController& page, size_t r, size_t line) {
        auto label = row(page, r)->commentView()->commentLabels().at(line);
        driver.tapAt(label, CGPoint{label->frame().width() - 5, 5});
        driver.advance(0.5);
    }

    std::shared_ptr<GrowingTextView> text(MISUserPageViewController& page) { return page.inputBarView()->textView(); }

    // The toast of an empty homepage lies over the header for its second.
    void toastGone() {
        // Call this before tapping the header of a homepage without topics; until the toast has
        // gone it covers the avatar and the cover.
        driver.advance(2);
        driver.settle();
    }
};

// ---- Own homepage and another's ----------------------------------------------------------------

TEST_F(MISUserPageViewControllerTest, TheOwnHomepage) {
    auto page = openHome(kTeacherId, true, "王芳");
    EXPECT_TRUE(page->isOwnPage());
    EXPECT_EQ(page->title(), "我的主页");
    EXPECT_FALSE(page->meLabel()->isHidden());
    EXPECT_EQ(page->userNameLabel()->text(), "王芳");
    EXPECT_TRUE(driver.query(Driver::byText("你还没有发布过内容")));
    toastGone();

    // The notices button: every forum's notices.
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonMore"));
    // The cast gives null when some other controller is on top, so the assertion must come before
    // the pointer is used.
    auto notices = std::dynamic_pointer_cast<MISTopicMsgListViewController>(nav->topViewController());
    ASSERT_TRUE(notices);
    EXPECT_FALSE(notices->isUseForUnRead());
    EXPECT_TRUE(notices->hidesBottomBarWhenPushed());
    // Popped without animation and settled, so that the homepage is on top again when the avatar
    // is tapped.
    nav->popViewControllerAnimated(false);
    driver.settle();

    // The avatar: the own profile.
    driver.tap(page->avatarButton());
    EXPECT_TRUE(std::dynamic_pointer_cast<MISUserInfoViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    driver.settle();

    // The cover: the change-cover sheet.
    MISImagePickerController::setCameraAvailable(true);
    driver.tapAt(page->coverButton(), CGPoint{200, 40});
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 1008);
    EXPECT_EQ(sheet->title(), "更换主页封面");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "拍照");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "手机相册");
    // The first sheet is cancelled so that the next tap reaches the cover and topSheet returns the
    // new sheet.
    driver.pickButton("取消");
    MISImagePickerController::setCameraAvailable(false);
    driver.tapAt(page->coverButton(), CGPoint{200, 40});
    ASSERT_TRUE(driver.topSheet());
    EXPECT_EQ(driver.topSheet()->tag(), 1009);
    EXPECT_EQ(driver.topSheet()->buttonTitleAtIndex(0), "手机相册");
}

TEST_F(MISUserPageViewControllerTest, ANameOf64KBShowsOneLineOfItsStart) {
    // One byte for "A" and three for each of the 21800 characters make 65401 bytes of UTF-8. The
    // leading byte puts the character starts at 1, 4, 7 and so on, so a cut at a multiple of three
    // bytes would split a character.
    std::string name = "A";
    for (size_t i = 0; i < 21800; ++i) name += "张";
    auto page = openHome(kFeedParent, true, name);
    // The expected text comes from the shared shortening helper. The test therefore proves that
    // label, title and spoken name agree with it, not where the cut falls.
    const std::string shown = Utils::shownText(name, Utils::kShownLineLength);
    EXPECT_EQ(page->userNameLabel()->text(), shown);
    EXPECT_EQ(page->title(), shown);
    EXPECT_EQ(page->avatarButton()->accessibilityLabel(), shown);
}

// The answer to the page's profile request is the record of another user (the account's
// own, 王老师): the page takes nothing of it and its overlay ends.
TEST_F(MISUserPageViewControllerTest, AProfileRecordAboutAnotherUserIsNotTheHomepages) {
    auto page = openHome(kFeedParent, /*answered=*/false);
    // The request must have reached the server before it can be answered by hand.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == 1; }));
    // The page asked for user 20001 and the record carries id 20002, so the id inside the answer
    // has to be compared with the page's own.
    reply(0x1238, 0, userInfoBody(kFeedTeacher, "王老师"));
    EXPECT_EQ(page->topicModel()->userInfo, nullptr);
    EXPECT_EQ(page->title(), "");
    EXPECT_NE(page->userNameLabel()->text(), "王老师");
    EXPECT_FALSE(driver.query(Driver::byText("王老师")));
    const auto pending = ImageLoader::pendingURLs();
    // No load of the other user's face may have been started either; a rejected record that still
    // fetched its picture would fail here.
    EXPECT_EQ(std::find(pending.begin(), pending.end(), "http://127.0.0.1/media/face-20002.jpg"), pending.end());
}

TEST_F(MISUserPageViewControllerTest, AnotherUsersHomepage) {
    auto page = openHome(kFeedParent, /*answered=*/false);
    EXPECT_FALSE(page->isOwnPage());
    // Another user's title stays empty until the name arrives, whereas the own page has a fixed
    // title.
    EXPECT_EQ(page->title(), "");
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), nullptr);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == 1; }));
    reply(0x1238, 0, userInfoBody(kFeedParent, "张小雨家长"));
    EXPECT_EQ(page->title(), "张小雨家长");
    // The avatar is spoken as the user's name.
    EXPECT_EQ(page->avatarButton()->accessibilityLabel(), "张小雨家长");
    EXPECT_TRUE(page->meLabel()->isHidden());
    const auto pending = ImageLoader::pendingURLs();
    EXPECT_NE(std::find(pending.begin(), pending.end(), "http://127.0.0.1/media/cover-20001.jpg"), pending.end());
    EXPECT_NE(std::find(pending.begin(), pending.end(), "http://127.0.0.1/media/face-20001.jpg"), pending.end());
    // Only the topic answer can show that there is nothing to list, so the empty-page text is
    // looked for after this second reply.
    reply(0x4116, 0, browseBody(1, {change(999999, 2)}));
    EXPECT_TRUE(driver.query(Driver::byText("他／她还没有发布过内容")));
    toastGone();

    // The cover does nothing; the avatar opens the contact's profile.
    driver.tapAt(page->coverButton(), CGPoint{200, 40});
    EXPECT_EQ(driver.topSheet(), nullptr);
    driver.tap(page->avatarButton());
    auto profile = std::dynamic_pointer_cast<MISContactDetailViewController>(nav->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
}

TEST_F(MISUserPageViewControllerTest, AStrangersAvatarOpensNothing) {
    auto page = openHome(kFeedStranger, true, "王五");
    toastGone();
    driver.tap(page->avatarButton());
    // This user is not among the contacts, so there is no profile to push and the homepage remains
    // on top.
    EXPECT_EQ(nav->topViewController(), page);
}

// ---- Loading -----------------------------------------------------------------------------------

TEST_F(MISUserPageViewControllerTest, TheFirstLoadAsksForTheUserAndHisTopicsOfEveryStoredForum) {
    auto page = openHome(kFeedParent, /*answered=*/false);
    // Two requests are under way, yet they share a single overlay.
    EXPECT_EQ(homeOverlays(*page), 1u);
    EXPECT_EQ(sentCount(0x1237), 1u);
    EXPECT_EQ(sentHex(0x1237), std::vector<std::string>{requestHex(0x1237, int64Bytes(kFeedParent))});
    // The stored forums, mode 1, the newest page's cursor (none yet), the user.
    EXPECT_EQ(sentHex(0x4115), std::vector<std::string>{requestHex(
                                   0x4115, hex("00 00 00 02") + int64Bytes(kClassForum) + int64Bytes(kHomeOtherForum) +
                                               hex("01") + int64Bytes(0) + int64Bytes(kFeedParent))});
    // The first of the two answers takes the overlay away.
    reply(0x1238, 0, userInfoBody(kFeedParent, "张小雨家长"));
    EXPECT_EQ(homeOverlays(*page), 0u);
}

struct HomePageCase {
    const char* name;
    int stored;
    bool footer;
    // googletest finds this through argument-dependent lookup and prints the case's name on a
    // failure instead of its raw bytes.
    friend void PrintTo(const HomePageCase& c, std::ostream* os) { *os << c.name; }
};

class HomePageFooterTest : public MISUserPageViewControllerTest, public ::testing::WithParamInterface<HomePageCase> {};

INSTANTIATE_TEST_SUITE_P(Pages, HomePageFooterTest,
                         ::testing::Values(HomePageCase{"TenKeepTheFooter", 10, true},
                                           HomePageCase{"NineRemoveIt", 9, false}),
                         [](const ::testing::TestParamInfo<HomePageCase>& info) { return std::string(info.param.name); });

TEST_P(HomePageFooterTest, AFullPageKeepsTheFooter) {
    for (int i = 1; i <= GetParam().stored; ++i) feedTopic(i, kFeedParent, "张小雨妈妈", "话题" + std::to_string(i));
    // Another user's topic is not on this homepage.
    feedTopic(100, kFeedTeacher, "李明", "别人的");
    // With nine topics stored, the teacher's makes ten in the database. A page that counted before
    // filtering by user would wrongly keep its footer in the nine case.
    auto page = openHome(kFeedParent);
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), GetParam().stored);
    EXPECT_EQ(page->canLoadMore(), GetParam().footer);
    // Comparing the table's footer with the page's own footer view gives a bool, so one line
    // covers both the kept and the removed footer.
    EXPECT_EQ(page->table()->tableFooterView() == page->loadFooterView(), GetParam().footer);
    EXPECT_FALSE(driver.query(Driver::byText("他／她还没有发布过内容")));
    // Nobody's topic here is the signed-in teacher's: no delete buttons.
    EXPECT_TRUE(row(*page, 0)->deleteButton()->isHidden());
}

// ---- Comments and topics -----------------------------------------------------------------------

TEST_F(MISUserPageViewControllerTest, TheOwnCommentCanOnlyBeDeleted) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游", {comment(11, kTeacherId, "王芳", "收到")});
    auto page = openHome(kFeedParent);
    tapCommentLine(*page, 0, 0);
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 1001);
    EXPECT_EQ(sheet->title(), "删除评论");
    // Two buttons mean confirm and cancel only, so the own comment offers no reply; the next check
    // makes sure the keyboard stayed down too.
    EXPECT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_FALSE(text(*page)->isTextFirstResponder());
    driver.pickButton("确认");
    // The request goes out on confirmation and carries the comment's id, 11, in eight bytes. The
    // line is checked for removal after the server's answer.
    EXPECT_EQ(bodiesOf(0x4113), std::vector<std::string>{requestHex(0x4113, int64Bytes(11))});
    reply(0x4114, 0, {});
    EXPECT_EQ(row(*page, 0)->commentView()->commentLabels().size(), 0u);
}

struct HomeReplyCase {
    const char* name;
    int64_t author;
    std::string placeholder;
    friend void PrintTo(const HomeReplyCase& c, std::ostream* os) { *os << c.name; }
};

class HomeReplyTest : public MISUserPageViewControllerTest, public ::testing::WithParamInterface<HomeReplyCase> {};

// The comment itself is signed 评论人 in all three cases, so the placeholder shows which source won:
// a contact's alias, then a contact's name, and the name in the comment only for a stranger.
INSTANTIATE_TEST_SUITE_P(Authors, HomeReplyTest,
                         ::testing::Values(HomeReplyCase{"AContactByItsAlias", kFeedParent, "回复张小雨妈妈"},
                                           HomeReplyCase{"AContactWithoutAliasByItsName", kFeedTeacher, "回复李明"},
                                           HomeReplyCase{"AStrangerByTheCommentsName", kFeedStranger, "回复评论人"}),
                         [](const ::testing::TestParamInfo<HomeReplyCase>& info) { return std::string(info.param.name); });

TEST_P(HomeReplyTest, AnothersCommentIsAnsweredByTheAuthorsName) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游", {comment(11, GetParam().author, "评论人", "几点？")});
    auto page = openHome(kFeedParent);
    tapCommentLine(*page, 0, 0);
    EXPECT_EQ(driver.topSheet(), nullptr);
    EXPECT_TRUE(text(*page)->isTextFirstResponder());
    EXPECT_EQ(text(*page)->placeholder(), GetParam().placeholder);
}

TEST_F(MISUserPageViewControllerTest, ACommentOf251IsRefusedAnd250IsSentWithTheHomepagesEvent) {
    feedTopic(7, kFeedParent, "张小雨妈妈", "春游");
    auto page = openHome(kFeedParent);
    driver.tap(row(*page, 0)->commentButton());
    EXPECT_EQ(text(*page)->placeholder(), "评论");
    const auto events = platform::sdk::Analytics::events();
    // The comment button is counted under the homepage's own event, and the forum feed's event
    // must not be recorded along with it.
    EXPECT_NE(std::find(events.begin(), events.end(), "event_setting_myhomepage_commit"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "event_forum_commit"), events.end());
    driver.paste(text(*page)->internalTextView(), std::string(251, 'a'));
    driver.pressReturn();
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->message(), "评论内容不能超过250个字");
    EXPECT_TRUE(bodiesOf(0x4107).empty());
    driver.topAlert()->dismissWithClickedButtonIndex(0, false);
    // The refused text is cleared first, so that the second paste leaves exactly 250 characters in
    // the field, the longest comment accepted.
    text(*page)->setText("");
    driver.paste(text(*page)->internalTextView(), std::string(250, 'a'));
    driver.pressReturn();
    EXPECT_EQ(bodiesOf(0x4107).size(), 1u);
}

TEST_F(MISUserPageViewControllerTest, TheOwnTopicIsDeletedAfterConfirmation) {
    feedTopic(7, kTeacherId, "王芳", "春游");
    feedTopic(8, kTeacherId, "王芳", "秋游");
    auto page = openHome(kTeacherId, true, "王芳");
    ASSERT_EQ(page->table()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(row(*page, 1)->deleteButton()->isHidden());
    // Row 1 is topic 7, as the request below proves: the later topic 8 is listed above it.
    driver.tap(row(*page, 1)->deleteButton());
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 1002);
    EXPECT_EQ(sheet->title(), "");
    driver.pickButton("确认删除");
    EXPECT_EQ(bodiesOf(0x4111), std::vector<std::string>{requestHex(0x4111, int64Bytes(7))});
    reply(0x4112, 0, {});
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 1);
}

// ---- The cover ---------------------------------------------------------------------------------

TEST_F(MISUserPageViewControllerTest, ACoverFromTheAlbumIsSentAsWebPAndShownAtOnce) {
    MISImagePickerController::setCameraAvailable(false);
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(64, 48), 1);
    // The library is filled before the page opens the picker, and the toast has to go before the
    // cover can be tapped.
    auto page = openHome(kTeacherId, true, "王芳");
    toastGone();
    driver.tapAt(page->coverButton(), CGPoint{200, 40});
    driver.pickButton("手机相册");
    ASSERT_TRUE(runUntil([&] { return nav->presentedViewController() != nullptr; }));
    driver.settle();
    driver.tap(Driver::byText("照片1"));
    // The request is awaited because the picture must be encoded before it can be sent.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4125) == 1; }));
    driver.settle();
    // The suffix, then the picture's WebP bytes.
    const auto body = server->requestsWithCode(0x4125).at(0).bytes;
    // The slices below read up to byte 32, so a shorter body has to stop the test here.
    ASSERT_GT(body.size(), 10u + 6 + 4 + 12);
    // After the first 10 bytes come a two-byte length of 4 and the letters "webp". Four more bytes
    // follow, then the picture from byte 20, where a WebP file has RIFF, a four-byte size and WEBP
    // at byte 28.
    EXPECT_EQ(testsupport::toHex(std::vector<uint8_t>(body.begin() + 10, body.begin() + 16)),
              testsupport::toHex(hex("00 04 77 65 62 70")));
    EXPECT_EQ(std::string(body.begin() + 20, body.begin() + 24), "RIFF");
    EXPECT_EQ(std::string(body.begin() + 28, body.begin() + 32), "WEBP");
    auto shown = page->headBgImageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->name().empty());
    // The photo is 64 by 48, so equal sides show that the header holds a squared picture rather
    // than the original.
    EXPECT_EQ(shown->pixelWidth(), shown->pixelHeight());
}

// ---- The keyboard ------------------------------------------------------------------------------

TEST_F(MISUserPageViewControllerTest, HidingTheKeyboardOverAShortListGoesBackToTheTop) {
    std::vector<std::shared_ptr<MISComment>> comments;
    for (int i = 1; i <= 5; ++i) comments.push_back(comment(10 + i, kFeedTeacher, "李明", "好"));
    feedTopic(7, kFeedParent, "张小雨妈妈", feedLines(8), comments);
    auto page = openHome(kFeedParent);
    auto table = page->table();
    // The list has to be shorter than the table, otherwise a position other than the top could be
    // right after the keyboard hides.
    ASSERT_LT(table->contentSize().height, table->bounds().height());
    driver.tap(row(*page, 0)->commentButton());
    // Opening the comment bar must have scrolled the list, or the return to 0 below would prove
    // nothing.
    ASSERT_GT(table->contentOffset().y, 0);
    text(*page)->resignTextFirstResponder();
    driver.settle();
    EXPECT_EQ(table->contentOffset().y, 0);
    // The bar's top edge lies on the view's bottom edge, so it is wholly out of sight as well as
    // transparent.
    EXPECT_EQ(page->inputBarView()->frame().minY(), page->view()->bounds().height());
    EXPECT_EQ(page->inputBarView()->alpha(), 0);
}
