/*
 * Runs the camera page: it shows the live picture, takes a still or lets the person pick one from
 * the system album, and hands the result to a crop page. The capture objects are made on first use
 * and pull one another in, from the preview layer through the session to the input and the device.
 * Appearing starts the session and disappearing stops it. Both sources of pictures meet in
 * openCropViewWithImage, which passes cropFinishBlock on, so that must be set before a picture
 * arrives.
 */
#include "Media/ImagePicker/MISImagePickerCameraViewController.h"

#include "Media/ImagePicker/MISImagePickerCameraMaskView.h"
#include "Media/ImagePicker/MISImagePickerCropPreviewViewController.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Platform/DispatchQueue.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/media/AVCaptureSession.h"
#include "Platform/media/AVCaptureStillImageOutput.h"
#include "Platform/media/AVCaptureVideoPreviewLayer.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/WeakAction.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

using namespace platform::ui;
namespace media = platform::media;

std::shared_ptr<MISImagePickerCameraViewController> MISImagePickerCameraViewController::create() {
    return platform::ui::create<MISImagePickerCameraViewController>();
}

MISImagePickerCameraViewController::~MISImagePickerCameraViewController() {
    // Uses the members and not the accessors, which would make a session or look for a camera just
    // to tear it down. The device is unlocked only if the lock was really obtained.
    if (session_) session_->stopRunning();
    if (device_ && configurationLocked_) device_->unlockForConfiguration();
}

// ---- Capture, made on first use ----------------------------------------------------

const std::shared_ptr<media::AVCaptureDevice>& MISImagePickerCameraViewController::device() {
    // A flag and not the pointer marks the search as done, because a null device is a valid
    // result: with no camera the search is not repeated on later calls.
    if (!deviceMade_) {
        deviceMade_ = true;
        const auto cameras = media::AVCaptureDevice::devicesWithMediaType(media::AVMediaTypeVideo);
        for (const auto& camera : cameras)
            if (camera->position() == media::AVCaptureDevicePositionBack) {
                device_ = camera;
                break;
            }
        // Without a back camera the first one listed is used.
        if (!device_ && !cameras.empty()) device_ = cameras.front();
        if (device_) {
            // Kept for the page's life: the torch changes rely on it.
            configurationLocked_ = device_->lockForConfiguration();
            // The platform allows a change of focus mode only while the configuration lock is
            // held, and only to a supported mode.
            if (configurationLocked_ && device_->isFocusModeSupported(media::AVCaptureFocusModeContinuousAutoFocus))
                device_->setFocusMode(media::AVCaptureFocusModeContinuousAutoFocus);
        }
    }
    return device_;
}

const std::shared_ptr<media::AVCaptureDeviceInput>& MISImagePickerCameraViewController::deviceInput() {
    // As with the device, the flag remembers that the input was tried, even if the result is null.
    if (!deviceInputMade_) {
        deviceInputMade_ = true;
        deviceInput_ = media::AVCaptureDeviceInput::deviceInputWithDevice(device());
    }
    return deviceInput_;
}

const std::shared_ptr<media::AVCaptureStillImageOutput>& MISImagePickerCameraViewController::stillImageOutput() {
    if (!stillImageOutput_) {
        stillImageOutput_ = media::AVCaptureStillImageOutput::create();
        // The output must deliver JPEG, because takePhoto reads the buffer with the JPEG
        // conversion.
        stillImageOutput_->outputSettings = {{std::string(media::AVVideoCodecKey), std::string(media::AVVideoCodecJPEG)}};
    }
    return stillImageOutput_;
}

// The first call makes the whole chain, including the search for a camera and its configuration
// lock. An input or output the session cannot take is left out.
const std::shared_ptr<media::AVCaptureSession>& MISImagePickerCameraViewController::session() {
    if (!session_) {
        session_ = media::AVCaptureSession::create();
        if (session_->canAddInput(deviceInput())) session_->addInput(deviceInput());
        if (session_->canAddOutput(stillImageOutput())) session_->addOutput(stillImageOutput());
    }
    return session_;
}

