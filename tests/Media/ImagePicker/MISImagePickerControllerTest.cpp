// The picker entry object, source by source: what opens, what a missing source or refused
// access shows, and what comes back (a fitted picture after the picker has closed; an
// exported movie after the size question).
#include "Media/ImagePicker/PickerPagesFixture.h"

#include "Media/ImagePicker/MISImagePickerCameraMaskView.h"
#include "Media/ImagePicker/MISImagePickerCameraViewController.h"
#include "Media/ImagePicker/MISImagePickerBottomBar.h"
#include "Media/ImagePicker/MISImagePickerThumbCell.h"
#include "Platform/Paths.h"
#include "Platform/media/AVAssetExportSession.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/media/Camera.h"
#include "Platform/media/MovieFile.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImagePickerController.h"

#include <filesystem>
#include <thread>

using namespace platform::ui;
using platform::media::Camera;
using Image = MISImagePickerController::Image;

namespace {

// Adds to the page fixture what these tests share: pickers made for a given source, waits for an
// alert that stands in for a page, and a record of the movies handed back.
class MISImagePickerControllerTest : public testsupport::PickerPagesFixture {
protected:
    // The tests read picked without setting a block of their own, so they rely on multiPicker()
    // returning a picker whose finish block fills it.
    std::shared_ptr<MISImagePickerController> picker(int64_t source) {
        auto p = multiPicker();
        p->setSourceType(source);
        return p;
    }

    // Presents the picker and waits for the alert that tells why nothing opened.
    std::shared_ptr<UIAlertView> refusal(const std::shared_ptr<MISImagePickerController>& p) {
        p->presentImagePickerInViewController(screen);
        // The alert may come after the presenting call has returned, so wait for it first and let
        // the screen settle before looking at what is presented.
        runUntil([&] { return driver.topAlert() != nullptr; });
        driver.settle();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. If no alert came, the result is null, which is
        // why callers assert on it.
        EXPECT_EQ(presented(), nullptr);
        return driver.topAlert();
    }

    // Null both when nothing is presented and when the page on screen is of another type, so a
    // plain truth check tells whether the system picker is open.
    std::shared_ptr<UIImagePickerController> systemPicker() {
        return std::dynamic_pointer_cast<UIImagePickerController>(presented());
    }

    // What a movie pick hands back.
    struct Video {
        std::string path;
        // Whole kilobytes of 1024 bytes: a minute of 2,304,000 bytes arrives as 2250.
        int64_t sizeKB = 0;
        Image thumbnail;
        // Whole seconds, with the fraction dropped: a movie of 12.5 s arrives as 12.
        int64_t seconds = 0;
    };
    // The finish block holds this fixture by plain pointer and appends to videos, so an empty
    // videos later proves that the block was not called.
    std::shared_ptr<MISImagePickerController> videoPicker(int64_t source) {
        auto p = picker(source);
        p->setPickVideoFinishBlock([this](const std::string& path, int64_t size, const Image& thumb, int64_t seconds) {
            videos.push_back({path, size, thumb, seconds});
            // Sampled inside the block, because a check made after the pick could not tell whether
            // the page closed before or after the call.
            pickerGoneBeforeBlock = presented() == nullptr;
        });
        return p;
    }
    // Picks the library's only movie and waits for the size question.
    std::shared_ptr<UIAlertView> pickMovie(const std::shared_ptr<MISImagePickerController>& p) {
        // Stops short of answering the question, so that each test can choose to send or to
        // cancel. By the time the alert is up, the export has already written its file.
        EXPECT_TRUE(presentAndWait(p));
        driver.tap(Driver::byText("视频1"));
        runUntil([&] { return driver.topAlert() != nullptr; });
        driver.settle();
        return driver.topAlert();
    }
    // The directory iterator throws when the folder does not exist, so call this only after
    // something has read the picker's default cache path or otherwise made the folder.
    std::vector<std::string> cachedMovies() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(platform::paths::documents() + "/Cache"))
            if (e.path().extension() == ".mp4") out.push_back(e.path().string());
        return out;
    }

    // One entry for each call of the block set in videoPicker().
    std::vector<Video> videos;
};

