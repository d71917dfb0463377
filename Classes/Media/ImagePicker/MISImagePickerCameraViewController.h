#pragma once
// The picker's own camera, for photographing documents with the phone held on its side:
// a full-screen live picture under a landscape overlay (capture, close, guide grid,
// torch, album, a note). A photo, taken or picked from the system album, opens the crop
// page on this page's navigation stack, and the crop page hands the result to
// cropFinishBlock after the whole presented stack has closed; this page never calls it.
//
// The capture pieces are made on first use: asking for the session makes the input and
// the output, asking for the input makes the camera, which is locked for configuration
// for the life of the page. The session runs while the page is on screen.
#include "Platform/ui/UIImagePickerController.h"
#include "Platform/ui/UIViewController.h"

#include <functional>
#include <memory>

namespace platform::media {
class AVCaptureDevice;
class AVCaptureDeviceInput;
class AVCaptureSession;
class AVCaptureStillImageOutput;
class AVCaptureVideoPreviewLayer;
} // namespace platform::media
namespace platform::ui {
class UIImage;
}

class MISImagePickerCameraMaskView;

class MISImagePickerCameraViewController : public platform::ui::UIViewController,
                                           public platform::ui::UIImagePickerControllerDelegate {
public:
    static std::shared_ptr<MISImagePickerCameraViewController> create();
    ~MISImagePickerCameraViewController() override;

    // Receives the cropped photo, after the presented stack has closed.
    std::function<void(const std::shared_ptr<platform::ui::UIImage>& image)> cropFinishBlock;

    // The back camera, else the first one; nil on a device without camera.
    const std::shared_ptr<platform::media::AVCaptureDevice>& device();
    const std::shared_ptr<platform::media::AVCaptureDeviceInput>& deviceInput();
    // JPEG stills.
    const std::shared_ptr<platform::media::AVCaptureStillImageOutput>& stillImageOutput();
    const std::shared_ptr<platform::media::AVCaptureSession>& session();
    // Aspect fill, the show view's bounds.
    const std::shared_ptr<platform::media::AVCaptureVideoPreviewLayer>& previewLayer();
    const std::shared_ptr<platform::ui::UIView>& cameraShowView();
    const std::shared_ptr<MISImagePickerCameraMaskView>& cameraMaskView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- The overlay's buttons ----
    // Asks for a still; one that brings a picture opens the crop page on the main thread.
    void takePhoto();
    // Torch on → automatic, anything else → on (never off); only with a torch.
    void switchLight();
    // The torch mode is on.
    bool isLightOn();
    void openAlbumImagePicker();
    // Closes the presented camera stack; nothing is handed back.
    void cancel();

    // Pushes the crop page with the photo, unanimated; a photo without pixels opens none.
    void openCropViewWithImage(const std::shared_ptr<platform::ui::UIImage>& image);

    // ---- The system album ----
    void didFinishPickingMediaWithInfo(platform::ui::UIImagePickerController& picker,
                                       const platform::ui::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::ui::UIImagePickerController& picker) override;

private:
    // The crop page lies over this page on its stack.
    bool isCropPageShown() const;

    std::shared_ptr<platform::media::AVCaptureDevice> device_;
    bool deviceMade_ = false;
    // Torch and focus may be changed only when the lock was granted.
    bool configurationLocked_ = false;
    std::shared_ptr<platform::media::AVCaptureDeviceInput> deviceInput_;
    bool deviceInputMade_ = false;
    std::shared_ptr<platform::media::AVCaptureStillImageOutput> stillImageOutput_;
    std::shared_ptr<platform::media::AVCaptureSession> session_;
    std::shared_ptr<platform::media::AVCaptureVideoPreviewLayer> previewLayer_;
    std::shared_ptr<platform::ui::UIView> cameraShowView_;
    std::shared_ptr<MISImagePickerCameraMaskView> cameraMaskView_;
    // A still is on its way: another capture waits for it.
    bool capturing_ = false;
};
