#pragma once
// The one way the image picker reaches the photo library and the camera: access checks
// and their alerts, the cached album list, pictures of single assets, and scaling for
// sending. It hides the platform's two library interfaces: Photos from system version 8
// on, the assets library before. An asset travels as std::any holding the platform's own
// object (std::shared_ptr<PHAsset> or std::shared_ptr<ALAsset>); anything else gets no
// answer.
//
// Threads: the album cache `albums` is read and written on the main thread only; album
// loading and batch scaling run on the global queue and answer on the main queue; library
// changes, which the platform reports off the main thread, drop the cache on the main
// queue.
#include "Platform/media/PHAssetCollection.h"
#include "Platform/media/PHPhotoLibrary.h"
#include "Platform/ui/Geometry.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::media {
class ALAssetsLibrary;
class AVURLAsset;
} // namespace platform::media
namespace platform::ui {
class UIImage;
}

class MISImagePickerAlbum;

class MISImagePickerManager : public platform::media::PHPhotoLibraryChangeObserver,
                              public std::enable_shared_from_this<MISImagePickerManager> {
public:
    using Albums = std::vector<std::shared_ptr<MISImagePickerAlbum>>;
    using Image = std::shared_ptr<platform::ui::UIImage>;
    // An exported movie: its path, its size in KB, a picture of it and its length in whole
    // seconds; "", −1, nil and 0 when the export failed.
    using VideoCompletion =
        std::function<void(const std::string& path, int64_t sizeKB, const Image& thumbnail, int64_t seconds)>;

    // The one instance, made on first use; making it registers its observers.
    static std::shared_ptr<MISImagePickerManager> defaultManager();
    // Makes the instance before the application launches (the program's entry calls it),
    // so it already listens when the launch notification comes.
    static void load();
    // A new manager with its observers registered (defaultManager's maker).
    static std::shared_ptr<MISImagePickerManager> create();
    ~MISImagePickerManager() override;

    // The cached album list; empty means nothing is loaded. Main thread only.
    Albums albums;
    // The assets library used below version 8, made on first read, kept for the manager's life.
    std::shared_ptr<platform::media::ALAssetsLibrary> library();
    // Folder an exported movie goes to: the system's temporary folder until set.
    std::string defaultCachePath();
    void setDefaultCachePath(const std::string& path);
    // Longest exported movie, seconds.
    int64_t videoMaximumDuration = 0;

    // Loads the albums with the back end of the system version into `albums` (empty when
    // loading fails), then calls `completion`, if any, on the main thread.
    void fetchAlbumsWithCompletion(std::function<void()> completion);
    // A picture of about the screen's size for the preview; may be called twice (a quick
    // picture, then the better one).
    void fetchImageForAsset(const std::any& asset, std::function<void(Image)> completion);
    // A thumbnail for the grid, `targetSize` in pixels.
    void fetchThumbnailForAsset(const std::any& asset, platform::ui::CGSize targetSize,
                                std::function<void(Image)> completion);
    // The pictures of several assets, scaled for sending (scale 0: fitted into `maxSize`;
    // otherwise by the factor `scale`), off the main thread; answered on the main thread,
    // in order, leaving out assets that yield no picture.
    void scaleImagesForAssets(const std::vector<std::any>& assets, platform::ui::CGSize maxSize, double scale,
                              std::function<void(std::vector<Image>)> completion);
    // One picture scaled the same way, on the calling thread, answered before returning
    // (with nothing when the picture cannot be scaled).
    void scaleImage(const Image& image, platform::ui::CGSize maxSize, double scale,
                    const std::function<void(Image)>& completion);

    // Exports the movie at `url` as an MP4 file of medium quality, named after the current
    // time ("%f.mp4") in defaultCachePath, cut to videoMaximumDuration seconds when longer;
    // the export runs on the platform's export queue and `completion` on the main thread.
    void encodeVideoWithURL(const std::string& url, VideoCompletion completion);

    // Runs `completion` on the main thread when the photo library may be used (asking the
    // person from version 8 on); shows the album alert when access is refused. Otherwise
    // `refused`, when given, runs on the main thread: the caller's request has ended.
    void albumAuthorizationWithAvailableCompletion(std::function<void()> completion,
                                                   std::function<void()> refused = {});
    // The same for the camera, without asking.
    void cameraAuthorizationWithAvailableCompletion(std::function<void()> completion,
                                                    std::function<void()> refused = {});
    bool isAlbumAuthorized();
    void showAlbumUnAuthorizedAlert();
    void showCameraUnAuthorizedAlert();

    // ---- Helpers ----
    // Fitted into the box, enlarged or reduced until it touches it; nil for a picture
    // without width or height.
    Image imageScaleWithImage(const Image& image, platform::ui::CGSize maxSize);
    // Scaled by `scale`, the width rounded down to a multiple of 8, drawn upright at one
    // pixel per point; the same object when the width does not change; nil when the factor
    // is not finite and positive or the result would have no pixels.
    Image imageWithImage(const Image& image, double scale);
    // The file's size in KB (bytes ÷ 1024); −1 when it is missing or cannot be read.
    static int64_t fileSizeAtPath(const std::string& path);
    // The movie's picture at 1/60 s, upright; nil when there is none.
    Image thumbImageForVedioWithAsset(const std::shared_ptr<platform::media::AVURLAsset>& asset);
    Albums albumsFetchedFromResult(const platform::media::PHFetchResult<platform::media::PHAssetCollection>& result);
    void fetchAlbumsInPHPhotoLibraryWithCompletion(std::function<void(Albums)> completion);
    void fetchAlbumsInALAssetsLibraryWithCompletion(std::function<void(Albums)> completion);
    // Warms the cache when it is empty and access is granted.
    void prepareAlbums();
    void registerNotifacations();
    void unregisterNotifacations();

    // ---- Notification handlers ----
    void applicationDididFinishLaunchingNotification(const platform::Notification& notification);
    void applicationWillEnterForegroundNotification(const platform::Notification& notification);
    void applicationDidReceiveMemoryWarningNotification(const platform::Notification& notification);
    void assetsLibraryChangedNotification(const platform::Notification& notification);
    void photoLibraryDidChange(const platform::media::PHChange& change) override;

private:
    // Empties `albums` on the main thread: now when called there, else on its next turn.
    void dropAlbums();
    void registerPhotoLibraryObserver();

    std::mutex lazyMutex_; // `library` and `defaultCachePath` may be first read off the main thread
    std::shared_ptr<platform::media::ALAssetsLibrary> library_;
    std::string defaultCachePath_;
};