TEST_F(MISImagePickerControllerTest, SourceZeroOpensTheAlbumListWithTheLargestAlbumsGridOnTopAndItsDefaults) {
    // The smaller album is added first, so a grid that simply took the first album added would
    // show the wrong title.
    albumOf("小相册", 2);
    albumOf("相机胶卷", 5, 2, 209);
    auto p = MISImagePickerController::create();
    EXPECT_EQ(p->sourceType(), 0);
    EXPECT_EQ(p->maxImageCount(), 9);
    EXPECT_EQ(p->scaleAspectFitSize(), (CGSize{1280, 1280}));
    EXPECT_EQ(p->scale(), 0);
    EXPECT_EQ(p->videoMaximumDuration(), 60);
    EXPECT_FALSE(p->allowsEditing());
    // An empty block is enough here, since the test only checks that the grid received one.
    p->setSelectedFinishBlock([](const std::vector<Image>&) {});
    ASSERT_TRUE(presentAndWait(p));
    EXPECT_EQ(p->parentController(), screen);
    auto grid = waitForGrid();
    ASSERT_TRUE(grid);
    // The album list lies at the bottom of the stack with the grid above it, so going back from
    // the grid leads to the list.
    EXPECT_TRUE(std::dynamic_pointer_cast<MISImagePickerAlbumsController>(presentedStack()[0]));
    EXPECT_EQ(grid->title(), "相机胶卷");
    EXPECT_EQ(grid->maxImageCount, 9);
    EXPECT_EQ(grid->scaleAspectFitSize, (CGSize{1280, 1280}));
    EXPECT_EQ(grid->scale, 0);
    EXPECT_TRUE(grid->selectedFinishBlock);
}

TEST_F(MISImagePickerControllerTest, WithoutTheLibraryNothingOpensAndRefusedAccessShowsTheManagersAlert) {
    albumOf("相机胶卷", 2);
    library->setAvailable(false);
    EXPECT_FALSE(MISImagePickerController::isPhotosLibraryAvailable());
    for (int64_t source : {0, 1, 5}) {
        picker(source)->presentImagePickerInViewController(screen);
        // The condition is never true, so this uses up its whole time limit. It gives a late page
        // or alert the chance to appear; without it the two checks below could pass merely by
        // being early.
        runUntil([] { return false; }, 0.2);
        driver.settle();
        EXPECT_EQ(presented(), nullptr) << source;
        EXPECT_EQ(driver.topAlert(), nullptr) << source;
    }

    // Availability has to come back first: with the library missing no alert is shown at all, as
    // the loop above checks, and the refusal would never be seen.
    library->setAvailable(true);
    library->setAuthorizationStatus(2);
    for (int64_t source : {0, 1, 5}) {
        auto alert = refusal(picker(source));
        ASSERT_TRUE(alert) << source;
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "请在iPhone的\"设置-稳私-照片\"选项中，允许家校通访问你的手机相册。");
        // Close the alert before the next round. refusal() waits until some alert is up, so one
        // left over would satisfy it at once and be mistaken for the next source's.
        driver.pickButton("确定");
    }
    // The library's access is still refused here, so the camera message below also shows that
    // sources 2, 3 and 4 go by the camera's permission and not by the library's.
    platform::media::AVCaptureDevice::setAuthorizationStatusForMediaType(platform::media::AVMediaTypeVideo, 1);
    for (int64_t source : {2, 3, 4}) {
        auto alert = refusal(picker(source));
        ASSERT_TRUE(alert) << source;
        EXPECT_EQ(alert->message(), "请在iPhone的\"设置-稳私-相机\"选项中，允许家校通访问你的相机。");
        driver.pickButton("确定");
    }
}

// One row per source that needs a camera. The name becomes the end of the gtest test name, so it
// must be unique and hold only letters, digits or underscores.
struct NoCamera {
    const char* name;
    int64_t source;
    const char* message;
};

