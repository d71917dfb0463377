#pragma once
// The own camera and its crop page, opened through the picker facade (source 4) over a
// screen, with camera access granted, the results of cropFinishBlock recorded, and the
// camera's navigation stack watched for pushes (on which thread, animated or not).
#include "Media/ImagePicker/PickerPagesFixture.h"

#include "Media/ImagePicker/MISImagePickerCameraMaskView.h"
#include "Media/ImagePicker/MISImagePickerCameraViewController.h"
#include "Media/ImagePicker/MISImagePickerCropPreviewViewController.h"
#include "Platform/DispatchQueue.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/media/AVCaptureStillImageOutput.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class CameraPagesFixture : public PickerPagesFixture {
protected:
    using Camera = MISImagePickerCameraViewController;
    using CropPage = MISImagePickerCropPreviewViewController;

    // Records every push on the camera's stack.
    struct PushWatch : platform::ui::UINavigationControllerDelegate {
        struct Push {
            std::shared_ptr<platform::ui::UIViewController> page;
            bool animated = false;
            bool onMainThread = false;
        };
        std::vector<Push> pushes;
        void willShowViewController(platform::ui::UINavigationController&,
                                    const std::shared_ptr<platform::ui::UIViewController>& vc, bool animated) override {
            pushes.push_back({vc, animated, platform::isMainThread()});
        }
    };

    void SetUp() override {
        PickerPagesFixture::SetUp();
        platform::media::AVCaptureDevice::setAuthorizationStatusForMediaType(platform::media::AVMediaTypeVideo, 3);
    }

    // Opens the own camera through the facade; the camera page, or nil when none opened.
    std::shared_ptr<Camera> openCamera() {
        auto p = MISImagePickerController::create();
        p->setSourceType(MISImagePickerController::CustomCamera);
        p->setCropFinishBlock([this](const MISImagePickerController::Image& image) {
            cropped.push_back(image);
            stackGoneBeforeCrop = presented() == nullptr;
        });
        if (!presentAndWait(p)) return nullptr;
        const auto stack = presentedStack();
        auto camera = stack.empty() ? nullptr : std::dynamic_pointer_cast<Camera>(stack[0]);
        if (camera) camera->navigationController()->setDelegate(watch);
        return camera;
    }

    // The crop page over the camera, nil when there is none.
    std::shared_ptr<CropPage> cropPage() {
        const auto stack = presentedStack();
        return stack.size() == 2 ? std::dynamic_pointer_cast<CropPage>(stack[1]) : nullptr;
    }

    // What the camera's stack presents over it (the system album), nil when nothing.
    std::shared_ptr<platform::ui::UIViewController> overCamera() {
        auto stack = std::dynamic_pointer_cast<platform::ui::UINavigationController>(presented());
        return stack ? stack->presentedViewController() : nullptr;
    }

    // Taps the retake button of the crop page.
    void retake(const std::shared_ptr<CropPage>& page) {
        driver.tap(driver.all(platform::ui::Driver::byKind<platform::ui::UIButton>().within(page->footerView()))[1]);
    }

    // Taps the capture button and waits for the crop page (nil when none came).
    std::shared_ptr<CropPage> capture(const std::shared_ptr<Camera>& camera, double realSeconds = 5) {
        driver.tap(camera->cameraMaskView()->cameraBtn());
        runUntil([&] { return cropPage() != nullptr; }, realSeconds);
        driver.settle();
        return cropPage();
    }

    // JPEG bytes of a photo of w × h stored pixels with the orientation tag.
    static std::string stillJPEG(int w, int h, platform::ui::UIImageOrientation orientation) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
        for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = 128;
        auto photo = platform::ui::UIImage::imageWithBitmap(w, h, std::move(px), 1, orientation);
        return platform::ui::UIImageJPEGRepresentation(photo, 0.9).value_or("");
    }

    std::shared_ptr<PushWatch> watch = std::make_shared<PushWatch>();
    std::vector<MISImagePickerController::Image> cropped;
    bool stackGoneBeforeCrop = false;
};

} // namespace testsupport
