// The own camera, opened through the picker facade: which camera it takes and how it sets
// it up, the torch and the grid, the landscape overlay, when the capture runs, what a
// capture or an album pick opens, and the checks made before it opens.
#include "Media/ImagePicker/CameraPagesFixture.h"

#include "Platform/Log.h"
#include "Platform/media/AVCaptureSession.h"
#include "Platform/media/AVCaptureVideoPreviewLayer.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImagePickerController.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;
using namespace platform::media;
using Image = MISImagePickerController::Image;

namespace {

// Shared base of the plain and the parameterized camera tests, with helpers for comparing button
// pictures and frames and for describing fake capture devices.
class MISImagePickerCameraTest : public testsupport::CameraPagesFixture {
protected:
    // A button without a picture for the state gives an empty name, so the comparison fails with a
    // readable message instead of dereferencing null.
    static std::string imageName(const std::shared_ptr<UIButton>& b, unsigned state) {
        auto image = b->imageForState(state);
        return image ? image->name() : "";
    }
    // Compares origin and size with a tolerance of 0.001, because turned frames and thirds such as
    // 667 / 3 are not exact in floating point.
    static bool near(const CGRect& a, const CGRect& b) {
        return std::abs(a.minX() - b.minX()) < 0.001 && std::abs(a.minY() - b.minY()) < 0.001 &&
               std::abs(a.width() - b.width()) < 0.001 && std::abs(a.height() - b.height()) < 0.001;
    }
    // A back camera that has a torch and supports continuous focus, so the page can change both
    // once it holds the configuration lock.
    static AVCaptureDevice::Camera backWithTorch() {
        return {AVCaptureDevicePositionBack, true,
                {AVCaptureFocusModeLocked, AVCaptureFocusModeAutoFocus, AVCaptureFocusModeContinuousAutoFocus}};
    }
    static AVCaptureDevice::Camera frontOnly() { return {AVCaptureDevicePositionFront, false, {AVCaptureFocusModeLocked}}; }
};

// ---- The camera and its set-up ----

struct CameraChoiceCase {
    const char* name;
    // The order matters: it is the order in which the page sees the devices, and chosen counts
    // along it.
    std::vector<AVCaptureDevice::Camera> cameras;
    int chosen; // index into cameras, -1 none
    AVCaptureFocusMode focus;
};

class MISImagePickerCameraChoiceTest : public MISImagePickerCameraTest,
                                       public ::testing::WithParamInterface<CameraChoiceCase> {};

// Installs the row's devices, opens the page and checks the device it chose, the lock it holds,
// the focus it set and the wiring of the session: one input for that device and one still output
// set to JPEG.
TEST_P(MISImagePickerCameraChoiceTest, TakesTheBackCameraElseTheFirstWithContinuousFocusWhereSupported) {
    const auto& c = GetParam();
    AVCaptureDevice::setVideoDevices(c.cameras);
    // Fetched before the page opens so that the chosen device can be compared by identity, not
    // just by position or features.
    const auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    // Without a device the page still opens, but its session gets no input; the remaining checks
    // would dereference a null device, so the test ends here.
    if (c.chosen < 0) {
        EXPECT_EQ(camera->device(), nullptr);
        EXPECT_TRUE(camera->session()->inputs().empty());
        return;
    }
    ASSERT_EQ(camera->device(), devices[size_t(c.chosen)]);
    EXPECT_TRUE(camera->device()->isLockedForConfiguration());
    EXPECT_EQ(camera->device()->focusMode(), c.focus);
    ASSERT_EQ(camera->session()->inputs().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<AVCaptureDeviceInput>(camera->session()->inputs()[0])->device(), camera->device());
    ASSERT_EQ(camera->session()->outputs().size(), 1u);
    EXPECT_EQ(camera->session()->outputs()[0], camera->stillImageOutput());
    EXPECT_EQ(camera->stillImageOutput()->outputSettings.at(std::string(AVVideoCodecKey)), AVVideoCodecJPEG);
}

// FrontThenBack expects index 1, so position beats list order. UnspecifiedFirstWithoutBack expects
// index 0 although the device at index 1 supports continuous focus: focus support plays no part in
// the choice, and the chosen device stays at AutoFocus, the one mode it has.
INSTANTIATE_TEST_SUITE_P(
    Cameras, MISImagePickerCameraChoiceTest,
    ::testing::Values(
        CameraChoiceCase{"FrontThenBack",
                         {{AVCaptureDevicePositionFront, false, {AVCaptureFocusModeLocked}},
                          {AVCaptureDevicePositionBack, true, {AVCaptureFocusModeLocked, AVCaptureFocusModeContinuousAutoFocus}}},
                         1,
                         AVCaptureFocusModeContinuousAutoFocus},
        CameraChoiceCase{"FrontOnlyWithFixedFocus", {{AVCaptureDevicePositionFront, false, {AVCaptureFocusModeLocked}}}, 0,
                         AVCaptureFocusModeLocked},
        CameraChoiceCase{"UnspecifiedFirstWithoutBack",
                         {{AVCaptureDevicePositionUnspecified, false, {AVCaptureFocusModeAutoFocus}},
                          {AVCaptureDevicePositionFront, false, {AVCaptureFocusModeContinuousAutoFocus}}},
                         0,
                         AVCaptureFocusModeAutoFocus},
        CameraChoiceCase{"None", {}, -1, AVCaptureFocusModeLocked}),
    [](const ::testing::TestParamInfo<CameraChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(MISImagePickerCameraTest, ACameraWithoutTheLockKeepsItsFocusAndTorchAndNothingIsRefused) {
    auto back = backWithTorch();
    back.grantsLock = false;
    AVCaptureDevice::setVideoDevices({back});
    // Starts before the page opens, so that refused changes during set-up are counted as well as
    // those from the torch tap.
    platform::log::Capture log;
    auto camera = openCamera();
    ASSERT_TRUE(camera && camera->device());
    EXPECT_FALSE(camera->device()->isLockedForConfiguration());
    // The device supports continuous focus, so staying at Locked shows that the page skipped the
    // change for want of the lock.
    EXPECT_EQ(camera->device()->focusMode(), AVCaptureFocusModeLocked);
    driver.tap(camera->cameraMaskView()->lightBtn());
    EXPECT_EQ(camera->device()->torchMode(), AVCaptureTorchModeOff);
    EXPECT_EQ(imageName(camera->cameraMaskView()->lightBtn(), UIControlStateNormal),
              "MISImagePicker.bundle/MISImagePickerFlashlightOff");
    // The page never asks the camera for a change it would refuse.
    EXPECT_EQ(log.count(platform::log::Level::Error), 0u);
}

// Walks one camera through three taps, each starting from the mode the last one left. After the
// first tap the torch alternates between on and automatic and does not return to off. Automatic
// counts as not lit: isLightOn is false and the button shows the off picture.
TEST_F(MISImagePickerCameraTest, TheTorchGoesOnThenAutomaticThenOnAndTheButtonFollows) {
    AVCaptureDevice::setVideoDevices({backWithTorch()});
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    const auto light = camera->cameraMaskView()->lightBtn();
    EXPECT_EQ(imageName(light, UIControlStateNormal), "MISImagePicker.bundle/MISImagePickerFlashlightOff");
    const struct {
        AVCaptureTorchMode mode;
        const char* picture;
    } steps[] = {{AVCaptureTorchModeOn, "MISImagePickerFlashlightOn"},
                 {AVCaptureTorchModeAuto, "MISImagePickerFlashlightOff"},
                 {AVCaptureTorchModeOn, "MISImagePickerFlashlightOn"}};
    for (const auto& step : steps) {
        driver.tap(light);
        EXPECT_EQ(camera->device()->torchMode(), step.mode);
        EXPECT_EQ(camera->isLightOn(), step.mode == AVCaptureTorchModeOn);
        EXPECT_EQ(imageName(light, UIControlStateNormal), std::string("MISImagePicker.bundle/") + step.picture);
        // The pressed picture has to change together with the normal one; its name is the same
        // with HL added.
        EXPECT_EQ(imageName(light, UIControlStateHighlighted), std::string("MISImagePicker.bundle/") + step.picture + "HL");
    }
}

TEST_F(MISImagePickerCameraTest, TheTorchButtonShowsATorchThatIsAlreadyOnWhenTheOverlayIsMade) {
    AVCaptureDevice::setVideoDevices({backWithTorch()});
    auto device = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[0];
    // A torch change needs the configuration lock. The test takes it, sets the torch and releases
    // it again before the page opens, because the page takes the lock for itself.
    ASSERT_TRUE(device->lockForConfiguration());
    device->setTorchMode(AVCaptureTorchModeOn);
    device->unlockForConfiguration();
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    EXPECT_EQ(imageName(camera->cameraMaskView()->lightBtn(), UIControlStateNormal),
              "MISImagePicker.bundle/MISImagePickerFlashlightOn");
}

// Uses a front camera without a torch. The tap must leave mode and picture alone and must not even
// try the change, which would show up as a logged error.
TEST_F(MISImagePickerCameraTest, ACameraWithoutTorchIgnoresTheTorchButton) {
    AVCaptureDevice::setVideoDevices({frontOnly()});
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    // Starts after the page has opened, so only errors caused by the tap count.
    platform::log::Capture log;
    driver.tap(camera->cameraMaskView()->lightBtn());
    EXPECT_EQ(camera->device()->torchMode(), AVCaptureTorchModeOff);
    EXPECT_EQ(imageName(camera->cameraMaskView()->lightBtn(), UIControlStateNormal),
              "MISImagePicker.bundle/MISImagePickerFlashlightOff");
    EXPECT_EQ(log.count(platform::log::Level::Error), 0u);
}

// Two taps bring the grid back to where it began, and the button's picture is checked along with
// the view's hidden flag, since the two could drift apart.
TEST_F(MISImagePickerCameraTest, TheGridShowsFirstAndEachTapTurnsIt) {
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    const auto mask = camera->cameraMaskView();
    EXPECT_FALSE(mask->girdView()->isHidden());
    EXPECT_EQ(imageName(mask->girdBtn(), UIControlStateNormal), "MISImagePicker.bundle/MISImagePickerGridOn");
    driver.tap(mask->girdBtn());
    EXPECT_TRUE(mask->girdView()->isHidden());
    EXPECT_EQ(imageName(mask->girdBtn(), UIControlStateNormal), "MISImagePicker.bundle/MISImagePickerGridOff");
    EXPECT_EQ(imageName(mask->girdBtn(), UIControlStateHighlighted), "MISImagePicker.bundle/MISImagePickerGridOffHL");
    driver.tap(mask->girdBtn());
    EXPECT_FALSE(mask->girdView()->isHidden());
    EXPECT_EQ(imageName(mask->girdBtn(), UIControlStateNormal), "MISImagePicker.bundle/MISImagePickerGridOn");
}

// ---- Layout ----

TEST_F(MISImagePickerCameraTest, TheOverlayIsLaidOutLandscapeAndTurnedAQuarterTurn) {
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    const auto mask = camera->cameraMaskView();
    // Bounds are in the overlay's own landscape coordinates, 667 wide and 375 high. The quarter
    // turn swaps the sides, so the frame in the window is 375 by 667 and covers the portrait
    // screen.
    EXPECT_EQ(mask->bounds().size, (CGSize{667, 375}));
    EXPECT_TRUE(near(Snapshot::frameInWindow(*mask), CGRect{{0, 0}, {375, 667}}));
    // A quarter turn clockwise: the overlay's top edge runs down the screen's right side.
    const CGPoint topLeft = mask->convertPointToView({0, 0}, nullptr);
    EXPECT_NEAR(topLeft.x, 375, 0.001);
    EXPECT_NEAR(topLeft.y, 0, 0.001);
    // Frames here are in landscape coordinates. The capture button is centred vertically, (375 -
    // 150) / 2 = 112.5, and reaches 547 + 150 = 697, which is 30 points beyond the overlay's right
    // edge.
    EXPECT_TRUE(near(mask->cameraBtn()->frame(), CGRect{{547, 112.5}, {150, 150}}));
    // The four smaller buttons sit 10 points from the corners: 375 - 55 - 10 = 310 for the lower
    // pair and 667 - 55 - 10 = 602 for the right-hand pair.
    EXPECT_TRUE(near(mask->cancelBtn()->frame(), CGRect{{10, 310}, {55, 55}}));
    EXPECT_TRUE(near(mask->girdBtn()->frame(), CGRect{{10, 10}, {55, 55}}));
    EXPECT_TRUE(near(mask->lightBtn()->frame(), CGRect{{602, 310}, {55, 55}}));
    EXPECT_TRUE(near(mask->albumBtn()->frame(), CGRect{{602, 10}, {55, 55}}));
    EXPECT_TRUE(near(mask->noteLabel()->frame(), CGRect{{0, 310}, {667, 20}}));
    EXPECT_EQ(mask->noteLabel()->text(), "请横屏拍照，文字与参考线平行");
    EXPECT_TRUE(near(mask->girdView()->frame(), CGRect{{0, 0}, {667, 375}}));
    // Subview order is also drawing order. The grid comes first so that it lies under the buttons
    // and the note instead of across them.
    const std::vector<std::shared_ptr<UIView>> order{mask->girdView(), mask->cameraBtn(), mask->cancelBtn(), mask->girdBtn(),
                                                     mask->lightBtn(), mask->albumBtn(), mask->noteLabel()};
    EXPECT_EQ(mask->subviews(), order);
    // The grid's lines cut the overlay in thirds, one device pixel thick.
    std::vector<CGRect> lines;
    for (const auto& line : mask->girdView()->subviews()) lines.push_back(line->frame());
    ASSERT_EQ(lines.size(), 4u);
    // Thirds of the height fall at 125 and 250, thirds of the width at about 222.33 and 444.67.
    // The thickness of 0.5 points is one pixel on a screen of scale 2.
    EXPECT_TRUE(near(lines[0], CGRect{{0, 125}, {667, 0.5}}));
    EXPECT_TRUE(near(lines[1], CGRect{{0, 250}, {667, 0.5}}));
    EXPECT_TRUE(near(lines[2], CGRect{{667.0 / 3, 0}, {0.5, 375}}));
    EXPECT_TRUE(near(lines[3], CGRect{{2 * 667.0 / 3, 0}, {0.5, 375}}));
}

TEST_F(MISImagePickerCameraTest, ThePreviewFillsTheShowViewUnderEverythingAndTheBarsAreHidden) {
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
    EXPECT_TRUE(camera->navigationController()->isNavigationBarHidden());
    // The live picture must come first: later subviews are drawn on top, and the overlay has to
    // stay visible and tappable over it.
    EXPECT_EQ(camera->view()->subviews(),
              (std::vector<std::shared_ptr<UIView>>{camera->cameraShowView(), camera->cameraMaskView()}));
    EXPECT_TRUE(near(camera->cameraShowView()->frame(), CGRect{{0, 0}, {375, 667}}));
    EXPECT_TRUE(camera->cameraShowView()->clipsToBounds());
    const auto& sublayers = camera->cameraShowView()->layer().sublayers;
    ASSERT_FALSE(sublayers.empty());
    // The first sublayer is the rearmost, so anything else added to this view's layer appears over
    // the preview.
    EXPECT_EQ(sublayers.front(), camera->previewLayer());
    EXPECT_EQ(camera->previewLayer()->frame, camera->cameraShowView()->bounds());
    EXPECT_EQ(camera->previewLayer()->videoGravity, AVLayerVideoGravityResizeAspectFill);
    EXPECT_EQ(camera->previewLayer()->session(), camera->session());
}

// ---- The capture's life ----

TEST_F(MISImagePickerCameraTest, TheCaptureRunsWhileTheCameraIsOnScreen) {
    // Follows one camera through two interruptions, the crop page and the system album. Both must
    // stop the session and both must start it again when they go, or the person would come back to
    // a frozen preview.
    AVCaptureStillImageOutput::setNextStill(stillJPEG(64, 48, UIImageOrientation::Right));
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->session()->isRunning());
    // Under the crop page it stops; "重拍" brings the camera and its capture back.
    auto page = capture(camera);
    ASSERT_TRUE(page);
    EXPECT_FALSE(camera->session()->isRunning());
    retake(page);
    // Retaking pops the crop page, which leaves the camera alone on its stack.
    EXPECT_EQ(presentedStack().size(), 1u);
    EXPECT_TRUE(camera->session()->isRunning());
    // Under the album it stops; a cancel brings it back.
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(40, 30), 1);
    driver.tap(camera->cameraMaskView()->albumBtn());
    runUntil([&] { return overCamera() != nullptr; });
    driver.settle();
    EXPECT_FALSE(camera->session()->isRunning());
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(overCamera(), nullptr);
    EXPECT_TRUE(camera->session()->isRunning());
}

// The whole path of a still: the capture button, the JPEG from the output, the decoded image on
// the crop page. The push is checked for its thread because the page must be opened on the main
// thread whatever thread delivers the still.
TEST_F(MISImagePickerCameraTest, AStillOpensTheCropPageWithItOnTheMainThreadUnanimated) {
    const std::string jpeg = stillJPEG(64, 48, UIImageOrientation::Right);
    AVCaptureStillImageOutput::setNextStill(jpeg);
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    auto crop = capture(camera);
    ASSERT_TRUE(crop);
    ASSERT_TRUE(crop->image);
    // The stored pixels stay 64 by 48 and the Right tag is kept, so the picture reaches the crop
    // page without having been turned upright; that page has to honour the tag itself.
    EXPECT_EQ(crop->image->pixelWidth(), 64);
    EXPECT_EQ(crop->image->pixelHeight(), 48);
    EXPECT_EQ(crop->image->imageOrientation(), UIImageOrientation::Right);
    // The watch becomes the stack's delegate only after the camera is already in it, so the crop
    // page is the first push it can see.
    ASSERT_EQ(watch->pushes.size(), 1u);
    EXPECT_EQ(watch->pushes[0].page, crop);
    EXPECT_FALSE(watch->pushes[0].animated);
    EXPECT_TRUE(watch->pushes[0].onMainThread);
    EXPECT_TRUE(crop->cropFinishBlock);
}

TEST_F(MISImagePickerCameraTest, ACaptureThatBringsNothingLeavesTheCameraLive) {
    AVCaptureStillImageOutput::setNextStillBringsNothing();
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    // No page is expected, so this waits out its full 0.3 seconds; the default of 5 would only
    // slow the test.
    EXPECT_EQ(capture(camera, 0.3), nullptr);
    EXPECT_EQ(presentedStack().size(), 1u);
    EXPECT_TRUE(camera->session()->isRunning());
    // The next still that brings a picture opens the page.
    AVCaptureStillImageOutput::setNextStill(stillJPEG(32, 24, UIImageOrientation::Up));
    // Also proves that the failed capture no longer counts as under way, since otherwise this tap
    // would be ignored.
    EXPECT_TRUE(capture(camera));
}

// Covers three kinds of unusable picture: bytes that do not decode, an image of zero size and a
// null image. The last two go straight to openCropViewWithImage, because a still cannot easily
// produce them.
TEST_F(MISImagePickerCameraTest, AStillThatIsNoPictureOrHasNoPixelsOpensNothing) {
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    AVCaptureStillImageOutput::setNextStill("not a picture");
    EXPECT_EQ(capture(camera, 0.3), nullptr);
    camera->openCropViewWithImage(UIImage::placeholder("empty", CGSize{0, 0}));
    camera->openCropViewWithImage(nullptr);
    driver.settle();
    EXPECT_EQ(presentedStack().size(), 1u);
    EXPECT_TRUE(watch->pushes.empty());
}

// Both calls are made before the main loop runs again, so the first capture is still open when the
// second is asked for. The request counter must stay at 1 then, and also after a further call made
// over the crop page.
TEST_F(MISImagePickerCameraTest, ASecondCaptureWhileOneIsUnderWayOrOverTheCropPageAsksForNothing) {
    AVCaptureStillImageOutput::setNextStill(stillJPEG(32, 24, UIImageOrientation::Right));
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    camera->takePhoto();
    camera->takePhoto();
    EXPECT_EQ(camera->stillImageOutput()->capturesRequestedInternal(), 1u);
    runUntil([&] { return cropPage() != nullptr; });
    driver.settle();
    EXPECT_EQ(watch->pushes.size(), 1u);
    // Over the crop page a capture starts nothing.
    camera->takePhoto();
    EXPECT_EQ(camera->stillImageOutput()->capturesRequestedInternal(), 1u);
}

TEST_F(MISImagePickerCameraTest, AStillArrivingOverAnOpenCropPageOpensNoSecondOne) {
    AVCaptureStillImageOutput::setNextStill(stillJPEG(32, 24, UIImageOrientation::Right));
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    // Leaves a still on its way: the main loop has not run yet, so the direct call below opens the
    // crop page before the still can be handled.
    camera->takePhoto();
    // An album pick gets there first.
    camera->openCropViewWithImage(UIImage::imageWithData(testsupport::redPNG(40, 30)));
    // The condition is never true; this merely keeps the main loop turning for 0.3 seconds so that
    // the late still has time to arrive and be dropped.
    runUntil([] { return false; }, 0.3);
    driver.settle();
    EXPECT_EQ(presentedStack().size(), 2u);
    EXPECT_EQ(watch->pushes.size(), 1u);
    ASSERT_TRUE(cropPage());
    // The album picture is 40 by 30 and the still 32 by 24, so the size tells which of the two the
    // page shows.
    EXPECT_EQ(cropPage()->image->size(), (CGSize{40, 30}));
}

// ---- The album ----

TEST_F(MISImagePickerCameraTest, AnAlbumPickOpensTheCropPageAndTheAlbumCloses) {
    // The album must hold a photo before the camera opens it, since the test picks that photo by
    // its label further down.
    library->addPhoto(library->addAlbum("相机胶卷", 2, 209), testsupport::redPNG(40, 30), 1);
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    driver.tap(camera->cameraMaskView()->albumBtn());
    runUntil([&] { return overCamera() != nullptr; });
    driver.settle();
    auto album = std::dynamic_pointer_cast<UIImagePickerController>(overCamera());
    ASSERT_TRUE(album);
    EXPECT_EQ(album->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
    driver.tap(Driver::byText("照片1"));
    // The album has to be gone by the time the crop page is looked for, as the page belongs to the
    // camera's stack underneath it.
    EXPECT_EQ(overCamera(), nullptr);
    auto crop = cropPage();
    ASSERT_TRUE(crop);
    ASSERT_TRUE(crop->image);
    EXPECT_EQ(crop->image->size(), (CGSize{40, 30}));
    // The album's closing must not restart the capture here: unlike after a cancel, the crop page
    // now covers the camera.
    EXPECT_FALSE(camera->session()->isRunning());
}

// Camera access stays granted from SetUp and only the photo library refuses, so the camera opens
// normally and the refusal comes up at the album button.
TEST_F(MISImagePickerCameraTest, RefusedAlbumAccessShowsOnlyTheAccessAlert) {
    library->setAuthorizationStatus(2);
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    driver.tap(camera->cameraMaskView()->albumBtn());
    runUntil([&] { return driver.topAlert() != nullptr; });
    driver.settle();
    ASSERT_TRUE(driver.topAlert());
    // The word for photos tells this alert from the camera's, which names the camera setting
    // instead.
    EXPECT_NE(driver.topAlert()->message().find("照片"), std::string::npos) << driver.topAlert()->message();
    EXPECT_EQ(overCamera(), nullptr);
    EXPECT_EQ(presentedStack().size(), 1u);
}

// An absent library is treated differently from refused access: there is neither an album nor an
// alert. The short wait gives a late one the chance to appear before the checks.
TEST_F(MISImagePickerCameraTest, WithoutAPhotoLibraryTheAlbumButtonDoesNothing) {
    library->setAvailable(false);
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    driver.tap(camera->cameraMaskView()->albumBtn());
    runUntil([] { return false; }, 0.1);
    driver.settle();
    EXPECT_EQ(overCamera(), nullptr);
    EXPECT_EQ(driver.topAlert(), nullptr);
}

// ---- Closing and the checks before opening ----

TEST_F(MISImagePickerCameraTest, CloseDismissesTheCameraAndHandsNothingBack) {
    // Besides leaving the screen, closing must show the status bar again, which the camera hides
    // while it is open. The empty cropped list shows that the finish block did not run.
    auto camera = openCamera();
    ASSERT_TRUE(camera);
    driver.tap(camera->cameraMaskView()->cancelBtn());
    EXPECT_EQ(presented(), nullptr);
    EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
    EXPECT_TRUE(cropped.empty());
}

TEST_F(MISImagePickerCameraTest, TheCameraUnlocksItsDeviceWhenItGoes) {
    auto device = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo)[0];
    {
        // The inner scope drops the test's own reference to the camera page. Held any longer, it
        // would keep the page alive, and the lock is only expected to be released once the page
        // has gone.
        auto camera = openCamera();
        ASSERT_TRUE(camera);
        EXPECT_TRUE(device->isLockedForConfiguration());
        driver.tap(camera->cameraMaskView()->cancelBtn());
    }
    driver.settle();
    EXPECT_FALSE(device->isLockedForConfiguration());
}

TEST_F(MISImagePickerCameraTest, WithoutACameraTheFacadeSaysSoAndOpensNothing) {
    MISImagePickerController::setCameraAvailable(false);
    auto p = MISImagePickerController::create();
    p->setSourceType(MISImagePickerController::CustomCamera);
    // Presents directly instead of through openCamera, because here no page is expected and the
    // alert is what has to be waited for.
    p->presentImagePickerInViewController(screen);
    runUntil([&] { return driver.topAlert() != nullptr; });
    driver.settle();
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->message(), "该设备不支持拍照功能!");
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(MISImagePickerCameraTest, RefusedCameraAccessShowsItsAlertAndOpensNothing) {
    // Overrides the granted status (3) from SetUp with denied (2), and must do so before the
    // facade is asked to present.
    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, 2);
    auto p = MISImagePickerController::create();
    p->setSourceType(MISImagePickerController::CustomCamera);
    p->presentImagePickerInViewController(screen);
    runUntil([&] { return driver.topAlert() != nullptr; });
    driver.settle();
    ASSERT_TRUE(driver.topAlert());
    EXPECT_NE(driver.topAlert()->message().find("相机"), std::string::npos) << driver.topAlert()->message();
    EXPECT_EQ(presented(), nullptr);
}

} // namespace