class NoCameraTest : public MISImagePickerControllerTest, public ::testing::WithParamInterface<NoCamera> {};

INSTANTIATE_TEST_SUITE_P(Sources, NoCameraTest,
                         ::testing::Values(NoCamera{"Photo", 2, "该设备不支持拍照功能!"},
                                           NoCamera{"Video", 3, "该设备不支持摄像功能!"},
                                           NoCamera{"OwnCamera", 4, "该设备不支持拍照功能!"}),
                         [](const ::testing::TestParamInfo<NoCamera>& info) { return std::string(info.param.name); });

TEST_P(NoCameraTest, ADeviceWithoutACameraOnlySaysSo) {
    MISImagePickerController::setCameraAvailable(false);
    EXPECT_FALSE(MISImagePickerController::isCameraAvailable());
    auto alert = refusal(picker(GetParam().source));
    ASSERT_TRUE(alert);
    // This title ends in an exclamation mark, unlike the one for refused access, so the two alerts
    // can be told apart by title as well as by message.
    EXPECT_EQ(alert->title(), "提示!");
    EXPECT_EQ(alert->message(), GetParam().message);
    // A single button: there is nothing to decide, only to acknowledge.
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
}

TEST_F(MISImagePickerControllerTest, ACameraThatTakesNoMoviesCannotRecordOne) {
    // The camera is present but lists pictures alone, so the refusal must come from the media
    // types and not from a check for the device.
    Camera::setMediaTypes({"public.image"});
    auto alert = refusal(picker(3));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示!");
    EXPECT_EQ(alert->message(), "该设备不支持摄像功能!");
    driver.pickButton("确定");
    // With the movie type listed first, the camera records all the same.
    Camera::setMediaTypes({"public.movie", "public.image"});
    ASSERT_TRUE(presentAndWait(picker(3)));
    ASSERT_TRUE(systemPicker());
    // The camera offers both types here, yet the page is limited to movies, so no picture can come
    // back from source 3.
    EXPECT_EQ(systemPicker()->mediaTypes(), (std::vector<std::string>{"public.movie"}));
}

TEST_F(MISImagePickerControllerTest, AnUnknownSourceOpensNothingAndKeepsNothing) {
    albumOf("相机胶卷", 1);
    // One value on either side of the known sources 0 to 5.
    for (int64_t source : {6, -1}) {
        std::weak_ptr<MISImagePickerController> unknown;
        {
            // The inner scope drops the test's own reference. If presenting had stored the picker
            // anywhere, the weak pointer would still be alive after it.
            auto p = picker(source);
            unknown = p;
            p->presentImagePickerInViewController(screen);
        }
        driver.settle();
        EXPECT_TRUE(unknown.expired()) << source;
        EXPECT_EQ(presented(), nullptr) << source;
        EXPECT_EQ(driver.topAlert(), nullptr) << source;
        EXPECT_TRUE(picked.empty());
    }
}

// The class's slot keeps a picker only while its pick is under way: a picker whose page
// is gone keeps neither itself nor what its callbacks hold.
TEST_F(MISImagePickerControllerTest, APickerIsKeptWhileItsPickIsUnderWayAndNoLonger) {
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(64, 48), 1);
    // Returns only a weak pointer: the local reference ends with the lambda, so from then on the
    // picker lives solely through what the class itself keeps.
    auto presentedAlone = [&](int64_t source) {
        auto p = picker(source);
        std::weak_ptr<MISImagePickerController> weak = p;
        EXPECT_TRUE(presentAndWait(p));
        return weak;
    };

    auto cancelled = presentedAlone(1);
    EXPECT_FALSE(cancelled.expired()); // the system picker is up
    driver.tap(Driver::byText("取消"));
    EXPECT_TRUE(cancelled.expired());

    auto handedOver = presentedAlone(1);
    EXPECT_FALSE(handedOver.expired());
    driver.tap(Driver::byText("照片1"));
    ASSERT_EQ(picked.size(), 1u);
    // Handing the picture over ends the pick just as cancelling does, so the slot is emptied on
    // both ways out.
    EXPECT_TRUE(handedOver.expired());

    // The album pages carry the callbacks: the picker goes once they are up.
    auto albums = presentedAlone(0);
    EXPECT_TRUE(albums.expired());
    // The album pages are still up although their picker is gone. Take them down so that the
    // refusal below starts from a bare screen.
    screen->dismissViewControllerAnimated(false);
    driver.settle();

    library->setAuthorizationStatus(2);
    std::weak_ptr<MISImagePickerController> refused;
    {
        auto p = picker(1);
        refused = p;
        ASSERT_TRUE(refusal(p));
    }
    // The alert has not been answered yet, so this also shows that an open refusal alert does not
    // keep its picker alive.
    EXPECT_TRUE(refused.expired());
}

