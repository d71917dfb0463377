/*
 * Loads the photo library's albums and single pictures through one of two system back ends, and
 * guards album and camera use with access checks. The system version picks the back end on each
 * call; both load on the global queue and hand a finished list to the main queue, where it
 * replaces the cached albums. Launch and return to the foreground fill that cache when it is empty
 * and access is granted, while a memory warning or a library change empties it. Observers reach
 * the manager through weak pointers, so a shared pointer must own it before they are registered.
 */
#include "Media/ImagePicker/MISImagePickerManager.h"

#include "Core/Utils.h"
#include "Media/ImagePicker/MISImagePickerAlbum.h"
#include "Platform/Bundle.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/Singletons.h"
#include "Platform/media/ALAsset.h"
#include "Platform/media/ALAssetsGroup.h"
#include "Platform/media/ALAssetsLibrary.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/media/PHAsset.h"
#include "Platform/media/PHImageManager.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIScreen.h"

#include <charconv>
#include <utility>

using platform::DispatchQueue;
using platform::NotificationCenter;
using platform::ui::CGSize;
namespace media = platform::media;

namespace {

// The system version read as a number, the way the version test has always read it:
// the leading decimal number of the text, 0 when there is none.
double systemVersionNumber() {
    const std::string version = platform::Device::systemVersion();
    double value = 0;
    // from_chars stops at the first character that cannot continue the number, so "7.1.2" gives
    // 7.1 and "10.3.1" gives 10.3, whatever the locale. Without a leading number the value stays
    // 0, which usesAssetsLibrary() counts as below 8.
    std::from_chars(version.data(), version.data() + version.size(), value);
    return value;
}

// Below version 8 the photo library is reached through the assets library.
bool usesAssetsLibrary() { return systemVersionNumber() < 8; }

// The pointer form of any_cast gives null for another type instead of throwing, so callers can try
// one kind of asset after the other. The stored type has to be exactly this shared pointer type.
std::shared_ptr<media::PHAsset> photosAsset(const std::any& asset) {
    const auto* p = std::any_cast<std::shared_ptr<media::PHAsset>>(&asset);
    return p ? *p : nullptr;
}

std::shared_ptr<media::ALAsset> libraryAsset(const std::any& asset) {
    const auto* p = std::any_cast<std::shared_ptr<media::ALAsset>>(&asset);
    return p ? *p : nullptr;
}

CGSize screenSizeInPoints() { return platform::ui::UIScreen::mainScreen()->bounds().size; }

// The poster's side in points; requested in pixels of the main screen.
constexpr double kPosterSide = 55;

// Smart albums of movies never hold pictures to pick.
bool isSkippedSmartAlbum(int64_t subtype) {
    // Smart albums and the person's own albums both pass through this test. The last comparison
    // goes by the order of the subtype values: any subtype numbered above the screenshots one is
    // left out, so a kind with a higher number stays hidden until this line changes.
    return subtype == media::PHAssetCollectionSubtypeSmartAlbumVideos ||
           subtype == media::PHAssetCollectionSubtypeSmartAlbumSlomoVideos ||
           subtype > media::PHAssetCollectionSubtypeSmartAlbumScreenshots;
}

void showAccessAlert(const std::string& format) {
    const std::string name = platform::Bundle::infoValue("CFBundleDisplayName");
    std::string message = format;
    // Only the first "%@" is replaced, and 2 is its length. A text without the mark is shown as it
    // stands.
    if (const auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, name);
    Utils::alertWithTitle("提示", message, nullptr, std::string("确定"))->show();
}

} // namespace

// ---- Instance and observers ----

std::shared_ptr<MISImagePickerManager> MISImagePickerManager::defaultManager() {
    return platform::Singletons::get<MISImagePickerManager>([] { return create(); });
}

void MISImagePickerManager::load() { defaultManager(); }

