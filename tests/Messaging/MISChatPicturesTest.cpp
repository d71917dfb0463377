// The chat screen's pictures: picking them in the album picker and sending each as a
// WebP picture message in pick order with its JPEG file kept in the media cache, the
// own bubble showing that file, a tapped picture opening in the photo browser, and a
// failed message sent again.
#include "Messaging/ChatScreenTestSupport.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Media/ImagePicker/MISImagePickerThumbCell.h"
#include "Media/ImagePicker/MISImagePickerThumbController.h"
#include "Media/ImagePicker/MISImagePickerBottomBar.h"
#include "support/Pictures.h"

#include "Platform/media/PhotoLibrary.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UICollectionView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <filesystem>

using namespace chatscreentest;
using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// What a picture request to one contact carries after its client id.
struct SentPicture {
    int64_t clientId = 0;
    int32_t contentType = 0;
    std::string suffix;
    std::string content;
};

// Joins up to n bytes, highest first, so 21 01 reads as 0x2101. Bytes past the end are left out,
// so a short request gives a smaller number and no read outside the vector. More than eight bytes
// would push the top ones out.
uint64_t picturesBigEndian(const std::vector<uint8_t>& b, size_t at, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n && at + i < b.size(); ++i) v = v << 8 | b[at + i];
    return v;
}

// The request bytes start with the code (2), the version (8) and the client id (8); then
// the receiver kind (1), one receiver (2 + 8), the content type (4), the suffix (2 + n)
// and the content (4 + n).
SentPicture pictureRequest(const std::vector<uint8_t>& bytes) {
    SentPicture p;
    // The client id starts at byte 10, after 2 bytes of code and 8 of version.
    p.clientId = static_cast<int64_t>(picturesBigEndian(bytes, 10, 8));
    // Gives 29, the place of the content type. This holds for exactly one receiver; a second one
    // would move every later field.
    size_t at = 18 + 1 + 2 + 8;
    p.contentType = static_cast<int32_t>(picturesBigEndian(bytes, at, 4));
    at += 4;
    const size_t suffix = picturesBigEndian(bytes, at, 2);
    at += 2;
    // A length that runs past the end returns what was read so far. The suffix and content stay
    // empty, and the comparisons in the test fail instead of assign reading outside the bytes.
    if (at + suffix > bytes.size()) return p;
    p.suffix.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + suffix));
    at += suffix;
    const size_t content = picturesBigEndian(bytes, at, 4);
    at += 4;
    if (at + content > bytes.size()) return p;
    p.content.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + content));
    return p;
}

// Reads only the WebP header, without decoding the picture. Bytes that are not WebP give {0, 0},
// which equals none of the expected sizes.
std::pair<int, int> webPSize(const std::string& bytes) {
    int w = 0, h = 0;
    if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w, &h)) return {0, 0};
    return {w, h};
}

} // namespace

class ChatPicturesTest : public ChatScreenFixture {
protected:
    // The base fixture is set up first; the roll must be filled before a test opens the picker.
    void SetUp() override {
        ChatScreenFixture::SetUp();
        library = platform::media::PhotoLibrary::shared();
        library->setAuthorizationStatus(3);
        // Told apart by their heights once fitted into 1280 × 1280: 320, 640 and 1280.
        const auto roll = library->addAlbum("相机胶卷", 2, 209);
        // The width 40 grows 32 times to 1280, so the heights 10, 20 and 40 become 320, 640 and
        // 1280.
        library->addPhoto(roll, testsupport::redPNG(40, 10), 1);
        library->addPhoto(roll, testsupport::redPNG(40, 20), 2);
        library->addPhoto(roll, testsupport::redPNG(40, 40), 3);
    }

    // "+" → "相册" and the grid of the camera roll.
    std::shared_ptr<MISImagePickerThumbController> openAlbum() {
        // Returns null when the grid does not show up in time, so callers assert on the result
        // before they use it.
        driver.tap(screen->inputBarView()->rightOperButton());
        driver.tap(Driver::byText("相册"));
        std::shared_ptr<MISImagePickerThumbController> grid;
        runUntil([&] {
            auto stack = std::dynamic_pointer_cast<UINavigationController>(main->presentedViewController());
            // The picker is a navigation stack with the grid as its second controller. The size
            // check also keeps index 1 in range while the stack is still being filled.
            if (stack && stack->viewControllers().size() == 2)
                grid = std::dynamic_pointer_cast<MISImagePickerThumbController>(stack->viewControllers()[1]);
            return grid != nullptr;
        });
        driver.advance(0.01);
        return grid;
    }
    // The item counts from 0 in grid order. A failed ASSERT here leaves only this helper, and the
    // calling test goes on.
    void check(const std::shared_ptr<MISImagePickerThumbController>& grid, int64_t item) {
        auto cell = std::dynamic_pointer_cast<MISImagePickerThumbCell>(
            grid->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
        ASSERT_NE(cell, nullptr);
        driver.tap(cell->checkedButton());
    }
    // Keeps the order in which the server lists the requests, which the pick order test relies on.
    std::vector<SentPicture> sentPictures() {
        std::vector<SentPicture> out;
        for (const auto& r : server->requestsWithCode(0x2101)) out.push_back(pictureRequest(r.bytes));
        return out;
    }
    // The folder is found as the parent of the path for a made-up name; no file "x" is needed.
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::vector<std::string> cacheFiles() {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(Utils::cachePathForMedia("x")).parent_path(), ec))
            names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to give the same result
        // each time.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<platform::media::PhotoLibrary> library;
};

