/*
 * Runs one pick from the request to the result: it checks the source, asks the manager for access,
 * presents a page over the parent screen and passes what comes back to the caller's callback. The
 * shared slot keeps the picker alive meanwhile, so the closures given to the manager hold it
 * weakly and a finished pick has to reach endPick. With the album pages and the own camera the
 * pick is over once they are presented; with the system picker it lasts until a result or a
 * cancel. Movies go through an export and a question first, and exportPending_ tells a late export
 * whether anybody still waits for it.
 */
#include "Media/ImagePicker/MISImagePickerController.h"

#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerAlbumsController.h"
#include "Media/ImagePicker/MISImagePickerCameraViewController.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Platform/OwnFile.h"
#include "Platform/Bundle.h"
#include "Platform/Paths.h"
#include "Platform/Singletons.h"
#include "Platform/media/Camera.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIViewController.h"
#include "Shell/MISHUD.h"
#include "Shell/UIAlertView+Block.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace platform::ui;

namespace {

// The class's one slot: the picker presented last.
struct MISImagePickerSlot {
    // An owning reference: assigning another picker releases this one, and destroys it when nobody
    // else holds it.
    std::shared_ptr<MISImagePickerController> presented;
};

std::shared_ptr<MISImagePickerSlot> pickerSlot() {
    return platform::Singletons::get<MISImagePickerSlot>([] { return std::make_shared<MISImagePickerSlot>(); });
}

void showNoCameraAlert(const std::string& message) {
    Utils::alertWithTitle("提示!", message, nullptr, std::string("确定"))->show();
}

constexpr char kNoPhotoCamera[] = "该设备不支持拍照功能!";
constexpr char kNoVideoCamera[] = "该设备不支持摄像功能!";

// "视频压缩后文件大小为…, 确定要发送吗？": kilobytes up to 1023, megabytes with two decimals above.
std::string videoSizeQuestion(int64_t sizeKB) {
    char text[160];
    // 1023 reads "1023K", 1024 reads "1.00M" and 1536 reads "1.50M". The export's failure value -1
    // would print as a size too, so the caller has to sort it out before asking.
    if (sizeKB <= 1023)
        std::snprintf(text, sizeof text, "视频压缩后文件大小为%ldK, 确定要发送吗？", long(sizeKB));
    else
        std::snprintf(text, sizeof text, "视频压缩后文件大小为%.2fM, 确定要发送吗？", double(float(sizeKB) / 1024.0f));
    return text;
}

// Null stands alike for a missing key, a value of another type and a stored null pointer. The
// pointer form of any_cast is what makes a wrong type give null; the reference form would throw.
MISImagePickerController::Image imageOf(const UIImagePickerInfo& info, std::string_view key) {
    const auto it = info.find(std::string(key));
    if (it == info.end()) return nullptr;
    const auto* image = std::any_cast<MISImagePickerController::Image>(&it->second);
    return image ? *image : nullptr;
}

} // namespace

// The object must be owned by a shared_ptr, because presenting calls shared_from_this, which
// throws on an object that is not.
std::shared_ptr<MISImagePickerController> MISImagePickerController::create() {
    return std::make_shared<MISImagePickerController>();
}

bool MISImagePickerController::isPhotosLibraryAvailable() {
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary);
}

bool MISImagePickerController::isCameraAvailable() {
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera);
}

void MISImagePickerController::setCameraAvailable(bool available) { platform::Device::setCameraAvailable(available); }

// An empty string means "not chosen yet", so setting an empty path brings the default back on the
// next read. A path set by the caller is returned as it is, and its folder is not made here.
const std::string& MISImagePickerController::defaultCachePath() {
    if (defaultCachePath_.empty()) {
        defaultCachePath_ = platform::paths::documents() + "/Cache";
        platform::paths::makePrivateFolders(defaultCachePath_); // the media are this user's alone
    }
    return defaultCachePath_;
}

