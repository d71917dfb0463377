// The topic composer "写话题" and its picture preview as a person uses them, presented in a
// plain navigation controller as the feed presents it: the text's limits, pictures from
// the albums, the preview's deletions, cancelling and publishing (the command 0x4105
// byte for byte).
#include "Forum/ForumFeedTestSupport.h"

#include "support/Pictures.h"

#include "Core/Utils.h"
#include "Forum/MISPostImagePreViewController.h"
#include "Forum/MISPostTopicViewController.h"
#include "Media/ImagePicker/MISImagePickerAlbumsController.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIPageControl.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/XButton.h"

using namespace forumfeedtest;
using namespace platform::ui;

namespace {

// The pictures are real decoded PNGs of exactly w by h pixels, so a test can tell one from another
// by its width.
std::shared_ptr<UIImage> composerPicture(int w, int h) { return UIImage::imageWithData(testsupport::redPNG(w, h)); }

// The body of 0x4105: type 1, the forum, the text, the suffixes and the pictures' bytes.
std::string publishBody(const std::string& text, const std::vector<std::string>& webps) {
    // Both counts are written even without pictures, so a text-only body ends in two zero ints.
    // The suffixes form a complete list before the first picture's bytes: two pictures give 2,
    // "webp", "webp", 2, then a length and bytes for each.
    return requestHex(0x4105, bytesOf([&](MISMessagePacket& p) {
                          p.appendByte(1);
                          p.appendLong(kClassForum);
                          p.appendUTF8String(text);
                          p.appendInt(static_cast<int32_t>(webps.size()));
                          for (size_t i = 0; i < webps.size(); ++i) p.appendUTF8String("webp");
                          p.appendInt(static_cast<int32_t>(webps.size()));
                          for (const auto& bytes : webps) {
                              p.appendInt(static_cast<int32_t>(bytes.size()));
                              p.appendData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
                          }
                      }));
}

} // namespace

class MISPostTopicViewControllerTest : public ForumFeedFixture {
protected:
    // The base setup has to run first, because the session, home and driver used below are not
    // made here. The composer gets its forum, block and publisher before it is presented, so it is
    // fully wired when its view appears.
    void SetUp() override {
        ForumFeedFixture::SetUp();
        composer = MISPostTopicViewController::create();
        composer->forumId = kClassForum;
        composer->setTitle("写话题");
        composer->setPostBlock([this] { ++blocks; });
        // The composer only hands over a finished command; this closure passes it to the session,
        // which is how a publish in these tests reaches the server.
        composer->setPublisher([this](const std::shared_ptr<MISForumPublishTopicProtocol>& command) {
            session->publicTopic(command, publishWait, {});
        });
        composerStack = UINavigationController::initWithRootViewController(composer);
        home->presentViewController(composerStack, true);
        // The presentation is animated, so it is run to its end before a test looks for views or
        // taps.
        driver.settle();
    }

    // The comparison is by identity, so some other controller being presented would not count as
    // the composer being open.
    bool composerOpen() const { return nav->presentedViewController() == composerStack; }

    // The pictures go straight into the composer's list, past the picker, so the table has to be
    // reloaded by hand. Their widths run 40, 41, 42 and so on, which lets later checks see which
    // picture is left after a deletion.
    void addPictures(int n) {
        for (int i = 0; i < n; ++i) composer->images->push_back(composerPicture(40 + i, 30));
        composer->table()->reloadData();
        driver.settle();
    }