// The slot holds one picker at a time, and presenting another replaces it even while the first
// one's page is still on screen.
TEST_F(MISImagePickerControllerTest, ASecondPickerPresentedReleasesTheFirst) {
    std::weak_ptr<MISImagePickerController> first;
    {
        auto p = picker(1);
        first = p;
        ASSERT_TRUE(presentAndWait(p));
    }
    EXPECT_FALSE(first.expired());
    // Source 6 opens no page, so the first picker is released by the presenting call itself and
    // not by a new page taking the old one's place. The second picker is a temporary and is gone
    // at the end of this statement.
    picker(6)->presentImagePickerInViewController(screen);
    driver.settle();
    EXPECT_TRUE(first.expired());
}

TEST_F(MISImagePickerControllerTest, APictureFromTheAlbumIsEnlargedIntoTheBoxAndHandedOverAfterThePickerClosed) {
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(640, 480), 1);
    std::thread::id blockThread;
    auto p = picker(1);
    // Replaces the block that picker() came with; a single entry in picked afterwards shows that
    // the old one is not called as well.
    p->setSelectedFinishBlock([&](const std::vector<Image>& images) {
        picked.push_back(images);
        blockThread = std::this_thread::get_id();
        pickerGoneBeforeBlock = presented() == nullptr;
    });
    ASSERT_TRUE(presentAndWait(p));
    ASSERT_TRUE(systemPicker());
    EXPECT_FALSE(systemPicker()->allowsEditing());
    EXPECT_EQ(systemPicker()->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
    driver.tap(Driver::byText("照片1"));
    ASSERT_EQ(picked.size(), 1u);
    ASSERT_EQ(picked[0].size(), 1u);
    // The box is 1280 × 1280 and the smaller factor wins: 1280 / 640 = 2 against 1280 / 480 =
    // 2.67, so 640 × 480 doubles to 1280 × 960. Pictures below the box are enlarged, not left as
    // they are.
    EXPECT_EQ(picked[0][0]->size(), (CGSize{1280, 960}));
    EXPECT_TRUE(pickerGoneBeforeBlock);
    // The block runs on the thread that drives the interface, here the test's own, so callers may
    // touch their pages from it.
    EXPECT_EQ(blockThread, std::this_thread::get_id());
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISImagePickerControllerTest, WithEditingTheEditedPictureIsTheOneFitted) {
    // The camera hands out what was set beforehand, so the shot must be in place before the
    // shutter button is tapped.
    Camera::setNextShot(UIImage::imageWithData(testsupport::redPNG(640, 480)));
    auto p = picker(2);
    p->setAllowsEditing(true);
    ASSERT_TRUE(presentAndWait(p));
    EXPECT_TRUE(systemPicker()->allowsEditing());
    EXPECT_EQ(systemPicker()->sourceType(), UIImagePickerControllerSourceTypeCamera);
    driver.tap(Driver::byText("拍照").within(driver.topController()->view()));
    ASSERT_EQ(picked.size(), 1u);
    // The centred 480 × 480 square, enlarged to the box.
    EXPECT_EQ(picked[0][0]->size(), (CGSize{1280, 1280}));
}