TEST_F(ChatPicturesTest, ThreePicturesGoOutInPickOrderAsWebPWithTheirJPEGFilesKept) {
    openTopic(MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact));
    auto grid = openAlbum();
    ASSERT_NE(grid, nullptr);
    // Neither the grid order nor its reverse, so sending by position in the grid would show up as
    // a wrong size.
    for (int64_t item : {2, 0, 1}) check(grid, item);
    driver.tap(grid->footerView()->confirmButton());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 3; }));
    driver.settle();

    const auto sent = sentPictures();
    ASSERT_EQ(sent.size(), 3u);
    // The fitted sizes of items 2, 0 and 1. The height alone tells which picture a request holds.
    const std::vector<std::pair<int, int>> order{{1280, 1280}, {1280, 320}, {1280, 640}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].contentType, 2);
        EXPECT_EQ(sent[i].suffix, "webp");
        EXPECT_EQ(webPSize(sent[i].content), order[i]) << i;
    }
    // Each message names its own JPEG file of the media cache.
    const auto& messages = chat->messageArray();
    // Asserted, not just expected, because the loop below indexes three messages.
    ASSERT_EQ(messages.size(), 3u);
    std::set<std::string> names;
    for (size_t i = 0; i < 3; ++i) {
        // Message i is held against request i, so the chat's list and the server must agree on the
        // order.
        const auto& m = messages[i];
        EXPECT_EQ(m->mType, MISMessageContentType::Picture);
        // The content is a bare file name; cachePathForMedia turns it into a path.
        EXPECT_EQ(m->mContent.find('/'), std::string::npos);
        // A content shorter than five characters would wrap the position around and make substr
        // throw.
        EXPECT_EQ(m->mContent.substr(m->mContent.size() - 5), ".webp");
        names.insert(m->mContent);
        const auto file = Utils::contentsOfFile(Utils::cachePathForMedia(m->mContent));
        ASSERT_TRUE(file);
        // The name ends in .webp while the file holds a JPEG. The WebP bytes are in the message's
        // webPData and in the request.
        EXPECT_EQ(file->substr(0, 3), std::string("\xFF\xD8\xFF", 3)) << "JPEG bytes";
        auto picture = UIImage::imageWithData(*file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixelHeight(), order[i].second);
        EXPECT_EQ(std::string(m->webPData.begin(), m->webPData.end()), sent[i].content);
    }
    // A set drops duplicates, so three entries mean that no message shares its file with another.
    EXPECT_EQ(names.size(), 3u);
    // Nothing besides the three named files is left in the cache folder.
    EXPECT_EQ(cacheFiles().size(), 3u);
}

TEST_F(ChatPicturesTest, TheSentBubbleShowsThePixelsOfItsFile) {
    openTopic(MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact));
    // Handed straight to the screen, without the picker, the picture keeps its 80 × 40 pixels; it
    // is not enlarged to 1280.
    screen->sendMessageWithImage(UIImage::imageWithData(testsupport::redPNG(80, 40)));
    ASSERT_TRUE(runUntil([&] { return screen->messageItems().size() == 1; }));
    auto row = screen->messageItems()[0].view;
    // The picture arrives in the row some time after the row itself, so its width is waited for
    // separately.
    ASSERT_TRUE(runUntil([&] { return row->thumbImage && row->thumbImage->pixelWidth() == 80; }));
    EXPECT_EQ(row->contentImageView()->image(), row->thumbImage);
    EXPECT_EQ(row->contentImageView()->frame().size, (CGSize{80, 40}));
}

TEST_F(ChatPicturesTest, AnEmptyPictureSendsNothingAndWritesNoFile) {
    openContact(kOwnParent);
    // Both forms of nothing are tried: an image of 0 × 0 and no image at all.
    screen->sendMessageWithImage(UIImage::imageWithBitmap(0, 0, {}));
    screen->sendMessageWithImage(nullptr);
    // Not even the conversation of a contact never written to is made for it.
    EXPECT_EQ(chat->topic, nullptr);
    EXPECT_EQ(count("select count(*) from topic_table where topic_receiver_id = ?", {kOwnParent}), 0);
    // A real picture follows the empty ones. The single request, message and file counted below
    // are its own, so the earlier calls left nothing behind that came out late.
    screen->sendMessageWithImage(UIImage::imageWithData(testsupport::redPNG(8, 8)));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 1; }));
    EXPECT_EQ(chat->messageArray().size(), 1u);
    EXPECT_EQ(cacheFiles().size(), 1u);
}