const std::shared_ptr<media::AVCaptureVideoPreviewLayer>& MISImagePickerCameraViewController::previewLayer() {
    if (!previewLayer_) {
        previewLayer_ = media::AVCaptureVideoPreviewLayer::layerWithSession(session());
        // Taken once from the view's bounds; the layer does not follow a later change of size.
        previewLayer_->frame = cameraShowView()->bounds();
        previewLayer_->videoGravity = std::string(media::AVLayerVideoGravityResizeAspectFill);
    }
    return previewLayer_;
}

const std::shared_ptr<UIView>& MISImagePickerCameraViewController::cameraShowView() {
    if (!cameraShowView_) {
        cameraShowView_ = UIView::initWithFrame(view()->bounds());
        cameraShowView_->layer().masksToBounds = true;
    }
    return cameraShowView_;
}

const std::shared_ptr<MISImagePickerCameraMaskView>& MISImagePickerCameraViewController::cameraMaskView() {
    if (!cameraMaskView_) {
        const double w = view()->bounds().width(), h = view()->bounds().height();
        // Landscape inside: made H wide and W high, then turned a quarter turn clockwise
        // about the page's centre.
        cameraMaskView_ = MISImagePickerCameraMaskView::initWithFrame(CGRect{{0, 0}, {h, w}});
        cameraMaskView_->setCenter(CGPoint{w / 2, h / 2});
        cameraMaskView_->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
        cameraMaskView_->setBackgroundColor(UIColor::clearColor());
        auto self = std::static_pointer_cast<MISImagePickerCameraViewController>(shared_from_this());
        cameraMaskView_->tapCaptureBlock = weakAction(self, &MISImagePickerCameraViewController::takePhoto);
        cameraMaskView_->tapCancelBlock = weakAction(self, &MISImagePickerCameraViewController::cancel);
        cameraMaskView_->tapLightBlock = weakAction(self, &MISImagePickerCameraViewController::switchLight);
        cameraMaskView_->tapAlbumBlock = weakAction(self, &MISImagePickerCameraViewController::openAlbumImagePicker);
        // The overlay is made with the torch-off picture, so the real state is read from the
        // device here.
        cameraMaskView_->setFlashlightOn(isLightOn());
    }
    return cameraMaskView_;
}

// ---- Page ---------------------------------------------------------------------------

void MISImagePickerCameraViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    view()->addSubview(cameraShowView());
    // At index 0 the live picture lies beneath any other sublayer of the view, and the overlay is
    // added afterwards so that its buttons stay on top.
    cameraShowView()->layer().insertSublayer(previewLayer(), 0);
    view()->addSubview(cameraMaskView());
}

void MISImagePickerCameraViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    // Runs at every appearance, so the live picture also starts again on the way back from the
    // crop page.
    session()->startRunning();
}

void MISImagePickerCameraViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UIApplication::sharedApplication()->setStatusBarHidden(false);
}

void MISImagePickerCameraViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // Stopped only after the page has gone, so the picture stays live during the transition.
    session()->stopRunning();
}

// ---- Buttons ------------------------------------------------------------------------

void MISImagePickerCameraViewController::takePhoto() {
    // One still at a time, and none over the crop page: each would push a page of its own.
    if (capturing_ || isCropPageShown()) return;
    // Set here at the tap and cleared in the block on the main queue, so the flag is touched on
    // the main thread only.
    capturing_ = true;
    std::weak_ptr<MISImagePickerCameraViewController> weak =
        std::static_pointer_cast<MISImagePickerCameraViewController>(shared_from_this());
    const auto connection = stillImageOutput()->connectionWithMediaType(media::AVMediaTypeVideo);
    stillImageOutput()->captureStillImageAsynchronouslyFromConnection(
        connection, [weak](const std::shared_ptr<media::CMSampleBuffer>& buffer, const std::optional<platform::NSError>&) {
            // The platform answers on a queue of its own: the picture is decoded here, the
            // page is opened on the main thread.
            std::shared_ptr<UIImage> image;
            if (const auto jpeg = media::AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(buffer))
                image = UIImage::imageWithData(*jpeg);
            platform::DispatchQueue::main()->async([weak, image] {
                auto self = weak.lock();
                if (!self) return;
                // Cleared before the image is looked at, so a capture that gave no picture still
                // lets the next tap try again.
                self->capturing_ = false;
                if (image) self->openCropViewWithImage(image);
            });
        });
}