    void publish() { driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK")); }
    void cancel() { driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel")); }

    // Gives nullptr when the button is not on screen, which the test with nine pictures relies on.
    std::shared_ptr<UIView> addButton() { return driver.query(Driver::byImage("Forum.bundle/Class_post_photo_btn.png")); }

    std::shared_ptr<MISPostTopicViewController> composer;
    std::shared_ptr<UINavigationController> composerStack;
    // Counts the runs of the post block: one for a topic that went out, still zero after a
    // refusal, a cancel or a lost connection.
    int blocks = 0;
    MISRequestWait publishWait;
};

// ---- Text ------------------------------------------------------------------------------------------------

TEST_F(MISPostTopicViewControllerTest, TheTextTakesTheFocusAndTheHintLeavesWithText) {
    EXPECT_TRUE(composer->contentTextView()->isFirstResponder());
    EXPECT_FALSE(composer->placeHolderLabel()->isHidden());
    EXPECT_EQ(composer->placeHolderLabel()->text(), "说点什么呢...");
    driver.type(composer->contentTextView(), "好");
    EXPECT_TRUE(composer->placeHolderLabel()->isHidden());
    // Emptying the text brings the hint back, so it follows the current text and not merely the
    // first edit.
    driver.clear(composer->contentTextView());
    EXPECT_FALSE(composer->placeHolderLabel()->isHidden());
}

TEST_F(MISPostTopicViewControllerTest, AnEmojiTypedMidTextBecomesAMarkAtTheEnd) {
    driver.type(composer->contentTextView(), "春游");
    // The caret stands between the two characters, yet the mark is expected after both: "春游[表情]"
    // and not "春[表情]游".
    composer->contentTextView()->setSelectedRange(NSRange{1, 0});
    driver.type(composer->contentTextView(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(composer->contentTextView()->text(), "春游[表情]");
    EXPECT_TRUE(composer->placeHolderLabel()->isHidden());
}

// One text and its outcome. The alert is compared only when sent is false, so a text that goes out
// leaves it empty.
struct TextLimitCase {
    const char* name;
    std::string typed;
    bool sent;
    std::string alert;
    // Without this, a failing case would be printed as raw bytes instead of by its name.
    friend void PrintTo(const TextLimitCase& c, std::ostream* os) { *os << c.name; }
};

class ComposerTextLimitTest : public MISPostTopicViewControllerTest,
                              public ::testing::WithParamInterface<TextLimitCase> {};

// The first two texts lie on either side of the limit. The first has 515 characters as typed, two
// spaces, 512 letters and a line break, and passes only because the trimmed length is what counts;
// the second has nothing to trim and is one over. The third trims to nothing and has no pictures
// to go out with.
INSTANTIATE_TEST_SUITE_P(Texts, ComposerTextLimitTest,
                         ::testing::Values(TextLimitCase{"FiveHundredTwelveAfterTrimGoOut",
                                                         "  " + std::string(512, 'a') + "\n", true, ""},
                                           TextLimitCase{"FiveHundredThirteenAreTooLong", std::string(513, 'a'), false,
                                                         "文本内容太长"},
                                           TextLimitCase{"SpacesOnlyAskForSomething", "   \n ", false, "写点什么吧"}),
                         [](const ::testing::TestParamInfo<TextLimitCase>& info) { return std::string(info.param.name); });

TEST_P(ComposerTextLimitTest, PublishingChecksTheTrimmedText) {
    driver.paste(composer->contentTextView(), GetParam().typed);
    publish();
    if (GetParam().sent) {
        EXPECT_FALSE(composerOpen());
        EXPECT_EQ(blocks, 1);
        // The composer closes before the server has necessarily read the request, so the arrival
        // is waited for.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4105) == 1; }));
        // Comparing the whole list also proves that the command went out once, with the spaces and
        // the line break gone from its text.
        EXPECT_EQ(sentHex(0x4105), std::vector<std::string>{publishBody(std::string(512, 'a'), {})});
    } else {
        ASSERT_TRUE(driver.topAlert());
        EXPECT_EQ(driver.topAlert()->message(), GetParam().alert);
        EXPECT_TRUE(composerOpen());
        EXPECT_EQ(blocks, 0);
        // A refused text must not leave the client at all, so what was sent is counted here rather
        // than what the server received.
        EXPECT_EQ(sentCount(0x4105), 0u);
    }
}

TEST_F(MISPostTopicViewControllerTest, PicturesAloneGoOutWithAnEmptyTextAndTheirWebPBytes) {
    addPictures(2);
    // Spaces alone would be refused without pictures; with two pictures they are trimmed and go
    // out as an empty text.
    driver.paste(composer->contentTextView(), "  ");
    publish();
    EXPECT_FALSE(composerOpen());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4105) == 1; }));
    std::vector<std::string> webps;
    // The expected bytes come from encoding the same pictures again, so this check needs the
    // encoder to give equal bytes for equal input. It also needs the composer to keep its list
    // after publishing.
    for (const auto& picture : *composer->images) webps.push_back(*Utils::dataInWebPWithImage(picture));
    EXPECT_EQ(sentHex(0x4105), std::vector<std::string>{publishBody("", webps)});
}