void MISImagePickerController::presentImagePickerInViewController(const std::shared_ptr<UIViewController>& viewController) {
    auto self = shared_from_this(); // the slot may let go of it before this returns
    // If the slot held the last reference to the previous picker, that one dies here, and its
    // closures still waiting for an access answer then find nothing and open no page.
    pickerSlot()->presented = self;
    // Set before the source is opened, since the opening methods read the parent in their
    // completions, whenever the manager runs those.
    parentController_ = viewController;
    switch (sourceType_) {
    case MultiImage: openMultiImagePicker(); break;
    case PhotoAlbum: openAlbumImagePicker(); break;
    case Camera: openCameraImagePicker(); break;
    case VideoCamera: openVideoImagePicker(); break;
    case CustomCamera: openCustomCameraPicker(); break;
    case AlbumVideo: openAlbumVideoPicker(); break;
    // The source is a plain integer, so codes outside the enum can arrive. They end the pick at
    // once, without a message or a callback.
    default: endPick(); break;
    }
}

void MISImagePickerController::endPick() {
    auto slot = pickerSlot();
    // The comparison protects a newer pick. If picker A still waits for access when B is
    // presented, A's late refusal finds B in the slot and leaves it there. When it does match, the
    // reset may drop the last reference to this object.
    if (slot->presented.get() == this) slot->presented.reset();
}

// A picker that is already gone needs no ending: it could only be destroyed after the slot had let
// go of it.
std::function<void()> MISImagePickerController::pickEnder() {
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    return [weak] {
        if (auto self = weak.lock()) self->endPick();
    };
}

// ---- Opening ----

void MISImagePickerController::openMultiImagePicker() {
    // A missing photo library ends the pick silently, whereas a missing camera brings up an alert
    // first.
    if (!isPhotosLibraryAvailable()) return endPick();
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    MISImagePickerManager::defaultManager()->albumAuthorizationWithAvailableCompletion(
        [weak] {
            // The strong reference lasts to the end of the closure, so endPick can empty the slot
            // without destroying the object under its own call.
            auto self = weak.lock();
            if (!self) return;
            // The album pages carry the callbacks themselves: the pick no longer needs this object.
            if (auto parent = self->parentController()) {
                auto albums = MISImagePickerAlbumsController::create();
                // The callbacks and options are copied over before the page is shown, because the
                // picker may be destroyed right after endPick below and could not be asked for
                // them later.
                albums->selectedFinishBlock = self->selectedFinishBlock_;
                albums->seletedLimitBlock = self->seletedLimitBlock_;
                albums->maxImageCount = self->maxImageCount_;
                albums->scaleAspectFitSize = self->scaleAspectFitSize_;
                albums->scale = self->scale_;
                parent->presentViewController(UINavigationController::initWithRootViewController(albums), true);
            }
            // Reached with or without a parent: if the screen is gone, nothing is presented, but
            // the slot is still freed.
            self->endPick();
        },
        pickEnder());
}

void MISImagePickerController::openAlbumImagePicker() {
    if (!isPhotosLibraryAvailable()) return endPick();
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    MISImagePickerManager::defaultManager()->albumAuthorizationWithAvailableCompletion(
        [weak] {
            // The empty list leaves the system picker's own media types in place. There is no
            // endPick after presenting, as this object must live on as the picker's delegate.
            if (auto self = weak.lock()) self->presentSystemPicker(UIImagePickerControllerSourceTypePhotoLibrary, {}, false);
        },
        pickEnder());
}

void MISImagePickerController::openCameraImagePicker() {
    if (!isCameraAvailable()) {
        showNoCameraAlert(kNoPhotoCamera);
        return endPick();
    }
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    MISImagePickerManager::defaultManager()->cameraAuthorizationWithAvailableCompletion(
        [weak] {
            if (auto self = weak.lock()) self->presentSystemPicker(UIImagePickerControllerSourceTypeCamera, {}, false);
        },
        pickEnder());
}

void MISImagePickerController::openVideoImagePicker() {
    // The movie type is looked for by its name: a camera that only takes photos records nothing.
    const auto types = UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypeCamera);
    if (!isCameraAvailable() || std::find(types.begin(), types.end(), platform::media::kUTTypeMovie) == types.end()) {
        showNoCameraAlert(kNoVideoCamera);
        return endPick();
    }
    auto manager = MISImagePickerManager::defaultManager();
    // pickVideoWithURL fetches the manager anew for the export, so the folder and the time limit
    // have to be on it before a movie comes back.
    manager->setDefaultCachePath(defaultCachePath());
    manager->videoMaximumDuration = videoMaximumDuration_;
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    manager->cameraAuthorizationWithAvailableCompletion(
        [weak] {
            if (auto self = weak.lock())
                self->presentSystemPicker(UIImagePickerControllerSourceTypeCamera,
                                          {std::string(platform::media::kUTTypeMovie)}, true);
        },
        pickEnder());
}