std::shared_ptr<MISImagePickerManager> MISImagePickerManager::create() {
    auto manager = std::make_shared<MISImagePickerManager>();
    // Registration needs weak_from_this(), which is still empty inside a constructor, so it waits
    // until make_shared owns the object.
    manager->registerNotifacations();
    return manager;
}

MISImagePickerManager::~MISImagePickerManager() { unregisterNotifacations(); }

void MISImagePickerManager::registerNotifacations() {
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<MISImagePickerManager> weak = weak_from_this();
    // Turns a member function into an observer that holds the manager only for the length of the
    // call. The observer does not keep the manager alive, and a notification that comes after its
    // end does nothing.
    auto handler = [weak](void (MISImagePickerManager::*method)(const platform::Notification&)) {
        return [weak, method](const platform::Notification& n) {
            if (auto self = weak.lock()) (self.get()->*method)(n);
        };
    };
    center.addObserver(this, platform::UIApplicationDidReceiveMemoryWarningNotification,
                       handler(&MISImagePickerManager::applicationDidReceiveMemoryWarningNotification));
    center.addObserver(this, platform::UIApplicationDidFinishLaunchingNotification,
                       handler(&MISImagePickerManager::applicationDididFinishLaunchingNotification));
    center.addObserver(this, platform::UIApplicationWillEnterForegroundNotification,
                       handler(&MISImagePickerManager::applicationWillEnterForegroundNotification));
    // Just the change source of the back end in use is watched. When Photos access is not yet
    // granted, nothing is registered here; albumAuthorizationWithAvailableCompletion does it once
    // the person agrees.
    if (usesAssetsLibrary()) {
        center.addObserver(this, media::ALAssetsLibraryChangedNotification,
                           handler(&MISImagePickerManager::assetsLibraryChangedNotification));
    } else if (isAlbumAuthorized()) {
        registerPhotoLibraryObserver();
    }
}

void MISImagePickerManager::unregisterNotifacations() {
    // Goes by the same address that was passed to addObserver, so it does not depend on the weak
    // pointer, which no longer locks in the destructor.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The Photos library holds its observers weakly: a manager being destroyed is already
    // gone from its list; a live one is taken off it.
    if (auto self = weak_from_this().lock()) media::PHPhotoLibrary::sharedPhotoLibrary()->unregisterChangeObserver(self);
}

void MISImagePickerManager::registerPhotoLibraryObserver() {
    if (auto self = weak_from_this().lock()) media::PHPhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(self);
}

void MISImagePickerManager::applicationDididFinishLaunchingNotification(const platform::Notification&) {
    prepareAlbums();
}

// Refills the cache if a memory warning or a library change emptied it in the meantime; with a
// list still cached nothing is loaded.
void MISImagePickerManager::applicationWillEnterForegroundNotification(const platform::Notification&) {
    prepareAlbums();
}

void MISImagePickerManager::applicationDidReceiveMemoryWarningNotification(const platform::Notification&) {
    dropAlbums();
}

// Empties the cache without reloading; the next prepareAlbums() or fetchAlbumsWithCompletion()
// reads the changed library.
void MISImagePickerManager::assetsLibraryChangedNotification(const platform::Notification&) { dropAlbums(); }

void MISImagePickerManager::photoLibraryDidChange(const media::PHChange&) { dropAlbums(); }

void MISImagePickerManager::dropAlbums() {
    // On the main thread the list is gone on return. Elsewhere the clearing is queued, because the
    // vector has no lock and the main thread may be reading it.
    if (platform::isMainThread()) {
        albums.clear();
        return;
    }
    std::weak_ptr<MISImagePickerManager> weak = weak_from_this();
    DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->albums.clear();
    });
}

void MISImagePickerManager::prepareAlbums() {
    // An empty list is the sign for "not loaded", so a library without usable albums is searched
    // again on each call. While a list is cached, the access status is not even read.
    if (albums.empty() && isAlbumAuthorized()) fetchAlbumsWithCompletion([] {});
}