TEST_F(MISPostTopicViewControllerTest, APictureThatGivesNoBytesIsLeftOutWithItsSuffix) {
    // The null picture stands in the middle, so leaving it out has to move the last one up a place
    // without disturbing the pairing of suffixes and bytes.
    const std::vector<std::shared_ptr<UIImage>> pictures{composerPicture(20, 10), nullptr, composerPicture(30, 10)};
    auto command = MISPostTopicViewController::makePublishCommand("春游", kClassForum, pictures);
    EXPECT_EQ(command->type, 1);
    EXPECT_EQ(command->forumId, kClassForum);
    EXPECT_EQ(command->text, "春游");
    EXPECT_EQ(command->imageSuffixs, (std::vector<std::string>{"webp", "webp"}));
    ASSERT_EQ(command->image.size(), 2u);
    // The third picture is now the second entry; had the gap been kept, index 1 would hold no
    // bytes.
    const auto second = *Utils::dataInWebPWithImage(pictures[2]);
    EXPECT_EQ(command->image[1], std::vector<uint8_t>(second.begin(), second.end()));
}

TEST_F(MISPostTopicViewControllerTest, WithoutAConnectionTheComposerStaysWithItsContent) {
    server->closeConnections();
    // The client learns of the closed connection asynchronously. Publishing before this
    // notification could still find the connection marked as up.
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) > 0; }));
    driver.paste(composer->contentTextView(), "明天春游");
    addPictures(1);
    publish();
    EXPECT_TRUE(composerOpen());
    EXPECT_TRUE(driver.query(Driver::byText("没有连接网络")));
    EXPECT_EQ(composer->contentTextView()->text(), "明天春游");
    EXPECT_EQ(composer->images->size(), 1u);
    EXPECT_EQ(blocks, 0);
    // Gives a request sent by mistake the time to arrive; without it the zero below could simply
    // be too early.
    settleIO();
    EXPECT_EQ(server->requestCount(0x4105), 0u);
}

// ---- Cancelling --------------------------------------------------------------------------------------------

TEST_F(MISPostTopicViewControllerTest, CancellingNothingClosesAtOnce) {
    // With no text and no pictures there is nothing to lose, so no question comes between the tap
    // and the closing.
    cancel();
    EXPECT_FALSE(composerOpen());
}

TEST_F(MISPostTopicViewControllerTest, CancellingSpacesAsksFirstAndYesCloses) {
    // Cancelling looks at the text as typed, unlike publishing, which trims it: two spaces are
    // already content worth asking about.
    driver.paste(composer->contentTextView(), "  ");
    cancel();
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "取消发布内容？");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "否");
    driver.pickButton("否");
    EXPECT_TRUE(composerOpen());
    // The first "否" left the composer usable, so a second cancel has to ask again.
    cancel();
    driver.pickButton("是");
    EXPECT_FALSE(composerOpen());
    EXPECT_EQ(blocks, 0);
}

// ---- The picture grid ---------------------------------------------------------------------------------------

TEST_F(MISPostTopicViewControllerTest, FourPicturesPutTheAddButtonAloneOnASecondLine) {
    // Four cells and five gaps of 4 points fill the 375-point width: (375 - 20) / 4 = 88.75.
    EXPECT_DOUBLE_EQ(kPostTopicLayoutCellGirdSize(), 88.75);
    EXPECT_DOUBLE_EQ(composer->heightForLayoutCell(), 88.75 + 8);
    addPictures(4);
    // Four pictures fill the first line and the add button starts another: two cells and three
    // gaps, 177.5 + 12 = 189.5.
    EXPECT_DOUBLE_EQ(composer->heightForLayoutCell(), 189.5);
    auto add = addButton();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->frame(), (CGRect{{4, 4 + 88.75 + 4}, {88.75, 88.75}}));
}

TEST_F(MISPostTopicViewControllerTest, NinePicturesLeaveNoAddButton) {
    addPictures(9);
    EXPECT_EQ(addButton(), nullptr);
    // Three lines of cells with four gaps, 266.25 + 16 = 282.25. The ninth picture opens the third
    // line and an add button would fit beside it, so the height alone could not show that the
    // button is gone.
    EXPECT_DOUBLE_EQ(composer->heightForLayoutCell(), 88.75 * 3 + 16);
}