TEST_F(MISImagePickerControllerTest, APickIsIgnoredWithoutABlockAndAPictureThatCannotBeScaledLeavesThePickerOpen) {
    // A picture of 0 × 0 has no factor that would fit it into the box, so scaling yields nothing
    // to hand over.
    Camera::setNextShot(UIImage::placeholder("empty", CGSize{0, 0}));
    ASSERT_TRUE(presentAndWait(picker(2)));
    driver.tap(Driver::byText("拍照").within(driver.topController()->view()));
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(systemPicker());
    // The failed scaling must still take its wait overlay down, or the picker left open could not
    // be used.
    EXPECT_TRUE(driver.overlays().empty());
    screen->dismissViewControllerAnimated(false);

    // Made directly and not through picker(), so it has no finish block.
    auto silent = MISImagePickerController::create();
    silent->setSourceType(2);
    ASSERT_TRUE(presentAndWait(silent));
    // This shot is a good one, so the missing block is the only reason for the picker to stay
    // open.
    Camera::setNextShot(UIImage::imageWithData(testsupport::redPNG(64, 48)));
    driver.tap(Driver::byText("拍照").within(driver.topController()->view()));
    EXPECT_TRUE(systemPicker());
}

TEST_F(MISImagePickerControllerTest, CancelClosesTheSystemPickerAndCallsNothing) {
    auto p = picker(1);
    ASSERT_TRUE(presentAndWait(p));
    // The picker outlives its maker while it is on screen.
    p.reset();
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(picked.empty());
}

struct SourceScaleCase {
    const char* name;
    int64_t source;
};
// gtest finds this by the argument's type, so it must stay in the same namespace as the struct.
// Failures then show the case name instead of the struct's raw bytes.
inline void PrintTo(const SourceScaleCase& c, std::ostream* os) { *os << c.name; }

class PickerScaleTest : public MISImagePickerControllerTest, public ::testing::WithParamInterface<SourceScaleCase> {};