void MISImagePickerController::openCustomCameraPicker() {
    if (!isCameraAvailable()) {
        showNoCameraAlert(kNoPhotoCamera);
        return endPick();
    }
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    MISImagePickerManager::defaultManager()->cameraAuthorizationWithAvailableCompletion(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // The own camera carries its callback itself: the pick no longer needs this object.
            if (auto parent = self->parentController()) {
                auto camera = MISImagePickerCameraViewController::create();
                // This source uses the crop callback alone; the scaling options and
                // selectedFinishBlock_ are not passed on.
                camera->cropFinishBlock = self->cropFinishBlock_;
                parent->presentViewController(UINavigationController::initWithRootViewController(camera), true);
            }
            self->endPick();
        },
        pickEnder());
}

void MISImagePickerController::openAlbumVideoPicker() {
    if (!isPhotosLibraryAvailable()) return endPick();
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    MISImagePickerManager::defaultManager()->albumAuthorizationWithAvailableCompletion(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Unlike for recording, the manager is set up only once access is granted. The limit
            // goes to the manager alone: the false below leaves the system picker without a
            // maximum duration.
            auto manager = MISImagePickerManager::defaultManager();
            manager->setDefaultCachePath(self->defaultCachePath());
            manager->videoMaximumDuration = self->videoMaximumDuration_;
            self->presentSystemPicker(UIImagePickerControllerSourceTypePhotoLibrary,
                                      {std::string(platform::media::kUTTypeMovie)}, false);
        },
        pickEnder());
}

void MISImagePickerController::presentSystemPicker(int64_t source, const std::vector<std::string>& mediaTypes,
                                                   bool limitsDuration) {
    auto parent = parentController();
    // The screen may have closed while the user was answering the access question. Without it
    // there is nothing to present on, so the pick ends here.
    if (!parent) return endPick();
    auto picker = UIImagePickerController::create();
    picker->setSourceType(source);
    picker->setAllowsEditing(allowsEditing_);
    if (limitsDuration) {
        picker->setVideoMaximumDuration(double(videoMaximumDuration_));
        picker->setVideoQuality(UIImagePickerControllerQualityTypeMedium);
    }
    if (!mediaTypes.empty()) picker->setMediaTypes(mediaTypes);
    picker->setDelegate(std::static_pointer_cast<UIImagePickerControllerDelegate>(shared_from_this()));
    parent->presentViewController(picker, true);
}

// ---- What the system picker hands back ----

void MISImagePickerController::dismissPicker(UIImagePickerController& picker, std::function<void()> then) {
    // The parent is held weakly and may be gone by now; the picker is then asked to dismiss
    // itself. An empty `then` is allowed, as on cancelling.
    if (auto parent = parentController())
        parent->dismissViewControllerAnimated(true, std::move(then));
    else
        picker.dismissViewControllerAnimated(true, std::move(then));
}

void MISImagePickerController::didFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                             const UIImagePickerInfo& info) {
    // Movies branch off before selectedFinishBlock_ is looked at, because they report through
    // pickVideoFinishBlock_.
    if (sourceType_ == VideoCamera || sourceType_ == AlbumVideo) {
        const auto it = info.find(std::string(UIImagePickerControllerMediaURL));
        const auto* url = it == info.end() ? nullptr : std::any_cast<std::string>(&it->second);
        // A missing entry, or one that is not a std::string, goes on as an empty path, and the
        // export's answer decides what follows.
        return pickVideoWithURL(picker, url ? *url : std::string());
    }
    if (!selectedFinishBlock_) return;
    const Image image = imageOf(info, allowsEditing_ ? UIImagePickerControllerEditedImage
                                                     : UIImagePickerControllerOriginalImage);
    auto parent = parentController();
    if (parent) MISHUD::showWait(*parent);
    Image scaled;
    // The result is written into a local variable by reference and read right after the call, so
    // this relies on scaleImage running its block before it returns.
    MISImagePickerManager::defaultManager()->scaleImage(image, scaleAspectFitSize_, scale_,
                                                        [&scaled](const Image& result) { scaled = result; });
    if (parent) MISHUD::hideWait(*parent);
    // A picture that cannot be scaled is no pick: the picker stays open.
    if (!scaled) return;
    // Held strongly by the completion, so the picture is still delivered if another picker takes
    // the slot during the closing animation.
    auto self = shared_from_this();
    dismissPicker(picker, [self, scaled] {
        if (self->selectedFinishBlock_) self->selectedFinishBlock_({scaled});
        // Comes after the callback, which may itself present a new picker; endPick then finds that
        // one in the slot and leaves it.
        self->endPick();
    });
}

