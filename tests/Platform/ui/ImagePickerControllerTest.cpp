// The system image picker over the fake photo library and camera: which sources and
// media types there are, what its pages show, and what a pick hands to the delegate.
#include "support/Pictures.h"
#include "support/UIFixture.h"

#include "Platform/Bundle.h"
#include "Platform/Paths.h"
#include "Platform/media/Camera.h"
#include "Platform/media/MovieFile.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImagePickerController.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;
using platform::media::Camera;
using platform::media::PhotoLibrary;

namespace {

// Keeps a copy of every info it is handed, in the order of the picks, so a test can still read an
// earlier one after its picker was dismissed. It never closes the picker itself, which leaves that
// to the test.
struct PickerDelegate : UIImagePickerControllerDelegate {
    std::vector<UIImagePickerInfo> picks;
    int cancels = 0;
    void didFinishPickingMediaWithInfo(UIImagePickerController&, const UIImagePickerInfo& info) override {
        picks.push_back(info);
    }
    void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }
};

// The library holds two albums: the roll with a 64 × 48 photo and a 90-second movie, and a second
// album with a 30 × 40 photo. The pages number pictures and movies apart, so these show as 照片1,
// 视频1 and 照片2.
class ImagePickerControllerTest : public testsupport::UIFixture {
protected:
    // The base goes first, since show and the driver come from it. The screen is put up before any
    // picker because the pickers are presented from it.
    void SetUp() override {
        UIFixture::SetUp();
        screen = UIViewController::create();
        show(screen);
        auto library = PhotoLibrary::shared();
        const auto roll = library->addAlbum("相机胶卷", 2, 209);
        library->addPhoto(roll, testsupport::redPNG(64, 48), 1);
        library->addVideo(roll, testsupport::redPNG(32, 18), 2, 90);
        library->addPhoto(library->addAlbum("班级", 1, 2), testsupport::redPNG(30, 40), 3);
    }

    // Source, media types and delegate are set before the picker is presented, so its first page
    // is already built from them. Empty types leave the picker's own default, pictures only. The
    // picker is returned for tests that change it while it is up.
    std::shared_ptr<UIImagePickerController> present(int64_t source, std::vector<std::string> types = {}) {
        auto picker = UIImagePickerController::create();
        picker->setSourceType(source);
        if (!types.empty()) picker->setMediaTypes(types);
        picker->setDelegate(delegate);
        screen->presentViewController(picker, false);
        driver.settle();
        return picker;
    }

    // at throws for a missing key and any_cast for another type, so a wrong info fails the test by
    // an exception instead of giving back a null image.
    static std::shared_ptr<UIImage> image(const UIImagePickerInfo& info, std::string_view key) {
        return std::any_cast<std::shared_ptr<UIImage>>(info.at(std::string(key)));
    }
    static std::string text(const UIImagePickerInfo& info, std::string_view key) {
        return std::any_cast<std::string>(info.at(std::string(key)));
    }

    std::shared_ptr<UIViewController> screen;
    // One delegate serves every picker a test presents, so picks from a second picker are added
    // after those of the first.
    std::shared_ptr<PickerDelegate> delegate = std::make_shared<PickerDelegate>();
};

TEST_F(ImagePickerControllerTest, TheLibraryIsAlwaysThereAndTheCameraWhenTheDeviceHasOne) {
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary));
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeSavedPhotosAlbum));
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    // A number that names no source is answered with false, not with an error.
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(7));
    EXPECT_EQ(UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypePhotoLibrary),
              (std::vector<std::string>{"public.image", "public.movie"}));
    // The camera's list is what the device is told it can take, while the library's list above is
    // fixed at both types.
    Camera::setMediaTypes({"public.image"});
    EXPECT_EQ(UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypeCamera),
              (std::vector<std::string>{"public.image"}));

    // The lost camera wins over the types set just before: the list comes back empty although
    // public.image is still set.
    platform::Device::setCameraAvailable(false);
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    EXPECT_TRUE(UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypeCamera).empty());
    // A source that is not there is refused and the one before kept.
    auto picker = UIImagePickerController::create();
    picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
    EXPECT_EQ(takeUIErrors(), 1u);
    // These are the defaults of a picker nobody has set up: pictures without movies, and
    // recordings of up to 600 seconds.
    EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{"public.image"}));
    EXPECT_EQ(picker->videoMaximumDuration(), 600);
}

