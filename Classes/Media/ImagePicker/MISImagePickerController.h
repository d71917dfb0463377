#pragma once
// The one object through which the screens ask for pictures or a video. A caller makes
// it, sets the source and options, hands it its callback and presents it over a screen of
// its own; the picker checks that the source exists and that access is granted, opens
// the right page and hands the result back on the main thread after the page has closed.
//
// It keeps itself alive in one slot of its class while its pick is under way: each
// presentation puts the new picker there and releases the one before, and the slot lets
// go when the pick ends (nothing opened, access refused, the album pages or the own
// camera presented, or the system picker's result handed over or cancelled). It holds
// the parent screen weakly and no page it opens: the system picker knows it only as its
// delegate, and the album pages and the own camera are handed the callbacks themselves.
// Callers hold their page weakly in the callbacks they hand over.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIImagePickerController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIImage;
class UIViewController;
} // namespace platform::ui

class MISImagePickerController : public platform::ui::UIImagePickerControllerDelegate,
                                 public std::enable_shared_from_this<MISImagePickerController> {
public:
    using Image = std::shared_ptr<platform::ui::UIImage>;
    using FinishBlock = std::function<void(const std::vector<Image>& images)>;
    // The exported file's path, its size in KB, a picture of it and its length in seconds.
    using PickVideoFinishBlock =
        std::function<void(const std::string& path, int64_t sizeKB, const Image& thumbnail, int64_t seconds)>;
    // The maximum and whether the built-in alert is to be shown (the block may say no).
    using SeletedLimitBlock = std::function<void(int64_t maxCount, bool* showAlert)>;
    using CropFinishBlock = std::function<void(const Image& image)>;

    // The sources; any other code opens nothing.
    enum ImagePickerSourceType : int64_t {
        MultiImage = 0,   // the album list and thumbnail grid, up to maxImageCount pictures
        PhotoAlbum = 1,   // the system picker over the photo library, one picture
        Camera = 2,       // the system picker's camera, one photo
        VideoCamera = 3,  // the system picker's camera, recording a movie
        CustomCamera = 4, // the own camera with its crop page
        AlbumVideo = 5,   // the system picker over the library's movies
    };

    // Nine pictures at most, fitted into 1280 × 1280, movies up to 60 s, source 0, no editing.
    static std::shared_ptr<MISImagePickerController> create();

    std::shared_ptr<platform::ui::UIViewController> parentController() const { return parentController_.lock(); }
    const FinishBlock& selectedFinishBlock() const { return selectedFinishBlock_; }
    void setSelectedFinishBlock(FinishBlock block) { selectedFinishBlock_ = std::move(block); }
    // Source 0 only.
    int64_t maxImageCount() const { return maxImageCount_; }
    void setMaxImageCount(int64_t count) { maxImageCount_ = count; }
    // The system picker's crop; its edited picture is returned instead of the original.
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allowsEditing) { allowsEditing_ = allowsEditing; }
    int64_t sourceType() const { return sourceType_; }
    void setSourceType(int64_t sourceType) { sourceType_ = sourceType; }
    // The box pictures are fitted into while `scale` is 0.
    platform::ui::CGSize scaleAspectFitSize() const { return scaleAspectFitSize_; }
    void setScaleAspectFitSize(platform::ui::CGSize size) { scaleAspectFitSize_ = size; }
    // Not 0: pictures are scaled by this factor instead.
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    // Seconds: the longest movie recorded or exported.
    int64_t videoMaximumDuration() const { return videoMaximumDuration_; }
    void setVideoMaximumDuration(int64_t seconds) { videoMaximumDuration_ = seconds; }
    const PickVideoFinishBlock& pickVideoFinishBlock() const { return pickVideoFinishBlock_; }
    void setPickVideoFinishBlock(PickVideoFinishBlock block) { pickVideoFinishBlock_ = std::move(block); }
    // "Cache" under Documents, made (with its parents) on first read; then kept.
    const std::string& defaultCachePath();
    void setDefaultCachePath(const std::string& path) { defaultCachePath_ = path; }
    const SeletedLimitBlock& seletedLimitBlock() const { return seletedLimitBlock_; }
    void setSeletedLimitBlock(SeletedLimitBlock block) { seletedLimitBlock_ = std::move(block); }
    const CropFinishBlock& cropFinishBlock() const { return cropFinishBlock_; }
    void setCropFinishBlock(CropFinishBlock block) { cropFinishBlock_ = std::move(block); }

    // Takes the class's slot, remembers the screen weakly and opens the current source.
    void presentImagePickerInViewController(const std::shared_ptr<platform::ui::UIViewController>& viewController);

    // The system picker offers the photo library / the camera.
    static bool isPhotosLibraryAvailable();
    static bool isCameraAvailable();
    // Gives or takes the device's camera (platform::Device).
    static void setCameraAvailable(bool available);

    // ---- Opening, one per source ----
    void openMultiImagePicker();
    void openAlbumImagePicker();
    void openCameraImagePicker();
    void openVideoImagePicker();
    void openCustomCameraPicker();
    void openAlbumVideoPicker();

    // ---- The system picker's delegate ----
    void didFinishPickingMediaWithInfo(platform::ui::UIImagePickerController& picker,
                                       const platform::ui::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::ui::UIImagePickerController& picker) override;

private:
    // Exports the picked movie and asks whether to send it.
    void pickVideoWithURL(platform::ui::UIImagePickerController& picker, const std::string& url);
    // The system picker of the source, this object its delegate, presented by the parent.
    void presentSystemPicker(int64_t source, const std::vector<std::string>& mediaTypes, bool limitsDuration);
    // Dismisses the system picker (through the parent while there is one), then `then`.
    void dismissPicker(platform::ui::UIImagePickerController& picker, std::function<void()> then);
    // The pick is over: the class's slot lets go of this picker when it holds it. The
    // caller keeps the picker alive for what it still does.
    void endPick();
    // endPick for the manager's refusal, holding the picker weakly.
    std::function<void()> pickEnder();

    int64_t sourceType_ = MultiImage;
    bool allowsEditing_ = false;
    int64_t maxImageCount_ = 9;
    platform::ui::CGSize scaleAspectFitSize_{1280, 1280};
    double scale_ = 0;
    int64_t videoMaximumDuration_ = 60;
    std::string defaultCachePath_;
    FinishBlock selectedFinishBlock_;
    PickVideoFinishBlock pickVideoFinishBlock_;
    SeletedLimitBlock seletedLimitBlock_;
    CropFinishBlock cropFinishBlock_;
    std::weak_ptr<platform::ui::UIViewController> parentController_;
    // A picked movie is being exported and the pick was not cancelled since.
    bool exportPending_ = false;
};