// Does nothing without a navigation controller or while another page is on top. The sizes are
// tested as "not greater than 0", which turns away NaN as well as 0 and negative values.
void MISImagePickerCameraViewController::openCropViewWithImage(const std::shared_ptr<UIImage>& image) {
    // A picture without pixels cannot be fitted on the crop page.
    if (!image || !(image->size().width > 0) || !(image->size().height > 0) || isCropPageShown()) return;
    auto nav = navigationController();
    if (!nav) return;
    auto crop = MISImagePickerCropPreviewViewController::create();
    // The picture and the callback are set before the push, because the push can load the crop
    // page's view.
    crop->image = image;
    crop->cropFinishBlock = cropFinishBlock;
    nav->pushViewController(crop, false);
}

// Looks only at the top of the navigation stack, so any page above this one counts. The system
// album is presented, not pushed, and therefore does not count.
bool MISImagePickerCameraViewController::isCropPageShown() const {
    auto nav = navigationController();
    return nav && !nav->viewControllers().empty() && nav->viewControllers().back().get() != this;
}

void MISImagePickerCameraViewController::switchLight() {
    const auto& camera = device();
    // A torch change needs the configuration lock taken in device(); without the lock the tap does
    // nothing.
    if (!camera || !camera->hasTorch() || !configurationLocked_) return;
    // On turns to Auto, and every other mode turns to On. The button's images then follow the mode
    // read back from the device, where Auto counts as not on.
    camera->setTorchMode(camera->torchMode() == media::AVCaptureTorchModeOn ? media::AVCaptureTorchModeAuto
                                                                            : media::AVCaptureTorchModeOn);
    cameraMaskView()->setFlashlightOn(isLightOn());
}

bool MISImagePickerCameraViewController::isLightOn() {
    const auto& camera = device();
    return camera && camera->torchMode() == media::AVCaptureTorchModeOn;
}

void MISImagePickerCameraViewController::openAlbumImagePicker() {
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary)) return;
    std::weak_ptr<MISImagePickerCameraViewController> weak =
        std::static_pointer_cast<MISImagePickerCameraViewController>(shared_from_this());
    // The album opens only from this completion, and the page may be gone by then, hence the weak
    // pointer.
    MISImagePickerManager::defaultManager()->albumAuthorizationWithAvailableCompletion([weak] {
        auto self = weak.lock();
        if (!self) return;
        auto picker = UIImagePickerController::create();
        picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
        picker->setDelegate(sharedAs<UIImagePickerControllerDelegate>(self.get()));
        self->presentViewController(picker, true);
    });
}

void MISImagePickerCameraViewController::cancel() { dismissViewControllerAnimated(true); }

// ---- The system album -----------------------------------------------------------------

void MISImagePickerCameraViewController::didFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                                       const UIImagePickerInfo& info) {
    std::shared_ptr<UIImage> image;
    // A missing entry, or one that holds another type, leaves the image null; no crop page opens
    // then, but the album is still closed.
    if (auto it = info.find(std::string(UIImagePickerControllerOriginalImage)); it != info.end())
        if (const auto* picked = std::any_cast<std::shared_ptr<UIImage>>(&it->second)) image = *picked;
    // The crop page is pushed without animation while the album still covers this page, so closing
    // the album reveals the crop page directly.
    openCropViewWithImage(image);
    picker.dismissViewControllerAnimated(true);
}

void MISImagePickerCameraViewController::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}