TEST_F(ImagePickerControllerTest, TheLibraryShowsItsPicturesOrItsMoviesAsTheMediaTypesAllow) {
    present(UIImagePickerControllerSourceTypePhotoLibrary);
    std::string shown = driver.snapshot();
    EXPECT_NE(shown.find("navbar \"照片\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("button \"照片1\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("button \"照片2\""), std::string::npos) << shown;
    // Searched without the word button, so a movie shown in any form among the pictures would fail
    // here.
    EXPECT_EQ(shown.find("视频1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("button \"取消\""), std::string::npos) << shown;
    // The first picker has to go before the screen can present the second one.
    screen->dismissViewControllerAnimated(false);

    present(UIImagePickerControllerSourceTypePhotoLibrary, {"public.movie"});
    shown = driver.snapshot();
    EXPECT_NE(shown.find("navbar \"视频\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("button \"视频1\""), std::string::npos) << shown;
    // The movie's 90 seconds are written as minutes and seconds: 1 × 60 + 30 gives 1:30.
    EXPECT_NE(shown.find("label \"1:30\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("照片1"), std::string::npos) << shown;
}

TEST_F(ImagePickerControllerTest, APictureIsHandedOverAsItIsAndWithEditingAlsoAsItsCentredSquare) {
    auto picker = present(UIImagePickerControllerSourceTypePhotoLibrary);
    driver.tap(Driver::byText("照片1"));
    // ASSERT and not EXPECT, because the lines below index picks[0] and would read past the end if
    // the tap had picked nothing.
    ASSERT_EQ(delegate->picks.size(), 1u);
    EXPECT_EQ(text(delegate->picks[0], UIImagePickerControllerMediaType), "public.image");
    EXPECT_EQ(image(delegate->picks[0], UIImagePickerControllerOriginalImage)->size(), (CGSize{64, 48}));
    // Without editing the key is absent altogether, not present with an empty value, so a delegate
    // has to look before it reads.
    EXPECT_FALSE(delegate->picks[0].count(std::string(UIImagePickerControllerEditedImage)));
    // The delegate closes the picker; it is still up.
    EXPECT_EQ(screen->presentedViewController(), picker);

    // Changed on the picker that is already showing: the setting is read at the pick, so the next
    // tap obeys it without presenting again.
    picker->setAllowsEditing(true);
    driver.tap(Driver::byText("照片2"));
    ASSERT_EQ(delegate->picks.size(), 2u);
    EXPECT_EQ(image(delegate->picks[1], UIImagePickerControllerOriginalImage)->size(), (CGSize{30, 40}));
    // The square's side is the shorter one, min(30, 40) = 30. Centred, it starts at x (30 − 30) /
    // 2 = 0 and y (40 − 30) / 2 = 5, which is the crop rectangle below.
    EXPECT_EQ(image(delegate->picks[1], UIImagePickerControllerEditedImage)->size(), (CGSize{30, 30}));
    EXPECT_EQ(std::any_cast<CGRect>(delegate->picks[1].at(std::string(UIImagePickerControllerCropRect))),
              (CGRect{{0, 5}, {30, 30}}));
}

TEST_F(ImagePickerControllerTest, AMovieFromTheLibraryIsWrittenToTheTemporaryFolderAndHandedOverByItsPath) {
    present(UIImagePickerControllerSourceTypePhotoLibrary, {"public.movie"});
    driver.tap(Driver::byText("视频1"));
    ASSERT_EQ(delegate->picks.size(), 1u);
    EXPECT_EQ(text(delegate->picks[0], UIImagePickerControllerMediaType), "public.movie");
    const std::string url = text(delegate->picks[0], UIImagePickerControllerMediaURL);
    // rfind from position 0 can match nowhere but at the start, so this asks whether the path
    // begins with the folder and the trim. prefix. What follows the prefix is left open, since it
    // differs from pick to pick.
    EXPECT_EQ(url.rfind(platform::paths::temporary() + "/trim.", 0), 0u) << url;
    const auto movie = platform::media::MovieFile::read(url);
    ASSERT_TRUE(movie);
    // Times count in 600ths of a second: 90 × 600 = 54000.
    EXPECT_EQ(movie->duration, platform::media::CMTimeMake(54000, 600));
    EXPECT_EQ(movie->firstFrame, testsupport::redPNG(32, 18));
    // A second pick is another file.
    driver.tap(Driver::byText("视频1"));
    // The picker is still up after the first pick, so the same movie can be tapped again. A
    // different path means the second copy does not overwrite a file the delegate may still be
    // using.
    EXPECT_NE(text(delegate->picks[1], UIImagePickerControllerMediaURL), url);
}

TEST_F(ImagePickerControllerTest, TheCameraTakesItsScriptedShotOrRecordsUpToTheMaximum) {
    // The shot is laid ready before the picker opens, as the tap below takes it at once.
    Camera::setNextShot(UIImage::imageWithData(testsupport::redPNG(80, 60)));
    present(UIImagePickerControllerSourceTypeCamera);
    EXPECT_NE(driver.snapshot().find("navbar \"拍照\""), std::string::npos) << driver.snapshot();
    // The same word is the bar's title, as checked above, so the search is narrowed to the top
    // controller's view to hit the button.
    driver.tap(Driver::byText("拍照").within(driver.topController()->view()));
    ASSERT_EQ(delegate->picks.size(), 1u);
    EXPECT_EQ(image(delegate->picks[0], UIImagePickerControllerOriginalImage)->size(), (CGSize{80, 60}));
    screen->dismissViewControllerAnimated(false);

    Camera::setNextRecording({testsupport::redPNG(16, 9), 90});
    // Built by hand because present has no parameter for the longest duration, which has to be set
    // before the recording starts.
    auto recorder = UIImagePickerController::create();
    recorder->setSourceType(UIImagePickerControllerSourceTypeCamera);
    recorder->setMediaTypes({"public.movie"});
    recorder->setVideoMaximumDuration(60);
    recorder->setDelegate(delegate);
    screen->presentViewController(recorder, false);
    driver.tap(Driver::byText("录像").within(driver.topController()->view()));
    ASSERT_EQ(delegate->picks.size(), 2u);
    const std::string url = text(delegate->picks[1], UIImagePickerControllerMediaURL);
    EXPECT_EQ(url.rfind(platform::paths::temporary() + "/capture.", 0), 0u) << url;
    // The scripted recording runs 90 seconds but the picker allows 60, so the file is cut to 60 ×
    // 600 = 36000.
    EXPECT_EQ(platform::media::MovieFile::read(url)->duration, platform::media::CMTimeMake(36000, 600));
}

TEST_F(ImagePickerControllerTest, CancelTellsTheDelegateAndWithoutOneThePickerClosesItself) {
    present(UIImagePickerControllerSourceTypePhotoLibrary);
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(delegate->cancels, 1);
    // With a delegate, cancelling is a message and nothing more: the picker stays up until someone
    // dismisses it, here the test on the next line.
    EXPECT_NE(screen->presentedViewController(), nullptr);
    screen->dismissViewControllerAnimated(false);

    // No delegate is set, so nobody could answer the cancel; the picker has to dismiss itself or
    // it would stay up for good.
    auto alone = UIImagePickerController::create();
    screen->presentViewController(alone, false);
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

} // namespace