// ---- Properties ----

std::shared_ptr<media::ALAssetsLibrary> MISImagePickerManager::library() {
    // Two threads may ask first at the same time; the lock makes them share one library. Assets
    // stay valid only as long as the library they came from, hence one kept instance.
    std::lock_guard<std::mutex> lock(lazyMutex_);
    if (!library_) library_ = media::ALAssetsLibrary::create();
    return library_;
}

std::string MISImagePickerManager::defaultCachePath() {
    std::lock_guard<std::mutex> lock(lazyMutex_);
    // Empty stands for "not set", so setDefaultCachePath("") brings back the temporary folder on
    // the next read. The path is returned as a copy made under the lock, so a later set cannot
    // change it under the caller.
    if (defaultCachePath_.empty()) defaultCachePath_ = platform::paths::temporary();
    return defaultCachePath_;
}

void MISImagePickerManager::setDefaultCachePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(lazyMutex_);
    defaultCachePath_ = path;
}

// ---- Albums ----

void MISImagePickerManager::fetchAlbumsWithCompletion(std::function<void()> completion) {
    std::weak_ptr<MISImagePickerManager> weak = weak_from_this();
    // Both back ends call this on the main queue. The list is in place before completion runs, so
    // completion can read the albums. If the manager has gone, the list is dropped but completion
    // is still called.
    auto store = [weak, completion = std::move(completion)](Albums loaded) {
        if (auto self = weak.lock()) self->albums = std::move(loaded);
        if (completion) completion();
    };
    if (usesAssetsLibrary())
        fetchAlbumsInALAssetsLibraryWithCompletion(std::move(store));
    else
        fetchAlbumsInPHPhotoLibraryWithCompletion(std::move(store));
}

void MISImagePickerManager::fetchAlbumsInPHPhotoLibraryWithCompletion(std::function<void(Albums)> completion) {
    if (!completion) return;
    // The strong reference keeps the manager alive until the background work is done, as
    // albumsFetchedFromResult is called on it there.
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, completion = std::move(completion)] {
        const auto userAlbums = media::PHAssetCollection::fetchAssetCollectionsWithType(
            media::PHAssetCollectionTypeAlbum, media::PHAssetCollectionSubtypeAlbumRegular);
        const auto smartAlbums = media::PHAssetCollection::fetchAssetCollectionsWithType(
            media::PHAssetCollectionTypeSmartAlbum, media::PHAssetCollectionSubtypeAlbumRegular);
        // Smart albums come first in the list, the person's own albums after them.
        Albums list = self->albumsFetchedFromResult(smartAlbums);
        Albums user = self->albumsFetchedFromResult(userAlbums);
        list.insert(list.end(), user.begin(), user.end());
        DispatchQueue::main()->async([completion, list = std::move(list)] { completion(list); });
    });
}

MISImagePickerManager::Albums MISImagePickerManager::albumsFetchedFromResult(
    const media::PHFetchResult<media::PHAssetCollection>& result) {
    Albums out;
    media::PHFetchOptions oldestFirst;
    // The true asks for ascending dates, so the front asset used for the poster below is the
    // album's oldest.
    oldestFirst.sortDescriptors.push_back({"creationDate", true});
    const double scale = platform::ui::UIScreen::mainScreen()->scale();
    for (const auto& collection : result) {
        if (!collection || isSkippedSmartAlbum(collection->assetCollectionSubtype)) continue;
        const auto assets = media::PHAsset::fetchAssetsInAssetCollection(collection, &oldestFirst);
        // Leaves out empty albums, which also makes assets.front() below valid.
        if (assets.empty()) continue;
        auto album = MISImagePickerAlbum::create();
        album->title = collection->localizedTitle;
        for (const auto& asset : assets) album->assets.emplace_back(asset);
        media::PHImageRequestOptions fast;
        fast.deliveryMode = media::PHImageRequestOptionsDeliveryModeFastFormat;
        // A synchronous request runs its handler before it returns, so the poster is set when the
        // album joins the list. It blocks the thread, one reason why loading runs on the global
        // queue. At a screen scale of 2 the request is for 110 by 110 pixels.
        fast.synchronous = true;
        media::PHImageManager::defaultManager()->requestImageForAsset(
            assets.front(), CGSize{kPosterSide * scale, kPosterSide * scale}, media::PHImageContentModeAspectFit, fast,
            [album](const Image& image, const auto&) { album->posterImage = image; });
        out.push_back(std::move(album));
    }
    return out;
}

