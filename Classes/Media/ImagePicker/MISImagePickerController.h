#pragma once
// The picker entry object the screens use to get one picture from the photo album or
// the camera.
//
// Stand-in: the device here has neither the platform's photo picker nor a camera, so
// both sources present one screen of our own that lists the pictures on the device
// (given by tests with setDevicePictures; one generated picture otherwise). A tap on a
// picture picks it: with the wait overlay on the presenting screen it is fitted into
// scaleAspectFitSize (or scaled by `scale`) by MISImagePickerManager, the picker closes,
// and then selectedFinishBlock gets an array holding that one picture, on the main
// thread. "取消" closes the picker and calls nothing. Access to the album and the camera
// is asked of MISImagePickerManager first, as for the real pickers.
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class UIImage;
class UIViewController;
} // namespace platform::ui

class MISImagePickerController : public std::enable_shared_from_this<MISImagePickerController> {
public:
    using Image = std::shared_ptr<platform::ui::UIImage>;
    using FinishBlock = std::function<void(const std::vector<Image>& images)>;

    // The sources: 1 the system photo album, 2 the system camera; any other code opens nothing.
    enum ImagePickerSourceType : int64_t { PhotoAlbum = 1, Camera = 2 };

    // At most 9 pictures, fitted into 1280 × 1280, source 0 (none) and no editing.
    static std::shared_ptr<MISImagePickerController> create();

    void setSourceType(int64_t sourceType) { sourceType_ = sourceType; }
    int64_t sourceType() const { return sourceType_; }
    // Kept; the stand-in has no crop step and returns the picture as it is.
    void setAllowsEditing(bool allowsEditing) { allowsEditing_ = allowsEditing; }
    bool allowsEditing() const { return allowsEditing_; }
    void setSelectedFinishBlock(FinishBlock block) { selectedFinishBlock_ = std::move(block); }
    int64_t maxImageCount() const { return maxImageCount_; }
    void setMaxImageCount(int64_t count) { maxImageCount_ = count; }
    platform::ui::CGSize scaleAspectFitSize() const { return scaleAspectFitSize_; }
    void setScaleAspectFitSize(platform::ui::CGSize size) { scaleAspectFitSize_ = size; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    std::shared_ptr<platform::ui::UIViewController> parentController() const { return parentController_.lock(); }

    // Keeps this picker in the class's one slot (releasing the one before), remembers the
    // screen weakly and opens the source from it: the album after album access is granted;
    // the camera after camera access, or the alert "该设备不支持拍照功能!" on a device
    // without one.
    void presentImagePickerInViewController(const std::shared_ptr<platform::ui::UIViewController>& viewController);

    // The device has a camera (platform::Device; tests set it there or here).
    static bool isCameraAvailable();
    static void setCameraAvailable(bool available);

    // ---- The stand-in's device pictures ----
    // The pictures the picker lists, in order; until set, one generated 640 × 480 picture.
    static std::vector<Image> devicePictures();
    static void setDevicePictures(std::vector<Image> pictures);

    // The picker screen's actions (a tap on a picture, "取消").
    void didPickImage(const Image& image);
    void didCancel();

private:
    void openPicker();

    int64_t sourceType_ = 0;
    bool allowsEditing_ = false;
    int64_t maxImageCount_ = 9;
    platform::ui::CGSize scaleAspectFitSize_{1280, 1280};
    double scale_ = 0;
    FinishBlock selectedFinishBlock_;
    std::weak_ptr<platform::ui::UIViewController> parentController_;
    std::weak_ptr<platform::ui::UIViewController> picker_;
};