// A caller that asks for a scale gets the picture at that scale, not fitted into the box,
// from the albums, the library and the camera alike.
TEST_P(PickerScaleTest, AScaleOfAHalfReturnsHalfTheSize) {
    const int64_t source = GetParam().source;
    // Smaller than the screen, so the albums hand it over whole before scaling.
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(320, 240), 1);
    Camera::setNextShot(UIImage::imageWithData(testsupport::redPNG(320, 240)));
    auto p = picker(source);
    // Half of 320 × 240 is 160 × 120. Had the scale been ignored, the box would have given 1280 ×
    // 960, so the size checked at the end tells the two ways apart.
    p->setScale(0.5);
    ASSERT_TRUE(presentAndWait(p));
    // The sources share the expected result but not the way to it: the grid needs a tick and then
    // a confirmation, while the other two hand over at the first tap.
    if (source == 0) {
        auto grid = waitForGrid();
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->scale, 0.5);
        auto cell = std::dynamic_pointer_cast<MISImagePickerThumbCell>(
            grid->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
        ASSERT_TRUE(cell);
        driver.tap(cell->checkedButton());
        driver.tap(grid->footerView()->confirmButton());
    } else if (source == 1) {
        driver.tap(Driver::byText("照片1"));
    } else {
        driver.tap(Driver::byText("拍照").within(driver.topController()->view()));
    }
    // The albums may deliver after the tap has returned, so wait. Asserting here also keeps
    // picked[0] below from reading an empty vector.
    ASSERT_TRUE(runUntil([&] { return !picked.empty(); }));
    driver.settle();
    ASSERT_EQ(picked[0].size(), 1u);
    EXPECT_EQ(picked[0][0]->size(), (CGSize{160, 120}));
    EXPECT_EQ(presented(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, PickerScaleTest,
                         ::testing::Values(SourceScaleCase{"Albums", 0}, SourceScaleCase{"Library", 1}, SourceScaleCase{"Camera", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISImagePickerControllerTest, AnAlbumMovieIsExportedAsItsFirstMinuteAndSentWhenThePersonSaysSo) {
    // A movie of 90 s against the default maximum of 60 s, so the export has to cut it.
    library->addVideo(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(32, 18), 1, 90);
    auto p = videoPicker(5);
    auto alert = pickMovie(p);
    ASSERT_TRUE(alert);
    EXPECT_EQ(systemPicker()->mediaTypes(), (std::vector<std::string>{"public.movie"}));
    EXPECT_TRUE(driver.overlays().empty());
    // 60 s at the medium preset's 64 bytes per 1/600 s.
    EXPECT_EQ(alert->title(), "提示");
    // 60 s are 36,000 ticks, times 64 bytes makes 2,304,000 bytes. Divided by 1024 that is 2250K,
    // and by 1024 again 2.197, shown as 2.20M.
    EXPECT_EQ(alert->message(), "视频压缩后文件大小为2.20M, 确定要发送吗？");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "发送");
    driver.pickButton("发送");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_TRUE(pickerGoneBeforeBlock);
    EXPECT_EQ(videos[0].seconds, 60);
    EXPECT_EQ(videos[0].sizeKB, 2250);
    ASSERT_TRUE(videos[0].thumbnail);
    EXPECT_EQ(videos[0].thumbnail->size(), (CGSize{32, 18}));
    EXPECT_EQ(videos[0].path, p->defaultCachePath() + "/1700000000.000000.mp4");
    const auto file = platform::media::MovieFile::read(videos[0].path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->brand, "mp42");
    // Read from the file itself, so the cut is proved in the movie and not just in the seconds
    // reported: 36000 / 600 = 60 s.
    EXPECT_EQ(file->duration, platform::media::CMTimeMake(36000, 600));
}

// 16 ticks make 1024 bytes, so the rows stand one kilobyte apart on either side of the change of
// unit: 16368 / 16 = 1023 stays in K, and 16384 / 16 = 1024 becomes 1.00M.
struct SizeAnnouncement {
    const char* name;
    int64_t ticks; // 1/600 s of movie, 64 bytes each at the medium preset
    const char* message;
};

class VideoSizeTest : public MISImagePickerControllerTest, public ::testing::WithParamInterface<SizeAnnouncement> {};

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoSizeTest,
    ::testing::Values(SizeAnnouncement{"KilobytesUpTo1023", 16368, "视频压缩后文件大小为1023K, 确定要发送吗？"},
                      SizeAnnouncement{"MegabytesFrom1024", 16384, "视频压缩后文件大小为1.00M, 确定要发送吗？"}),
    [](const ::testing::TestParamInfo<SizeAnnouncement>& info) { return std::string(info.param.name); });

TEST_P(VideoSizeTest, TheSizeIsAnnouncedInKilobytesOrMegabytes) {
    // The division must be done in double: 16368 / 600 is 27.28 s and 16384 / 600 about 27.31 s.
    // Whole-number division would make both 27 s, and the two cases would announce the same size.
    library->addVideo(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(32, 18), 1,
                      double(GetParam().ticks) / 600);
    auto alert = pickMovie(videoPicker(5));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), GetParam().message);
}

TEST_F(MISImagePickerControllerTest, AMovieNotSentIsDeletedAndNothingIsCalled) {
    library->addVideo(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(32, 18), 1, 20);
    auto alert = pickMovie(videoPicker(5));
    ASSERT_TRUE(alert);
    // The exported file exists while the question is open. Without this check, the empty folder at
    // the end could also mean that nothing had been exported.
    ASSERT_EQ(cachedMovies().size(), 1u);
    driver.pickButton("取消");
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(videos.empty());
    EXPECT_TRUE(cachedMovies().empty());
}