// Collects the groups one by one and answers when the null group arrives. A failed enumeration
// answers with an empty list, so the caller is not left waiting.
void MISImagePickerManager::fetchAlbumsInALAssetsLibraryWithCompletion(std::function<void(Albums)> completion) {
    if (!completion) return;
    auto lib = library();
    DispatchQueue::global()->async([lib, completion = std::move(completion)] {
        // Shared, because the block is called once for each group and may still run after this
        // function has returned; all its copies must fill the same list.
        auto list = std::make_shared<Albums>();
        lib->enumerateGroupsWithTypes(
            media::ALAssetsGroupAll,
            [list, completion](const std::shared_ptr<media::ALAssetsGroup>& group, bool&) {
                if (!group) { // the end of the enumeration
                    DispatchQueue::main()->async([completion, copy = *list] { completion(copy); });
                    return;
                }
                auto album = MISImagePickerAlbum::create();
                const std::any name = group->valueForProperty(media::ALAssetsGroupPropertyName);
                if (const auto* title = std::any_cast<std::string>(&name)) album->title = *title;
                // The block holds the album by reference, which works because this enumeration
                // ends before the call returns. It finishes with a null asset, hence the test. A
                // group without assets stays in the list here, while the Photos path drops it.
                group->enumerateAssetsUsingBlock([&album](const std::shared_ptr<media::ALAsset>& asset, int64_t, bool&) {
                    if (asset) album->assets.emplace_back(asset);
                });
                album->posterImage = group->posterImage();
                list->push_back(std::move(album));
            },
            [completion](const std::string&) { DispatchQueue::main()->async([completion] { completion({}); }); });
    });
}

// ---- Pictures of assets ----

void MISImagePickerManager::fetchImageForAsset(const std::any& asset, std::function<void(Image)> completion) {
    if (!completion) return;
    if (auto al = libraryAsset(asset)) {
        // The quick answer is given on the calling thread before this function returns, the
        // full-screen one later on the main queue. The caller has to be ready for both.
        completion(al->aspectRatioThumbnail());
        DispatchQueue::global()->async([al, completion] {
            auto full = al->defaultRepresentation()->fullScreenImage();
            DispatchQueue::main()->async([completion, full] { completion(full); });
        });
    } else if (auto ph = photosAsset(asset)) {
        media::PHImageRequestOptions options;
        // Opportunistic delivery may call the handler with a coarse picture first and a better one
        // later, much like the two answers of the assets-library path.
        options.deliveryMode = media::PHImageRequestOptionsDeliveryModeOpportunistic;
        options.synchronous = false;
        media::PHImageManager::defaultManager()->requestImageForAsset(
            ph, screenSizeInPoints(), media::PHImageContentModeAspectFit, options,
            [completion](const Image& image, const auto&) { completion(image); });
    }
}

