#pragma once
// The system's image picker (a navigation controller of its own pages), over the fake
// photo library and the fake camera (platform::media::Camera).
//
// The photo-library sources show every picture or movie of the library that the media
// types allow, in the library's order, as tiles ("照片1", "照片2", … for pictures, "视频1",
// … for movies), with "取消". The camera source shows its shutter ("拍照" for pictures,
// "录像" when only movies are allowed) and "取消"; a shot is the camera's next shot, a
// recording its next recording cut to videoMaximumDuration. A chosen picture is handed
// to the delegate as its original image and, with allowsEditing, as the edited image:
// the largest centred square of it. A chosen movie is first written to the temporary
// folder as a movie file ("trim.N.MOV" from the library, "capture.N.MOV" from the camera)
// and handed over by its path. "取消" calls imagePickerControllerDidCancel; without a
// delegate the picker dismisses itself. The delegate dismisses the picker itself.
#include "Platform/ui/UINavigationController.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class UIImage;
class UIImagePickerController;

enum UIImagePickerControllerSourceType : int64_t {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

enum UIImagePickerControllerQualityType : int64_t {
    UIImagePickerControllerQualityTypeHigh = 0,
    UIImagePickerControllerQualityTypeMedium = 1,
    UIImagePickerControllerQualityTypeLow = 2,
    UIImagePickerControllerQualityType640x480 = 3,
    UIImagePickerControllerQualityTypeIFrame1280x720 = 4,
    UIImagePickerControllerQualityTypeIFrame960x540 = 5,
};

// Keys of the info handed to the delegate.
inline constexpr std::string_view UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType"; // std::string
inline constexpr std::string_view UIImagePickerControllerOriginalImage =
    "UIImagePickerControllerOriginalImage"; // std::shared_ptr<UIImage>
inline constexpr std::string_view UIImagePickerControllerEditedImage =
    "UIImagePickerControllerEditedImage";                                                 // std::shared_ptr<UIImage>
inline constexpr std::string_view UIImagePickerControllerCropRect = "UIImagePickerControllerCropRect"; // CGRect
inline constexpr std::string_view UIImagePickerControllerMediaURL = "UIImagePickerControllerMediaURL"; // std::string

using UIImagePickerInfo = std::map<std::string, std::any>;

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(UIImagePickerController&, const UIImagePickerInfo& info) { (void)info; }
    virtual void imagePickerControllerDidCancel(UIImagePickerController&) {}
};

class UIImagePickerController : public UINavigationController {
public:
    static std::shared_ptr<UIImagePickerController> create();

    // The photo library and the saved-photos album when the device offers its library
    // (PhotoLibrary::isAvailable); the camera when the device has one.
    static bool isSourceTypeAvailable(int64_t sourceType);
    // "public.image" and "public.movie" for the library; what the camera offers for the
    // camera; nothing for a source that is not available.
    static std::vector<std::string> availableMediaTypesForSourceType(int64_t sourceType);

    int64_t sourceType() const { return sourceType_; }
    // A source that is not available is refused (an error log) and the source kept.
    void setSourceType(int64_t sourceType);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // Default: pictures only.
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    // Seconds; default 600.
    double videoMaximumDuration() const { return videoMaximumDuration_; }
    void setVideoMaximumDuration(double seconds) { videoMaximumDuration_ = seconds; }
    int64_t videoQuality() const { return videoQuality_; }
    void setVideoQuality(int64_t quality) { videoQuality_ = quality; }

    std::shared_ptr<UIImagePickerControllerDelegate> imagePickerDelegate() const { return pickerDelegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& d) { pickerDelegate_ = d; }
    using UINavigationController::setDelegate;

    void viewDidLoad() override;

    // The picker's pages act through these.
    void pickPictureInternal(const std::shared_ptr<UIImage>& picture);
    void pickMovieInternal(const std::string& firstFrame, double seconds, const std::string& fileStem);
    void cancelInternal();

private:
    bool allows(std::string_view mediaType) const;

    int64_t sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
    bool allowsEditing_ = false;
    std::vector<std::string> mediaTypes_{"public.image"};
    double videoMaximumDuration_ = 600;
    int64_t videoQuality_ = UIImagePickerControllerQualityTypeMedium;
    std::weak_ptr<UIImagePickerControllerDelegate> pickerDelegate_;
};

} // namespace platform::ui
