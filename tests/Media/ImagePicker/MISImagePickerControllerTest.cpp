// The picker entry object over its stand-in screen: the device's pictures listed, a pick
// fitted into the box and handed over after the picker closed, a cancel that calls
// nothing, the camera's absence, refused access and pictures that cannot be scaled.
#include "support/Pictures.h"
#include "support/UIFixture.h"

#include "Media/ImagePicker/MISImagePickerController.h"
#include "Platform/Bundle.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <thread>

using namespace platform::ui;
using Image = MISImagePickerController::Image;

class MISImagePickerControllerTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        screen = UIViewController::create();
        screen->setTitle("我的信息");
        show(screen);
    }

    // A picker of the source whose block records what it gets, where and when.
    std::shared_ptr<MISImagePickerController> picker(int64_t sourceType) {
        auto p = MISImagePickerController::create();
        p->setSourceType(sourceType);
        p->setSelectedFinishBlock([this](const std::vector<Image>& images) {
            picked.push_back(images);
            onMainThread = std::this_thread::get_id() == mainThread;
            pickerGoneBeforeBlock = screen->presentedViewController() == nullptr;
        });
        return p;
    }

    // Presents the picker and waits until it is on screen (the album's access answer comes
    // from another thread).
    bool opens(const std::shared_ptr<MISImagePickerController>& p) {
        p->presentImagePickerInViewController(screen);
        const bool shown = runUntil([&] { return screen->presentedViewController() != nullptr; });
        driver.settle();
        return shown;
    }
    // Presents the picker and waits for the alert that says why it did not open.
    bool refuses(const std::shared_ptr<MISImagePickerController>& p) {
        p->presentImagePickerInViewController(screen);
        const bool alerted = runUntil([&] { return driver.topAlert() != nullptr; });
        driver.settle();
        return alerted && screen->presentedViewController() == nullptr;
    }

    static Image pictureOf(int w, int h) { return UIImage::imageWithData(testsupport::redPNG(w, h)); }

    std::shared_ptr<UIViewController> screen;
    std::vector<std::vector<Image>> picked;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = false;
    bool pickerGoneBeforeBlock = false;
};

TEST_F(MISImagePickerControllerTest, APickedPictureIsFittedAndHandedOverOnceThePickerHasClosed) {
    MISImagePickerController::setDevicePictures({pictureOf(64, 48), pictureOf(640, 480)});
    ASSERT_TRUE(opens(picker(MISImagePickerController::PhotoAlbum)));
    const std::string shown = driver.snapshot();
    EXPECT_NE(shown.find("navbar \"照片\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("button \"照片1\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("button \"照片2\""), std::string::npos) << shown;

    driver.tap(Driver::byText("照片2"));
    ASSERT_EQ(picked.size(), 1u);
    ASSERT_EQ(picked[0].size(), 1u);
    // 640 × 480 fills the 1280 × 1280 box as 1280 × 960.
    EXPECT_EQ(picked[0][0]->size(), (CGSize{1280, 960}));
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(pickerGoneBeforeBlock);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISImagePickerControllerTest, CancelClosesThePickerAndCallsNothing) {
    auto p = picker(MISImagePickerController::Camera);
    ASSERT_TRUE(opens(p));
    EXPECT_NE(driver.snapshot().find("navbar \"拍照\""), std::string::npos) << driver.snapshot();
    // The picker outlives its maker while it is on screen.
    p.reset();
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(picked.empty());
}

TEST_F(MISImagePickerControllerTest, WithoutACameraTheCameraSourceOnlySaysSo) {
    MISImagePickerController::setCameraAvailable(false);
    EXPECT_FALSE(MISImagePickerController::isCameraAvailable());
    EXPECT_FALSE(platform::Device::isCameraAvailable());
    ASSERT_TRUE(refuses(picker(MISImagePickerController::Camera)));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示!");
    EXPECT_EQ(alert->message(), "该设备不支持拍照功能!");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    // The album still opens.
    driver.pickButton("确定");
    EXPECT_TRUE(opens(picker(MISImagePickerController::PhotoAlbum)));
}

TEST_F(MISImagePickerControllerTest, RefusedAccessOpensNothing) {
    platform::media::AVCaptureDevice::setAuthorizationStatusForMediaType(platform::media::AVMediaTypeVideo, 2);
    EXPECT_TRUE(refuses(picker(MISImagePickerController::Camera)));
    driver.pickButton(0);

    platform::media::PhotoLibrary::shared()->setAuthorizationStatus(2);
    EXPECT_TRUE(refuses(picker(MISImagePickerController::PhotoAlbum)));
}

TEST_F(MISImagePickerControllerTest, APictureThatCannotBeScaledLeavesThePickerOpen) {
    MISImagePickerController::setDevicePictures({UIImage::placeholder("empty", CGSize{0, 0})});
    ASSERT_TRUE(opens(picker(MISImagePickerController::PhotoAlbum)));
    driver.tap(Driver::byText("照片1"));
    EXPECT_TRUE(picked.empty());
    EXPECT_NE(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(MISImagePickerControllerTest, OtherSourcesOpenNothingAndTheDeviceHasAGeneratedPictureByDefault) {
    picker(6)->presentImagePickerInViewController(screen);
    driver.settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    const auto pictures = MISImagePickerController::devicePictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->size(), (CGSize{640, 480}));
    EXPECT_EQ(MISImagePickerController::create()->maxImageCount(), 9);
    EXPECT_EQ(MISImagePickerController::create()->scaleAspectFitSize(), (CGSize{1280, 1280}));
}