void MISImagePickerManager::fetchThumbnailForAsset(const std::any& asset, CGSize targetSize,
                                                   std::function<void(Image)> completion) {
    if (!completion) return;
    if (auto al = libraryAsset(asset)) {
        // The assets library has its own thumbnail size: targetSize is not used, and the answer
        // comes before the call returns.
        completion(al->aspectRatioThumbnail());
    } else if (auto ph = photosAsset(asset)) {
        media::PHImageRequestOptions options;
        // High-quality delivery gives one final picture instead of a coarse one first, so a grid
        // cell is filled once.
        options.deliveryMode = media::PHImageRequestOptionsDeliveryModeHighQualityFormat;
        options.synchronous = false;
        media::PHImageManager::defaultManager()->requestImageForAsset(
            ph, targetSize, media::PHImageContentModeAspectFit, options,
            [completion](const Image& image, const auto&) { completion(image); });
    }
}

// ---- Access ----

bool MISImagePickerManager::isAlbumAuthorized() {
    // Reads the status without asking the person; a choice not yet made counts as not authorized.
    if (usesAssetsLibrary()) return media::ALAssetsLibrary::authorizationStatus() == media::ALAuthorizationStatusAuthorized;
    return media::PHPhotoLibrary::authorizationStatus() == media::PHAuthorizationStatusAuthorized;
}

void MISImagePickerManager::albumAuthorizationWithAvailableCompletion(std::function<void()> completion,
                                                                      std::function<void()> refused) {
    std::weak_ptr<MISImagePickerManager> weak = weak_from_this();
    // Status 0 or 3 runs completion; 1 or 2 shows the alert and then runs refused; another value,
    // such as 4, runs refused without an alert. Each outcome goes through the main queue, since
    // the Photos answer may come on another thread.
    auto decide = [weak, completion = std::move(completion), refused = std::move(refused)](int64_t status) {
        if (status == 0 || status == 3) {
            DispatchQueue::main()->async([completion] {
                if (completion) completion();
            });
            return;
        }
        const bool alert = status == 1 || status == 2;
        DispatchQueue::main()->async([weak, alert, refused] {
            if (auto self = weak.lock(); self && alert) self->showAlbumUnAuthorizedAlert();
            if (refused) refused();
        });
    };
    if (usesAssetsLibrary()) {
        // Nothing is requested on this path: the current status decides, and 0 goes through to
        // completion.
        decide(media::ALAssetsLibrary::authorizationStatus());
        return;
    }
    media::PHPhotoLibrary::requestAuthorization([weak, decide](media::PHAuthorizationStatus status) {
        // Access granted by this answer: changes made from now on must drop the cache too,
        // not only when access was already granted at start-up.
        if (status == media::PHAuthorizationStatusAuthorized)
            if (auto self = weak.lock()) self->registerPhotoLibraryObserver();
        // Comes after the registration, so a load started by completion is already watched for
        // changes.
        decide(status);
    });
}

void MISImagePickerManager::cameraAuthorizationWithAvailableCompletion(std::function<void()> completion,
                                                                       std::function<void()> refused) {
    const int64_t status = media::AVCaptureDevice::authorizationStatusForMediaType(media::AVMediaTypeVideo);
    // The same split as for the album, taken from the current status alone. The callbacks can be
    // moved into their blocks because just one of the two branches runs.
    if (status == 0 || status == 3) {
        DispatchQueue::main()->async([completion = std::move(completion)] {
            if (completion) completion();
        });
        return;
    }
    const bool alert = status == 1 || status == 2;
    std::weak_ptr<MISImagePickerManager> weak = weak_from_this();
    DispatchQueue::main()->async([weak, alert, refused = std::move(refused)] {
        if (auto self = weak.lock(); self && alert) self->showCameraUnAuthorizedAlert();
        if (refused) refused();
    });
}

void MISImagePickerManager::showAlbumUnAuthorizedAlert() {
    // The "%@" has to stay in the text: showAccessAlert puts the app's display name there.
    showAccessAlert("请在iPhone的\"设置-稳私-照片\"选项中，允许%@访问你的手机相册。");
}

void MISImagePickerManager::showCameraUnAuthorizedAlert() {
    showAccessAlert("请在iPhone的\"设置-稳私-相机\"选项中，允许%@访问你的相机。");
}