TEST_F(MISPostTopicViewControllerTest, WithEightPicturesTheAlbumsAllowOneMore) {
    // The camera setting decides which sheet opens, so it is fixed before the tap; without a
    // camera the sheet carries the album tag.
    MISImagePickerController::setCameraAvailable(false);
    auto library = platform::media::PhotoLibrary::shared();
    library->setAuthorizationStatus(3);
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(64, 48), 1);
    addPictures(8);
    driver.tap(addButton());
    ASSERT_TRUE(driver.topSheet());
    EXPECT_EQ(driver.topSheet()->tag(), MISPostTopicViewController::kAlbumSheetTag);
    EXPECT_EQ(driver.topSheet()->title(), "选择图片");
    driver.pickButton("手机相册");
    // The albums are presented on the composer's own stack, and not at once after the tap, so the
    // test waits for them to appear.
    ASSERT_TRUE(runUntil([&] { return composerStack->presentedViewController() != nullptr; }));
    driver.settle();
    auto albums = std::dynamic_pointer_cast<UINavigationController>(composerStack->presentedViewController());
    ASSERT_TRUE(albums);
    auto page = std::dynamic_pointer_cast<MISImagePickerAlbumsController>(albums->viewControllers().front());
    ASSERT_TRUE(page);
    // The picker is told only what still fits: nine pictures at most, less the eight already
    // chosen.
    EXPECT_EQ(page->maxImageCount, 1);
}

TEST_F(MISPostTopicViewControllerTest, WithACameraTheSheetOffersItFirst) {
    MISImagePickerController::setCameraAvailable(true);
    driver.tap(addButton());
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    // The two sheets have different tags because their button indexes differ: the album entry is
    // at index 1 here, behind the camera.
    EXPECT_EQ(sheet->tag(), MISPostTopicViewController::kCameraSheetTag);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "拍照");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "手机相册");
}

// ---- The preview ---------------------------------------------------------------------------------------------

TEST_F(MISPostTopicViewControllerTest, ThePreviewDeletesFromTheComposersOwnList) {
    addPictures(3);
    auto buttons = driver.all(Driver::byKind<XButton>());
    // Each picture is an XButton and the add button is not, so the count is three although the add
    // button is also on screen.
    ASSERT_EQ(buttons.size(), 3u);
    driver.tap(buttons[2]);
    auto preview = std::dynamic_pointer_cast<MISPostImagePreViewController>(composerStack->topViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title(), "3/3");
    EXPECT_EQ(preview->pageControl()->currentPage(), 2);
    // One screen-wide page for each picture, 1125 points in all.
    EXPECT_EQ(preview->scrollView()->contentSize().width, 375 * 3);
    driver.swipePage(preview->scrollView(), -1);
    EXPECT_EQ(preview->title(), "2/3");
    driver.swipePage(preview->scrollView(), 1);
    EXPECT_EQ(preview->title(), "3/3");

    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDelete"));
    ASSERT_TRUE(driver.topSheet());
    EXPECT_EQ(driver.topSheet()->title(), "要删除这张照片吗？");
    driver.pickButton("删除");
    // The last page was deleted, so the preview falls back to the one before it and the total
    // drops with it.
    EXPECT_EQ(preview->title(), "2/2");
    EXPECT_EQ(composer->images->size(), 2u);
    // The widths were 40, 41 and 42. With 41 now at the end, it was the shown picture that went,
    // and it left the composer's own list, not a copy.
    EXPECT_EQ(composer->images->at(1)->pixelWidth(), 41);

    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDelete"));
    driver.pickButton("删除");
    EXPECT_EQ(preview->title(), "1/1");
    EXPECT_TRUE(preview->pageControl()->isHidden() || preview->pageControl()->numberOfPages() == 1);
    // Deleting the only picture left closes the preview by itself; the test never taps back.
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDelete"));
    driver.pickButton("删除");
    driver.settle();
    EXPECT_EQ(composerStack->topViewController(), composer);
    EXPECT_TRUE(composer->images->empty());
    EXPECT_TRUE(addButton());
    // The grid has been redrawn from the emptied list: no picture buttons remain and the add
    // button is back.
    EXPECT_TRUE(driver.all(Driver::byKind<XButton>()).empty());
}

TEST_F(MISPostTopicViewControllerTest, ThePreviewOpensOnThePictureTapped) {
    addPictures(3);
    driver.tap(driver.all(Driver::byKind<XButton>()).at(0));
    auto preview = std::dynamic_pointer_cast<MISPostImagePreViewController>(composerStack->topViewController());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title(), "1/3");
    EXPECT_EQ(preview->view()->backgroundColor(), std::optional<UIColor>(UIColor::blackColor()));
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDelete"));
    driver.pickButton("删除");
    // Deleting the first of three keeps the page at 1 and lets the next picture move into it, so
    // the 41-wide one is now in front.
    EXPECT_EQ(preview->title(), "1/2");
    EXPECT_EQ(composer->images->at(0)->pixelWidth(), 41);
}