TEST_F(ChatPicturesTest, CancellingThePickerSendsNothing) {
    openTopic(MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact));
    auto grid = openAlbum();
    ASSERT_NE(grid, nullptr);
    // One picture is checked first, so the cancel has a selection to throw away.
    check(grid, 0);
    driver.tap(Driver::byText("取消"));
    driver.settle();
    EXPECT_EQ(main->presentedViewController(), nullptr);
    // Time is let pass before counting, so that a late send would be seen.
    advance(1);
    EXPECT_EQ(server->requestCount(0x2101), 0u);
    EXPECT_TRUE(chat->messageArray().empty());
}

TEST_F(ChatPicturesTest, AScreenClosedBeforeTheEncodingEndsSendsNothing) {
    openTopic(MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact));
    // Taken before the reset below; it tells later whether the screen is really gone without
    // keeping it alive.
    std::weak_ptr<MISChatViewController> weak = screen;
    screen->sendMessageWithImage(UIImage::imageWithData(testsupport::redPNG(600, 400)));
    stack->popToRootViewControllerAnimated(false);
    // The test's own reference has to go too, or the screen would live on after leaving the stack.
    screen.reset();
    driver.settle();
    // The screen must end even with its encoding job under way, so the job may not hold a strong
    // reference to it.
    ASSERT_TRUE(runUntil([&] { return weak.expired(); }));
    // The job ends on the global queue and finds no screen.
    runUntil([&] { return false; }, 0.5);
    EXPECT_EQ(server->requestCount(0x2101), 0u);
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(ChatPicturesTest, ANewContactsConversationIsStoredBeforeItsPictureGoesOut) {
    openContact(kOwnParent);
    ASSERT_EQ(chat->topic, nullptr);
    // The query below runs right after this call with no wait between, so the row has to be
    // written within the call.
    screen->sendMessageWithImage(UIImage::imageWithData(testsupport::redPNG(8, 8)));
    // Stored at once, before the encoding has ended.
    EXPECT_EQ(count("select count(*) from topic_table where topic_receiver_id = ? and topic_receiver_type = 100",
                    {kOwnParent}),
              1);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 1; }));
    ASSERT_NE(chat->topic, nullptr);
    EXPECT_EQ(chat->messageArray().size(), 1u);
    // The message carries the id of the stored conversation, which exists only because the row was
    // made first.
    EXPECT_EQ(chat->messageArray()[0]->mTopicId, chat->topic->mTopicId);
}

TEST_F(ChatPicturesTest, TappingAReceivedPictureOpensItsBigPictureInTheBrowser) {
    ImageLoader::setHoldsLoads(true);
    auto topic = MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact);
    auto m = MISMessage::create();
    m->mType = MISMessageContentType::Picture;
    m->mSenderId = kPresetParent;
    // The small and the big address share one content, parted by "#". The browser has to get the
    // part behind it.
    m->mContent = "http://pics.example/small.png#http://pics.example/big.png";
    m->mRecvTime = platform::Date::now();
    // The message is in the conversation before the chat opens, so its row is there from the
    // start.
    topic->mMsgs = {m};
    openTopic(topic);
    ASSERT_EQ(screen->messageItems().size(), 1u);
    auto row = screen->messageItems()[0].view;
    driver.tap(row->bgBubbleButton());
    std::shared_ptr<MISPhotoBrowserController> browser;
    // The browser is looked for among the root controller's children, as it is not presented. Its
    // view lies directly on the window.
    for (const auto& child : main->childViewControllers())
        if (auto b = std::dynamic_pointer_cast<MISPhotoBrowserController>(child)) browser = b;
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->photos().size(), 1u);
    EXPECT_EQ(browser->photos()[0]->imageURL, "http://pics.example/big.png");
    EXPECT_EQ(browser->photos()[0]->fromImageView, row->contentImageView());
    EXPECT_EQ(browser->view()->superview(), window);
}

TEST_F(ChatPicturesTest, AFailedPictureIsSentAgainWithTheSameClientId) {
    openTopic(MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact));
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    sendText("你好");
    // The request reaches the fake server even with the network reported as unreachable, yet the
    // row takes status 2, from which its status button offers the second send.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 1; }));
    auto row = screen->messageItems().at(0).view;
    EXPECT_EQ(row->statusType, 2);
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);
    driver.tap(row->msgStatusButton());
    driver.pickButton("确定");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 2; }));
    const auto requests = server->requestsWithCode(0x2101);
    // Bytes 10 to 17 hold the client id, as in pictureRequest. An equal id marks the second
    // request as the same message.
    EXPECT_EQ(picturesBigEndian(requests[0].bytes, 10, 8), picturesBigEndian(requests[1].bytes, 10, 8));
    // Sending again reuses the message and adds no second one to the chat.
    EXPECT_EQ(chat->messageArray().size(), 1u);
}