TEST_F(MISImagePickerControllerTest, APickerCancelledDuringTheExportAsksNothingAndLeavesNoFile) {
    library->addVideo(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(32, 18), 1, 20);
    auto p = videoPicker(5);
    ASSERT_TRUE(presentAndWait(p));
    // From here on only the class keeps the picker, as when a caller presents it and forgets it.
    p.reset();
    // Hold the export before the tap that starts it, so that cancelling falls reliably in the
    // middle.
    platform::media::AVAssetExportSession::setHoldsExports(true);
    driver.tap(Driver::byText("视频1"));
    EXPECT_FALSE(driver.overlays().empty()); // the export's wait
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(presented(), nullptr);
    // The export is still held at this point, so it is the cancelling that removes the wait
    // overlay, not the export's end.
    EXPECT_TRUE(driver.overlays().empty());

    // Lifting the hold lets whatever is still pending run out. The checks that follow must come
    // after it, since a late finish is what could bring up the question or leave a file behind.
    platform::media::AVAssetExportSession::setHoldsExports(false);
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(cachedMovies().empty());
    EXPECT_TRUE(videos.empty());
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISImagePickerControllerTest, TheCameraRecordsUpToTheMaximumAndAShortMovieGoesWhole) {
    // 12.5 s lies below the 30 s maximum, so nothing is cut, and the half second shows how
    // fractions are treated.
    Camera::setNextRecording({testsupport::redPNG(16, 9), 12.5});
    auto p = videoPicker(3);
    p->setVideoMaximumDuration(30);
    ASSERT_TRUE(presentAndWait(p));
    auto recorder = systemPicker();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->sourceType(), UIImagePickerControllerSourceTypeCamera);
    EXPECT_EQ(recorder->videoMaximumDuration(), 30);
    EXPECT_EQ(recorder->videoQuality(), UIImagePickerControllerQualityTypeMedium);
    driver.tap(Driver::byText("录像").within(driver.topController()->view()));
    runUntil([&] { return driver.topAlert() != nullptr; });
    driver.settle();
    ASSERT_TRUE(driver.topAlert());
    // 12.5 s whole: 7500 ticks of 64 bytes.
    EXPECT_EQ(driver.topAlert()->message(), "视频压缩后文件大小为468K, 确定要发送吗？");
    driver.pickButton("发送");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].seconds, 12);
    // The file sent stays.
    EXPECT_TRUE(std::filesystem::exists(videos[0].path));
}

TEST_F(MISImagePickerControllerTest, AFailedExportSaysNothingAndLeavesThePickerOpen) {
    library->addVideo(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(32, 18), 1, 20);
    auto p = videoPicker(5);
    // A folder stands where the export's file would go.
    std::filesystem::create_directories(p->defaultCachePath() + "/1700000000.000000.mp4");
    ASSERT_TRUE(presentAndWait(p));
    driver.tap(Driver::byText("视频1"));
    // Wait for the overlay to go, which marks the end of the export, and then a little longer, so
    // that an alert following it would be seen.
    runUntil([&] { return driver.overlays().empty(); });
    runUntil([] { return false; }, 0.2);
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_TRUE(systemPicker());
    EXPECT_TRUE(videos.empty());
}

TEST_F(MISImagePickerControllerTest, SourceFourOpensTheOwnCameraWithTheCropBlock) {
    auto p = picker(4);
    bool cropped = false;
    p->setCropFinishBlock([&](const Image&) { cropped = true; });
    ASSERT_TRUE(presentAndWait(p));
    ASSERT_EQ(presentedStack().size(), 1u);
    auto camera = std::dynamic_pointer_cast<MISImagePickerCameraViewController>(presentedStack()[0]);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->cropFinishBlock);
    // Called directly with a null picture, because only the wiring from picker to camera page is
    // tested; the block set above ignores its argument.
    camera->cropFinishBlock(nullptr);
    EXPECT_TRUE(cropped);
    driver.tap(camera->cameraMaskView()->cancelBtn());
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(MISImagePickerControllerTest, TheCacheFolderIsMadeOnFirstReadAndKept) {
    auto p = MISImagePickerController::create();
    const std::string folder = platform::paths::documents() + "/Cache";
    // Removed after the picker was made and before the first read, so the folder found below can
    // only come from the read and not from construction.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(p->defaultCachePath(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    p->setDefaultCachePath("/elsewhere");
    // A path set by the caller comes back as given, without being replaced by the default folder.
    EXPECT_EQ(p->defaultCachePath(), "/elsewhere");
}

} // namespace