void MISImagePickerController::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    // Keeps the object alive to the end of the method, past the endPick that may release the
    // slot's reference.
    auto self = shared_from_this();
    // An export still running is dropped: its file goes when it is done, nothing is asked.
    if (exportPending_) {
        // This flag is how the export's completion learns of the cancel. It then returns before
        // its own hideWait, so the wait display has to be taken down here.
        exportPending_ = false;
        if (auto parent = parentController()) MISHUD::hideWait(*parent);
    }
    dismissPicker(picker, nullptr);
    endPick();
}

namespace {
void removeExportedMovie(const std::string& path) {
    if (!path.empty()) platform::ownfile::removeFile(path); // a file already gone is no error
}
} // namespace

void MISImagePickerController::pickVideoWithURL(UIImagePickerController& picker, const std::string& url) {
    if (auto parent = parentController()) MISHUD::showWait(*parent);
    // Set before the export starts: a completion that found it false would take the pick for
    // cancelled and delete the movie.
    exportPending_ = true;
    std::weak_ptr<MISImagePickerController> weak = weak_from_this();
    std::weak_ptr<UIViewController> weakPicker = picker.shared_from_this();
    MISImagePickerManager::defaultManager()->encodeVideoWithURL(
        url, [weak, weakPicker](const std::string& path, int64_t sizeKB, const Image& thumbnail, int64_t seconds) {
            auto self = weak.lock();
            // The pick was cancelled (or its picker is gone) while the movie was exported:
            // nobody can send it any more.
            if (!self || !self->exportPending_) return removeExportedMovie(path);
            // The export is over, so a cancel from here on has no wait display to take down.
            self->exportPending_ = false;
            if (auto parent = self->parentController()) MISHUD::hideWait(*parent);
            // A failed export says nothing and leaves the picker open.
            if (sizeKB == -1 || path.empty()) return;
            auto alert = Utils::alertWithTitle("提示", videoSizeQuestion(sizeKB), nullptr, std::string("取消"),
                                               {"发送"});
            // The answer may come much later, so the picker and its page are held weakly again,
            // while the path and the other results are copied in.
            Block::showWithCompletion(alert, [weak, weakPicker, path, sizeKB, thumbnail, seconds](int64_t index) {
                auto self = weak.lock();
                // The page was stored as a plain view controller, hence the cast back; it gives
                // null as well when the page is gone.
                auto picker = std::dynamic_pointer_cast<UIImagePickerController>(weakPicker.lock());
                if (!self || !picker) {
                    removeExportedMovie(path);
                    // Only the page has gone: the slot must still be freed, since no delegate call
                    // will come to do it.
                    if (self) self->endPick();
                    return;
                }
                // Index 0 is the cancel button and 1 the first of the other buttons, here the one
                // that sends.
                if (index == 1) {
                    return self->dismissPicker(*picker, [self, path, sizeKB, thumbnail, seconds] {
                        // Runs once the page has closed. After this call nothing here deletes the
                        // exported file.
                        if (self->pickVideoFinishBlock_) self->pickVideoFinishBlock_(path, sizeKB, thumbnail, seconds);
                        self->endPick();
                    });
                }
                // A movie not sent is not kept either.
                removeExportedMovie(path);
                self->dismissPicker(*picker, nullptr);
                self->endPick();
            });
        });
}
